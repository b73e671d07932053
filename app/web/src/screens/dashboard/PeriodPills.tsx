export type Period = 'month' | 'quarter' | 'year';

const PERIODS: { id: Period; label: string }[] = [
  { id: 'month', label: 'Bulan Ini' },
  { id: 'quarter', label: '3 Bulan' },
  { id: 'year', label: 'Tahun Ini' },
];

// The period pills; the chosen one is highlighted.
export default function PeriodPills({ period, onChoose }: { period: Period; onChoose: (period: Period) => void }) {
  return (
    <div style={{ display: 'flex', gap: 8, marginBottom: 'var(--space-lg)' }}>
      {PERIODS.map((p) => {
        const active = period === p.id;
        return (
          <button
            key={p.id}
            type="button"
            aria-pressed={active}
            onClick={() => onChoose(p.id)}
            style={{
              borderRadius: 999,
              padding: '6px 14px',
              fontSize: 13,
              fontWeight: 500,
              cursor: 'pointer',
              background: active ? 'var(--color-primary)' : 'var(--color-surface)',
              color: active ? 'white' : 'var(--color-neutral-700)',
              border: active ? 'none' : '1px solid var(--color-neutral-200)',
            }}
          >
            {p.label}
          </button>
        );
      })}
    </div>
  );
}
