import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import ReportsPage from './ReportsPage';
import { reloadFrontEnd } from './reload';
import type { IncomeStatementReport, MonthlyTax, TaxEstimation, TrialBalanceReport } from '../../services/reports';
import { installFakeBridge, refuse, resetStore, testOrganization, type FakeBridge } from '../../test/bridgeFake';
import { pullApplied } from '../../test/pulled';

vi.mock('./reload', () => ({ reloadFrontEnd: vi.fn() }));

let bridge: FakeBridge;
let alert: ReturnType<typeof vi.spyOn>;

const income: IncomeStatementReport = {
  period_start: '2025-04-01',
  period_end: '2025-04-31',
  revenue_lines: [{ account_code: '4-1000', account_name: 'Pendapatan Usaha', amount: 1500000 }],
  expense_lines: [{ account_code: '5-1001', account_name: 'Beban Sewa', amount: 2000000.5 }],
  total_revenue: 1500000,
  total_expense: 2000000.5,
  net_profit: -500000.5,
};

const trial: TrialBalanceReport = {
  period_start: '2025-04-01',
  period_end: '2025-04-31',
  lines: [
    { account_code: '1-1000', account_name: 'Kas', account_type: 'asset', debit_balance: 100, credit_balance: 0 },
    { account_code: '4-1000', account_name: 'Pendapatan Usaha', account_type: 'revenue', debit_balance: 0, credit_balance: 99.995 },
  ],
  total_debit: 100,
  total_credit: 99.995,
};

const MONTHS = ['Januari', 'Februari', 'Maret', 'April', 'Mei', 'Juni', 'Juli', 'Agustus', 'September', 'Oktober', 'November', 'Desember'];

function tax(overrides: Partial<MonthlyTax>[] = [], warning: string | null = null, percentage = 0.6): TaxEstimation {
  const months = MONTHS.map((month, i) => ({
    month,
    month_number: i + 1,
    gross_revenue: 0,
    tax_amount: 0,
    is_paid: false,
    paid_date: null,
    billing_code: null,
    ...overrides[i],
  }));
  const total = months.reduce((sum, m) => sum + m.gross_revenue, 0);
  return {
    year: 2025,
    months,
    total_revenue: total,
    total_tax: total * 0.005,
    ytd_revenue: total,
    threshold: 500000000,
    threshold_percentage: percentage,
    threshold_warning: warning,
  };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2025, 3, 20, 10, 0)); // 20 April 2025, local time
  resetStore({ organization: testOrganization });
  alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllEnvs();
  vi.mocked(reloadFrontEnd).mockClear();
  delete window.webkit;
});

const card = (title: string) => screen.getByRole('button', { name: new RegExp(title) });

