import { useState } from 'react';
import type { Organization } from '../../services/organization';
import { createProduct, updateProduct, type Product, type UpdateProductInput } from '../../services/products';
import { queueSync } from '../../services/sync';
import { amountText } from '../../components/amount';
import { failureText } from '../../components/failureText';
import { FormActions, PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { SelectField } from '../../components/SelectField';
import { UNITS, readNumberField } from './productRules';

interface Form {
  name: string;
  sku: string;
  category: string;
  unit: string;
  sellingPrice: string;
  purchasePrice: string;
  openingStock: string;
}

const EMPTY_FORM: Form = { name: '', sku: '', category: '', unit: 'pcs', sellingPrice: '', purchasePrice: '', openingStock: '' };

// The form of a new product or of one being edited; `saved` runs after a
// successful save, once the form is cleared.
export function useProductForm(organization: Organization | null, saved: () => Promise<void>) {
  const [form, setForm] = useState<Form>(EMPTY_FORM);
  const [editing, setEditing] = useState<Product | null>(null);
  const [saving, setSaving] = useState(false);

  const set = (field: keyof Form) => (text: string) => setForm((current) => ({ ...current, [field]: text }));

  const clear = () => {
    setForm(EMPTY_FORM);
    setEditing(null);
  };

  const edit = (product: Product) => {
    setEditing(product);
    setForm({
      ...EMPTY_FORM,
      name: product.name,
      sku: product.sku ?? '',
      category: product.category ?? '',
      unit: product.unit,
      sellingPrice: amountText(product.selling_price),
    });
  };

  // The purchase price and opening stock belong to a new product only.
  const sellingPrice = readNumberField(form.sellingPrice);
  const purchasePrice = readNumberField(form.purchasePrice);
  const openingStock = readNumberField(form.openingStock);
  const amountsValid = sellingPrice !== null && (editing !== null || (purchasePrice !== null && openingStock !== null));
  const canSave = form.name !== '' && !saving && amountsValid;

  const save = async () => {
    if (!organization || !canSave) return;
    const price = sellingPrice ?? 0;
    setSaving(true);
    try {
      if (editing) {
        const input: UpdateProductInput = { id: editing.id, name: form.name, unit: form.unit };
        if (form.sku !== '') input.sku = form.sku;
        if (form.category !== '') input.category = form.category;
        if (price !== 0) input.selling_price = price;
        await updateProduct(input);
        // The record carries what is now stored: a price left out is stored as 0.
        queueSync('product', editing.id, 'update', {
          ...editing,
          name: form.name,
          sku: form.sku === '' ? null : form.sku,
          category: form.category === '' ? null : form.category,
          unit: form.unit,
          selling_price: price,
          organization_id: organization.id,
        });
      } else {
        await createProduct({
          organization_id: organization.id,
          name: form.name,
          sku: form.sku === '' ? null : form.sku,
          category: form.category === '' ? null : form.category,
          unit: form.unit,
          initial_cost: purchasePrice ?? 0,
          selling_price: price === 0 ? null : price,
          initial_quantity: openingStock ?? 0,
        });
      }
    } catch (error) {
      window.alert(failureText(error));
      setSaving(false);
      return;
    }
    setSaving(false);
    clear();
    await saved();
  };

  return { form, editing, saving, canSave, set, clear, edit, save };
}

export type ProductFormState = ReturnType<typeof useProductForm>;

interface Props {
  form: ProductFormState;
  onCancel: () => void;
}

export default function ProductForm({ form: state, onCancel }: Props) {
  const { form, set, saving } = state;
  const creating = state.editing === null;
  return (
    <div>
      <PageHeader title={creating ? 'Produk Baru' : 'Edit Produk'} subtitle={creating ? 'Tambah produk ke inventaris' : 'Perbarui informasi produk'} />
      <div className="card">
        <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)' }}>
          <TextField
            id="product-name"
            label="Nama Produk *"
            type="text"
            placeholder="Nama produk"
            value={form.name}
            onChange={set('name')}
            boxStyle={{ gridColumn: '1 / -1' }}
          />
          <TextField id="product-sku" label="SKU" type="text" placeholder="SKU-001" value={form.sku} onChange={set('sku')} />
          <TextField id="product-category" label="Kategori" type="text" placeholder="Elektronik, Pakaian, dll" value={form.category} onChange={set('category')} />
          <SelectField id="product-unit" label="Satuan" value={form.unit} onChange={set('unit')}>
            {UNITS.map((unit) => (
              <option key={unit} value={unit}>
                {unit}
              </option>
            ))}
          </SelectField>
          <AmountField id="product-selling-price" label="Harga Jual (Rp)" value={form.sellingPrice} onChange={set('sellingPrice')} />
          {creating && (
            <>
              <AmountField id="product-purchase-price" label="Harga Beli (Rp)" value={form.purchasePrice} onChange={set('purchasePrice')} />
              <AmountField id="product-opening-stock" label="Stok Awal" value={form.openingStock} onChange={set('openingStock')} />
            </>
          )}
        </div>
        <FormActions saveLabel={creating ? 'Simpan' : 'Perbarui'} saving={saving} disabled={!state.canSave} onCancel={onCancel} onSave={state.save} />
      </div>
    </div>
  );
}

function AmountField({
  id,
  label,
  value,
  onChange,
}: {
  id: string;
  label: string;
  value: string;
  onChange: (text: string) => void;
}) {
  const invalid = readNumberField(value) === null;
  return (
    <div>
      <label className="form-label" htmlFor={id}>
        {label}
      </label>
      <input id={id} className="form-input amount-input" type="text" inputMode="decimal" value={value} onChange={(e) => onChange(e.target.value)} />
      {invalid && <div style={{ color: 'var(--color-danger)', fontSize: 12, marginTop: 4 }}>Angka tidak valid.</div>}
    </div>
  );
}
