import { AlertCircle, AlertTriangle, Info } from 'lucide-react';
import { PageHeader } from '../../components/PageParts';
import { useNotifications } from './useNotifications';

function SeverityIcon({ severity }: { severity: string }) {
  const common = { size: 20, fill: 'currentColor', fillOpacity: 0.2, 'aria-hidden': true } as const;
  if (severity === 'danger') return <AlertCircle {...common} color="var(--color-danger)" />;
  if (severity === 'warning') return <AlertTriangle {...common} color="var(--color-warning)" />;
  return <Info {...common} color="var(--color-primary)" />;
}

export default function NotificationsScreen() {
  const { items, loading } = useNotifications();

  return (
    <div>
      <PageHeader title="Notifikasi" subtitle="Informasi penting tentang keuangan usaha Anda" />
      <div className="card">
        {loading ? (
          <p style={{ textAlign: 'center', color: 'var(--color-neutral-500)' }}>Memuat...</p>
        ) : items.length === 0 ? (
          <div className="empty-state">
            <div className="empty-state-icon">🔔</div>
            <h3>Tidak ada notifikasi</h3>
            <p>Semua baik-baik saja! Tidak ada hal yang perlu perhatian Anda saat ini.</p>
          </div>
        ) : (
          items.map((item, index) => (
            // Two out-of-stock products of one name share an id: the position keeps rows apart.
            <div key={`${index}-${item.id}`} className={`notification-item notification-${item.severity}`}>
              <div className="notification-icon">
                <SeverityIcon severity={item.severity} />
              </div>
              <div className="notification-content">
                <strong>{item.title}</strong>
                <p>{item.message}</p>
              </div>
            </div>
          ))
        )}
      </div>
    </div>
  );
}
