import { muted } from './styles';

interface Props {
  onDepreciate: () => void;
  onStockCount: () => void;
  onBankReconciliation: () => void;
}

// The period-end tools to run before closing.
export default function PreparationCard({ onDepreciate, onStockCount, onBankReconciliation }: Props) {
  return (
    <div className="card">
      <h2 className="card-title">Persiapan Sebelum Tutup Buku</h2>
      <p style={{ fontSize: 13, ...muted, marginBottom: 'var(--space-md)' }}>Pastikan semua penyesuaian sudah dilakukan sebelum menutup periode.</p>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 'var(--space-sm)' }}>
        {[
          { emoji: '📉', title: 'Hitung Penyusutan', subtitle: 'Depresiasi aset tetap', action: onDepreciate },
          { emoji: '📦', title: 'Stock Opname', subtitle: 'Sesuaikan persediaan', action: onStockCount },
          { emoji: '🏦', title: 'Rekonsiliasi Bank', subtitle: 'Cocokkan mutasi', action: onBankReconciliation },
        ].map((tool) => (
          <button
            key={tool.title}
            type="button"
            className="btn-secondary"
            style={{ flexDirection: 'column', gap: 2, padding: 'var(--space-md)' }}
            onClick={tool.action}
          >
            <span style={{ fontSize: 20 }}>{tool.emoji}</span>
            <span style={{ fontWeight: 600 }}>{tool.title}</span>
            <small style={muted}>{tool.subtitle}</small>
          </button>
        ))}
      </div>
    </div>
  );
}
