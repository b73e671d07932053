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
