import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import DashboardScreen from './DashboardScreen';
import { attentionItems, axisLabel, barHeight, changeLine, dashboardFigures } from './dashboardRules';
import { highlightBackground } from '../../components/InsightCard';
import { installFakeBridge, refuse, resetStore, testOrganization, type FakeBridge } from '../../test/bridgeFake';
import { useAppStore } from '../../store/appStore';
import type { DashboardExtra, DashboardMetrics } from '../../services/dashboard';
import { pullApplied } from '../../test/pulled';

const metrics = (fields: Partial<DashboardMetrics> = {}): DashboardMetrics => ({
  cash_position: 0,
  monthly_profit: 0,
  total_receivables: 0,
  total_payables: 0,
  recent_entries_count: 0,
  ...fields,
});

const LABELS = ['Jul', 'Agu', 'Sep', 'Okt', 'Nov', 'Des'];
const extra = (revenue: number[], expense: number[], fields: Partial<DashboardExtra> = {}): DashboardExtra => ({
  monthly_trends: LABELS.map((month, i) => ({ month, revenue: revenue[i] ?? 0, expense: expense[i] ?? 0 })),
  recent_transactions: [],
  prev_month_revenue: 0,
  prev_month_expense: 0,
  ...fields,
});

describe('dashboard rules', () => {
  it('totals cover six points; the change compares this month with the previous one', () => {
    const f = dashboardFigures(
      metrics(),
      extra([100, 100, 100, 100, 100, 150], [0, 0, 0, 0, 0, 50], { prev_month_revenue: 100, prev_month_expense: 0 }),
    );
    expect(f.revenueTotal).toBe(650);
    expect(f.revenueChange).toBe(50);
    expect(f.expenseChange).toBe(0); // no previous expense: no change line
    expect(changeLine(f.revenueChange)).toBe('↑ 50.0% dari bulan lalu');
    expect(changeLine(-12.34)).toBe('↓ 12.3% dari bulan lalu');
  });

  it.each([
    [2_500_000, '3jt'],
    [1_250_000, '1jt'],
    [999_999.5, '1000rb'],
    [1_000, '1rb'],
    [999, '999'],
    [0, '0'],
  ])('axis label of %d reads %s', (value, label) => {
    expect(axisLabel(value)).toBe(label);
  });

  it('bars are at least 3 pixels', () => {
    expect(barHeight(-5, 100)).toBe(3);
    expect(barHeight(100, 100)).toBe(110);
  });

  it.each([
    ['🚨 awas ✅', 'var(--color-danger-light)'],
    ['📉 turun', 'var(--color-danger-light)'],
    ['⚠️ cek', 'var(--color-warning-light)'],
    ['📈 naik', 'var(--color-secondary-light)'],
    ['biasa', 'var(--color-highlight)'],
  ])('highlight %s', (text, background) => {
    expect(highlightBackground(text)).toBe(background);
  });

  it.each([
    ['no entries at all', metrics(), ['Mulai catat transaksi untuk melihat notifikasi di sini']],
    ['no record received', null, ['Semua dalam kondisi baik']],
    [
      'everything to watch',
      metrics({ recent_entries_count: 3, total_receivables: 1500, total_payables: 2000, cash_position: -1, monthly_profit: -5 }),
      [
        'Piutang belum dibayar: Rp 1.500',
        'Utang jatuh tempo: Rp 2.000',
        'Kas negatif! Segera evaluasi.',
        'Bulan ini merugi — tekan beban atau tingkatkan pendapatan',
      ],
    ],
    ['negative balances only', metrics({ recent_entries_count: 1, total_receivables: -1, total_payables: -1 }), []],
  ])('attention: %s', (_name, m, texts) => {
    const items = attentionItems(m, dashboardFigures(m, null));
    expect(items.map((i) => i.text)).toEqual(texts);
  });
});

