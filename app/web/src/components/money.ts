// Numbers as the page shows them: Indonesian digit grouping ("." between
// thousands, "," before the decimals), written here digit by digit rather
// than by the web view's locale data, so that every installation shows the
// same text. Rounding is for the eye only: the value itself is never changed.

// An amount shows at most three decimals: a price may be finer than a sen.
const AMOUNT_DECIMALS = 3;
// A cost averaged over the stock is a long fraction; it shows to the sen.
const MONEY_DECIMALS = 2;
// A quantity counts to a thousandth (0,001 kg).
const QUANTITY_DECIMALS = 3;

const DIGITS = '0123456789';

// The digits of a finite value of 0 or more, split at the decimal point:
// the shortest decimal text that reads back as the value, so that 1,005 is
// rounded as the 1,005 it was typed as, not as the binary value just below.
// Below a millionth a value rounds to 0 at every precision shown here; from
// 10^21 on every double is whole.
function decimalDigits(value: number): { whole: string; fraction: string } {
  if (value < 1e-6) return { whole: '0', fraction: '' };
  if (value >= 1e21) return { whole: BigInt(value).toString(), fraction: '' };
  const [whole, fraction = ''] = String(value).split('.');
  return { whole, fraction };
}

// The digits of a finite value of 0 or more written to fifteen significant
// digits, the precision a double keeps through the sums and products of
// amounts: a product that binary arithmetic left at 1000.0049999999999 reads
// as the 1000,005 it stands for. The books round to the sen from the same
// digits. From 10^15 on no sen is left to round.
function significantDigits(value: number): { whole: string; fraction: string } {
  if (value < 1e-6 || value >= 1e15) return decimalDigits(value);
  const [whole, fraction = ''] = value.toPrecision(15).split('.');
  return { whole, fraction };
}

// One added to the last digit of a text of digits, carried leftwards.
function incremented(digits: string): string {
  const out = digits.split('');
  for (let at = out.length - 1; at >= 0; at -= 1) {
    if (out[at] !== '9') {
      out[at] = DIGITS[DIGITS.indexOf(out[at]) + 1];
      return out.join('');
    }
    out[at] = '0';
  }
  return `1${out.join('')}`;
}

// The digits of `value` with at most `decimals` decimals, rounded half away
// from zero, without trailing zeros; `negative` only when they are not all 0.
function rounded(
  value: number,
  decimals: number,
  digitsOf: (value: number) => { whole: string; fraction: string } = decimalDigits,
): { negative: boolean; whole: string; fraction: string } {
  let { whole, fraction } = digitsOf(Math.abs(value));
  if (fraction.length > decimals) {
    const roundUp = fraction[decimals] >= '5';
    const kept = whole + fraction.slice(0, decimals);
    const digits = roundUp ? incremented(kept) : kept;
    whole = digits.slice(0, digits.length - decimals);
    fraction = digits.slice(digits.length - decimals);
  }
  fraction = fraction.replace(/0+$/, '');
  whole = whole.replace(/^0+(?=\d)/, '');
  return { negative: value < 0 && !/^0*$/.test(whole + fraction), whole, fraction };
}

// `value` grouped, with at most `decimals` decimals; a value that rounds to
// 0 shows no sign.
function grouped(value: number, decimals: number): string {
  if (!Number.isFinite(value)) return String(value);
  const { negative, whole, fraction } = rounded(value, decimals);
  const text = whole.replace(/\B(?=(\d{3})+(?!\d))/g, '.') + (fraction === '' ? '' : `,${fraction}`);
  return negative ? `-${text}` : text;
}

// A value to the sen, half away from zero, as the books round a document's
// total and take every sum that changes hands: a price proposed from a
// product's cost (a form field then sends what it shows; the cost itself is
// not touched), what "Lunasi" pays of a remainder, a form's total. Rounded
// as its fifteen significant digits read, so 1,005 gives 1,01.
export function toSen(value: number): number {
  if (!Number.isFinite(value)) return value;
  const { negative, whole, fraction } = rounded(value, MONEY_DECIMALS, significantDigits);
  // Whole sen, exact as long as they stay below 2^53; the division is rounded
  // as reading the decimal text would be.
  let sen = 0;
  for (const digit of whole + fraction.padEnd(MONEY_DECIMALS, '0')) sen = sen * 10 + DIGITS.indexOf(digit);
  const price = sen / 10 ** MONEY_DECIMALS;
  return negative ? -price : price;
}

// The rule of the sen, as the books keep it: money is whole sen, so two
// amounts are equal when their difference rounds to no sen (toSen) and apart
// when it rounds to a sen or more. What binary arithmetic leaves of sums of
// whole sen is no difference; a sen always is. The page's balance checks
// (an entry's, an adjustment's, the trial balance's) ask these two.
export function differToTheSen(a: number, b: number): boolean {
  return toSen(a - b) !== 0;
}

// Whether `amount` is above `limit` by a sen or more, by the same rule.
export function exceedsToTheSen(amount: number, limit: number): boolean {
  return toSen(amount - limit) > 0;
}

// "1.500.000", "1.234,568": an amount of money, no currency sign.
export function formatNumber(value: number): string {
  return grouped(value, AMOUNT_DECIMALS);
}

// "2,5", "1.250,125": a quantity of stock.
export function formatQuantity(value: number): string {
  return grouped(value, QUANTITY_DECIMALS);
}

// "Rp 1.500.000"; a negative amount keeps its minus after "Rp ".
export function formatRupiah(amount: number): string {
  return `Rp ${formatNumber(amount)}`;
}

// "Rp 16.666,67": an average cost, or a value reckoned from one, to the sen.
export function formatRupiahToSen(amount: number): string {
  return `Rp ${grouped(amount, MONEY_DECIMALS)}`;
}

// "-Rp 1.500" for a negative value: the sign before the currency, as the
// dashboard writes it. A value whose digits round to 0 keeps its sign: "-Rp 0".
export function formatRupiahSignFirst(amount: number): string {
  return `${amount < 0 ? '-' : ''}Rp ${formatNumber(Math.abs(amount))}`;
}

// "(Rp 1.500)" for a negative value, as a statement writes an amount that ran
// against its account's side. A value whose digits round to 0 keeps its
// brackets: "(Rp 0)".
export function formatRupiahBracketed(amount: number): string {
  const text = formatRupiah(Math.abs(amount));
  return amount < 0 ? `(${text})` : text;
}
