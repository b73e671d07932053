import { useCallback, useEffect, useState, type CSSProperties, type ReactNode } from 'react';
import { AlertCircle, Receipt, ShoppingCart, Sparkles, TrendingDown, TrendingUp } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { getDashboardExtra, getDashboardMetrics, type DashboardExtra, type DashboardMetrics } from '../../services/dashboard';
import { getAiInsight, type InsightResponse } from '../../services/ai';
import { formatRupiahSignFirst as formatRupiah } from '../../components/money';
import { Skeleton } from '../../components/Skeleton';
import {
  attentionItems,
  axisLabel,
  barHeight,
  changeLine,
  chartTop,
  dashboardFigures,
  hasChartData,
  highlightBackground,
  PLOT_HEIGHT,
} from './dashboardRules';

type Period = 'month' | 'quarter' | 'year';

const PERIODS: { id: Period; label: string }[] = [
  { id: 'month', label: 'Bulan Ini' },
  { id: 'quarter', label: '3 Bulan' },
  { id: 'year', label: 'Tahun Ini' },
];

const FIGURE_WIDTHS = ['70%', '70%', '60%', '65%'];

const BANNER_BUTTON: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  gap: 6,
  padding: '8px 14px',
  borderRadius: 'var(--radius-md)',
  border: '1px solid rgba(255, 255, 255, 0.3)',
  background: 'rgba(255, 255, 255, 0.15)',
  color: 'white',
  fontSize: 13,
  fontWeight: 500,
  cursor: 'pointer',
};

