import { describe, expect, it } from 'vitest';
import { formatNumber, formatRupiah } from './money';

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
});
