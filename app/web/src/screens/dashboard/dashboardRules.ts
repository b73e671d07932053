// The dashboard's derived figures and chart scale, kept apart from drawing.
import type { DashboardExtra, DashboardMetrics } from '../../services/dashboard';
import { formatRupiahSignFirst } from '../../components/money';

export interface DashboardFigures {
  cash: number;
  profit: number;
  receivables: number;
  payables: number;
  revenueTotal: number;
  expenseTotal: number;
  revenueChange: number;
  expenseChange: number;
}

function change(current: number, previous: number): number {
  return previous > 0 ? ((current - previous) / previous) * 100 : 0;
}

// Totals cover all six points; the change lines compare the current month
// (the last point) with the month before it.
export function dashboardFigures(metrics: DashboardMetrics | null, extra: DashboardExtra | null): DashboardFigures {
  const points = extra?.monthly_trends ?? [];
  const current = points.length > 0 ? points[points.length - 1] : null;
  return {
    cash: metrics?.cash_position ?? 0,
    profit: metrics?.monthly_profit ?? 0,
    receivables: metrics?.total_receivables ?? 0,
    payables: metrics?.total_payables ?? 0,
    revenueTotal: points.reduce((sum, p) => sum + p.revenue, 0),
    expenseTotal: points.reduce((sum, p) => sum + p.expense, 0),
    revenueChange: change(current?.revenue ?? 0, extra?.prev_month_revenue ?? 0),
    expenseChange: change(current?.expense ?? 0, extra?.prev_month_expense ?? 0),
  };
}

// "↑ 12.5% dari bulan lalu" / "↓ 3.0% dari bulan lalu".
export function changeLine(change: number): string {
  return `${change >= 0 ? '↑' : '↓'} ${Math.abs(change).toFixed(1)}% dari bulan lalu`;
}

// An axis label: "3jt", "1000rb", "500".
export function axisLabel(value: number): string {
  if (value >= 1_000_000) return `${(value / 1_000_000).toFixed(0)}jt`;
  if (value >= 1_000) return `${(value / 1_000).toFixed(0)}rb`;
  return value.toFixed(0);
}

export const PLOT_HEIGHT = 140;
const BAR_SPAN = 110;

export function chartTop(extra: DashboardExtra): number {
  return Math.max(1, ...extra.monthly_trends.flatMap((p) => [p.revenue, p.expense]));
}

export function barHeight(value: number, top: number): number {
  return Math.max(3, (value / top) * BAR_SPAN);
}

export function hasChartData(extra: DashboardExtra | null): boolean {
  return !!extra && extra.monthly_trends.some((p) => p.revenue > 0 || p.expense > 0);
}

export interface AttentionItem {
  text: string;
  tone?: 'danger' | 'good';
}

export function attentionItems(metrics: DashboardMetrics | null, figures: DashboardFigures): AttentionItem[] {
  if (metrics && metrics.recent_entries_count === 0) {
    return [{ text: 'Mulai catat transaksi untuk melihat notifikasi di sini' }];
  }
  const items: AttentionItem[] = [];
  const { receivables, payables, cash, profit } = figures;
  if (receivables > 0) items.push({ text: `Piutang belum dibayar: ${formatRupiahSignFirst(receivables)}` });
  if (payables > 0) items.push({ text: `Utang jatuh tempo: ${formatRupiahSignFirst(payables)}` });
  if (cash < 0) items.push({ text: 'Kas negatif! Segera evaluasi.', tone: 'danger' });
  if (profit < 0) items.push({ text: 'Bulan ini merugi — tekan beban atau tingkatkan pendapatan' });
  if (receivables === 0 && payables === 0 && profit >= 0) items.push({ text: 'Semua dalam kondisi baik', tone: 'good' });
  return items;
}

// The background of an insight highlight, by the first marker it contains.
export function highlightBackground(text: string): string {
  if (text.includes('🚨') || text.includes('📉')) return 'var(--color-danger-light)';
  if (text.includes('⚠️')) return 'var(--color-warning-light)';
  if (text.includes('✅') || text.includes('📈')) return 'var(--color-secondary-light)';
  return 'rgba(255, 255, 255, 0.6)';
}
