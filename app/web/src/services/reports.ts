// Financial reports, the PPh Final estimate with its payment marks, and the
// CSV and PDF exports of the reports.
import { invoke } from './bridge';

export interface ReportLine {
  account_code: string;
  account_name: string;
  amount: number;
}

export interface IncomeStatementReport {
  period_start: string;
  period_end: string;
  revenue_lines: ReportLine[];
  expense_lines: ReportLine[];
  total_revenue: number;
  total_expense: number;
  net_profit: number;
}

export interface BalanceSheetLine {
  account_code: string;
  account_name: string;
  balance: number;
}

export interface BalanceSheetReport {
  as_of_date: string;
  asset_lines: BalanceSheetLine[];
  liability_lines: BalanceSheetLine[];
  equity_lines: BalanceSheetLine[];
  total_assets: number;
  total_liabilities: number;
  total_equity: number;
}

export interface TrialBalanceLine {
  account_code: string;
  account_name: string;
  account_type: string;
  debit_balance: number;
  credit_balance: number;
}

export interface TrialBalanceReport {
  period_start: string;
  period_end: string;
  lines: TrialBalanceLine[];
  total_debit: number;
  total_credit: number;
}

export interface LedgerEntry {
  date: string;
  entry_number: number;
  description: string;
  debit_amount: number;
  credit_amount: number;
  running_balance: number;
}

export interface GeneralLedgerReport {
  account_code: string;
  account_name: string;
  start_date: string;
  end_date: string;
  entries: LedgerEntry[];
  opening_balance: number;
  closing_balance: number;
}

export interface CashFlowItem {
  description: string;
  amount: number;
}

export interface CashFlowReport {
  period_start: string;
  period_end: string;
  operating_lines: CashFlowItem[];
  investing_lines: CashFlowItem[];
  financing_lines: CashFlowItem[];
  total_operating: number;
  total_investing: number;
  total_financing: number;
  net_change: number;
  opening_cash: number;
  closing_cash: number;
}

export interface MonthlyTax {
  month: string;
  month_number: number;
  gross_revenue: number;
  tax_amount: number;
  is_paid: boolean;
  paid_date: string | null;
  billing_code: string | null;
}

export interface TaxEstimation {
  year: number;
  months: MonthlyTax[];
  total_revenue: number;
  total_tax: number;
  ytd_revenue: number;
  threshold: number;
  threshold_percentage: number;
  threshold_warning: string | null;
}

export interface MarkTaxPaidInput {
  organization_id: string;
  year: number;
  month: number;
  amount: number;
  paid_date: string;
  billing_code: string | null;
}

export interface PeriodExportInput {
  organization_id: string;
  start_date: string;
  end_date: string;
  file_path: string;
}

export interface BalanceSheetExportInput {
  organization_id: string;
  as_of_date: string;
  file_path: string;
}

export type PdfReportType = 'income_statement' | 'balance_sheet' | 'trial_balance' | 'cash_flow';

export interface ExportPdfInput {
  organization_id: string;
  report_type: PdfReportType;
  start_date: string;
  end_date: string;
  file_path: string;
  organization_name: string;
}

export function generateIncomeStatement(organizationId: string, startDate: string, endDate: string) {
  return invoke<IncomeStatementReport>('generate_income_statement', { organizationId, startDate, endDate });
}

export function generateBalanceSheet(organizationId: string, asOfDate: string) {
  return invoke<BalanceSheetReport>('generate_balance_sheet', { organizationId, asOfDate });
}

export function generateTrialBalance(organizationId: string, startDate: string, endDate: string) {
  return invoke<TrialBalanceReport>('generate_trial_balance', { organizationId, startDate, endDate });
}

export function generateGeneralLedger(organizationId: string, accountId: string, startDate: string, endDate: string) {
  return invoke<GeneralLedgerReport>('generate_general_ledger', { organizationId, accountId, startDate, endDate });
}

export function generateCashFlow(organizationId: string, startDate: string, endDate: string) {
  return invoke<CashFlowReport>('generate_cash_flow', { organizationId, startDate, endDate });
}

export function generateTaxEstimation(organizationId: string, year: number) {
  return invoke<TaxEstimation>('generate_tax_estimation', { organizationId, year });
}

export function markTaxPaid(input: MarkTaxPaidInput) {
  return invoke<null>('mark_tax_paid', { input });
}

export function unmarkTaxPaid(organizationId: string, year: number, month: number) {
  return invoke<null>('unmark_tax_paid', { organizationId, year, month });
}

export function exportIncomeStatementCsv(input: PeriodExportInput) {
  return invoke<string>('export_income_statement_csv', { input });
}

export function exportBalanceSheetCsv(input: BalanceSheetExportInput) {
  return invoke<string>('export_balance_sheet_csv', { input });
}

export function exportTrialBalanceCsv(input: PeriodExportInput) {
  return invoke<string>('export_trial_balance_csv', { input });
}

export function exportCashFlowCsv(input: PeriodExportInput) {
  return invoke<string>('export_cash_flow_csv', { input });
}

export function exportReportPdf(input: ExportPdfInput) {
  return invoke<string>('export_report_pdf', { input });
}
