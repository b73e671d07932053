import { describe, expect, it } from 'vitest';
import { formatNumber, formatRupiah, formatRupiahBracketed, formatRupiahSignFirst } from './money';

describe('money', () => {
  it.each([
    [1500000, '1.500.000', 'Rp 1.500.000'],
    [1234.5, '1.234,5', 'Rp 1.234,5'],
    [-250000, '-250.000', 'Rp -250.000'],
    [0, '0', 'Rp 0'],
  ])('%d shows as %s', (value, number, rupiah) => {
    expect(formatNumber(value)).toBe(number);
    expect(formatRupiah(value)).toBe(rupiah);
  });

  it.each([
    [0, 'Rp 0'],
    [-1500, '-Rp 1.500'],
    [1234.5, 'Rp 1.234,5'],
    [1234.5678, 'Rp 1.234,568'],
    [-0.0004, '-Rp 0'],
  ])('%d shows sign first as %s', (value, text) => {
    expect(formatRupiahSignFirst(value)).toBe(text);
  });

  it.each([
    [0, 'Rp 0'],
    [-0, 'Rp 0'],
    [4900000, 'Rp 4.900.000'],
    [-200000, '(Rp 200.000)'],
    [-500000.5, '(Rp 500.000,5)'],
    [-0.0004, '(Rp 0)'],
  ])('%d shows bracketed as %s', (value, text) => {
    expect(formatRupiahBracketed(value)).toBe(text);
  });
});
