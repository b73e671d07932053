import { describe, expect, it } from 'vitest';
import {
  AMOUNT_CEILING_MESSAGE,
  AMOUNT_INVALID_MESSAGE,
  AMOUNT_SEN_MESSAGE,
  COUNT_WHOLE_MESSAGE,
  formatAmountInput,
  readAmount,
  readAmountEdit,
  readCount,
  regroupTyped,
} from './amount';

describe('readAmount', () => {
  it.each([
    ['12500', false, 12500],
    ['12.500', false, 12500],
    ['1.500', true, 1500],
    ['1.500.000', false, 1500000],
    [' 1 500 ', false, 1500],
    ['', false, 0],
    ['12.500,50', true, 12500.5],
    ['1,5', true, 1.5],
    ['16,5', true, 16.5],
    ['0,25', true, 0.25],
    ['3,', true, 3],
    // Money to the sen, as the books take it; a price keeps what is finer.
    ['12.500,50', false, 12500.5],
    ['1,5', false, 1.5],
    ['0,01', false, 0.01],
    ['0,01', true, 0.01],
    ['0,004', true, 0.004],
    ['1.000.000,010', false, 1000000.01],
    // The largest amount the books take, whole and to the sen.
    ['9.999.999.999.999', false, 9999999999999],
    ['9.999.999.999.999,99', false, 9999999999999.99],
  ])('"%s" (fractions %s) reads %d', (text, fractions, value) => {
    expect(readAmount(text, { fractions })).toEqual({ ok: true, value });
  });

  // The books judge money by the text it arrives in: what a money field
  // reads is sent, as JSON writes it, with at most two decimals.
  it.each(['0,01', '12.500,50', '1.000.000,010', '150.000,5', '9.999.999.999.999,99'])(
    '"%s" is sent with at most two decimals',
    (text) => {
      const reading = readAmount(text);
      expect(reading.ok && JSON.stringify(reading.value)).toMatch(/^\d+(\.\d{1,2})?$/);
    },
  );

  it.each([
    // A dot that groups no three digits is a decimal point typed the English way: never ten times the amount.
    ['1.5', true, 'Gunakan koma untuk desimal: 1,5'],
    ['16.5', true, 'Gunakan koma untuk desimal: 16,5'],
    ['1.5000', true, 'Gunakan koma untuk desimal: 1,5000'],
    ['1.500.5', true, 'Gunakan koma untuk desimal: 1.500,5'],
    ['16.', true, 'Gunakan koma untuk desimal: 16,'],
    ['1.5', false, 'Gunakan koma untuk desimal: 1,5'],
    // Money finer than a sen is refused, never rounded into another amount.
    ['12.500,505', false, AMOUNT_SEN_MESSAGE],
    ['0,004', false, AMOUNT_SEN_MESSAGE],
    ['0,000000001', false, AMOUNT_SEN_MESSAGE],
    ['1.2.3', true, AMOUNT_INVALID_MESSAGE],
    ['1.5,5', true, AMOUNT_INVALID_MESSAGE],
    ['.', false, AMOUNT_INVALID_MESSAGE],
    ['.5', true, AMOUNT_INVALID_MESSAGE],
    ['1,2,3', true, AMOUNT_INVALID_MESSAGE],
    ['-500', false, AMOUNT_INVALID_MESSAGE],
    ['-1.500', true, AMOUNT_INVALID_MESSAGE],
    ['1e5', false, AMOUNT_INVALID_MESSAGE],
    ['Rp 1.500', false, AMOUNT_INVALID_MESSAGE],
    // Ten trillion rupiah and beyond: the books refuse them, so the field does first.
    ['10.000.000.000.000', false, AMOUNT_CEILING_MESSAGE],
    ['10000000000000', false, AMOUNT_CEILING_MESSAGE],
    ['10.000.000.000.000,00', true, AMOUNT_CEILING_MESSAGE],
    ['1.000.000.000.000.000', false, AMOUNT_CEILING_MESSAGE],
    ['99999999999999999999999', true, AMOUNT_CEILING_MESSAGE],
  ])('"%s" (fractions %s) is refused: %s', (text, fractions, message) => {
    expect(readAmount(text, { fractions })).toEqual({ ok: false, message });
  });
});

describe('readCount', () => {
  it.each([
    ['24', 24],
    ['', 0],
    ['2026', 2026],
    ['1.500', 1500],
  ])('"%s" reads %d', (text, value) => {
    expect(readCount(text)).toEqual({ ok: true, value });
  });

  it.each([
    ['24.5', COUNT_WHOLE_MESSAGE],
    ['24,5', COUNT_WHOLE_MESSAGE],
    ['24,', COUNT_WHOLE_MESSAGE],
    ['24,0', COUNT_WHOLE_MESSAGE],
    ['-3', AMOUNT_INVALID_MESSAGE],
    ['dua', AMOUNT_INVALID_MESSAGE],
  ])('"%s" is refused: %s', (text, message) => {
    expect(readCount(text)).toEqual({ ok: false, message });
  });
});

// A field groups thousands as it goes: the dots of the text before an edit are
// its own, a dot in the edit is the user's.
describe('readAmountEdit', () => {
  it.each([
    { name: 'a digit after the field grouped "1.500"', before: '1.500', typed: '1.5000', inserted: '0', value: 15000 },
    { name: 'a digit deleted from "15.000"', before: '15.000', typed: '15.00', inserted: null, value: 1500 },
    { name: 'a digit typed inside "1.500"', before: '1.500', typed: '12.500', inserted: null, value: 12500 },
    { name: 'a fraction after the grouping', before: '1.500,', typed: '1.500,5', inserted: '5', value: 1500.5 },
  ])('$name reads $value', ({ before, typed, inserted, value }) => {
    expect(readAmountEdit(before, typed, inserted, { fractions: true })).toEqual({ ok: true, value });
  });

  it.each([
    { name: 'a dot typed after "16"', before: '16', typed: '16.', inserted: '.' },
    { name: '"1.5" pasted over "17"', before: '17', typed: '1.5', inserted: null },
    // The event says a dot replaced the selected ".500"; the texts alone could not tell.
    { name: 'a dot typed over the selected ".500"', before: '1.500', typed: '1.', inserted: '.' },
  ])('$name is read as typed and refused', ({ before, typed, inserted }) => {
    expect(readAmountEdit(before, typed, inserted, { fractions: true }).ok).toBe(false);
  });
});

describe('the text a field shows', () => {
  it.each([
    [12500, '12.500'],
    [1500000, '1.500.000'],
    [999, '999'],
    [12500.5, '12.500,5'],
    [0, '0'],
  ])('%d shows as %s', (value, text) => {
    expect(formatAmountInput(value)).toBe(text);
  });

  it.each([
    ['1.5000', '15.000'],
    ['0,50', '0,50'],
    ['12500,', '12.500,'],
    ['007', '7'],
    ['0', '0'],
    ['', ''],
  ])('a readable "%s" typed shows as "%s"', (typed, shown) => {
    expect(regroupTyped(typed)).toBe(shown);
  });
});
