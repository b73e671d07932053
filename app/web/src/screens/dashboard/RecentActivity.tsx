import { formatRupiahSignFirst as formatRupiah } from '../../components/money';
import { Skeleton } from '../../components/Skeleton';
import type { DashboardExtra } from '../../services/dashboard';
import CardHeader from './CardHeader';

// The latest entries, money in and out, with the way to the whole journal.
export default function RecentActivity({ loading, extra, onAll }: { loading: boolean; extra: DashboardExtra | null; onAll: () => void }) {
  return (
    <div className="card">
      <CardHeader title="Aktivitas Terbaru" link="Lihat semua" onLink={onAll} />
      {loading ? (
        <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} height={36} />
          ))}
        </div>
      ) : !extra || extra.recent_transactions.length === 0 ? (
        <p style={{ color: 'var(--color-neutral-500)', fontSize: 13 }}>Belum ada aktivitas</p>
      ) : (
        <div className="recent-activity">
          {extra.recent_transactions.map((t, index) => (
            <div
              key={`${index}-${t.id}`}
              className="recent-activity-row"
              style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '8px 0' }}
            >
              <div
                aria-hidden="true"
                style={{
                  width: 28,
                  height: 28,
                  flexShrink: 0,
                  borderRadius: 'var(--radius-sm)',
                  display: 'flex',
                  alignItems: 'center',
                  justifyContent: 'center',
                  background: t.is_income ? 'var(--color-secondary-light)' : 'var(--color-neutral-100)',
                }}
              >
                {t.is_income ? '↗' : '↙'}
              </div>
              <div style={{ flex: 1, minWidth: 0 }}>
                <div style={{ fontSize: 13, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>{t.description}</div>
                <div style={{ fontSize: 11, color: 'var(--color-neutral-500)' }}>{t.date}</div>
              </div>
              <div
                style={{
                  fontFamily: 'var(--font-mono)',
                  fontSize: 13,
                  fontWeight: 600,
                  color: t.is_income ? 'var(--color-secondary)' : 'var(--color-danger)',
                }}
              >
                {t.is_income ? '+' : '-'}
                {formatRupiah(t.amount)}
              </div>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
