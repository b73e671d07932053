import { useEffect, useState } from 'react';
import { AlertCircle, AlertTriangle, Info } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { getNotifications, type Notification } from '../../services/dashboard';

function SeverityIcon({ severity }: { severity: string }) {
  const common = { size: 20, fill: 'currentColor', fillOpacity: 0.2, 'aria-hidden': true } as const;
  if (severity === 'danger') return <AlertCircle {...common} color="var(--color-danger)" />;
  if (severity === 'warning') return <AlertTriangle {...common} color="var(--color-warning)" />;
  return <Info {...common} color="var(--color-primary)" />;
}

export default function NotificationsScreen() {
  const organization = useAppStore((s) => s.organization);
  const [items, setItems] = useState<Notification[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    if (!organization) return;
    let current = true;
    setLoading(true);
    getNotifications(organization.id)
      .then((list) => {
        if (current) setItems(list);
      })
      .catch((error) => console.error(error))
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [organization]);

  return (
    <div>
      <div className="page-header">
        <h1>Notifikasi</h1>
        <p>Informasi penting tentang keuangan usaha Anda</p>
      </div>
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