describe('DashboardScreen', () => {
  let bridge: FakeBridge;

  beforeEach(() => {
    resetStore({ organization: testOrganization });
  });

  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    delete window.webkit;
  });

  it('shows the figures, the chart, the latest entries and the insight', async () => {
    bridge = installFakeBridge({
      get_dashboard_metrics: () => metrics({ recent_entries_count: 2, cash_position: 150000, monthly_profit: -500 }),
      get_dashboard_extra: () =>
        extra([0, 0, 0, 0, 0, 2_500_000], [0, 0, 0, 0, 0, 75_000], {
          recent_transactions: [
            { id: 'e1', date: '2026-12-02', description: 'Penjualan tunai', amount: 150000, is_income: true },
            { id: 'e1', date: '2026-12-01', description: 'Bayar listrik', amount: 75000, is_income: false },
          ],
        }),
      get_ai_insight: () => ({ narrative: 'Bulan ini baik.', highlights: ['📈 Pendapatan naik'], ai_available: true }),
    });
    render(<DashboardScreen />);
    expect(await screen.findByText('Penjualan tunai')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: `Selamat datang, ${testOrganization.name}` })).toBeInTheDocument();
    expect(screen.getByText('+Rp 150.000')).toBeInTheDocument();
    expect(screen.getByText('-Rp 75.000')).toBeInTheDocument();
    expect(screen.getByText('Bayar listrik')).toBeInTheDocument(); // same id, drawn apart
    expect(screen.getByText('3jt')).toBeInTheDocument();
    expect(screen.getByTitle('Des Pendapatan: Rp 2.500.000')).toBeInTheDocument();
    expect(screen.getByText('-Rp 500')).toHaveClass('metric-card-value', 'negative');
    expect(screen.getByText('Bulan ini baik.')).toBeInTheDocument();
    expect(screen.getByText('Bulan ini merugi — tekan beban atau tingkatkan pendapatan')).toBeInTheDocument();
    expect(bridge.argsOf('get_dashboard_metrics')).toEqual([{ organizationId: testOrganization.id }]);
  });

  // The figures a cycle changed showed only once the dashboard was left.
  it('reads the figures again in place after a pull that changed the books, and the insight not', async () => {
    let cash = 150000;
    let latest = 'Penjualan tunai';
    bridge = installFakeBridge({
      get_dashboard_metrics: () => metrics({ cash_position: cash }),
      get_dashboard_extra: () =>
        extra([], [], { recent_transactions: [{ id: 'e1', date: '2026-12-02', description: latest, amount: cash, is_income: true }] }),
      get_ai_insight: () => ({ narrative: 'Bulan ini baik.', highlights: [], ai_available: true }),
    });
    render(<DashboardScreen />);
    expect(await screen.findByText('Penjualan tunai')).toBeInTheDocument();
    const cashCard = () => screen.getByText('Saldo Kas & Bank').parentElement!;
    expect(within(cashCard()).getByText('Rp 150.000')).toBeInTheDocument();
    cash = 180000;
    latest = 'Pelunasan INV-0002';
    pullApplied();
    // No placeholder stands in for the figures meanwhile.
    expect(within(cashCard()).getByText('Rp 150.000')).toBeInTheDocument();
    expect(await screen.findByText('Pelunasan INV-0002')).toBeInTheDocument();
    expect(within(cashCard()).getByText('Rp 180.000')).toBeInTheDocument();
    expect(bridge.argsOf('get_ai_insight')).toHaveLength(1);
  });

  it('falls back to zeros and empty texts when the figures fail, and retries only the insight', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    bridge = installFakeBridge({
      get_dashboard_metrics: refuse('rusak'),
      get_dashboard_extra: refuse('rusak'),
      get_ai_insight: refuse('offline'),
    });
    render(<DashboardScreen />);
    expect(await screen.findByText('Gagal memuat insight. Pastikan terhubung ke internet.')).toBeInTheDocument();
    expect(screen.getByText('Belum ada data. Buat transaksi untuk melihat grafik.')).toBeInTheDocument();
    expect(screen.getByText('Belum ada aktivitas')).toBeInTheDocument();
    expect(screen.getByText('Semua dalam kondisi baik')).toBeInTheDocument();
    expect(screen.queryByText(/dari bulan lalu/)).toBeNull();

    bridge.on('get_ai_insight', () => ({ narrative: '', highlights: [], ai_available: true }));
    fireEvent.click(screen.getByRole('button', { name: 'Coba Lagi' }));
    expect(await screen.findByText('Belum ada data untuk dianalisis.')).toBeInTheDocument();
    expect(bridge.argsOf('get_dashboard_metrics')).toHaveLength(1);
  });

  it('the pills change only their highlight; the buttons navigate', async () => {
    installFakeBridge({
      get_dashboard_metrics: () => metrics(),
      get_dashboard_extra: () => extra([], []),
      get_ai_insight: () => ({ narrative: 'x', highlights: [], ai_available: true }),
    });
    render(<DashboardScreen />);
    await screen.findByText('x');
    const year = screen.getByRole('button', { name: 'Tahun Ini' });
    fireEvent.click(year);
    expect(year).toHaveAttribute('aria-pressed', 'true');
    fireEvent.click(screen.getByRole('button', { name: /Catat Pembelian/ }));
    expect(useAppStore.getState().activePage).toBe('purchases');
    const attention = screen.getByRole('list');
    expect(within(attention).getByText('Mulai catat transaksi untuk melihat notifikasi di sini')).toBeInTheDocument();
  });
});
