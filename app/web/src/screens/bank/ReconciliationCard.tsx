import type { ReconciliationSummary } from '../../services/bank';
import { moneyText } from './bankRules';

const cellLabel = { fontSize: 12, color: 'var(--color-neutral-500)', marginBottom: 4 };
const cellValue = { fontFamily: 'var(--font-mono)', fontSize: 16, fontWeight: 600 };

// The book and statement balances of the chosen account; a difference under
// one rupiah counts as settled.
export default function ReconciliationCard({ summary }: { summary: ReconciliationSummary }) {
  const settled = Math.abs(summary.difference) < 1;
  return (
    <div className="card" style={{ marginBottom: 'var(--space-md)' }} data-testid="bank-summary">
      <div className="card-title">Ringkasan Rekonsiliasi</div>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(4, 1fr)', gap: 'var(--space-md)' }}>
        <div>
          <div style={cellLabel}>Saldo Buku (Ledger)</div>
          <div style={cellValue}>{moneyText(summary.book_balance)}</div>
        </div>
        <div>
          <div style={cellLabel}>Saldo Rekening Koran</div>
          <div style={cellValue}>{moneyText(summary.statement_balance)}</div>
        </div>
        <div>
          <div style={cellLabel}>Selisih</div>
          <div style={{ ...cellValue, color: settled ? 'var(--color-secondary)' : 'var(--color-danger)' }}>{moneyText(summary.difference)}</div>
        </div>
        <div>
          <div style={cellLabel}>Belum Cocok</div>
          <div style={{ ...cellValue, color: summary.outstanding_count > 0 ? 'var(--color-warning)' : 'var(--color-secondary)' }}>
            {summary.outstanding_count} transaksi
          </div>
        </div>
      </div>
      {settled && summary.outstanding_count === 0 ? (
        <p style={{ marginTop: 'var(--space-md)', fontSize: 13, color: 'var(--color-secondary)' }}>✓ Buku dan rekening koran sudah cocok.</p>
      ) : (
        <p style={{ marginTop: 'var(--space-md)', fontSize: 13, color: 'var(--color-neutral-500)' }}>
          Cocokkan transaksi yang belum ter-rekonsiliasi agar saldo buku sama dengan rekening koran.
        </p>
      )}
    </div>
  );
}
