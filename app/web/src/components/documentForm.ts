// What the invoice and bill screens share: the rows of a document form, which rows are sent, when a payment can be sent and the
// status badge.
import { formatRupiah, toSen } from './money';

export interface DocumentRow {
  key: number;
  productId: string;
  description: string;
  quantity: number;
  unitPrice: number;
}

export function blankRow(key: number): DocumentRow {
  return { key, productId: '', description: '', quantity: 1, unitPrice: 0 };
}

export function rowAmount(row: DocumentRow): number {
  return row.quantity * row.unitPrice;
}

// The form's total as the books will hold it: its rows' amounts added up,
// to the sen (3 × 333,333 is 1.000,00). A form worth less than a sen totals 0.
export function formTotal(rows: DocumentRow[]): number {
  return toSen(rows.reduce((sum, row) => sum + rowAmount(row), 0));
}

export interface SentLine {
  product_id?: string;
  description: string;
  quantity: number;
  unit_price: number;
}

// Rows with a description and a price above 0, in form order; the product
// key only when a product is chosen. Texts go as typed.
export function linesToSend(rows: DocumentRow[]): SentLine[] {
  return rows
    .filter((row) => row.description !== '' && row.unitPrice > 0)
    .map((row) => ({
      ...(row.productId ? { product_id: row.productId } : {}),
      description: row.description,
      quantity: row.quantity,
      unit_price: row.unitPrice,
    }));
}

// A payment is sent only for an amount above 0 (an empty field reads 0).
export function canPay(amount: number, paying: boolean): boolean {
  return !paying && amount > 0;
}

// A document takes payments until it is paid or voided.
export function takesPayments(status: string): boolean {
  return status !== 'paid' && status !== 'voided';
}

export interface StatusBadge {
  text: string;
  className: string;
}

function overpaidBadge(overpaid: number): StatusBadge {
  return { text: `Lebih bayar ${formatRupiah(overpaid)}`, className: 'badge badge-warning' };
}

// A document's status as its detail shows it, beside its "Kelebihan Bayar"
// figure. One paid beyond its total (two installations settled it between
// two synchronisations) reads "Lebih bayar" in place of "Lunas", whatever the
// status stored. A voided one stays "Dibatalkan" whatever was paid on it.
export function statusBadge(status: string, overpaid = 0): StatusBadge {
  if (status === 'voided') return { text: 'Dibatalkan', className: 'badge badge-voided' };
  if (overpaid > 0) return { text: 'Lebih bayar', className: 'badge badge-warning' };
  if (status === 'paid') return { text: 'Lunas', className: 'badge badge-revenue' };
  if (status === 'partial') return { text: 'Sebagian', className: 'badge badge-warning' };
  return { text: 'Belum Dibayar', className: 'badge badge-liability' };
}

// The badges of a listed document, whose row has no figure for the excess:
// the excess in place of its status ("Lebih bayar Rp 30.000"), or beside
// "Dibatalkan" for a voided one, which the contact is owed back.
export function statusBadges(status: string, overpaid = 0): StatusBadge[] {
  if (!(overpaid > 0)) return [statusBadge(status)];
  return status === 'voided' ? [statusBadge(status), overpaidBadge(overpaid)] : [overpaidBadge(overpaid)];
}

export const PAGE_SIZE = 20;

export function pageOf<T>(items: T[], page: number): T[] {
  return items.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE);
}
