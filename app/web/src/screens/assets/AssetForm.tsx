import { useState } from 'react';
import type { Organization } from '../../services/organization';
import { createFixedAsset, updateFixedAsset, type FixedAssetSummary } from '../../services/assets';
import { amountText, readAmount } from '../../components/amount';
import { FormActions } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { SelectField } from '../../components/SelectField';
import { todayUtc } from '../../components/todayUtc';
import {
  ASSET_CATEGORIES,
  RENT_CATEGORY,
  assetMoney,
  canSaveAsset,
  monthlyPreview,
  readNumberField,
  salvageRefusal,
  type AssetKind,
} from './assetRules';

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

const fieldError = { color: 'var(--color-danger)', fontSize: 12, marginTop: 4 };

// The form of a new asset or prepaid rent, or of one being edited (its date
// and cost then stay as recorded). Its state outlives the list's reloads.
export function useAssetForm(organization: Organization | null, reload: () => Promise<void>) {
  const [open, setOpen] = useState(false);
  const [form, setForm] = useState<FormState>(blankForm);
  const [saving, setSaving] = useState(false);

  const update = (fields: Partial<FormState>) => setForm((current) => ({ ...current, ...fields }));

  const reset = () => {
    setForm(blankForm());
    setOpen(false);
  };

  const edit = ({ asset }: FixedAssetSummary) => {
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
    setOpen(true);
  };

  const costReading = readAmount(form.costText);
  const salvageReading = readAmount(form.salvageText);
  const amountsRead = costReading.ok && (form.kind === 'prepaid' || salvageReading.ok);
  // Weighed against the cost only once the cost reads: an unreadable cost says so under its own field.
  const salvageRefused = costReading.ok && salvageReading.ok ? salvageRefusal(form.kind, form.cost, form.salvage) : null;
  const canSave = amountsRead && salvageRefused === null && canSaveAsset(form.name, form.cost, form.lifeMonths, saving);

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
    reset();
    await reload();
  };

  return { open, setOpen, form, saving, canSave, salvageRefused, update, reset, edit, save };
}

export type AssetFormState = ReturnType<typeof useAssetForm>;

export default function AssetForm({ state }: { state: AssetFormState }) {
  const { form, update } = state;
  const editing = form.editing !== null;
  const prepaidForm = form.kind === 'prepaid';
  return (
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
        <TextField
          id="asset-name"
          label="Nama"
          type="text"
          placeholder={prepaidForm ? 'mis. Sewa Ruko Jl. Mawar' : 'mis. Mobil Operasional'}
          value={form.name}
          onChange={(name) => update({ name })}
          boxStyle={{ gridColumn: '1 / -1' }}
        />
        {!prepaidForm && (
          <SelectField id="asset-category" label="Kategori" value={form.category} onChange={(category) => update({ category })}>
            {ASSET_CATEGORIES.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </SelectField>
        )}
        <TextField
          id="asset-date"
          label={editing ? 'Tanggal Perolehan (tetap)' : 'Tanggal Perolehan'}
          type="date"
          disabled={editing}
          value={form.acquisitionDate}
          onChange={(acquisitionDate) => update({ acquisitionDate })}
        />
        <AmountTextField
          id="asset-cost"
          label={editing ? 'Nilai Perolehan (Rp) (tetap)' : 'Nilai Perolehan (Rp)'}
          disabled={editing}
          text={form.costText}
          onChange={(costText, cost) => update({ costText, cost })}
        />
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
          <AmountTextField
            id="asset-salvage"
            label="Nilai Residu (Rp)"
            text={form.salvageText}
            refusal={state.salvageRefused}
            onChange={(salvageText, salvage) => update({ salvageText, salvage })}
          />
        )}
      </div>
      <p style={{ marginTop: 'var(--space-md)', fontSize: 13 }} data-testid="monthly-preview">
        {prepaidForm ? 'Amortisasi' : 'Penyusutan'} per bulan: {assetMoney(monthlyPreview(form.kind, form.cost, form.salvage, form.lifeMonths))}
      </p>
      <FormActions
        saveLabel={editing ? 'Perbarui Aset' : 'Simpan Aset'}
        saving={state.saving}
        disabled={!state.canSave}
        onCancel={state.reset}
        onSave={state.save}
        marginTop="var(--space-md)"
      />
    </div>
  );
}

interface AmountTextFieldProps {
  id: string;
  label: string;
  disabled?: boolean;
  text: string;
  // Why the form refuses the amount the text reads as, if it does.
  refusal?: string | null;
  // The typed text and the whole rupiah it reads as (0 while it does not read).
  onChange: (text: string, amount: number) => void;
}

// A whole-rupiah field that keeps the text as typed and says under it why a
// text does not read, or why the form refuses the amount it reads as.
function AmountTextField({ id, label, disabled, text, refusal, onChange }: AmountTextFieldProps) {
  const reading = readAmount(text);
  const message = reading.ok ? refusal : reading.message;
  return (
    <div>
      <label className="form-label" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        className="form-input amount-input"
        type="text"
        inputMode="numeric"
        disabled={disabled}
        value={text}
        onChange={(e) => {
          const typed = readAmount(e.target.value);
          onChange(e.target.value, typed.ok ? typed.value : 0);
        }}
      />
      {message && <div style={fieldError}>{message}</div>}
    </div>
  );
}
