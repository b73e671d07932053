import OnboardingWizard from '../../components/OnboardingWizard';
import { useOrganizationGate } from './useOrganizationGate';
import './OrganizationGate.css';

export default function OrganizationGate({ onComplete }: { onComplete: () => void }) {
  const { phase, organizations, status, download, startAfresh } = useOrganizationGate();

  let content;
  if (phase === 'checking') {
    content = <div className="gate-center gate-muted">Memeriksa data di cloud...</div>;
  } else if (phase === 'found' && organizations.length > 0) {
    content = (
      <div className="gate-center">
        <div className="card gate-card">
          <h2 className="card-title">Data Anda Ditemukan</h2>
          <p className="gate-muted" style={{ marginBottom: 'var(--space-md)' }}>
            Pilih organisasi untuk diunduh ke perangkat ini:
          </p>
          {organizations.map((organization) => (
            <button key={organization.id} type="button" className="gate-org-row" onClick={() => download(organization)}>
              <span>
                <strong>{organization.name}</strong>
                <small className="gate-muted">{organization.business_type}</small>
              </span>
              <span className="gate-download">Download →</span>
            </button>
          ))}
          <div className="gate-rule" />
          <button type="button" className="btn-secondary" style={{ width: '100%' }} onClick={startAfresh}>
            Buat organisasi baru
          </button>
        </div>
      </div>
    );
  } else if (phase === 'pulling') {
    content = (
      <div className="gate-center" role="status">
        <div>{status}</div>
        <div className="gate-progress">
          <div className="gate-progress-fill" />
        </div>
      </div>
    );
  } else {
    content = (
      <>
        {phase === 'error' && status !== '' && (
          <div className="gate-error" role="alert">
            {status}
          </div>
        )}
        <OnboardingWizard onComplete={onComplete} />
      </>
    );
  }

  const edgeToEdge = phase === 'not_found' || phase === 'error' || (phase === 'found' && organizations.length === 0);
  return (
    <div className="app-shell">
      <div className="content-area" style={edgeToEdge ? { padding: 0 } : undefined}>
        {content}
      </div>
    </div>
  );
}
