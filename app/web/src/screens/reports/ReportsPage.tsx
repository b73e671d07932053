import type { ComponentType } from 'react';
import { ArrowUpDown, Receipt, Scale, Table, TrendingUp, type LucideProps } from 'lucide-react';
import { formatRupiah, formatRupiahBracketed } from '../../components/money';
import { BalanceSheetView, CashFlowView, IncomeStatementView, TrialBalanceView } from './ReportViews';
import { TaxEstimationView } from './TaxEstimationView';
import type { ReportKey } from './reportRules';
import { useReports } from './useReports';
import { PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';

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
// The income statement brackets an amount that ran against its account's side
// (a refund of an expense, a sale voided after its month) and a loss.
const formatStatementRp = formatRupiahBracketed;

export default function ReportsPage() {
  const { startDate, setStartDate, endDate, setEndDate, chosen, loaded, loading, load, exportCsv, exportPdf } = useReports();

  const view = () => {
    if (!loaded || loaded.key !== chosen) return null;
    switch (loaded.key) {
      case 'income':
        return <IncomeStatementView data={loaded.data} formatRp={formatStatementRp} />;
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
