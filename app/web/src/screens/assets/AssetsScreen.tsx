import { useCallback, useEffect, useState } from 'react';
import { Building2, Calculator, Pencil, Plus, Search, Trash2 } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import {
  createFixedAsset,
  deleteFixedAsset,
  listAssetDepreciation,
  listFixedAssets,
  runDepreciation,
  updateFixedAsset,
  type AssetDepreciationEntry,
  type FixedAssetSummary,
} from '../../services/assets';
import { askYesNo } from '../../services/dialog';
import { formatAmountInput, readAmount } from '../../components/amount';
import {
  ASSET_CATEGORIES,
  RENT_CATEGORY,
  assetMoney,
  canSaveAsset,
  deleteQuestion,
  monthlyPreview,
  readNumberField,
  statusLabel,
  todayUtc,
  type AssetKind,
} from './assetRules';
import { EmptyState, FormActions, PageHeader } from '../../components/PageParts';

interface FormState {
  editing: string | null;
  kind: AssetKind;
  name: string;
  category: string;
  acquisitionDate: string;
  // The typed texts of the amounts and the amounts they read as.
  costText: string;
  cost: number;
  lifeMonths: number;
  salvageText: string;
  salvage: number;
}

function blankForm(): FormState {
  return {
    editing: null,
    kind: 'fixed',
    name: '',
    category: 'equipment',
    acquisitionDate: todayUtc(),
    costText: '',
    cost: 0,
    lifeMonths: 48,
    salvageText: '',
    salvage: 0,
  };
}

const nameButton = {
  background: 'none',
  border: 'none',
  padding: 0,
  color: 'var(--color-primary)',
  fontWeight: 500,
  cursor: 'pointer',
  textAlign: 'left' as const,
};
const fieldError = { color: 'var(--color-danger)', fontSize: 12, marginTop: 4 };

const amountText = (value: number) => (value === 0 ? '' : formatAmountInput(value));

function Figure({ label, value, color }: { label: string; value: string; color?: string }) {
  return (
    <div className="metric-card">
      <div className="metric-card-label">{label}</div>
      <div className="metric-card-value" style={color ? { color } : undefined}>
        {value}
      </div>
    </div>
  );
}

