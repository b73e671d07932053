// What the products screen computes itself: the stock status, the search
// filter, the import notice and the delete question.
import type { CsvImportResult } from '../../services/contacts';
import type { Product } from '../../services/products';

export const PAGE_SIZE = 20;
export const UNITS = ['pcs', 'kg', 'ltr', 'box', 'rim', 'pasang', 'lusin'];

// The same bounds as the summary's out-of-stock and low-stock figures.
export const LOW_STOCK_BELOW = 5;

export interface StockStatus {
  label: 'Habis' | 'Rendah' | 'Tersedia';
  badge: 'badge-liability' | 'badge-warning' | 'badge-revenue';
}

export function stockStatus(quantity: number): StockStatus {
  if (quantity <= 0) return { label: 'Habis', badge: 'badge-liability' };
  if (quantity < LOW_STOCK_BELOW) return { label: 'Rendah', badge: 'badge-warning' };
  return { label: 'Tersedia', badge: 'badge-revenue' };
}

// A product matches when the lower-cased search occurs in its name, SKU or category.
export function filterProducts(products: Product[], search: string): Product[] {
  const needle = search.toLowerCase();
  if (needle === '') return products;
  return products.filter(
    (p) =>
      p.name.toLowerCase().includes(needle) ||
      (p.sku ?? '').toLowerCase().includes(needle) ||
      (p.category ?? '').toLowerCase().includes(needle),
  );
}

export function pageOf<T>(items: T[], page: number): T[] {
  return items.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE);
}

// Every refused row is named, each on a line of its own after the first.
export function importNotice(result: CsvImportResult): string {
  let text = `Berhasil import ${result.imported} produk.`;
  if (result.skipped > 0) text += ` ${result.skipped} dilewati.`;
  if (result.errors.length > 0) text += ` Error: ${result.errors.join('\n')}`;
  return text;
}

export function deleteQuestion(name: string): string {
  return `Hapus produk "${name}"? Produk akan dinonaktifkan.`;
}
