import { useState } from 'react';
import { TriangleAlert } from 'lucide-react';
import { formatRupiah } from '../../components/money';
import type { Organization } from '../../services/organization';
import { createFixedAsset, type BillNeedingAmortization } from '../../services/assets';
import { AmountInput, AmountRefusals, useAmountRefusals } from '../../components/AmountInput';
import { assetDefaults, monthlyEstimate } from './closingRules';
import { muted, mono } from './styles';

// The form that registers an asset or a prepaid rent from one bill. Its state
// outlives the screen's reloads.
export function useAssetForm(organization: Organization | null, reload: () => Promise<void>) {
  const [billInForm, setBillInForm] = useState<string | null>(null);
  const [assetName, setAssetName] = useState('');
  const [usefulLife, setUsefulLife] = useState(12);
  const [savingAsset, setSavingAsset] = useState(false);
  const amounts = useAmountRefusals();

  const open = (bill: BillNeedingAmortization) => {
    const defaults = assetDefaults(bill.category);
    setBillInForm(bill.bill_id);
    setAssetName(defaults.name);
    setUsefulLife(defaults.usefulLife);
  };

  const save = async (bill: BillNeedingAmortization) => {
    if (!organization || assetName.trim() === '' || usefulLife < 1 || amounts.refused) return;
    const rent = bill.category === 'rent_asset';
    setSavingAsset(true);
    try {
      await createFixedAsset({
        organization_id: organization.id,
        name: assetName.trim(),
        category: rent ? 'rent' : 'equipment',
        asset_type: rent ? 'prepaid' : 'fixed',
        acquisition_date: bill.date,
        acquisition_cost: bill.total_amount,
        useful_life_months: usefulLife,
        source_bill_id: bill.bill_id,
      });
      setBillInForm(null);
      setAssetName('');
      await reload();
    } catch (error) {
      window.alert(`Gagal melengkapi info aset: ${error}`);
    } finally {
      setSavingAsset(false);
    }
  };

  return { billInForm, setBillInForm, assetName, setAssetName, usefulLife, setUsefulLife, savingAsset, amounts, open, save };
}

export type AssetForm = ReturnType<typeof useAssetForm>;

// Asset and rent purchases of the period that still lack a useful life.
export default function AssetBillsCard({ bills, form }: { bills: BillNeedingAmortization[]; form: AssetForm }) {
  const { billInForm, setBillInForm, assetName, setAssetName, usefulLife, setUsefulLife, savingAsset, amounts } = form;
  return (
    <div className="card" style={{ borderColor: 'var(--color-warning)' }}>
      <h2 className="card-title" style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
        <TriangleAlert size={20} color="var(--color-warning)" fill="currentColor" fillOpacity={0.2} /> Lengkapi Info Aset / Sewa
      </h2>
      <p style={{ fontSize: 13, marginBottom: 'var(--space-md)' }}>
        Ada pembelian aset/sewa yang belum dilengkapi <strong>masa manfaat</strong>. Biayanya harus disebar selama periode manfaat (mis.
        sewa Rp100 juta untuk 24 bulan = ~Rp4,2 juta/bulan), bukan dibebankan sekaligus. Lengkapi dulu agar bisa tutup buku.
      </p>
      {bills.map((bill) => (
        <div
          key={bill.bill_id}
          style={{ border: '1px solid var(--color-neutral-200)', borderRadius: 'var(--radius-sm)', padding: 'var(--space-md)', marginBottom: 'var(--space-sm)' }}
        >
          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', gap: 'var(--space-md)' }}>
            <div style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
              <span style={{ fontWeight: 600 }}>{bill.bill_number}</span>
              <span className="badge badge-warning">{bill.category === 'rent_asset' ? 'Sewa / Hak Guna' : 'Aset Tetap'}</span>
              <span style={muted}>{bill.date}</span>
            </div>
            <div style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
              <span style={mono}>{formatRupiah(bill.total_amount)}</span>
              {billInForm !== bill.bill_id && (
                <button type="button" className="btn-secondary" onClick={() => form.open(bill)}>
                  Lengkapi Info
                </button>
              )}
            </div>
          </div>
          {billInForm === bill.bill_id && (
            <div style={{ display: 'flex', alignItems: 'flex-end', gap: 'var(--space-sm)', marginTop: 'var(--space-md)', flexWrap: 'wrap' }}>
              <div style={{ flex: 2 }}>
                <label className="form-label" htmlFor={`asset-name-${bill.bill_id}`}>
                  Nama
                </label>
                <input
                  id={`asset-name-${bill.bill_id}`}
                  className="form-input"
                  placeholder="mis. Sewa Ruko Jl. Mawar"
                  value={assetName}
                  onChange={(e) => setAssetName(e.target.value)}
                />
              </div>
              <div style={{ flex: 1 }}>
                <label className="form-label" htmlFor={`asset-life-${bill.bill_id}`}>
                  Masa Manfaat (bulan)
                </label>
                <AmountRefusals report={amounts.report}>
                  <AmountInput id={`asset-life-${bill.bill_id}`} className="form-input" count value={usefulLife} onChange={setUsefulLife} />
                </AmountRefusals>
              </div>
              <span style={{ ...muted, paddingBottom: 10 }}>≈ {formatRupiah(monthlyEstimate(bill.total_amount, usefulLife))}/bulan</span>
              <button type="button" className="btn-secondary" onClick={() => setBillInForm(null)}>
                Batal
              </button>
              <button
                type="button"
                className="btn-primary"
                disabled={savingAsset || assetName.trim() === '' || usefulLife < 1 || amounts.refused}
                onClick={() => form.save(bill)}
              >
                {savingAsset ? 'Menyimpan...' : 'Simpan'}
              </button>
            </div>
          )}
        </div>
      ))}
      <p style={{ fontSize: 13, ...muted }}>
        Setelah dilengkapi, klik <strong>Hitung Penyusutan</strong> di bawah untuk membuat jurnal amortisasi/penyusutan bulanan.
      </p>
    </div>
  );
}