export default function DashboardScreen() {
  const organization = useAppStore((s) => s.organization);
  const navigate = useAppStore((s) => s.navigate);
  const [metrics, setMetrics] = useState<DashboardMetrics | null>(null);
  const [extra, setExtra] = useState<DashboardExtra | null>(null);
  const [insight, setInsight] = useState<InsightResponse | null>(null);
  const [insightFailed, setInsightFailed] = useState(false);
  const [loading, setLoading] = useState(true);
  const [period, setPeriod] = useState<Period>('month');

  const loadInsight = useCallback(async (organizationId: string) => {
    setInsightFailed(false);
    try {
      setInsight(await getAiInsight(organizationId));
    } catch {
      setInsightFailed(true);
    }
  }, []);

  useEffect(() => {
    if (!organization) return;
    let current = true;
    setLoading(true);
    const id = organization.id;
    Promise.allSettled([
      getDashboardMetrics(id)
        .then((m) => current && setMetrics(m))
        .catch((error) => console.error(error)),
      loadInsight(id),
      getDashboardExtra(id)
        .then((e) => current && setExtra(e))
        .catch((error) => console.error(error)),
    ]).then(() => {
      if (current) setLoading(false);
    });
    return () => {
      current = false;
    };
  }, [organization, loadInsight]);

  const figures = dashboardFigures(metrics, extra);

  return (
    <div>
      <div
        className="welcome-banner"
        style={{
          display: 'flex',
          justifyContent: 'space-between',
          alignItems: 'center',
          background: 'linear-gradient(135deg, var(--color-primary), #1d4ed8)',
          color: 'white',
          borderRadius: 'var(--radius-lg)',
          padding: 'var(--space-lg) var(--space-xl)',
          marginBottom: 'var(--space-lg)',
        }}
      >
        <div>
          <h1 style={{ fontSize: 22, fontWeight: 700, margin: 0 }}>Selamat datang, {organization?.name}</h1>
          <p style={{ margin: '4px 0 0', opacity: 0.9 }}>Berikut ringkasan keuangan usaha Anda bulan ini.</p>
        </div>
        <div className="welcome-banner-actions" style={{ display: 'flex', gap: 8 }}>
          <button type="button" style={BANNER_BUTTON} onClick={() => navigate('sales')}>
            <Receipt size={16} aria-hidden="true" /> Catat Penjualan
          </button>
          <button type="button" style={BANNER_BUTTON} onClick={() => navigate('purchases')}>
            <ShoppingCart size={16} aria-hidden="true" /> Catat Pembelian
          </button>
        </div>
      </div>

      <div style={{ display: 'flex', gap: 8, marginBottom: 'var(--space-lg)' }}>
        {PERIODS.map((p) => {
          const active = period === p.id;
          return (
            <button
              key={p.id}
              type="button"
              aria-pressed={active}
              onClick={() => setPeriod(p.id)}
              style={{
                borderRadius: 999,
                padding: '6px 14px',
                fontSize: 13,
                fontWeight: 500,
                cursor: 'pointer',
                background: active ? 'var(--color-primary)' : 'var(--color-surface)',
                color: active ? 'white' : 'var(--color-neutral-700)',
                border: active ? 'none' : '1px solid var(--color-neutral-200)',
              }}
            >
              {p.label}
            </button>
          );
        })}
      </div>

      <div className="metrics-grid">
        <MetricCard label="Total Pendapatan" loading={loading} width={FIGURE_WIDTHS[0]}>
          <div className="metric-card-value positive" style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
            <TrendingUp size={18} aria-hidden="true" />
            {formatRupiah(figures.revenueTotal)}
          </div>
          {figures.revenueChange !== 0 && (
            <ChangeLine change={figures.revenueChange} good={figures.revenueChange >= 0} />
          )}
        </MetricCard>
        <MetricCard label="Total Pengeluaran" loading={loading} width={FIGURE_WIDTHS[1]}>
          <div className="metric-card-value negative" style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
            <TrendingDown size={18} aria-hidden="true" />
            {formatRupiah(figures.expenseTotal)}
          </div>
          {figures.expenseChange !== 0 && (
            <ChangeLine change={figures.expenseChange} good={figures.expenseChange <= 0} />
          )}
        </MetricCard>
        <MetricCard label="Laba Bersih" loading={loading} width={FIGURE_WIDTHS[2]}>
          <div className={`metric-card-value ${figures.profit >= 0 ? 'positive' : 'negative'}`}>
            {formatRupiah(figures.profit)}
          </div>
          <Caption text="Pendapatan dikurangi pengeluaran" />
        </MetricCard>
        <MetricCard label="Saldo Kas & Bank" loading={loading} width={FIGURE_WIDTHS[3]}>
          <div className="metric-card-value">{formatRupiah(figures.cash)}</div>
          <Caption text="Uang tersedia saat ini" />
        </MetricCard>
      </div>

      <div className="dashboard-main-grid" style={{ display: 'grid', gridTemplateColumns: '3fr 2fr', gap: 'var(--space-lg)' }}>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 'var(--space-lg)' }}>
          <div className="card">
            <CardHeader title="Arus Kas" link="Lihat laporan →" onLink={() => navigate('reports')} />
            <CashFlowChart loading={loading} extra={extra} />
          </div>
          <div
            className="card dashboard-insight"
            style={{ border: '1px solid var(--color-ai)', background: 'var(--color-ai-light)' }}
          >
            <div style={{ display: 'flex', alignItems: 'center', gap: 8, marginBottom: 'var(--space-sm)' }}>
              <span className="ai-badge">
                <Sparkles size={12} fill="currentColor" aria-hidden="true" /> AI Insight
              </span>
              <h3 style={{ margin: 0, fontSize: 15 }}>Ringkasan Bulan Ini</h3>
            </div>
            {loading ? (
              <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
                <Skeleton height={14} width="90%" />
                <Skeleton height={14} width="75%" />
                <Skeleton height={14} width="60%" />
              </div>
            ) : insightFailed ? (
              <div>
                <p style={{ color: 'var(--color-neutral-600)', fontSize: 13 }}>
                  Gagal memuat insight. Pastikan terhubung ke internet.
                </p>
                <button
                  type="button"
                  className="btn-secondary"
                  onClick={() => organization && loadInsight(organization.id)}
                >
                  Coba Lagi
                </button>
              </div>
            ) : (
              <div>
                <p style={{ fontSize: 14, lineHeight: 1.6, margin: 0 }}>
                  {insight?.narrative ? insight.narrative : 'Belum ada data untuk dianalisis.'}
                </p>
                {(insight?.highlights ?? []).map((text, index) => (
                  <div
                    key={`${index}-${text}`}
                    className="insight-highlight"
                    style={{
                      background: highlightBackground(text),
                      borderRadius: 'var(--radius-sm)',
                      padding: '8px 12px',
                      marginTop: 8,
                      fontSize: 13,
                    }}
                  >
                    {text}
                  </div>
                ))}
              </div>
            )}
          </div>
        </div>

        <div style={{ display: 'flex', flexDirection: 'column', gap: 'var(--space-lg)' }}>
          <div className="card">
            <CardHeader title="Aktivitas Terbaru" link="Lihat semua" onLink={() => navigate('journal')} />
            {loading ? (
              <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
                {[0, 1, 2].map((i) => (
                  <Skeleton key={i} height={36} />
                ))}
              </div>
            ) : !extra || extra.recent_transactions.length === 0 ? (
              <p style={{ color: 'var(--color-neutral-500)', fontSize: 13 }}>Belum ada aktivitas</p>
            ) : (
              <div className="recent-activity">
                {extra.recent_transactions.map((t, index) => (
                  <div
                    key={`${index}-${t.id}`}
                    className="recent-activity-row"
                    style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '8px 0' }}
                  >
                    <div
                      aria-hidden="true"
                      style={{
                        width: 28,
                        height: 28,
                        flexShrink: 0,
                        borderRadius: 'var(--radius-sm)',
                        display: 'flex',
                        alignItems: 'center',
                        justifyContent: 'center',
                        background: t.is_income ? 'var(--color-secondary-light)' : 'var(--color-neutral-100)',
                      }}
                    >
                      {t.is_income ? '↗' : '↙'}
                    </div>
                    <div style={{ flex: 1, minWidth: 0 }}>
                      <div style={{ fontSize: 13, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
                        {t.description}
                      </div>
                      <div style={{ fontSize: 11, color: 'var(--color-neutral-500)' }}>{t.date}</div>
                    </div>
                    <div
                      style={{
                        fontFamily: 'var(--font-mono)',
                        fontSize: 13,
                        fontWeight: 600,
                        color: t.is_income ? 'var(--color-secondary)' : 'var(--color-danger)',
                      }}
                    >
                      {t.is_income ? '+' : '-'}
                      {formatRupiah(t.amount)}
                    </div>
                  </div>
                ))}
              </div>
            )}
          </div>

          <div className="card">
            <h3 style={{ display: 'flex', alignItems: 'center', gap: 8, margin: '0 0 var(--space-sm)', fontSize: 15 }}>
              <AlertCircle size={18} fill="currentColor" fillOpacity={0.2} color="var(--color-warning)" aria-hidden="true" />
              Perlu Perhatian
            </h3>
            {loading ? (
              <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
                <Skeleton height={14} />
                <Skeleton height={14} width="80%" />
              </div>
            ) : (
              <ul className="attention-list">
                {attentionItems(metrics, figures).map((item) => (
                  <li
                    key={item.text}
                    style={
                      item.tone === 'danger'
                        ? { color: 'var(--color-danger)' }
                        : item.tone === 'good'
                          ? { color: 'var(--color-secondary)' }
                          : undefined
                    }
                  >
                    {item.text}
                  </li>
                ))}
              </ul>
            )}
          </div>
        </div>
      </div>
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

function CardHeader({ title, link, onLink }: { title: string; link: string; onLink: () => void }) {
  return (
    <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginBottom: 'var(--space-md)' }}>
      <h3 style={{ margin: 0, fontSize: 15 }}>{title}</h3>
      <button
        type="button"
        onClick={onLink}
        style={{ background: 'none', border: 'none', padding: 0, cursor: 'pointer', color: 'var(--color-primary)', fontSize: 13, fontWeight: 500 }}
      >
        {link}
      </button>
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