function AssetTable({
  title,
  assets,
  onShow,
  onEdit,
  onDelete,
}: {
  title: string;
  assets: FixedAssetSummary[];
  onShow: (asset: FixedAssetSummary) => void;
  onEdit: (asset: FixedAssetSummary) => void;
  onDelete: (asset: FixedAssetSummary) => void;
}) {
  const right = { textAlign: 'right' as const };
  const money = { textAlign: 'right' as const, fontFamily: 'var(--font-mono)' };
  return (
    <div className="card" style={{ marginBottom: 'var(--space-md)' }}>
      <div className="card-title" style={{ marginBottom: 'var(--space-sm)' }}>
        {title}
      </div>
      <table className="data-table">
        <thead>
          <tr>
            <th>Kode</th>
            <th>Nama</th>
            <th style={right}>Nilai Perolehan</th>
            <th style={right}>Per Bulan</th>
            <th style={right}>Akumulasi</th>
            <th style={right}>Nilai Buku</th>
            <th>Status</th>
            <th>Aksi</th>
          </tr>
        </thead>
        <tbody>
          {assets.map((summary) => {
            const { asset } = summary;
            const active = asset.status === 'active';
            return (
              <tr key={asset.id}>
                <td style={{ fontFamily: 'var(--font-mono)' }}>{asset.asset_code}</td>
                <td>
                  <button type="button" style={nameButton} onClick={() => onShow(summary)}>
                    {asset.name}
                  </button>
                </td>
                <td style={money}>{assetMoney(asset.acquisition_cost)}</td>
                <td style={money}>{assetMoney(summary.monthly_depreciation)}</td>
                <td style={money}>{assetMoney(summary.total_depreciation)}</td>
                <td style={{ ...money, fontWeight: 700 }}>{assetMoney(summary.book_value)}</td>
                <td style={{ color: active ? 'var(--color-secondary)' : 'var(--color-neutral-500)' }}>{statusLabel(asset.status)}</td>
                <td style={{ whiteSpace: 'nowrap' }}>
                  <button type="button" className="btn-icon" title="Detail & jadwal" aria-label="Detail & jadwal" onClick={() => onShow(summary)}>
                    <Search size={16} />
                  </button>
                  <button type="button" className="btn-icon" title="Edit" aria-label="Edit" onClick={() => onEdit(summary)}>
                    <Pencil size={16} />
                  </button>
                  <button type="button" className="btn-icon" title="Hapus" aria-label="Hapus" onClick={() => onDelete(summary)}>
                    <Trash2 size={16} />
                  </button>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

export default function AssetsScreen() {
  const organization = useAppStore((s) => s.organization);

  const [assets, setAssets] = useState<FixedAssetSummary[]>([]);
  const [loading, setLoading] = useState(false);
  const [running, setRunning] = useState(false);
  const [formOpen, setFormOpen] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [form, setForm] = useState<FormState>(blankForm);
  const [saving, setSaving] = useState(false);
  const [shown, setShown] = useState<FixedAssetSummary | null>(null);
  const [schedule, setSchedule] = useState<AssetDepreciationEntry[]>([]);

  const load = useCallback(async () => {
    if (!organization) return;
    setLoading(true);
    try {
      setAssets(await listFixedAssets(organization.id));
    } catch (error) {
      // The screen keeps the list it showed.
      console.error(error);
    } finally {
      setLoading(false);
    }
  }, [organization]);

  useEffect(() => {
    void load();
  }, [load]);

  const update = (fields: Partial<FormState>) => setForm((current) => ({ ...current, ...fields }));

  const resetForm = () => {
    setForm(blankForm());
    setFormOpen(false);
  };

  const showDetail = async (summary: FixedAssetSummary) => {
    setShown(summary);
    setSchedule([]);
    try {
      setSchedule(await listAssetDepreciation(summary.asset.id));
    } catch (error) {
      console.error(error);
      setSchedule([]);
    }
  };

  const startEdit = (summary: FixedAssetSummary) => {
    const { asset } = summary;
    setForm({
      editing: asset.id,
      kind: asset.asset_type === 'prepaid' ? 'prepaid' : 'fixed',
      name: asset.name,
      category: asset.category,
      acquisitionDate: asset.acquisition_date,
      costText: amountText(asset.acquisition_cost),
      cost: asset.acquisition_cost,
      lifeMonths: asset.useful_life_months,
      salvageText: amountText(asset.salvage_value),
      salvage: asset.salvage_value,
    });
    setFormOpen(true);
    setShown(null);
  };

  const remove = async (summary: FixedAssetSummary) => {
    const yes = await askYesNo(deleteQuestion(summary.asset.name), { title: 'Hapus Aset', kind: 'warning' });
    if (!yes) return;
    try {
      await deleteFixedAsset(summary.asset.id);
    } catch (error) {
      window.alert(`Gagal menghapus: ${error}`);
      return;
    }
    setShown(null);
    await load();
  };

  const runMonth = async () => {
    if (!organization) return;
    setRunning(true);
    setNotice(null);
    try {
      setNotice(await runDepreciation(organization.id, todayUtc()));
      await load();
    } catch (error) {
      setNotice(`Gagal: ${error}`);
    } finally {
      setRunning(false);
    }
  };

  const costReading = readAmount(form.costText);
  const salvageReading = readAmount(form.salvageText);
  const amountsRead = costReading.ok && (form.kind === 'prepaid' || salvageReading.ok);
  const canSave = amountsRead && canSaveAsset(form.name, form.cost, form.lifeMonths, saving);

  const save = async () => {
    if (!organization || !canSave) return;
    const prepaid = form.kind === 'prepaid';
    const category = prepaid ? RENT_CATEGORY : form.category;
    const salvage = prepaid ? 0 : form.salvage;
    setSaving(true);
    try {
      if (form.editing) {
        await updateFixedAsset({
          id: form.editing,
          name: form.name.trim(),
          category,
          useful_life_months: form.lifeMonths,
          salvage_value: salvage,
          notes: null,
        });
      } else {
        await createFixedAsset({
          organization_id: organization.id,
          name: form.name.trim(),
          category,
          acquisition_date: form.acquisitionDate,
          acquisition_cost: form.cost,
          useful_life_months: form.lifeMonths,
          salvage_value: salvage,
          asset_type: form.kind,
        });
      }
    } catch (error) {
      window.alert(`Gagal menyimpan aset: ${error}`);
      return;
    } finally {
      setSaving(false);
    }
    resetForm();
    await load();
  };

  const fixedAssets = assets.filter((s) => s.asset.asset_type !== 'prepaid');
  const prepaidAssets = assets.filter((s) => s.asset.asset_type === 'prepaid');
  const totals = assets.reduce(
    (sum, s) => ({
      cost: sum.cost + s.asset.acquisition_cost,
      book: sum.book + s.book_value,
      monthly: sum.monthly + (s.asset.status === 'active' ? s.monthly_depreciation : 0),
    }),
    { cost: 0, book: 0, monthly: 0 },
  );
  const editing = form.editing !== null;
  const prepaidForm = form.kind === 'prepaid';
  const failed = notice?.startsWith('Gagal') ?? false;

  return (
    <div>
      <PageHeader
        title={
          <>
            <Building2 size={24} style={{ verticalAlign: 'middle' }} /> Aset &amp; Sewa
          </>
        }
        subtitle="Aset tetap (disusutkan) dan sewa dibayar dimuka (diamortisasi) — biaya disebar selama masa manfaat"
      >
        <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
          {assets.length > 0 && (
            <button type="button" className="btn-secondary" disabled={running} onClick={runMonth}>
              <Calculator size={16} /> {running ? 'Memproses...' : 'Hitung Bulan Ini'}
            </button>
          )}
          {!formOpen && (
            <button type="button" className="btn-primary" onClick={() => setFormOpen(true)}>
              <Plus size={16} /> Tambah Aset
            </button>
          )}
        </div>
      </PageHeader>

      {assets.length > 0 && (
        <div className="metrics-grid" style={{ marginBottom: 'var(--space-md)' }}>
          <Figure label="Total Aset" value={String(assets.length)} />
          <Figure label="Nilai Perolehan" value={assetMoney(totals.cost)} />
          <Figure label="Nilai Buku" value={assetMoney(totals.book)} />
          <Figure label="Beban / Bulan" value={assetMoney(totals.monthly)} color="var(--color-warning)" />
        </div>
      )}

      {notice && (
        <div
          className="card"
          role="status"
          style={{
            marginBottom: 'var(--space-md)',
            color: failed ? 'var(--color-danger)' : 'var(--color-secondary)',
            background: failed ? 'var(--color-danger-light)' : 'var(--color-secondary-light)',
          }}
        >
          {notice}
        </div>
      )}

      {shown && (
        <div className="card" style={{ marginBottom: 'var(--space-md)' }} data-testid="asset-detail">
          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start' }}>
            <div>
              <div className="card-title">{shown.asset.name}</div>
              <p style={{ color: 'var(--color-neutral-500)', fontSize: 13 }}>
                {shown.asset.asset_code} · {shown.asset.asset_type === 'prepaid' ? 'Sewa/Prepaid (amortisasi)' : 'Aset Tetap (penyusutan)'} · Perolehan{' '}
                {shown.asset.acquisition_date}
              </p>
            </div>
            <button type="button" className="btn-secondary" onClick={() => setShown(null)}>
              ← Kembali
            </button>
          </div>
          <div className="metrics-grid" style={{ margin: 'var(--space-md) 0' }}>
            <Figure label="Nilai Perolehan" value={assetMoney(shown.asset.acquisition_cost)} />
            <Figure label="Masa Manfaat" value={`${shown.asset.useful_life_months} bln`} />
            <Figure label="Per Bulan" value={assetMoney(shown.monthly_depreciation)} />
            <Figure label="Nilai Buku" value={assetMoney(shown.book_value)} />
          </div>
          <h3 style={{ fontSize: 14, fontWeight: 600 }}>Jadwal {shown.asset.asset_type === 'prepaid' ? 'Amortisasi' : 'Penyusutan'}</h3>
          {schedule.length === 0 ? (
            <p style={{ color: 'var(--color-neutral-500)', fontSize: 13 }}>
              Belum ada jadwal tercatat. Klik &quot;Hitung Bulan Ini&quot; untuk membuat jurnal penyusutan/amortisasi.
            </p>
          ) : (
            <table className="data-table">
              <thead>
                <tr>
                  <th>Periode</th>
                  <th style={{ textAlign: 'right' }}>Jumlah</th>
                  <th>Status</th>
                </tr>
              </thead>
              <tbody>
                {schedule.map((row, index) => (
                  <tr key={`${row.period_date}-${index}`}>
                    <td>{row.period_date}</td>
                    <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{assetMoney(row.amount)}</td>
                    <td style={{ color: row.posted ? 'var(--color-secondary)' : 'var(--color-warning)' }}>
                      {row.posted ? 'Diposting' : 'Ditangguhkan (periode ditutup)'}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
          <div style={{ display: 'flex', gap: 'var(--space-sm)', marginTop: 'var(--space-md)' }}>
            <button type="button" className="btn-secondary" onClick={() => startEdit(shown)}>
              <Pencil size={14} /> Edit
            </button>
            <button type="button" className="btn-secondary" style={{ color: 'var(--color-danger)' }} onClick={() => remove(shown)}>
              <Trash2 size={14} /> Hapus
            </button>
          </div>
        </div>
      )}

      {formOpen && (
        <div className="card" style={{ marginBottom: 'var(--space-md)' }}>
          <div className="card-title" style={{ marginBottom: 'var(--space-md)' }}>
            {editing ? 'Edit Aset / Sewa' : 'Tambah Aset / Sewa'}
          </div>
          <div style={{ display: 'flex', gap: 'var(--space-lg)', marginBottom: 'var(--space-md)' }}>
            <label>
              <input type="radio" name="asset-kind" checked={form.kind === 'fixed'} disabled={editing} onChange={() => update({ kind: 'fixed' })} />{' '}
              Aset Tetap (disusutkan)
            </label>
            <label>
              <input type="radio" name="asset-kind" checked={prepaidForm} disabled={editing} onChange={() => update({ kind: 'prepaid' })} />{' '}
              Sewa / Dibayar Dimuka (diamortisasi)
            </label>
          </div>
          <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)' }}>
            <div style={{ gridColumn: '1 / -1' }}>
              <label className="form-label" htmlFor="asset-name">
                Nama
              </label>
              <input
                id="asset-name"
                className="form-input"
                type="text"
                placeholder={prepaidForm ? 'mis. Sewa Ruko Jl. Mawar' : 'mis. Mobil Operasional'}
                value={form.name}
                onChange={(e) => update({ name: e.target.value })}
              />
            </div>
            {!prepaidForm && (
              <div>
                <label className="form-label" htmlFor="asset-category">
                  Kategori
                </label>
                <select id="asset-category" className="form-input" value={form.category} onChange={(e) => update({ category: e.target.value })}>
                  {ASSET_CATEGORIES.map((c) => (
                    <option key={c.value} value={c.value}>
                      {c.label}
                    </option>
                  ))}
                </select>
              </div>
            )}
            <div>
              <label className="form-label" htmlFor="asset-date">
                {editing ? 'Tanggal Perolehan (tetap)' : 'Tanggal Perolehan'}
              </label>
              <input
                id="asset-date"
                className="form-input"
                type="date"
                disabled={editing}
                value={form.acquisitionDate}
                onChange={(e) => update({ acquisitionDate: e.target.value })}
              />
            </div>
            <div>
              <label className="form-label" htmlFor="asset-cost">
                {editing ? 'Nilai Perolehan (Rp) (tetap)' : 'Nilai Perolehan (Rp)'}
              </label>
              <input
                id="asset-cost"
                className="form-input amount-input"
                type="text"
                inputMode="numeric"
                disabled={editing}
                value={form.costText}
                onChange={(e) => {
                  const reading = readAmount(e.target.value);
                  update({ costText: e.target.value, cost: reading.ok ? reading.value : 0 });
                }}
              />
              {!costReading.ok && <div style={fieldError}>{costReading.message}</div>}
            </div>
            <div>
              <label className="form-label" htmlFor="asset-life">
                Masa Manfaat (bulan)
              </label>
              <input
                id="asset-life"
                className="form-input"
                // eslint-disable-next-line no-restricted-syntax -- a count of months, not an amount
                type="number"
                min={1}
                value={form.lifeMonths === 0 ? '' : form.lifeMonths}
                onChange={(e) => update({ lifeMonths: readNumberField(e.target.value) })}
              />
            </div>
            {!prepaidForm && (
              <div>
                <label className="form-label" htmlFor="asset-salvage">
                  Nilai Residu (Rp)
                </label>
                <input
                  id="asset-salvage"
                  className="form-input amount-input"
                  type="text"
                  inputMode="numeric"
                  value={form.salvageText}
                  onChange={(e) => {
                    const reading = readAmount(e.target.value);
                    update({ salvageText: e.target.value, salvage: reading.ok ? reading.value : 0 });
                  }}
                />
                {!salvageReading.ok && <div style={fieldError}>{salvageReading.message}</div>}
              </div>
            )}
          </div>
          <p style={{ marginTop: 'var(--space-md)', fontSize: 13 }} data-testid="monthly-preview">
            {prepaidForm ? 'Amortisasi' : 'Penyusutan'} per bulan: {assetMoney(monthlyPreview(form.kind, form.cost, form.salvage, form.lifeMonths))}
          </p>
          <FormActions
            saveLabel={editing ? 'Perbarui Aset' : 'Simpan Aset'}
            saving={saving}
            disabled={!canSave}
            onCancel={resetForm}
            onSave={save}
            marginTop="var(--space-md)"
          />
        </div>
      )}

      {loading && (
        <div className="card" style={{ textAlign: 'center', color: 'var(--color-neutral-500)' }}>
          Memuat...
        </div>
      )}

      {!loading && assets.length === 0 && !formOpen && (
        <EmptyState
          icon={<Building2 size={48} />}
          title="Belum ada aset"
          text="Catat aset tetap (mis. kendaraan, peralatan) atau sewa dibayar dimuka di sini. Biayanya akan tersebar merata setiap bulan sesuai masa manfaat — bukan dibebankan sekaligus."
        >
          <button type="button" className="btn-primary" onClick={() => setFormOpen(true)}>
            <Plus size={16} /> Tambah Aset Pertama
          </button>
        </EmptyState>
      )}

      {!loading && fixedAssets.length > 0 && (
        <AssetTable title="Aset Tetap (Penyusutan)" assets={fixedAssets} onShow={showDetail} onEdit={startEdit} onDelete={remove} />
      )}
      {!loading && prepaidAssets.length > 0 && (
        <AssetTable title="Sewa / Dibayar Dimuka (Amortisasi)" assets={prepaidAssets} onShow={showDetail} onEdit={startEdit} onDelete={remove} />
      )}
    </div>
  );
}
