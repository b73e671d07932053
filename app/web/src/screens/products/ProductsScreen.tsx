import { useCallback, useEffect, useState } from 'react';
import { Download, Pencil, RefreshCw, Search, Trash2, Upload } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import {
  createProduct,
  deleteProduct,
  getProductMutations,
  getProductSummary,
  importProductsCsv,
  listProducts,
  stockOpname,
  updateProduct,
  type Product,
  type ProductMutation,
  type ProductSummary,
  type StockOpnameResult,
  type UpdateProductInput,
} from '../../services/products';
import { queueSync } from '../../services/sync';
import { askYesNo, openFileDialog } from '../../services/dialog';
import { readFileBytes } from '../../services/files';
import { formatAmountInput } from '../../components/amount';
import { formatRupiah } from '../../components/money';
import { Pagination } from '../../components/Pagination';
import {
  PAGE_SIZE,
  UNITS,
  countDifference,
  deleteQuestion,
  filterProducts,
  importNotice,
  pageOf,
  readNumberField,
  stockStatus,
} from './productRules';
import { NO_DATA_ROWS, downloadTemplate, hasDataRows, spreadsheetToCsv } from './productSheets';
import { EmptyState, FormActions, PageHeader } from '../../components/PageParts';
import { TableCard } from '../../components/TableCard';

type View = 'list' | 'create' | 'edit' | 'detail' | 'opname';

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

interface CountRow {
  product: Product;
  physical: string;
}

