// Rupiah as the page shows them: Indonesian digit grouping.

const idNumber = new Intl.NumberFormat('id-ID');

// "1.500.000", no currency sign.
export function formatNumber(value: number): string {
  return idNumber.format(value);
}

// "Rp 1.500.000".
export function formatRupiah(amount: number): string {
  return `Rp ${formatNumber(amount)}`;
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
