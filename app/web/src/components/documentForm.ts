// What the invoice and bill screens share: UTC form dates, the rows of a
// document form, which rows are sent, the status badge and the number fields.

// The calendar date in UTC of now plus `days` days, "YYYY-MM-DD".
export function utcDate(days = 0): string {
  return new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);
}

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

export function formTotal(rows: DocumentRow[]): number {
  return rows.reduce((sum, row) => sum + rowAmount(row), 0);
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

// A number field's text as a number; an empty or unreadable field is 0.
export function readNumberField(text: string): number {
  if (text.trim() === '') return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

// The payment amount field allows a payment only for a number above 0.
export function canPay(amountText: string, paying: boolean): boolean {
  return !paying && amountText.trim() !== '' && readNumberField(amountText) > 0;
}

// A remaining amount as the payment field takes it: plain digits with a
// point before any decimals.
export function plainAmount(value: number): string {
  return String(value);
}

export interface StatusBadge {
  text: string;
  className: string;
}

export function statusBadge(status: string): StatusBadge {
  if (status === 'paid') return { text: 'Lunas', className: 'badge badge-revenue' };
  if (status === 'partial') return { text: 'Sebagian', className: 'badge badge-warning' };
  return { text: 'Belum Dibayar', className: 'badge badge-liability' };
}

export const PAGE_SIZE = 20;

export function pageOf<T>(items: T[], page: number): T[] {
  return items.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE);
}
