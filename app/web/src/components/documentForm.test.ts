import { describe, expect, it } from 'vitest';
import { blankRow, canPay, formTotal, linesToSend, statusBadge, statusBadges } from './documentForm';

describe('document form rules', () => {
  it('sends rows with a description and a price above 0, the product only when chosen', () => {
    const rows = [
      { ...blankRow(1), productId: 'p-1', description: 'Beras', quantity: 2, unitPrice: 1500 },
      { ...blankRow(2), description: '', quantity: 1, unitPrice: 900 },
      { ...blankRow(3), description: 'Gratis', quantity: 1, unitPrice: 0 },
      { ...blankRow(4), description: ' Jasa ', quantity: 0, unitPrice: 100 },
    ];
    expect(formTotal(rows)).toBe(3900);
    expect(linesToSend(rows)).toEqual([
      { product_id: 'p-1', description: 'Beras', quantity: 2, unit_price: 1500 },
      { description: ' Jasa ', quantity: 0, unit_price: 100 },
    ]);
    expect(linesToSend([blankRow(1)])).toEqual([]);
  });

  it.each([
    [0, false, false],
    [-5, false, false],
    [10, false, true],
    [10, true, false],
  ])('allows paying %d while paying=%s: %s', (amount, paying, allowed) => {
    expect(canPay(amount, paying)).toBe(allowed);
  });

  it.each([
    ['paid', 'Lunas', 'badge badge-revenue'],
    ['partial', 'Sebagian', 'badge badge-warning'],
    ['unpaid', 'Belum Dibayar', 'badge badge-liability'],
    ['voided', 'Dibatalkan', 'badge badge-voided'],
    ['other', 'Belum Dibayar', 'badge badge-liability'],
  ])('shows the status %s as %s', (status, text, className) => {
    expect(statusBadge(status)).toEqual({ text, className });
    expect(statusBadges(status)).toEqual([{ text, className }]);
  });

  // Paid beyond the total: the detail's badge beside its "Kelebihan Bayar"
  // figure, and the row's, which has no such figure. A voided document stays
  // voided, what was paid on it beside it in its row.
  it.each([
    ['paid', 30000, 'Lebih bayar', 'badge badge-warning', ['Lebih bayar Rp 30.000']],
    ['partial', 1500.5, 'Lebih bayar', 'badge badge-warning', ['Lebih bayar Rp 1.500,5']],
    ['voided', 50000, 'Dibatalkan', 'badge badge-voided', ['Dibatalkan', 'Lebih bayar Rp 50.000']],
    ['voided', 0, 'Dibatalkan', 'badge badge-voided', ['Dibatalkan']],
  ] as const)('shows the status %s paid %d beyond its total as %s, and in its row as %j', (status, overpaid, detail, className, row) => {
    expect(statusBadge(status, overpaid)).toEqual({ text: detail, className });
    expect(statusBadges(status, overpaid).map((badge) => badge.text)).toEqual(row);
  });
});
