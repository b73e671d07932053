import { useRef, useState, type ComponentType } from 'react';
import { ArrowUpDown, Receipt, Scale, Table, TrendingUp, type LucideProps } from 'lucide-react';
import { formatRupiah } from '../../components/money';
import { saveFileDialog } from '../../services/dialog';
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
  type BalanceSheetReport,
  type CashFlowReport,
  type IncomeStatementReport,
  type TaxEstimation,
  type TrialBalanceReport,
} from '../../services/reports';
import { useAppStore } from '../../store/appStore';
import { BalanceSheetView, CashFlowView, IncomeStatementView, TrialBalanceView } from './ReportViews';
import { TaxEstimationView } from './TaxEstimationView';
import { PDF_REPORT_TYPES, defaultRange, exportFileName, type LedgerReportKey, type ReportKey } from './reportRules';
import { PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import type { Organization } from '../../services/organization';

// A report's data always travels with the key of the report it belongs to,
// so a view is never drawn from another report's data.
type Loaded =
  | { key: 'income'; data: IncomeStatementReport }
  | { key: 'balance'; data: BalanceSheetReport }
  | { key: 'cashflow'; data: CashFlowReport }
  | { key: 'trial'; data: TrialBalanceReport }
  | { key: 'tax'; data: TaxEstimation };

interface CardInfo {
  key: ReportKey;
  Icon: ComponentType<LucideProps>;
  colour: string;
  title: string;
  subtitle: string;
}

const CARDS: CardInfo[] = [
  { key: 'income', Icon: TrendingUp, colour: 'var(--color-primary)', title: 'Laba Rugi', subtitle: 'Pendapatan & beban' },
  { key: 'balance', Icon: Scale, colour: 'var(--color-secondary)', title: 'Neraca', subtitle: 'Aset, Liabilitas, Ekuitas' },
  {
    key: 'cashflow',
    Icon: ArrowUpDown,
    colour: 'var(--color-primary)',
    title: 'Arus Kas',
    subtitle: 'Operasional, Investasi, Pendanaan',
  },
  { key: 'trial', Icon: Table, colour: 'var(--color-ai)', title: 'Neraca Saldo', subtitle: 'Semua akun debit/kredit' },
  { key: 'tax', Icon: Receipt, colour: 'var(--color-warning)', title: 'Estimasi Pajak', subtitle: 'PPh Final 0,5%' },
];

const formatRp = formatRupiah;

export default function ReportsPage() {
  const organization = useAppStore((s) => s.organization);
  const [range] = useState(() => defaultRange(new Date()));
  const [startDate, setStartDate] = useState(range.start);
  const [endDate, setEndDate] = useState(range.end);
  const [chosen, setChosen] = useState<ReportKey | 'none'>('none');
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loading, setLoading] = useState(false);
  const requestSeq = useRef(0);

  const fetchReport = async (key: ReportKey, organizationId: string): Promise<Loaded> => {
    switch (key) {
      case 'income':
        return { key, data: await generateIncomeStatement(organizationId, startDate, endDate) };
      case 'balance':
        return { key, data: await generateBalanceSheet(organizationId, endDate) };
      case 'trial':
        return { key, data: await generateTrialBalance(organizationId, startDate, endDate) };
      case 'cashflow':
        return { key, data: await generateCashFlow(organizationId, startDate, endDate) };
      case 'tax':
        return { key, data: await generateTaxEstimation(organizationId, new Date().getFullYear()) };
    }
  };

  const load = async (key: ReportKey) => {
    if (!organization) return;
    const seq = ++requestSeq.current;
    setLoading(true);
    setChosen(key);
    try {
      const result = await fetchReport(key, organization.id);
      if (seq === requestSeq.current) setLoaded(result);
    } catch (error) {
      if (seq === requestSeq.current) window.alert(`Gagal generate: ${error}`);
    } finally {
      if (seq === requestSeq.current) setLoading(false);
    }
  };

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

  const view = () => {
    if (!loaded || loaded.key !== chosen) return null;
    switch (loaded.key) {
      case 'income':
        return <IncomeStatementView data={loaded.data} formatRp={formatRp} />;
      case 'balance':
        return <BalanceSheetView data={loaded.data} formatRp={formatRp} />;
      case 'cashflow':
        return <CashFlowView data={loaded.data} formatRp={formatRp} />;
      case 'trial':
        return <TrialBalanceView data={loaded.data} formatRp={formatRp} />;
      case 'tax':
        return <TaxEstimationView data={loaded.data} formatRp={formatRp} />;
    }
  };

  const exportable = chosen !== 'none' && chosen !== 'tax';

  return (
    <div>
      <PageHeader title="Laporan" subtitle="Laporan keuangan sesuai standar SAK EMKM">
        {exportable ? (
          <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
            <button className="btn-secondary" onClick={() => void exportCsv()}>
              Export CSV
            </button>
            <button className="btn-secondary" onClick={() => void exportPdf()}>
              Export PDF
            </button>
          </div>
        ) : null}
      </PageHeader>

      <div className="card" style={{ display: 'flex', gap: 'var(--space-md)', alignItems: 'flex-end', marginBottom: 'var(--space-md)' }}>
        <TextField id="report-start" label="Dari Tanggal" type="date" value={startDate} onChange={setStartDate} />
        <TextField id="report-end" label="Sampai Tanggal" type="date" value={endDate} onChange={setEndDate} />
      </div>

      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(5, 1fr)', gap: 'var(--space-md)', marginBottom: 'var(--space-lg)' }}>
        {CARDS.map(({ key, Icon, colour, title, subtitle }) => (
          <div
            key={key}
            role="button"
            tabIndex={0}
            className={`card report-card${chosen === key ? ' active-report' : ''}`}
            data-report={key === 'cashflow' ? 'cashflow' : undefined}
            onClick={() => void load(key)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' || event.key === ' ') void load(key);
            }}
          >
            <Icon size={28} color={colour} fill={colour} fillOpacity={0.2} style={{ marginBottom: 8 }} />
            <h3>{title}</h3>
            <p>{subtitle}</p>
          </div>
        ))}
      </div>

      {loading ? (
        <div className="card" style={{ textAlign: 'center', color: 'var(--color-neutral-500)' }}>
          Memuat laporan...
        </div>
      ) : (
        view()
      )}
    </div>
  );
}
