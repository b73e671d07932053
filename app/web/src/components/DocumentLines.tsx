// The line rows of an invoice or bill form: product, description, quantity,
// price, amount and removal, with the row adder below.
import { AmountInput } from './AmountInput';
import { formatNumber } from './money';
import { rowAmount, type DocumentRow } from './documentForm';

export interface ProductChoice {
  id: string;
  name: string;
}

interface DocumentLinesProps {
  rows: DocumentRow[];
  products: ProductChoice[];
  onChange: (key: number, patch: Partial<DocumentRow>) => void;
  onChooseProduct: (key: number, productId: string) => void;
  onRemove: (key: number) => void;
  onAdd: () => void;
}

export function DocumentLines({ rows, products, onChange, onChooseProduct, onRemove, onAdd }: DocumentLinesProps) {
  return (
    <>
      <table className="data-table">
        <thead>
          <tr>
            <th>Produk</th>
            <th>Deskripsi</th>
            <th style={{ textAlign: 'right' }}>Qty</th>
            <th style={{ textAlign: 'right' }}>Harga (Rp)</th>
            <th style={{ textAlign: 'right' }}>Jumlah</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.key}>
              <td>
                <select
                  className="form-input"
                  aria-label="Produk"
                  value={row.productId}
                  onChange={(e) => onChooseProduct(row.key, e.target.value)}
                >
                  <option value="">— Tanpa produk —</option>
                  {products.map((p) => (
                    <option key={p.id} value={p.id}>
                      {p.name}
                    </option>
                  ))}
                </select>
              </td>
              <td>
                <input
                  className="form-input"
                  type="text"
                  placeholder="Deskripsi"
                  value={row.description}
                  onChange={(e) => onChange(row.key, { description: e.target.value })}
                />
              </td>
              <td>
                {/* Quantities and prices take a decimal comma ("1,5", "12.500,50"). */}
                <AmountInput
                  className="form-input amount-input"
                  aria-label="Qty"
                  fractions
                  value={row.quantity}
                  onChange={(quantity) => onChange(row.key, { quantity })}
                />
              </td>
              <td>
                <AmountInput
                  className="form-input amount-input"
                  aria-label="Harga (Rp)"
                  fractions
                  value={row.unitPrice}
                  onChange={(unitPrice) => onChange(row.key, { unitPrice })}
                />
              </td>
              <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{formatNumber(rowAmount(row))}</td>
              <td>
                <button
                  type="button"
                  className="btn-icon"
                  aria-label="Hapus baris"
                  disabled={rows.length <= 1}
                  onClick={() => onRemove(row.key)}
                >
                  ✕
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <button type="button" className="btn-secondary" style={{ marginTop: 'var(--space-sm)' }} onClick={onAdd}>
        + Tambah Baris
      </button>
    </>
  );
}
