import { Pencil, RefreshCw, Search, Trash2 } from 'lucide-react';
import type { Product } from '../../services/products';
import { formatRupiah, formatRupiahToSen } from '../../components/money';
import { Pagination } from '../../components/Pagination';
import { EmptyState, Figure, IconButton, PageHeader } from '../../components/PageParts';
import { TableCard } from '../../components/TableCard';
import { PAGE_SIZE, pageOf, stockStatus } from './productRules';
import type { Catalogue } from './useProducts';
import { ImportButtons, ImportNotice, type ProductImportState } from './ProductImport';

interface Props {
  catalogue: Catalogue;
  imports: ProductImportState;
  onCreate: () => void;
  onCount: () => void;
  onShow: (product: Product) => void;
  onEdit: (product: Product) => void;
}

// The catalogue: its figures, the search, and a page of the products found.
export default function ProductList({ catalogue, imports, onCreate, onCount, onShow, onEdit }: Props) {
  const { products, summary, filtered, search, page } = catalogue;
  const money = { textAlign: 'right', fontFamily: 'var(--font-mono)' } as const;
  return (
    <div>
      <PageHeader title="Produk & Inventaris" subtitle={`${products.length} produk terdaftar`}>
        <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
          <ImportButtons imports={imports} />
          <button type="button" className="btn-secondary" disabled={products.length === 0} onClick={onCount}>
            <RefreshCw size={16} /> Stock Opname
          </button>
          <button type="button" className="btn-primary" onClick={onCreate}>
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
          onChange={(e) => catalogue.searchFor(e.target.value)}
        />
      </div>

      <ImportNotice notice={imports.notice} />

      {filtered.length === 0 ? (
        search !== '' ? (
          <EmptyState icon="📦" title="Tidak ditemukan" text="Coba kata kunci lain." />
        ) : (
          <EmptyState icon="📦" title="Belum ada produk" text="Tambah produk untuk melacak inventaris dan harga pokok.">
            <button type="button" className="btn-primary" onClick={onCreate}>
              + Tambah Produk
            </button>
          </EmptyState>
        )
      ) : (
        <TableCard
          columns={['Nama', 'SKU', 'Kategori', { label: 'Harga Beli', right: true }, { label: 'Harga Jual', right: true }, { label: 'Stok', right: true }, 'Status', '']}
          footer={<Pagination currentPage={page} totalItems={filtered.length} pageSize={PAGE_SIZE} onPageChange={catalogue.setPage} />}
        >
          {pageOf(filtered, page).map((product) => {
            const status = stockStatus(product.quantity_on_hand);
            return (
              <tr key={product.id} style={{ cursor: 'pointer' }} onClick={() => onShow(product)}>
                <td style={{ fontWeight: 500 }}>{product.name}</td>
                <td>{product.sku ?? '-'}</td>
                <td>{product.category ?? '-'}</td>
                <td style={money}>{formatRupiahToSen(product.average_cost)}</td>
                <td style={money}>{product.selling_price > 0 ? formatRupiah(product.selling_price) : '-'}</td>
                <td style={money}>{product.quantity_on_hand}</td>
                <td>
                  <span className={`badge ${status.badge}`}>{status.label}</span>
                </td>
                <td style={{ textAlign: 'right', whiteSpace: 'nowrap' }} onClick={(e) => e.stopPropagation()}>
                  <IconButton label="Edit" icon={Pencil} onClick={() => onEdit(product)} />
                  <IconButton label="Hapus" icon={Trash2} onClick={() => void catalogue.remove(product)} />
                </td>
              </tr>
            );
          })}
        </TableCard>
      )}
    </div>
  );
}
