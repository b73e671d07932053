import { describe, expect, it } from 'vitest';
import {
  differToTheSen,
  exceedsToTheSen,
  formatNumber,
  formatQuantity,
  formatRupiah,
  formatRupiahBracketed,
  formatRupiahSignFirst,
  formatRupiahToSen,
  toSen,
} from './money';

describe('money', () => {
  it.each([
    [1500000, '1.500.000', 'Rp 1.500.000'],
    [1234.5, '1.234,5', 'Rp 1.234,5'],
    [-250000, '-250.000', 'Rp -250.000'],
    [0, '0', 'Rp 0'],
    [-0, '0', 'Rp 0'],
    [999, '999', 'Rp 999'],
    [1000, '1.000', 'Rp 1.000'],
    [1234567890123, '1.234.567.890.123', 'Rp 1.234.567.890.123'],
    [1234.5678, '1.234,568', 'Rp 1.234,568'],
    [2.0005, '2,001', 'Rp 2,001'],
  ])('%d shows as %s', (value, number, rupiah) => {
    expect(formatNumber(value)).toBe(number);
    expect(formatRupiah(value)).toBe(rupiah);
  });

  // An average cost of 50.000 over 3 showed "Rp 16.666,667". A cost shows at
  // most two decimals, rounded half away from zero as the value was written
  // (1,005 is the 1,005 typed, not the binary value just below it).
  it.each([
    [50000 / 3, 'Rp 16.666,67'],
    [100000 / 6, 'Rp 16.666,67'],
    [1234.5678, 'Rp 1.234,57'],
    [1.005, 'Rp 1,01'],
    [-1.005, 'Rp -1,01'],
    [2.675, 'Rp 2,68'],
    [0.125, 'Rp 0,13'],
    [999.995, 'Rp 1.000'],
    [-999.995, 'Rp -1.000'],
    [1234.5, 'Rp 1.234,5'],
    [0.1 + 0.2, 'Rp 0,3'],
    [0.004, 'Rp 0'],
    [-0.004, 'Rp 0'],
    [-0.005, 'Rp -0,01'],
    [1.5e-7, 'Rp 0'],
    [1e21, 'Rp 1.000.000.000.000.000.000.000'],
  ])('%d shows to the sen as %s', (value, text) => {
    expect(formatRupiahToSen(value)).toBe(text);
  });

  it.each([
    [2.5, '2,5'],
    [1250.125, '1.250,125'],
    [1 / 3, '0,333'],
    [4.5 - 4.4, '0,1'],
    [-0.0004, '0'],
    [-2, '-2'],
  ])('the quantity %d shows as %s', (value, text) => {
    expect(formatQuantity(value)).toBe(text);
  });

  it('writes digits without the web view locale data', () => {
    const format = Intl.NumberFormat;
    // A web view without Indonesian data would group the English way.
    Intl.NumberFormat = function () {
      throw new Error('no locale data');
    } as unknown as typeof Intl.NumberFormat;
    try {
      expect(formatRupiah(16666.6666)).toBe('Rp 16.666,667');
      expect(formatRupiahToSen(16666.666)).toBe('Rp 16.666,67');
    } finally {
      Intl.NumberFormat = format;
    }
  });

  it.each([
    [50000 / 3, 16666.67],
    [1.005, 1.01],
    [12000, 12000],
    [0.004, 0],
    [-2.675, -2.68],
  ])('a price proposed from the cost %d is %d', (value, price) => {
    expect(toSen(value)).toBe(price);
  });

  // "Lunasi" pays what is left as the books take a payment, and a form's
  // total is what the books will hold: to the sen, rounded as the books
  // round, from the value's fifteen significant digits.
  it.each([
    ['a remainder in sen', 150000.5, 150000.5],
    ['a remainder of fractional prices', 1.5 * 12345.67, 18518.51],
    ['a total of thirds', 3 * 333.333, 1000],
    ['a product binary arithmetic leaves below the half', 3 * 333.335, 1000.01],
    ["binary arithmetic's rest", 0.1 + 0.2, 0.3],
    ['a sum of sen a hair below a rupiah', 100.1 + 200.2 + 300.3 + 399.4, 1000],
    ['a remainder under half a sen', 0.004, 0],
    ['half a sen', 0.005, 0.01],
    ['the largest amount', 9999999999999.99, 9999999999999.99],
  ])('%s (%d) is %d', (_what, remaining, paid) => {
    expect(toSen(remaining)).toBe(paid);
    // Sent as the books read it: at most two decimals in its JSON text.
    expect(JSON.stringify(toSen(remaining))).toMatch(/^\d+(\.\d{1,2})?$/);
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

  // The rule of the sen, as the books keep it: equal when the difference
  // rounds to no sen, apart at a sen either way; binary arithmetic's rest is
  // no difference.
  it.each([
    ['the same amount', 150000, 150000, false],
    ["binary arithmetic's rest", 0.1 + 0.2, 0.3, false],
    ['a sum of whole sen a hair short', 60000 + 39999.99, 99999.99, false],
    ['a sen over', 1000000.01, 1000000, true],
    ['a sen under', 99.99, 100, true],
    ['a sen against nothing', 0.01, 0, true],
    ['a sen apart at the ceiling', 9999999999999.99, 9999999999999.98, true],
    ['less than half a sen', 0.004, 0, false],
  ])('equal to the sen: %s (%d, %d) apart: %s', (_what, a, b, apart) => {
    expect(differToTheSen(a, b)).toBe(apart);
    expect(differToTheSen(b, a)).toBe(apart);
  });

  it.each([
    ['exactly the limit', 100000, 100000, false],
    ['a sen over', 100000.01, 100000, true],
    ['a sen short', 99999.99, 100000, false],
    ['a sum of whole sen a hair over', 0.1 + 0.2, 0.3, false],
    ['a payment of 0,02 on 0,01 left', 0.02, 0.01, true],
  ])('over by a sen: %s (%d over %d): %s', (_what, amount, limit, over) => {
    expect(exceedsToTheSen(amount, limit)).toBe(over);
  });
});
