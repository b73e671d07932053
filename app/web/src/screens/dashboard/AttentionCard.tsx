import { AlertCircle } from 'lucide-react';
import { Skeleton } from '../../components/Skeleton';
import type { AttentionItem } from './dashboardRules';

// What needs the owner's attention, a warning in the danger colour and an
// all-clear in the success colour.
export default function AttentionCard({ loading, items }: { loading: boolean; items: AttentionItem[] }) {
  return (
    <div className="card">
      <h3 style={{ display: 'flex', alignItems: 'center', gap: 8, margin: '0 0 var(--space-sm)', fontSize: 15 }}>
        <AlertCircle size={18} fill="currentColor" fillOpacity={0.2} color="var(--color-warning)" aria-hidden="true" />
        Perlu Perhatian
      </h3>
      {loading ? (
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
          <Skeleton height={14} />
          <Skeleton height={14} width="80%" />
        </div>
      ) : (
        <ul className="attention-list">
          {items.map((item) => (
            <li
              key={item.text}
              style={
                item.tone === 'danger'
                  ? { color: 'var(--color-danger)' }
                  : item.tone === 'good'
                    ? { color: 'var(--color-secondary)' }
                    : undefined
              }
            >
              {item.text}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
