// The six operating-expense accounts of the default chart that expense forms
// offer, in this order; the code is what the back end receives.
export const EXPENSE_CATEGORIES: { code: string; label: string }[] = [
  { code: '5-1000', label: 'Beban Gaji' },
  { code: '5-1001', label: 'Beban Sewa' },
  { code: '5-1002', label: 'Beban Listrik' },
  { code: '5-1003', label: 'Beban Perlengkapan' },
  { code: '5-1004', label: 'Beban Transportasi' },
  { code: '5-1005', label: 'Beban Telepon & Internet' },
];
