// The reports screen's rules that do not need the page.
import { differToTheSen } from '../../components/money';
import type { MonthlyTax, PdfReportType } from '../../services/reports';

export type ReportKey = 'income' | 'balance' | 'cashflow' | 'trial' | 'tax';
export type LedgerReportKey = Exclude<ReportKey, 'tax'>;

const two = (n: number) => String(n).padStart(2, '0');

// The first day and "day 31" of the current month of the local clock. Day 31
// is sent as it is, also in shorter months: the back end compares dates as
// text, so it takes in every day of the month.
export function defaultRange(now: Date): { start: string; end: string } {
  const month = `${now.getFullYear()}-${two(now.getMonth() + 1)}`;
  return { start: `${month}-01`, end: `${month}-31` };
}

export const PDF_REPORT_TYPES: Record<LedgerReportKey, PdfReportType> = {
  income: 'income_statement',
  balance: 'balance_sheet',
  cashflow: 'cash_flow',
  trial: 'trial_balance',
};

export function exportFileName(key: LedgerReportKey, extension: 'csv' | 'pdf'): string {
  return `laporan-${key}.${extension}`;
}

// Months with revenue or a payment mark, in month order.
export function listedTaxMonths(months: MonthlyTax[]): MonthlyTax[] {
  return months.filter((m) => m.gross_revenue > 0 || m.is_paid);
}

export function noRevenueThisYear(months: MonthlyTax[]): boolean {
  return months.every((m) => m.gross_revenue === 0);
}

export type TaxStatus = { kind: 'paid'; hover: string } | { kind: 'unpaid' } | null;

export function taxStatus(month: MonthlyTax): TaxStatus {
  if (month.is_paid) {
    const hover = month.billing_code ? `Kode billing: ${month.billing_code}` : `Disetor ${month.paid_date ?? ''}`;
    return { kind: 'paid', hover };
  }
  return month.tax_amount > 0 ? { kind: 'unpaid' } : null;
}

// "82.5% dari batas PPh Final": one decimal, a "." as decimal point.
export function thresholdLine(percentage: number): string {
  return `${percentage.toFixed(1)}% dari batas PPh Final`;
}

export function gaugeWidth(percentage: number): number {
  return Math.max(0, Math.min(percentage, 100));
}

export function isBalanced(totalDebit: number, totalCredit: number): boolean {
  return !differToTheSen(totalDebit, totalCredit);
}
