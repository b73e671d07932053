import { describe, expect, it } from 'vitest';
import { AMOUNT_INVALID_MESSAGE, AMOUNT_WHOLE_MESSAGE, formatAmountInput, readAmount } from './amount';

describe('readAmount', () => {
  it.each([
    ['12500', false, 12500],
    ['12.500', false, 12500],
    ['1.500.000', false, 1500000],
    [' 1 500 ', false, 1500],
    ['', false, 0],
    ['12.500,50', true, 12500.5],
    ['0,25', true, 0.25],
    ['3,', true, 3],
  ])('"%s" (fractions %s) reads %d', (text, fractions, value) => {
    expect(readAmount(text, { fractions })).toEqual({ ok: true, value });
  });

  it.each([
    // A decimal comma in a whole-rupiah field is refused, never read as a hundred times the amount.
    ['12.500,50', false, AMOUNT_WHOLE_MESSAGE],
    ['1,5', false, AMOUNT_WHOLE_MESSAGE],
    ['12.50', false, AMOUNT_INVALID_MESSAGE],
    ['1.2.3', true, AMOUNT_INVALID_MESSAGE],
    ['1,2,3', true, AMOUNT_INVALID_MESSAGE],
    ['-500', false, AMOUNT_INVALID_MESSAGE],
    ['1e5', false, AMOUNT_INVALID_MESSAGE],
    ['Rp 1.000', false, AMOUNT_INVALID_MESSAGE],
  ])('"%s" (fractions %s) is refused', (text, fractions, message) => {
    expect(readAmount(text, { fractions })).toEqual({ ok: false, message });
  });
});

describe('formatAmountInput', () => {
  it.each([
    [12500, '12.500'],
    [1500000, '1.500.000'],
    [999, '999'],
    [12500.5, '12.500,5'],
    [0, '0'],
  ])('%d shows as %s', (value, text) => {
    expect(formatAmountInput(value)).toBe(text);
  });
});
