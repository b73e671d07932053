import type { ReactNode } from 'react';
import { TrendingDown, TrendingUp } from 'lucide-react';
import { formatRupiahSignFirst as formatRupiah } from '../../components/money';
import { Skeleton } from '../../components/Skeleton';
import { changeLine, type DashboardFigures } from './dashboardRules';

const FIGURE_WIDTHS = ['70%', '70%', '60%', '65%'];

// The four figure cards: revenue and expense with their change from last
// month, profit, and cash.
export default function MetricCards({ figures, loading }: { figures: DashboardFigures; loading: boolean }) {
  return (
    <div className="metrics-grid">
      <MetricCard label="Total Pendapatan" loading={loading} width={FIGURE_WIDTHS[0]}>
        <div className="metric-card-value positive" style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
          <TrendingUp size={18} aria-hidden="true" />
          {formatRupiah(figures.revenueTotal)}
        </div>
        {figures.revenueChange !== 0 && <ChangeLine change={figures.revenueChange} good={figures.revenueChange >= 0} />}
      </MetricCard>
      <MetricCard label="Total Pengeluaran" loading={loading} width={FIGURE_WIDTHS[1]}>
        <div className="metric-card-value negative" style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
          <TrendingDown size={18} aria-hidden="true" />
          {formatRupiah(figures.expenseTotal)}
        </div>
        {figures.expenseChange !== 0 && <ChangeLine change={figures.expenseChange} good={figures.expenseChange <= 0} />}
      </MetricCard>
      <MetricCard label="Laba Bersih" loading={loading} width={FIGURE_WIDTHS[2]}>
        <div className={`metric-card-value ${figures.profit >= 0 ? 'positive' : 'negative'}`}>{formatRupiah(figures.profit)}</div>
        <Caption text="Pendapatan dikurangi pengeluaran" />
      </MetricCard>
      <MetricCard label="Saldo Kas & Bank" loading={loading} width={FIGURE_WIDTHS[3]}>
        <div className="metric-card-value">{formatRupiah(figures.cash)}</div>
        <Caption text="Uang tersedia saat ini" />
      </MetricCard>
    </div>
  );
}

function MetricCard({
  label,
  loading,
  width,
  children,
}: {
  label: string;
  loading: boolean;
  width: string;
  children: ReactNode;
}) {
  return (
    <div className="metric-card">
      <div className="metric-card-label">{label}</div>
      {loading ? <Skeleton height={28} width={width} style={{ marginTop: 4 }} /> : children}
    </div>
  );
}

function ChangeLine({ change, good }: { change: number; good: boolean }) {
  return (
    <div
      className="metric-card-change"
      style={{ fontSize: 12, marginTop: 4, color: good ? 'var(--color-secondary)' : 'var(--color-danger)' }}
    >
      {changeLine(change)}
    </div>
  );
}

function Caption({ text }: { text: string }) {
  return <div style={{ fontSize: 12, marginTop: 4, color: 'var(--color-neutral-500)' }}>{text}</div>;
}
