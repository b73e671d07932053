// The one reader of amounts, quantities and counts typed by the user.
// Indonesian forms write "." to group thousands and "," as the decimal mark.
// A dot that does not group three digits ("1.5", "16.5") is a decimal point
// typed the English way: it is refused with the text to type instead, never
// read as a thousands dot (which made 16.5 kg into 165). Money takes what the
// books take, whole sen: a third decimal is refused rather than dropped, so
// "12.500,505" is never read as 12.500,50. No amount reaches ten trillion
// rupiah (10.000.000.000.000), which the books refuse as well: beyond it a
// sum no longer keeps its sen.

export type AmountReading = { ok: true; value: number } | { ok: false; message: string };

export interface AmountOptions {
  // Any decimals after ",": prices and quantities, of which a quantity may
  // take a fraction. Money otherwise: at most two decimals, whole sen.
  fractions?: boolean;
}

// The decimals money takes: the sen.
const SEN_DECIMALS = 2;

export const AMOUNT_SEN_MESSAGE = 'Paling banyak dua angka di belakang koma.';
export const AMOUNT_INVALID_MESSAGE = 'Angka tidak valid.';
export const COUNT_WHOLE_MESSAGE = 'Masukkan bilangan bulat tanpa desimal.';
export const AMOUNT_CEILING_MESSAGE = 'Jumlah harus di bawah 10.000.000.000.000.';

// The first amount the books refuse.
export const AMOUNT_CEILING = 10_000_000_000_000;

// What to type instead of a number written with a decimal point: "1,5".
export function decimalCommaHint(suggestion: string): string {
  return `Gunakan koma untuk desimal: ${suggestion}`;
}

const DIGITS = /^\d+$/;
const GROUPED = /^\d{1,3}(\.\d{3})+$/;

type Written =
  // `decimals`: how many the typed fraction holds, its trailing zeros left out.
  | { kind: 'number'; value: number; fraction: boolean; decimals: number }
  // A dot where a decimal comma belongs; `suggestion` is the text with that comma.
  | { kind: 'decimal point'; suggestion: string }
  | { kind: 'unreadable' };

function noSpaces(text: string): string {
  return text.replace(/\s+/g, '');
}

// "12.500", "12500", "1.500,75", "3," (a fraction on its way). An empty text reads as 0.
function readWritten(text: string): Written {
  const compact = noSpaces(text);
  if (compact === '') return { kind: 'number', value: 0, fraction: false, decimals: 0 };
  const [whole, fraction, ...rest] = compact.split(',');
  if (rest.length > 0) return { kind: 'unreadable' };
  if (fraction !== undefined && !/^\d*$/.test(fraction)) return { kind: 'unreadable' };
  if (!DIGITS.test(whole) && !GROUPED.test(whole)) {
    // Only the last dot can be the decimal point: "1.500.5" is 1.500,5.
    const at = whole.lastIndexOf('.');
    if (fraction === undefined && at >= 0) {
      const suggestion = `${whole.slice(0, at)},${whole.slice(at + 1)}`;
      if (readWritten(suggestion).kind === 'number') return { kind: 'decimal point', suggestion };
    }
    return { kind: 'unreadable' };
  }
  const value = Number(whole.replace(/\./g, '') + (fraction !== undefined ? `.${fraction}` : ''));
  if (!Number.isFinite(value)) return { kind: 'unreadable' };
  // "0,50" has the one decimal of 0,5: trailing zeros add no precision.
  return { kind: 'number', value, fraction: fraction !== undefined, decimals: (fraction ?? '').replace(/0+$/, '').length };
}

// An amount of money, "12.500", "1.500.000", "12.500,50"; with fractions a
// price or a quantity, "0,125".
export function readAmount(text: string, options: AmountOptions = {}): AmountReading {
  const written = readWritten(text);
  if (written.kind === 'unreadable') return { ok: false, message: AMOUNT_INVALID_MESSAGE };
  if (written.kind === 'decimal point') return { ok: false, message: decimalCommaHint(written.suggestion) };
  if (written.decimals > SEN_DECIMALS && !options.fractions) return { ok: false, message: AMOUNT_SEN_MESSAGE };
  if (written.value >= AMOUNT_CEILING) return { ok: false, message: AMOUNT_CEILING_MESSAGE };
  return { ok: true, value: written.value };
}

// A whole number (months of useful life, a year): a fraction is refused in
// either notation, "24,5" as much as "24.5".
export function readCount(text: string): AmountReading {
  const written = readWritten(text);
  if (written.kind === 'unreadable') return { ok: false, message: AMOUNT_INVALID_MESSAGE };
  if (written.kind === 'decimal point' || written.fraction) return { ok: false, message: COUNT_WHOLE_MESSAGE };
  return { ok: true, value: written.value };
}

// The text a field made by one edit (a key, a paste over a selection) of a
// text whose dots were the field's own grouping. An edit that adds no dot is
// read with those dots dropped and grouped anew, so typing "0" after "1.500"
// gives 15.000; a dot the user typed is read as written. `inserted` is what
// the edit put in when the input event tells it; otherwise it is taken from
// the difference of the two texts.
export function readAmountEdit(before: string, typed: string, inserted: string | null, options: AmountOptions = {}): AmountReading {
  if ((inserted ?? insertedText(before, typed)).includes('.')) return readAmount(typed, options);
  const [whole, ...fraction] = typed.split(',');
  return readAmount([whole.replace(/\./g, ''), ...fraction].join(','), options);
}

function insertedText(before: string, after: string): string {
  let start = 0;
  while (start < before.length && start < after.length && before[start] === after[start]) start++;
  let end = 0;
  while (end < before.length - start && end < after.length - start && before[before.length - 1 - end] === after[after.length - 1 - end]) end++;
  return after.slice(start, after.length - end);
}

// The text of a readable amount as the field shows it back while it is
// typed: the whole part grouped anew, a decimal part kept as typed ("0,50",
// "3,").
export function regroupTyped(text: string): string {
  const compact = noSpaces(text);
  if (compact === '') return '';
  const [whole, ...fraction] = compact.split(',');
  const digits = whole.replace(/\./g, '').replace(/^0+(?=\d)/, '');
  return [digits.replace(/\B(?=(\d{3})+(?!\d))/g, '.'), ...fraction].join(',');
}

// The amount as the field shows it back: "12.500", "1.500,75".
export function formatAmountInput(value: number): string {
  const [whole, fraction] = String(Math.abs(value)).split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return (value < 0 ? '-' : '') + grouped + (fraction ? `,${fraction}` : '');
}
