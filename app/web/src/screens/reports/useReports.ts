import { useRef, useState } from 'react';
import { saveFileDialog } from '../../services/dialog';
import type { Organization } from '../../services/organization';
import {
  exportBalanceSheetCsv,
  exportCashFlowCsv,
  exportIncomeStatementCsv,
  exportReportPdf,
  exportTrialBalanceCsv,
  generateBalanceSheet,
  generateCashFlow,
  generateIncomeStatement,
  generateTaxEstimation,
  generateTrialBalance,
  markTaxPaid,
  type BalanceSheetReport,
  type CashFlowReport,
  type IncomeStatementReport,
  type TaxEstimation,
  type TrialBalanceReport,
} from '../../services/reports';
import { useAppStore } from '../../store/appStore';
import { useReloadOnPull } from '../../store/reloadOnPull';
import { localToday } from '../../components/localToday';
import { reloadFrontEnd } from './reload';
import { PDF_REPORT_TYPES, defaultRange, exportFileName, type LedgerReportKey, type ReportKey } from './reportRules';

// A report's data always travels with the key of the report it belongs to,
// so a view is never drawn from another report's data.
type Loaded =
  | { key: 'income'; data: IncomeStatementReport }
  | { key: 'balance'; data: BalanceSheetReport }
  | { key: 'cashflow'; data: CashFlowReport }
  | { key: 'trial'; data: TrialBalanceReport }
  | { key: 'tax'; data: TaxEstimation };

// The period (this month until changed), the report chosen and its data as
// last loaded: only the answer to the latest choice is kept. The shown
// report goes to a CSV or PDF file where the user says.
export function useReports() {
  const organization = useAppStore((s) => s.organization);
  const [range] = useState(() => defaultRange(new Date()));
  const [startDate, setStartDate] = useState(range.start);
  const [endDate, setEndDate] = useState(range.end);
  const [chosen, setChosen] = useState<ReportKey | 'none'>('none');
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loading, setLoading] = useState(false);
  const requestSeq = useRef(0);
  // The period of the latest report asked for.
  const askedPeriod = useRef({ start: range.start, end: range.end });

  const fetchReport = async (key: ReportKey, organizationId: string, { start, end } = askedPeriod.current): Promise<Loaded> => {
    switch (key) {
      case 'income':
        return { key, data: await generateIncomeStatement(organizationId, start, end) };
      case 'balance':
        return { key, data: await generateBalanceSheet(organizationId, end) };
      case 'trial':
        return { key, data: await generateTrialBalance(organizationId, start, end) };
      case 'cashflow':
        return { key, data: await generateCashFlow(organizationId, start, end) };
      case 'tax':
        return { key, data: await generateTaxEstimation(organizationId, new Date().getFullYear()) };
    }
  };

  const load = async (key: ReportKey) => {
    if (!organization) return;
    const seq = ++requestSeq.current;
    setLoading(true);
    setChosen(key);
    askedPeriod.current = { start: startDate, end: endDate };
    try {
      const result = await fetchReport(key, organization.id);
      if (seq === requestSeq.current) setLoaded(result);
    } catch (error) {
      if (seq === requestSeq.current) window.alert(`Gagal generate: ${error}`);
    } finally {
      if (seq === requestSeq.current) setLoading(false);
    }
  };

  // A pull that changed the books reads the shown report again in place, for
  // the period it was asked for; a choice made meanwhile wins, and a failure
  // keeps what was shown.
  useReloadOnPull(() => {
    if (!organization || loaded === null || loading) return;
    const seq = requestSeq.current;
    fetchReport(loaded.key, organization.id)
      .then((result) => {
        if (seq === requestSeq.current) setLoaded(result);
      })
      .catch((error) => console.error(error));
  });

  // Asks where the shown report goes, writes it there and says how it went.
  const exportAs = async (extension: 'csv' | 'pdf', write: (key: LedgerReportKey, organization: Organization, path: string) => Promise<unknown>) => {
    if (!organization || chosen === 'none' || chosen === 'tax') return;
    const key: LedgerReportKey = chosen;
    const path = await saveFileDialog({
      defaultPath: exportFileName(key, extension),
      filters: [{ name: extension.toUpperCase(), extensions: [extension] }],
    });
    if (!path) return;
    try {
      await write(key, organization, path);
      window.alert('Berhasil disimpan!');
    } catch (error) {
      window.alert(`Gagal export: ${error}`);
    }
  };

  const exportCsv = () =>
    exportAs('csv', (key, organization, path) => {
      const period = { organization_id: organization.id, start_date: startDate, end_date: endDate, file_path: path };
      if (key === 'income') return exportIncomeStatementCsv(period);
      if (key === 'balance') return exportBalanceSheetCsv({ organization_id: organization.id, as_of_date: endDate, file_path: path });
      if (key === 'trial') return exportTrialBalanceCsv(period);
      return exportCashFlowCsv(period);
    });

  const exportPdf = () =>
    exportAs('pdf', (key, organization, path) =>
      exportReportPdf({
        organization_id: organization.id,
        report_type: PDF_REPORT_TYPES[key],
        start_date: startDate,
        end_date: endDate,
        file_path: path,
        organization_name: organization.name,
      }),
    );

  return { startDate, setStartDate, endDate, setEndDate, chosen, loaded, loading, load, exportCsv, exportPdf };
}

interface ChosenMonth {
  month: number;
  amount: number;
}

// The month of the tax estimate the user is marking paid, with the billing
// code typed for it. Once marked, the whole front-end starts again.
export function useTaxPayment(year: number) {
  const organization = useAppStore((s) => s.organization);
  const [chosen, setChosen] = useState<ChosenMonth | null>(null);
  const [billingCode, setBillingCode] = useState('');

  const close = () => {
    setChosen(null);
    setBillingCode('');
  };

  const confirm = async () => {
    if (!organization || !chosen) return;
    try {
      await markTaxPaid({
        organization_id: organization.id,
        year,
        month: chosen.month,
        amount: chosen.amount,
        paid_date: localToday(),
        billing_code: billingCode === '' ? null : billingCode,
      });
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    close();
    reloadFrontEnd();
  };

  return { chosen, choose: setChosen, billingCode, setBillingCode, close, confirm };
}
