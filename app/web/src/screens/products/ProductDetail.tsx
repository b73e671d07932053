import type { Product, ProductMutation } from '../../services/products';
import { formatRupiah, formatRupiahToSen } from '../../components/money';
import { Figure, PageHeader } from '../../components/PageParts';

interface Props {
  product: Product;
  movements: ProductMutation[];
  onBack: () => void;
}

// One product's figures and the history of its stock movements.
export default function ProductDetail({ product, movements, onBack }: Props) {
  const right = { textAlign: 'right' } as const;
  return (
    <div>
      <PageHeader title={product.name} subtitle={`SKU: ${product.sku ?? '-'} · ${product.unit} · Kategori: ${product.category ?? '-'}`} />
      <div className="metrics-grid">
        <Figure label="Stok" value={`${product.quantity_on_hand} ${product.unit}`} />
        <Figure label="Harga Beli Rata-rata" value={formatRupiahToSen(product.average_cost)} />
        <Figure label="Harga Jual" value={formatRupiah(product.selling_price)} />
        <Figure label="Nilai Persediaan" value={formatRupiahToSen(product.quantity_on_hand * product.average_cost)} />
      </div>
      <div className="card" style={{ marginTop: 'var(--space-md)' }}>
        <div className="card-title">Riwayat Mutasi Stok</div>
        {movements.length === 0 ? (
          <p style={{ color: 'var(--color-neutral-500)' }}>Belum ada mutasi stok.</p>
        ) : (
          <table className="data-table">
            <thead>
              <tr>
                <th>Tanggal</th>
                <th>Keterangan</th>
                <th>Tipe</th>
                <th style={right}>Perubahan</th>
              </tr>
            </thead>
            <tbody>
              {movements.map((m, i) => (
                <tr key={i}>
                  <td>{m.date}</td>
                  <td>{m.description}</td>
                  <td>
                    {m.source_type === 'purchase' ? (
                      <span className="badge badge-asset">Masuk</span>
                    ) : (
                      <span className="badge badge-liability">Keluar</span>
                    )}
                  </td>
                  <td
                    style={{
                      ...right,
                      fontFamily: 'var(--font-mono)',
                      color: m.quantity_change > 0 ? 'var(--color-secondary)' : 'var(--color-danger)',
                    }}
                  >
                    {m.quantity_change > 0 ? `+${m.quantity_change}` : m.quantity_change}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>
      <button type="button" className="btn-secondary" style={{ marginTop: 'var(--space-md)' }} onClick={onBack}>
        ← Kembali
      </button>
    </div>
  );
}
