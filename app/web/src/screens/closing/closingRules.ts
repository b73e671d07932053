// Rules of the closing screen: the period of a month and the adjustment form.
import { differToTheSen } from '../../components/money';

export const MONTH_NAMES = [
  'Januari',
  'Februari',
  'Maret',
  'April',
  'Mei',
  'Juni',
  'Juli',
  'Agustus',
  'September',
  'Oktober',
  'November',
  'Desember',
];

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

const two = (n: number) => String(n).padStart(2, '0');

// The year is written as typed (the back end compares dates as text), the
// month and day with two digits.
export function periodBounds(year: number, month: number): { start: string; end: string } {
  return {
    start: `${year}-${two(month)}-01`,
    end: `${year}-${two(month)}-${two(daysInMonth(year, month))}`,
  };
}

// The date the depreciation run of a month is asked for: the first day of the
// next month, so that the run posts the selected month itself (it posts every
// month before the one holding this date). December leads into January of the
// next year; a date within December would leave December unposted.
export function depreciationUpTo(year: number, month: number): string {
  return month === 12 ? `${year + 1}-01-01` : `${year}-${two(month + 1)}-01`;
}

export interface AdjustmentFormLine {
  id: number;
  accountId: string;
  debit: number;
  credit: number;
}

export function blankAdjustmentLines(): AdjustmentFormLine[] {
  return [
    { id: 1, accountId: '', debit: 0, credit: 0 },
    { id: 2, accountId: '', debit: 0, credit: 0 },
  ];
}

export function adjustmentTotals(lines: AdjustmentFormLine[]): { debit: number; credit: number } {
  return lines.reduce(
    (sum, line) => ({ debit: sum.debit + (line.debit || 0), credit: sum.credit + (line.credit || 0) }),
    { debit: 0, credit: 0 },
  );
}

// Debits equal to credits to the sen, and some value, as the books take an
// adjustment.
export function isBalanced({ debit, credit }: { debit: number; credit: number }): boolean {
  return !differToTheSen(debit, credit) && debit > 0;
}

// An amount above 0 on one side clears the other side; 0 leaves it alone.
export function setLineAmount(line: AdjustmentFormLine, side: 'debit' | 'credit', value: number): AdjustmentFormLine {
  const amount = Number.isFinite(value) ? value : 0;
  if (side === 'debit') return { ...line, debit: amount, credit: amount > 0 ? 0 : line.credit };
  return { ...line, credit: amount, debit: amount > 0 ? 0 : line.debit };
}

// Lines that are sent: with an account and an amount.
export function usableAdjustmentLines(lines: AdjustmentFormLine[]): AdjustmentFormLine[] {
  return lines.filter((line) => line.accountId !== '' && ((line.debit || 0) > 0 || (line.credit || 0) > 0));
}

export function nextLineId(lines: AdjustmentFormLine[]): number {
  return lines.reduce((max, line) => Math.max(max, line.id), 0) + 1;
}

// Monthly share of a purchase spread over its useful life, to the nearest rupiah.
export function monthlyEstimate(total: number, usefulLifeMonths: number): number {
  return usefulLifeMonths > 0 ? Math.round(total / usefulLifeMonths) : 0;
}

export function assetDefaults(category: string): { name: string; usefulLife: number } {
  return category === 'rent_asset' ? { name: 'Sewa', usefulLife: 12 } : { name: 'Aset', usefulLife: 48 };
}

// A month is closed only once it has ended: the back end refuses a period
// whose end is today or later. Until then the screen shows this text, naming
// the first day it can be closed, in place of the closing button; null once
// the period can be closed.
export function notClosableYet(periodEnd: string, today: string): string | null {
  if (periodEnd < today) return null;
  const [year, month, day] = periodEnd.split('-').map(Number);
  const next =
    day < daysInMonth(year, month)
      ? { year, month, day: day + 1 }
      : month < 12
        ? { year, month: month + 1, day: 1 }
        : { year: year + 1, month: 1, day: 1 };
  return `Periode ini baru dapat ditutup mulai ${next.day} ${MONTH_NAMES[next.month - 1]} ${next.year}.`;
}

export function closeQuestion(month: number, year: number): string {
  return `Anda akan menutup periode ${MONTH_NAMES[month - 1]} ${year}.\n\nSetelah ditutup, transaksi pada periode ini tidak bisa diubah lagi.\n\nLanjutkan?`;
}

export function isClosedByChecklist(items: { item_type: string; description: string }[]): boolean {
  return items.some((item) => item.item_type === 'status' && item.description.includes('sudah ditutup'));
}
