import { Lightbulb, Lock } from 'lucide-react';
import { muted } from './styles';

interface Props {
  monthLabel: string;
  finalizing: boolean;
  allowed: boolean;
  // Set while the month has not ended: shown in place of the button.
  notYet: string | null;
  onFinalize: () => void;
}

// The last reminder and the button that closes the period.
export default function FinalizeBar({ monthLabel, finalizing, allowed, notYet, onFinalize }: Props) {
  return (
    <>
      <p style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)', fontSize: 13, ...muted }}>
        <Lightbulb size={16} color="var(--color-warning)" fill="currentColor" fillOpacity={0.2} />
        Pastikan penyusutan, stock opname, dan penyesuaian lain sudah dicatat sebelum menutup periode.
      </p>
      <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
        {notYet !== null ? (
          <p data-testid="closing-not-yet" style={{ fontSize: 14, ...muted }}>
            {notYet}
          </p>
        ) : (
          <button type="button" className="btn-primary" disabled={finalizing || !allowed} onClick={onFinalize}>
            {finalizing ? (
              'Menutup...'
            ) : (
              <>
                <Lock size={16} fill="currentColor" fillOpacity={0.2} /> Tutup Periode {monthLabel}
              </>
            )}
          </button>
        )}
      </div>
    </>
  );
}
