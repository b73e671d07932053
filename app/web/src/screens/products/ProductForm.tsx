import { useState } from 'react';
import type { Organization } from '../../services/organization';
import { createProduct, updateProduct, type Product, type UpdateProductInput } from '../../services/products';
import { AmountField, AmountRefusals, useAmountRefusals } from '../../components/AmountInput';
import { failureText } from '../../components/failureText';
import { FormActions, PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { SelectField } from '../../components/SelectField';
import { UNITS } from './productRules';

interface Form {
  name: string;
  sku: string;
  category: string;
  unit: string;
  sellingPrice: number;
  purchasePrice: number;
  openingStock: number;
}

type TextKey = 'name' | 'sku' | 'category' | 'unit';
type AmountKey = 'sellingPrice' | 'purchasePrice' | 'openingStock';

const EMPTY_FORM: Form = { name: '', sku: '', category: '', unit: 'pcs', sellingPrice: 0, purchasePrice: 0, openingStock: 0 };

// The form of a new product or of one being edited; `saved` runs after a
// successful save, once the form is cleared.
export function useProductForm(organization: Organization | null, saved: () => Promise<void>) {
  const [form, setForm] = useState<Form>(EMPTY_FORM);
  const [editing, setEditing] = useState<Product | null>(null);
  const [saving, setSaving] = useState(false);
  const amounts = useAmountRefusals();

  const set = (field: TextKey) => (text: string) => setForm((current) => ({ ...current, [field]: text }));
  const setAmount = (field: AmountKey) => (amount: number) => setForm((current) => ({ ...current, [field]: amount }));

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
      sellingPrice: product.selling_price,
    });
  };

  const canSave = form.name !== '' && !saving && !amounts.refused;

  const save = async () => {
    if (!organization || !canSave) return;
    const price = form.sellingPrice;
    setSaving(true);
    try {
      if (editing) {
        const input: UpdateProductInput = { id: editing.id, name: form.name, unit: form.unit };
        if (form.sku !== '') input.sku = form.sku;
        if (form.category !== '') input.category = form.category;
        if (price !== 0) input.selling_price = price;
        await updateProduct(input, editing);
      } else {
        await createProduct({
          organization_id: organization.id,
          name: form.name,
          sku: form.sku === '' ? null : form.sku,
          category: form.category === '' ? null : form.category,
          unit: form.unit,
          initial_cost: form.purchasePrice,
          selling_price: price === 0 ? null : price,
          initial_quantity: form.openingStock,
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

  return { form, editing, saving, canSave, amounts, set, setAmount, clear, edit, save };
}

export type ProductFormState = ReturnType<typeof useProductForm>;

interface Props {
  form: ProductFormState;
  onCancel: () => void;
}

export default function ProductForm({ form: state, onCancel }: Props) {
  const { form, set, setAmount, saving } = state;
  const creating = state.editing === null;
  return (
    <AmountRefusals report={state.amounts.report}>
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
            {/* Prices and quantities of goods take a decimal comma ("1,5" kg at "12.500,50"). */}
            <AmountField id="product-selling-price" label="Harga Jual (Rp)" fractions value={form.sellingPrice} onChange={setAmount('sellingPrice')} />
            {creating && (
              <>
                <AmountField id="product-purchase-price" label="Harga Beli (Rp)" fractions value={form.purchasePrice} onChange={setAmount('purchasePrice')} />
                <AmountField id="product-opening-stock" label="Stok Awal" fractions value={form.openingStock} onChange={setAmount('openingStock')} />
              </>
            )}
          </div>
          <FormActions saveLabel={creating ? 'Simpan' : 'Perbarui'} saving={saving} disabled={!state.canSave} onCancel={onCancel} onSave={state.save} />
        </div>
      </div>
    </AmountRefusals>
  );
}
