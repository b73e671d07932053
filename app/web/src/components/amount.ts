// The one reader of amounts typed by the user. Indonesian forms write "." to
// group thousands and "," as the decimal mark; a form whose amounts are whole
// rupiah refuses a decimal comma rather than dropping it, so "12.500,50" is
// never read as 1.250.050.

export type AmountReading = { ok: true; value: number } | { ok: false; message: string };

export interface AmountOptions {
  // Allow a decimal part after ",": prices and quantities; whole rupiah otherwise.
  fractions?: boolean;
}

export const AMOUNT_WHOLE_MESSAGE = 'Masukkan rupiah bulat tanpa koma.';
export const AMOUNT_INVALID_MESSAGE = 'Angka tidak valid.';

const DIGITS = /^\d+$/;

// Reads "12.500", "12500", "1.500,75" (with fractions). An empty text reads as 0.
export function readAmount(text: string, options: AmountOptions = {}): AmountReading {
  const trimmed = text.trim().replace(/\s+/g, '');
  if (trimmed === '') return { ok: true, value: 0 };
  const [whole, fraction, ...rest] = trimmed.split(',');
  if (rest.length > 0) return { ok: false, message: AMOUNT_INVALID_MESSAGE };
  if (fraction !== undefined && !options.fractions) return { ok: false, message: AMOUNT_WHOLE_MESSAGE };
  // Dots only group thousands. They are not checked for position: a field
  // regrouped while the user types sees "1.5000" on its way to "15.000".
  if (!DIGITS.test(whole.replace(/\./g, ''))) return { ok: false, message: AMOUNT_INVALID_MESSAGE };
  if (fraction !== undefined && !/^\d*$/.test(fraction)) return { ok: false, message: AMOUNT_INVALID_MESSAGE };
  const value = Number(whole.replace(/\./g, '') + (fraction !== undefined ? `.${fraction}` : ''));
  if (!Number.isFinite(value)) return { ok: false, message: AMOUNT_INVALID_MESSAGE };
  return { ok: true, value };
}

// The amount as the field shows it back: "12.500", "1.500,75".
export function formatAmountInput(value: number): string {
  const [whole, fraction] = String(Math.abs(value)).split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return (value < 0 ? '-' : '') + grouped + (fraction ? `,${fraction}` : '');
}

// The text a field shows for a stored amount: a field holding 0 shows empty.
export function amountText(value: number): string {
  return value === 0 ? '' : formatAmountInput(value);
}
