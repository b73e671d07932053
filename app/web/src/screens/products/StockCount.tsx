import { useState } from 'react';
import type { Organization } from '../../services/organization';
import { stockOpname, type Product, type StockOpnameResult } from '../../services/products';
import { AmountInput, AmountRefusals, useAmountRefusals } from '../../components/AmountInput';
import { failureText } from '../../components/failureText';
import { FormActions, PageHeader } from '../../components/PageParts';
import { TableCard } from '../../components/TableCard';
import { formatQuantity } from '../../components/money';

interface CountRow {
  product: Product;
  physical: number;
}

// The stock count: one typed physical count per product, sent together; the
// result replaces the table.
export function useStockCount(organization: Organization | null, reload: () => Promise<void>) {
  const [counts, setCounts] = useState<CountRow[]>([]);
  const [result, setResult] = useState<StockOpnameResult | null>(null);
  const [saving, setSaving] = useState(false);
  const amounts = useAmountRefusals();

  // Every product, its count starting at the stock the books hold.
  const start = (products: Product[]) => {
    setCounts(products.map((product) => ({ product, physical: product.quantity_on_hand })));
    setResult(null);
  };

  const setPhysical = (index: number, physical: number) =>
    setCounts((current) => current.map((row, i) => (i === index ? { ...row, physical } : row)));

  const save = async () => {
    if (!organization || saving || amounts.refused) return;
    setSaving(true);
    try {
      setResult(
        await stockOpname({
          organization_id: organization.id,
          items: counts.map((row) => ({ product_id: row.product.id, physical_count: row.physical })),
        }),
      );
    } catch (error) {
      window.alert(failureText(error));
      setSaving(false);
      return;
    }
    setSaving(false);
    await reload();
  };

  return { counts, result, saving, amounts, start, setPhysical, save };
}

export type StockCountState = ReturnType<typeof useStockCount>;

interface Props {
  count: StockCountState;
  onBack: () => void;
}

export default function StockCount({ count, onBack }: Props) {
  const { result, saving } = count;
  return (
    <div>
      <PageHeader title="Stock Opname" subtitle="Masukkan jumlah stok fisik. Selisih akan otomatis di-jurnal." />
      {result ? (
        <div className="card">
          <div className="card-title">Hasil Stock Opname</div>
          <p>
            Disesuaikan: <strong>{result.adjusted}</strong> produk · Tidak berubah: {result.unchanged} produk
          </p>
          {result.journal_entry_id && <p>Jurnal penyesuaian telah dibuat.</p>}
          <button type="button" className="btn-primary" onClick={onBack}>
            Kembali ke Produk
          </button>
        </div>
      ) : (
        <AmountRefusals report={count.amounts.report}>
          <TableCard
            columns={['Produk', { label: 'Stok Sistem', right: true }, { label: 'Stok Fisik', right: true }, { label: 'Selisih', right: true }]}
            footer={
              <FormActions saveLabel="Simpan Opname" saving={saving} disabled={saving || count.amounts.refused} onCancel={onBack} onSave={count.save} />
            }
          >
            {count.counts.map((row, index) => (
              <tr key={row.product.id}>
                <td>{row.product.name}</td>
                <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{row.product.quantity_on_hand}</td>
                <td style={{ textAlign: 'right' }}>
                  {/* A count of nothing shows "0", as the books' own figure would. */}
                  <AmountInput
                    className="form-input amount-input"
                    fractions
                    showZero
                    aria-label={`Stok fisik ${row.product.name}`}
                    value={row.physical}
                    style={{ width: 120, textAlign: 'right' }}
                    onChange={(physical) => count.setPhysical(index, physical)}
                  />
                </td>
                <DifferenceCell difference={row.physical - row.product.quantity_on_hand} />
              </tr>
            ))}
          </TableCard>
        </AmountRefusals>
      )}
    </div>
  );
}

function DifferenceCell({ difference }: { difference: number }) {
  const style = { textAlign: 'right', fontFamily: 'var(--font-mono)' } as const;
  if (difference === 0) return <td style={{ ...style, color: 'var(--color-neutral-400)' }}>-</td>;
  // Typed decimals leave binary noise behind (4,5 - 4,4): a thousandth is the finest count.
  const shown = formatQuantity(difference);
  if (difference > 0) return <td style={{ ...style, color: 'var(--color-secondary)' }}>+{shown}</td>;
  return <td style={{ ...style, color: 'var(--color-danger)' }}>{shown}</td>;
}
