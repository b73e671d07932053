import { formatRupiahSignFirst as formatRupiah } from '../../components/money';
import { Skeleton } from '../../components/Skeleton';
import type { DashboardExtra } from '../../services/dashboard';
import CardHeader from './CardHeader';
import { axisLabel, barHeight, chartTop, hasChartData, PLOT_HEIGHT } from './dashboardRules';

// The card of the monthly revenue and expense bars, with the way to the reports.
export default function CashFlowCard({ loading, extra, onReports }: { loading: boolean; extra: DashboardExtra | null; onReports: () => void }) {
  return (
    <div className="card">
      <CardHeader title="Arus Kas" link="Lihat laporan →" onLink={onReports} />
      <CashFlowChart loading={loading} extra={extra} />
    </div>
  );
}

function CashFlowChart({ loading, extra }: { loading: boolean; extra: DashboardExtra | null }) {
  if (loading) {
    return (
      <div style={{ display: 'flex', justifyContent: 'space-around', alignItems: 'flex-end', height: PLOT_HEIGHT + 20 }}>
        {[0, 1, 2, 3, 4, 5].map((i) => (
          <div key={i} style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 6 }}>
            <Skeleton width={28} height={40 + Math.random() * 60} />
            <Skeleton width={24} height={12} />
          </div>
        ))}
      </div>
    );
  }
  if (!extra || !hasChartData(extra)) {
    return (
      <p style={{ color: 'var(--color-neutral-500)', fontSize: 13, textAlign: 'center', padding: 'var(--space-lg) 0' }}>
        Belum ada data. Buat transaksi untuk melihat grafik.
      </p>
    );
  }
  const top = chartTop(extra);
  return (
    <div className="cashflow-chart">
      <div style={{ display: 'flex', gap: 8 }}>
        <div
          className="cashflow-axis"
          style={{
            height: PLOT_HEIGHT,
            display: 'flex',
            flexDirection: 'column',
            justifyContent: 'space-between',
            fontSize: 10,
            color: 'var(--color-neutral-400)',
            textAlign: 'right',
          }}
        >
          <span>{axisLabel(top)}</span>
          <span>{axisLabel(top * 0.5)}</span>
          <span>{axisLabel(0)}</span>
        </div>
        <div style={{ flex: 1, display: 'flex', justifyContent: 'space-around', alignItems: 'flex-end', height: PLOT_HEIGHT }}>
          {extra.monthly_trends.map((point, index) => (
            <div key={`${index}-${point.month}`} style={{ display: 'flex', gap: 3, alignItems: 'flex-end' }}>
              <div
                className="chart-bar"
                title={`${point.month} Pendapatan: ${formatRupiah(point.revenue)}`}
                style={{ width: 18, height: barHeight(point.revenue, top), background: 'var(--color-primary)', borderRadius: '3px 3px 0 0' }}
              />
              <div
                className="chart-bar"
                title={`${point.month} Pengeluaran: ${formatRupiah(point.expense)}`}
                style={{ width: 18, height: barHeight(point.expense, top), background: '#f97316', borderRadius: '3px 3px 0 0' }}
              />
            </div>
          ))}
        </div>
      </div>
      <div style={{ display: 'flex', gap: 8 }}>
        <div style={{ width: 32 }} />
        <div style={{ flex: 1, display: 'flex', justifyContent: 'space-around', fontSize: 11, color: 'var(--color-neutral-500)', marginTop: 6 }}>
          {extra.monthly_trends.map((point, index) => (
            <span key={`${index}-${point.month}`} className="chart-label" style={{ width: 39, textAlign: 'center' }}>
              {point.month}
            </span>
          ))}
        </div>
      </div>
      <div style={{ display: 'flex', gap: 16, justifyContent: 'center', marginTop: 12, fontSize: 12 }}>
        <span style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
          <span style={{ width: 10, height: 10, borderRadius: 2, background: 'var(--color-primary)' }} /> Pendapatan
        </span>
        <span style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
          <span style={{ width: 10, height: 10, borderRadius: 2, background: '#f97316' }} /> Pengeluaran
        </span>
      </div>
    </div>
  );
}
