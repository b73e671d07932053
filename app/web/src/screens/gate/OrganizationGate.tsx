import { useEffect, useState } from 'react';
import { failureText } from '../../components/failureText';
import { useAppStore } from '../../store/appStore';
import { getToken } from '../../services/cloudAccount';
import { builtInCloudUrl } from '../../services/config';
import { createOrganization, deleteOrganization, fetchCloudOrgs, type CloudOrg } from '../../services/organization';
import { pullAllRecords } from '../../services/sync';
import OnboardingWizard from '../../components/OnboardingWizard';
import './OrganizationGate.css';

type Phase = 'checking' | 'found' | 'not_found' | 'pulling' | 'error';

const TOKEN_WAIT_MS = 1000;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export default function OrganizationGate({ onComplete }: { onComplete: () => void }) {
  const initialize = useAppStore((s) => s.initialize);
  const [phase, setPhase] = useState<Phase>('checking');
  const [organizations, setOrganizations] = useState<CloudOrg[]>([]);
  const [status, setStatus] = useState('');

  // Every failure of the look-up leads to the wizard without a message.
  useEffect(() => {
    let active = true;
    const lookUp = async () => {
      if (builtInCloudUrl() === null) return 'not_found';
      let token = getToken();
      if (!token) {
        await sleep(TOKEN_WAIT_MS);
        token = getToken();
      }
      if (!token) return 'not_found';
      try {
        const found = await fetchCloudOrgs(token);
        if (!active) return null;
        if (Array.isArray(found) && found.length > 0) {
          setOrganizations(found);
          return 'found';
        }
      } catch {
        // falls through to the wizard
      }
      return 'not_found';
    };
    lookUp().then((next) => {
      if (active && next) setPhase(next);
    });
    return () => {
      active = false;
    };
  }, []);

  const download = async (organization: CloudOrg) => {
    setPhase('pulling');
    setStatus('Membuat organisasi lokal...');
    let created = false;
    try {
      await createOrganization({ name: organization.name, business_type: organization.business_type, id: organization.id });
      created = true;
      setStatus('Mengunduh data dari cloud...');
      const pulled = await pullAllRecords(organization.id, (records) => setStatus(`Menerapkan ${records} data...`));
      if (!pulled.ok) throw new Error(`server menjawab dengan status ${pulled.status}`);
      setStatus('Selesai!');
      await initialize();
    } catch (error) {
      // A failed take-over leaves no empty organisation behind: the wizard
      // that follows would otherwise add a second one.
      if (created) await deleteOrganization(organization.id).catch(() => undefined);
      setStatus(failureText(error));
      setPhase('error');
    }
  };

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
          <button type="button" className="btn-secondary" style={{ width: '100%' }} onClick={() => setPhase('not_found')}>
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
