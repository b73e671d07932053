import { CircleCheck, TriangleAlert } from 'lucide-react';
import type { ClosingChecklist } from '../../services/closing';

// The notice shown once the period is closed.
export function ClosedNotice({ monthLabel }: { monthLabel: string }) {
  return (
    <div className="card" style={{ borderColor: 'var(--color-secondary)', background: 'var(--color-secondary-light)', color: 'var(--color-secondary)' }}>
      <div style={{ fontWeight: 600 }}>✓ Periode {monthLabel} sudah ditutup</div>
      <div style={{ fontSize: 13 }}>Transaksi pada periode ini tidak bisa diubah.</div>
    </div>
  );
}

// What is still open in the period, one line per checklist item.
export default function ChecklistCard({ checklist }: { checklist: ClosingChecklist | null }) {
  return (
    <div className="card">
      <h2 className="card-title">Checklist Pra-Closing</h2>
      {checklist?.items.map((item) => (
        <div key={item.item_type} style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)', padding: '6px 0' }}>
          {item.resolved ? (
            <CircleCheck size={18} color="var(--color-secondary)" fill="currentColor" fillOpacity={0.2} aria-label="selesai" />
          ) : (
            <TriangleAlert size={18} color="var(--color-warning)" fill="currentColor" fillOpacity={0.2} aria-label="perlu perhatian" />
          )}
          <span style={item.resolved ? undefined : { color: 'var(--color-warning)' }}>{item.description}</span>
        </div>
      ))}
    </div>
  );
}