describe('choosing a report', () => {
  it('starts on the current month with day 31 and sends the dates as they are', async () => {
    bridge = installFakeBridge({ generate_income_statement: () => income, generate_balance_sheet: refuse('x') });
    render(<ReportsPage />);
    expect(screen.getByLabelText('Dari Tanggal')).toHaveValue('2025-04-01');
    expect(screen.queryByText('Export CSV')).toBeNull();

    fireEvent.click(card('Laba Rugi'));
    expect(await screen.findByText('Laporan Laba Rugi')).toBeInTheDocument();
    expect(bridge.argsOf('generate_income_statement')[0]).toEqual({
      organizationId: 'org-1',
      startDate: '2025-04-01',
      endDate: '2025-04-31',
    });
    expect(card('Laba Rugi')).toHaveClass('active-report');
    expect(screen.getByText('4-1000 — Pendapatan Usaha')).toBeInTheDocument();
    expect(screen.getAllByText('Rp 2.000.000,5')).toHaveLength(2);
    expect(screen.getByText('(Rp 500.000,5)')).toBeInTheDocument();
    expect(screen.getByText('Export CSV')).toBeInTheDocument();
    expect(screen.getByText('Export PDF')).toBeInTheDocument();
  });

  // Revenue another installation booked showed only once the report was asked for again.
  it('reads the shown report again after a pull that changed the books, for the period it was asked for', async () => {
    let revenue = 1500000;
    bridge = installFakeBridge({ generate_income_statement: () => ({ ...income, total_revenue: revenue, net_profit: revenue - 2000000.5 }) });
    render(<ReportsPage />);
    fireEvent.click(card('Laba Rugi'));
    expect(await screen.findByText('(Rp 500.000,5)')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Dari Tanggal'), { target: { value: '2025-01-01' } });
    revenue = 2500000;
    pullApplied();
    expect(await screen.findByText('Rp 499.999,5')).toBeInTheDocument();
    expect(bridge.argsOf('generate_income_statement')).toEqual([
      { organizationId: 'org-1', startDate: '2025-04-01', endDate: '2025-04-31' },
      { organizationId: 'org-1', startDate: '2025-04-01', endDate: '2025-04-31' },
    ]);
    expect(alert).not.toHaveBeenCalled();
  });

  it('brackets the amounts of the income statement that ran against their side', async () => {
    const february: IncomeStatementReport = {
      period_start: '2025-02-01',
      period_end: '2025-02-28',
      revenue_lines: [
        { account_code: '4-1000', account_name: 'Pendapatan Usaha', amount: 5000000 },
        { account_code: '4-2000', account_name: 'Pendapatan Lainnya', amount: -300000 },
      ],
      expense_lines: [{ account_code: '5-1001', account_name: 'Beban Sewa', amount: -200000 }],
      total_revenue: 4700000,
      total_expense: -200000,
      net_profit: 4900000,
    };
    installFakeBridge({ generate_income_statement: () => february });
    render(<ReportsPage />);
    fireEvent.click(card('Laba Rugi'));
    const value = async (label: string) => (await screen.findByText(label)).nextElementSibling?.textContent;
    expect(await value('4-2000 — Pendapatan Lainnya')).toBe('(Rp 300.000)');
    expect(await value('Total Pendapatan')).toBe('Rp 4.700.000');
    expect(await value('5-1001 — Beban Sewa')).toBe('(Rp 200.000)');
    expect(await value('Total Beban')).toBe('(Rp 200.000)');
    expect(await value('Laba Bersih')).toBe('Rp 4.900.000');
  });

  it('never draws a view from another report and alerts a failure', async () => {
    bridge = installFakeBridge({ generate_income_statement: () => income, generate_balance_sheet: refuse('rusak') });
    render(<ReportsPage />);
    fireEvent.click(card('Laba Rugi'));
    await screen.findByText('Laporan Laba Rugi');
    fireEvent.click(card('Neraca Aset'));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal generate: rusak'));
    expect(screen.queryByText('Laporan Laba Rugi')).toBeNull();
    expect(screen.queryByText('Memuat laporan...')).toBeNull();
    expect(screen.getByText('Export CSV')).toBeInTheDocument();
    expect(bridge.argsOf('generate_balance_sheet')[0]).toEqual({ organizationId: 'org-1', asOfDate: '2025-04-31' });
  });

  it('shows the trial balance with its indicator', async () => {
    installFakeBridge({ generate_trial_balance: () => trial });
    render(<ReportsPage />);
    fireEvent.click(card('Neraca Saldo'));
    expect(await screen.findByText('✓ Neraca Saldo seimbang')).toHaveClass('balance-indicator', 'balanced');
    const row = screen.getByText('Kas').closest('tr') as HTMLElement;
    expect(within(row).getAllByRole('cell').map((c) => c.textContent)).toEqual(['1-1000', 'Kas', 'Rp 100', '']);
  });
});

describe('exports', () => {
  it('asks for a file and exports with the current dates', async () => {
    let saved: unknown = null;
    bridge = installFakeBridge({
      generate_income_statement: () => income,
      'plugin:dialog|save': (args) => {
        saved = args;
        return '/tmp/laba.csv';
      },
      export_income_statement_csv: () => '/tmp/laba.csv',
      export_report_pdf: () => '/tmp/laba.csv',
    });
    render(<ReportsPage />);
    fireEvent.click(card('Laba Rugi'));
    await screen.findByText('Laporan Laba Rugi');
    fireEvent.change(screen.getByLabelText('Sampai Tanggal'), { target: { value: '2025-04-15' } });

    fireEvent.click(screen.getByText('Export CSV'));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Berhasil disimpan!'));
    expect(saved).toEqual({ defaultPath: 'laporan-income.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] });
    expect(bridge.argsOf('export_income_statement_csv')[0]).toEqual({
      input: { organization_id: 'org-1', start_date: '2025-04-01', end_date: '2025-04-15', file_path: '/tmp/laba.csv' },
    });

    fireEvent.click(screen.getByText('Export PDF'));
    await waitFor(() => expect(bridge.argsOf('export_report_pdf')).toHaveLength(1));
    expect(saved).toEqual({ defaultPath: 'laporan-income.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] });
    expect(bridge.argsOf('export_report_pdf')[0]).toEqual({
      input: {
        organization_id: 'org-1',
        report_type: 'income_statement',
        start_date: '2025-04-01',
        end_date: '2025-04-15',
        file_path: '/tmp/laba.csv',
        organization_name: 'Toko Sejahtera',
      },
    });
  });

  it('does nothing when the dialog is cancelled and alerts a failed export', async () => {
    let answer: string | null = null;
    bridge = installFakeBridge({
      generate_balance_sheet: () => ({
        as_of_date: '2025-04-31',
        asset_lines: [],
        liability_lines: [],
        equity_lines: [],
        total_assets: 0,
        total_liabilities: 0,
        total_equity: 0,
      }),
      'plugin:dialog|save': () => answer,
      export_balance_sheet_csv: refuse('No such file or directory (os error 2)'),
    });
    render(<ReportsPage />);
    fireEvent.click(card('Neraca Aset'));
    await screen.findByText('Per 2025-04-31');
    fireEvent.click(screen.getByText('Export CSV'));
    await waitFor(() => expect(bridge.argsOf('plugin:dialog|save')).toHaveLength(1));
    expect(bridge.argsOf('export_balance_sheet_csv')).toHaveLength(0);
    expect(alert).not.toHaveBeenCalled();

    answer = '/nope/n.csv';
    fireEvent.click(screen.getByText('Export CSV'));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal export: No such file or directory (os error 2)'));
    expect(bridge.argsOf('export_balance_sheet_csv')[0]).toEqual({
      input: { organization_id: 'org-1', as_of_date: '2025-04-31', file_path: '/nope/n.csv' },
    });
  });
});

describe('tax estimate', () => {
  it('lists months with revenue or a mark, with badges and the gauge', async () => {
    const data = tax(
      [
        { gross_revenue: 2000000, tax_amount: 10000, is_paid: true, paid_date: '2025-02-10', billing_code: '123' },
        { is_paid: true, paid_date: '2025-03-05' },
        { gross_revenue: 3000000, tax_amount: 15000 },
        { gross_revenue: -100, tax_amount: -0.5 },
      ],
      'Omzet sudah mencapai 82% dari batas Rp 500 juta. Perhatikan batas PPh Final.',
      82.5,
    );
    bridge = installFakeBridge({ generate_tax_estimation: () => data });
    render(<ReportsPage />);
    fireEvent.click(card('Estimasi Pajak'));
    expect(await screen.findByText('Estimasi PPh Final 0,5%')).toBeInTheDocument();
    expect(bridge.argsOf('generate_tax_estimation')[0]).toEqual({ organizationId: 'org-1', year: 2025 });
    expect(screen.queryByText('Export CSV')).toBeNull();
    expect(screen.getByTestId('tax-warning')).toHaveStyle({ background: 'var(--color-warning-light)' });
    expect(screen.getByText('82.5% dari batas PPh Final')).toBeInTheDocument();
    expect(screen.getByTestId('tax-gauge')).toHaveStyle({ width: '82.5%' });

    const rows = screen.getAllByRole('row').slice(1, -1);
    expect(rows.map((r) => within(r).getAllByRole('cell')[0].textContent)).toEqual(['Januari', 'Februari', 'Maret']);
    expect(within(rows[0]).getByText('Sudah Setor')).toHaveAttribute('title', 'Kode billing: 123');
    expect(within(rows[1]).getByText('Sudah Setor')).toHaveAttribute('title', 'Disetor 2025-03-05');
    expect(within(rows[2]).getByText('Belum Setor')).toHaveClass('badge', 'badge-warning');
    expect(screen.getAllByText('Tandai Setor')).toHaveLength(1);
    expect(screen.queryByText('Belum ada pendapatan tercatat tahun ini')).toBeNull();
  });

  it('marks a month paid and reloads; a failure keeps the panel', async () => {
    // 06:30 on 21 April in Jakarta, still the 20th in UTC: paid today, the 21st.
    vi.stubEnv('TZ', 'Asia/Jakarta');
    vi.setSystemTime(new Date(Date.UTC(2025, 3, 20, 23, 30)));
    let fail = true;
    bridge = installFakeBridge({
      generate_tax_estimation: () => tax([{}, {}, { gross_revenue: 3000000, tax_amount: 15000 }]),
      mark_tax_paid: () => {
        if (fail) throw 'FOREIGN KEY constraint failed';
        return null;
      },
    });
    render(<ReportsPage />);
    fireEvent.click(card('Estimasi Pajak'));
    fireEvent.click(await screen.findByText('Tandai Setor'));
    expect(screen.getByText('Jumlah: Rp 15.000')).toBeInTheDocument();
    fireEvent.click(screen.getByText('Konfirmasi Setor'));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal: FOREIGN KEY constraint failed'));
    expect(screen.getByTestId('tax-payment-panel')).toBeInTheDocument();
    expect(reloadFrontEnd).not.toHaveBeenCalled();

    fail = false;
    fireEvent.change(screen.getByPlaceholderText('Contoh: 123456789012345'), { target: { value: '998877' } });
    fireEvent.click(screen.getByText('Konfirmasi Setor'));
    await waitFor(() => expect(reloadFrontEnd).toHaveBeenCalled());
    expect(bridge.argsOf('mark_tax_paid')[1]).toEqual({
      input: { organization_id: 'org-1', year: 2025, month: 3, amount: 15000, paid_date: '2025-04-21', billing_code: '998877' },
    });
    expect(bridge.argsOf('mark_tax_paid')[0]).toMatchObject({ input: { billing_code: null } });
    expect(screen.queryByTestId('tax-payment-panel')).toBeNull();
  });

  it('says when the year has no revenue yet', async () => {
    installFakeBridge({ generate_tax_estimation: () => tax() });
    render(<ReportsPage />);
    fireEvent.click(card('Estimasi Pajak'));
    expect(await screen.findByText('Belum ada pendapatan tercatat tahun ini')).toBeInTheDocument();
    expect(screen.queryByTestId('tax-warning')).toBeNull();
  });
});