// A field holding 0 shows empty.
function amountText(value: number): string {
  return value === 0 ? '' : formatAmountInput(value);
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

const mono = { fontFamily: 'var(--font-mono)' } as const;
const right = { textAlign: 'right' } as const;

function Figure({ label, value, tone }: { label: string; value: string | number; tone?: 'danger' | 'warning' | 'success' }) {
  const color = tone ? { danger: 'var(--color-danger)', warning: 'var(--color-warning)', success: 'var(--color-secondary)' }[tone] : undefined;
  return (
    <div className="metric-card">
      <div className="metric-card-label">{label}</div>
      <div className="metric-card-value" style={color ? { color } : undefined}>
        {value}
      </div>
    </div>
  );
}

export default function ProductsScreen() {
  const organization = useAppStore((s) => s.organization);

  const [products, setProducts] = useState<Product[]>([]);
  const [summary, setSummary] = useState<ProductSummary | null>(null);
  const [view, setView] = useState<View>('list');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [notice, setNotice] = useState('');
  const [form, setForm] = useState<Form>(EMPTY_FORM);
  const [editing, setEditing] = useState<Product | null>(null);
  const [saving, setSaving] = useState(false);
  const [detail, setDetail] = useState<{ product: Product; mutations: ProductMutation[] } | null>(null);
  const [counts, setCounts] = useState<CountRow[]>([]);
  const [countResult, setCountResult] = useState<StockOpnameResult | null>(null);

  const load = useCallback(async () => {
    if (!organization) return;
    try {
      const [list, figures] = await Promise.all([listProducts(organization.id), getProductSummary(organization.id)]);
      setProducts(list);
      setSummary(figures);
    } catch (error) {
      // The screen keeps what it showed.
      console.error(error);
    }
  }, [organization]);

  useEffect(() => {
    void load();
  }, [load]);

  const set = (field: keyof Form) => (event: { target: { value: string } }) =>
    setForm((current) => ({ ...current, [field]: event.target.value }));

  const clearForm = () => {
    setForm(EMPTY_FORM);
    setEditing(null);
  };

  const openCreate = () => {
    clearForm();
    setView('create');
  };

  const openEdit = (product: Product) => {
    setEditing(product);
    setForm({
      ...EMPTY_FORM,
      name: product.name,
      sku: product.sku ?? '',
      category: product.category ?? '',
      unit: product.unit,
      sellingPrice: amountText(product.selling_price),
    });
    setView('edit');
  };

  const sellingPrice = readNumberField(form.sellingPrice);
  const purchasePrice = readNumberField(form.purchasePrice);
  const openingStock = readNumberField(form.openingStock);
  const amountsValid = sellingPrice !== null && (view === 'edit' || (purchasePrice !== null && openingStock !== null));

  const save = async () => {
    if (!organization || form.name === '' || saving || !amountsValid) return;
    const price = sellingPrice ?? 0;
    setSaving(true);
    try {
      if (view === 'edit' && editing) {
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
      window.alert(`Gagal: ${errorText(error)}`);
      setSaving(false);
      return;
    }
    setSaving(false);
    clearForm();
    setView('list');
    await load();
  };

  const remove = async (product: Product) => {
    try {
      if (!(await askYesNo(deleteQuestion(product.name), { title: 'Konfirmasi', kind: 'warning' }))) return;
      await deleteProduct(product.id);
    } catch (error) {
      window.alert(`Gagal: ${errorText(error)}`);
      return;
    }
    await load();
  };

  const openDetail = async (product: Product) => {
    try {
      const mutations = await getProductMutations(product.id);
      setDetail({ product, mutations });
      setView('detail');
    } catch (error) {
      // The list stays on screen.
      console.error(error);
    }
  };

  const openCount = () => {
    setCounts(products.map((product) => ({ product, physical: formatAmountInput(product.quantity_on_hand) })));
    setCountResult(null);
    setView('opname');
  };

  const countsValid = counts.every((row) => readNumberField(row.physical) !== null);

  const saveCount = async () => {
    if (!organization || saving || !countsValid) return;
    setSaving(true);
    try {
      const result = await stockOpname({
        organization_id: organization.id,
        items: counts.map((row) => ({ product_id: row.product.id, physical_count: readNumberField(row.physical) ?? 0 })),
      });
      setCountResult(result);
    } catch (error) {
      window.alert(`Gagal: ${errorText(error)}`);
      setSaving(false);
      return;
    }
    setSaving(false);
    await load();
  };

  const template = async () => {
    try {
      await downloadTemplate();
      setNotice('Template berhasil diunduh. Isi data lalu import kembali.');
    } catch (error) {
      setNotice(`Gagal: ${errorText(error)}`);
    }
  };

  const importFile = async () => {
    if (!organization) return;
    setNotice('');
    try {
      const path = await openFileDialog({ filters: [{ name: 'Excel/CSV', extensions: ['xlsx', 'xls', 'csv'] }] });
      if (path === null) return;
      const csv = await spreadsheetToCsv(await readFileBytes(path));
      if (csv !== '' && !hasDataRows(csv)) throw new Error(NO_DATA_ROWS);
      const result = await importProductsCsv({ organization_id: organization.id, csv_content: csv });
      setNotice(importNotice(result));
      await load();
    } catch (error) {
      setNotice(`Gagal: ${errorText(error)}`);
    }
  };

  if (view === 'create' || view === 'edit') {
    const creating = view === 'create';
    return (
      <div>
        <PageHeader title={creating ? 'Produk Baru' : 'Edit Produk'} subtitle={creating ? 'Tambah produk ke inventaris' : 'Perbarui informasi produk'} />
        <div className="card">
          <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)' }}>
            <div style={{ gridColumn: '1 / -1' }}>
              <label className="form-label" htmlFor="product-name">
                Nama Produk *
              </label>
              <input id="product-name" className="form-input" type="text" placeholder="Nama produk" value={form.name} onChange={set('name')} />
            </div>
            <div>
              <label className="form-label" htmlFor="product-sku">
                SKU
              </label>
              <input id="product-sku" className="form-input" type="text" placeholder="SKU-001" value={form.sku} onChange={set('sku')} />
            </div>
            <div>
              <label className="form-label" htmlFor="product-category">
                Kategori
              </label>
              <input
                id="product-category"
                className="form-input"
                type="text"
                placeholder="Elektronik, Pakaian, dll"
                value={form.category}
                onChange={set('category')}
              />
            </div>
            <div>
              <label className="form-label" htmlFor="product-unit">
                Satuan
              </label>
              <select id="product-unit" className="form-input" value={form.unit} onChange={set('unit')}>
                {UNITS.map((unit) => (
                  <option key={unit} value={unit}>
                    {unit}
                  </option>
                ))}
              </select>
            </div>
            <AmountField id="product-selling-price" label="Harga Jual (Rp)" value={form.sellingPrice} onChange={set('sellingPrice')} />
            {creating && (
              <>
                <AmountField id="product-purchase-price" label="Harga Beli (Rp)" value={form.purchasePrice} onChange={set('purchasePrice')} />
                <AmountField id="product-opening-stock" label="Stok Awal" value={form.openingStock} onChange={set('openingStock')} />
              </>
            )}
          </div>
          <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 'var(--space-sm)', marginTop: 'var(--space-lg)' }}>
            <button
              type="button"
              className="btn-secondary"
              onClick={() => {
                clearForm();
                setView('list');
              }}
            >
              Batal
            </button>
            <button type="button" className="btn-primary" disabled={form.name === '' || saving || !amountsValid} onClick={save}>
              {saving ? 'Menyimpan...' : creating ? 'Simpan' : 'Perbarui'}
            </button>
          </div>
        </div>
      </div>
    );
  }

  if (view === 'detail' && detail) {
    const { product, mutations } = detail;
    return (
      <div>
        <PageHeader title={product.name} subtitle={`SKU: ${product.sku ?? '-'} · ${product.unit} · Kategori: ${product.category ?? '-'}`} />
        <div className="metrics-grid">
          <Figure label="Stok" value={`${product.quantity_on_hand} ${product.unit}`} />
          <Figure label="Harga Beli Rata-rata" value={formatRupiah(product.average_cost)} />
          <Figure label="Harga Jual" value={formatRupiah(product.selling_price)} />
          <Figure label="Nilai Persediaan" value={formatRupiah(product.quantity_on_hand * product.average_cost)} />
        </div>
        <div className="card" style={{ marginTop: 'var(--space-md)' }}>
          <div className="card-title">Riwayat Mutasi Stok</div>
          {mutations.length === 0 ? (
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
                {mutations.map((m, i) => (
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
                        ...mono,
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
        <button type="button" className="btn-secondary" style={{ marginTop: 'var(--space-md)' }} onClick={() => setView('list')}>
          ← Kembali
        </button>
      </div>
    );
  }

  if (view === 'opname') {
    return (
      <div>
        <PageHeader title="Stock Opname" subtitle="Masukkan jumlah stok fisik. Selisih akan otomatis di-jurnal." />
        {countResult ? (
          <div className="card">
            <div className="card-title">Hasil Stock Opname</div>
            <p>
              Disesuaikan: <strong>{countResult.adjusted}</strong> produk · Tidak berubah: {countResult.unchanged} produk
            </p>
            {countResult.journal_entry_id && <p>Jurnal penyesuaian telah dibuat.</p>}
            <button type="button" className="btn-primary" onClick={() => setView('list')}>
              Kembali ke Produk
            </button>
          </div>
        ) : (
          <TableCard
            columns={['Produk', { label: 'Stok Sistem', right: true }, { label: 'Stok Fisik', right: true }, { label: 'Selisih', right: true }]}
            footer={
              <FormActions
                saveLabel="Simpan Opname"
                saving={saving}
                disabled={saving || !countsValid}
                onCancel={() => setView('list')}
                onSave={saveCount}
              />
            }
          >
            {counts.map((row, index) => {
              const difference = countDifference(row.physical, row.product.quantity_on_hand);
              return (
                <tr key={row.product.id}>
                  <td>{row.product.name}</td>
                  <td style={{ ...right, ...mono }}>{row.product.quantity_on_hand}</td>
                  <td style={right}>
                    <input
                      className="form-input amount-input"
                      type="text"
                      inputMode="decimal"
                      aria-label={`Stok fisik ${row.product.name}`}
                      value={row.physical}
                      style={{ width: 120, textAlign: 'right' }}
                      onChange={(e) => {
                        const physical = e.target.value;
                        setCounts((current) => current.map((r, i) => (i === index ? { ...r, physical } : r)));
                      }}
                    />
                  </td>
                  <DifferenceCell difference={difference} />
                </tr>
              );
            })}
          </TableCard>
        )}
      </div>
    );
  }

  const filtered = filterProducts(products, search);
  return (
    <div>
      <PageHeader title="Produk & Inventaris" subtitle={`${products.length} produk terdaftar`}>
        <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
          <button type="button" className="btn-secondary" title="Download template CSV" onClick={template}>
            <Download size={16} /> Template
          </button>
          <button type="button" className="btn-secondary" title="Import dari file Excel/CSV" onClick={importFile}>
            <Upload size={16} /> Import Excel
          </button>
          <button type="button" className="btn-secondary" disabled={products.length === 0} onClick={openCount}>
            <RefreshCw size={16} /> Stock Opname
          </button>
          <button type="button" className="btn-primary" onClick={openCreate}>
            + Tambah Produk
          </button>
        </div>
      </PageHeader>

      {summary && (
        <div className="metrics-grid">
          <Figure label="Total Produk" value={summary.total_products} />
          <Figure label="Stok Habis" value={summary.out_of_stock} tone={summary.out_of_stock > 0 ? 'danger' : 'success'} />
          <Figure label="Stok Rendah" value={summary.low_stock} tone={summary.low_stock > 0 ? 'warning' : 'success'} />
          <Figure label="Nilai Persediaan" value={formatRupiah(summary.total_inventory_value)} />
        </div>
      )}

      <div style={{ position: 'relative', margin: 'var(--space-md) 0' }}>
        <Search size={16} style={{ position: 'absolute', left: 12, top: '50%', transform: 'translateY(-50%)', color: 'var(--color-neutral-400)' }} />
        <input
          className="form-input"
          type="text"
          placeholder="Cari produk, SKU, atau kategori..."
          value={search}
          style={{ paddingLeft: 36 }}
          onChange={(e) => {
            setSearch(e.target.value);
            setPage(1);
          }}
        />
      </div>

      {notice && (
        <div
          role="status"
          style={{
            fontSize: 13,
            padding: '8px 12px',
            borderRadius: 'var(--radius-sm)',
            marginBottom: 'var(--space-md)',
            color: notice.startsWith('Gagal') ? 'var(--color-danger)' : 'var(--color-secondary)',
            background: notice.startsWith('Gagal') ? 'var(--color-danger-light)' : 'var(--color-secondary-light)',
          }}
        >
          {notice}
        </div>
      )}

      {filtered.length === 0 ? (
        search !== '' ? (
          <EmptyState icon="📦" title="Tidak ditemukan" text="Coba kata kunci lain." />
        ) : (
          <EmptyState icon="📦" title="Belum ada produk" text="Tambah produk untuk melacak inventaris dan harga pokok.">
            <button type="button" className="btn-primary" onClick={openCreate}>
              + Tambah Produk
            </button>
          </EmptyState>
        )
      ) : (
        <TableCard
          columns={['Nama', 'SKU', 'Kategori', { label: 'Harga Beli', right: true }, { label: 'Harga Jual', right: true }, { label: 'Stok', right: true }, 'Status', '']}
          footer={<Pagination currentPage={page} totalItems={filtered.length} pageSize={PAGE_SIZE} onPageChange={setPage} />}
        >
          {pageOf(filtered, page).map((product) => {
            const status = stockStatus(product.quantity_on_hand);
            return (
              <tr key={product.id} style={{ cursor: 'pointer' }} onClick={() => void openDetail(product)}>
                <td style={{ fontWeight: 500 }}>{product.name}</td>
                <td>{product.sku ?? '-'}</td>
                <td>{product.category ?? '-'}</td>
                <td style={{ ...right, ...mono }}>{formatRupiah(product.average_cost)}</td>
                <td style={{ ...right, ...mono }}>{product.selling_price > 0 ? formatRupiah(product.selling_price) : '-'}</td>
                <td style={{ ...right, ...mono }}>{product.quantity_on_hand}</td>
                <td>
                  <span className={`badge ${status.badge}`}>{status.label}</span>
                </td>
                <td style={{ ...right, whiteSpace: 'nowrap' }} onClick={(e) => e.stopPropagation()}>
                  <button type="button" className="btn-icon" title="Edit" aria-label="Edit" onClick={() => openEdit(product)}>
                    <Pencil size={16} />
                  </button>
                  <button type="button" className="btn-icon" title="Hapus" aria-label="Hapus" onClick={() => void remove(product)}>
                    <Trash2 size={16} />
                  </button>
                </td>
              </tr>
            );
          })}
        </TableCard>
      )}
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
  onChange: (event: { target: { value: string } }) => void;
}) {
  const invalid = readNumberField(value) === null;
  return (
    <div>
      <label className="form-label" htmlFor={id}>
        {label}
      </label>
      <input id={id} className="form-input amount-input" type="text" inputMode="decimal" value={value} onChange={onChange} />
      {invalid && <div style={{ color: 'var(--color-danger)', fontSize: 12, marginTop: 4 }}>Angka tidak valid.</div>}
    </div>
  );
}

function DifferenceCell({ difference }: { difference: number | null }) {
  const style = { textAlign: 'right', fontFamily: 'var(--font-mono)' } as const;
  if (difference === null) return <td style={{ ...style, color: 'var(--color-danger)' }}>Angka tidak valid</td>;
  if (difference === 0) return <td style={{ ...style, color: 'var(--color-neutral-400)' }}>-</td>;
  // Typed decimals leave binary noise behind (4,5 - 4,4): a thousandth is the finest count.
  const shown = Math.round(difference * 1000) / 1000;
  if (difference > 0) return <td style={{ ...style, color: 'var(--color-secondary)' }}>+{shown}</td>;
  return <td style={{ ...style, color: 'var(--color-danger)' }}>{shown}</td>;
}
