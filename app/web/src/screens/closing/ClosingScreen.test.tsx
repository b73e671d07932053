import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import ClosingScreen from './ClosingScreen';
import { useAppStore } from '../../store/appStore';
import type { ClosingChecklist } from '../../services/closing';
import { defaultAccounts, dialogAnswering, installFakeBridge, refuse, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests } from '../../test/screenTest';
import { pullApplied } from '../../test/pulled';
import { COUNT_WHOLE_MESSAGE } from '../../components/amount';

let bridge: FakeBridge;

function checklist(overrides: Partial<ClosingChecklist> = {}): ClosingChecklist {
  return {
    period_start: '2025-03-01',
    period_end: '2025-03-31',
    items: [
      { item_type: 'balance', description: 'Semua jurnal seimbang', resolved: true },
      { item_type: 'entries', description: '4 transaksi tercatat', resolved: true },
    ],
    all_resolved: true,
    ...overrides,
  };
}

// The advisor and asset commands are not there: they fail as the real bridge does.
function baseBridge(list: () => ClosingChecklist = () => checklist()) {
  return installFakeBridge({
    get_closing_checklist: list,
    list_adjustment_entries: () => [],
    list_accounts: () => defaultAccounts,
  });
}

// Mid-March 2025, local time.
const { alert } = frameScreenTests({ now: new Date(2025, 2, 15, 10, 0), store: { accounts: defaultAccounts } });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

// The closing button is offered only for a month that has ended: February,
// the month before the test's.
const closeButton = () => screen.findByRole('button', { name: /Tutup Periode Februari 2025/ });
const showFebruary = () => fireEvent.change(screen.getByLabelText('Bulan'), { target: { value: '2' } });

describe('month selection', () => {
  it('opens on the current month and reloads for another one', async () => {
    bridge = baseBridge();
    render(<ClosingScreen />);
    expect(await screen.findByText('Semua jurnal seimbang')).toBeInTheDocument();
    expect(screen.getByTestId('closing-period')).toHaveTextContent('Periode: 2025-03-01 s/d 2025-03-31');
    expect(bridge.argsOf('get_closing_checklist')[0]).toEqual({ organizationId: 'org-1', periodStart: '2025-03-01', periodEnd: '2025-03-31' });

    fireEvent.change(screen.getByLabelText('Bulan'), { target: { value: '2' } });
    fireEvent.change(screen.getByLabelText('Tahun'), { target: { value: '2024' } });
    await waitFor(() =>
      expect(bridge.argsOf('get_closing_checklist').at(-1)).toEqual({ organizationId: 'org-1', periodStart: '2024-02-01', periodEnd: '2024-02-29' }),
    );
    expect(bridge.argsOf('list_adjustment_entries').at(-1)).toEqual({ organizationId: 'org-1', periodStart: '2024-02-01', periodEnd: '2024-02-29' });
  });
});

describe('finalising', () => {
  it('shows the checklist even while the period validation is missing, and closes after the question', async () => {
    bridge = baseBridge();
    const questions: Record<string, unknown>[] = [];
    bridge.on('plugin:dialog|message', dialogAnswering(true, questions));
    let closed = false;
    bridge.on('finalize_closing', () => {
      closed = true;
      return 'period-1';
    });
    bridge.on('get_closing_checklist', () =>
      closed ? checklist({ items: [...checklist().items, { item_type: 'status', description: 'Periode ini sudah ditutup', resolved: true }] }) : checklist(),
    );
    render(<ClosingScreen />);
    showFebruary();
    const button = await closeButton();
    expect(button).toBeEnabled();
    fireEvent.click(button);

    expect(await screen.findByText('✓ Periode Februari 2025 sudah ditutup')).toBeInTheDocument();
    expect(questions[0]).toMatchObject({
      title: 'Tutup Periode',
      kind: 'warning',
      message: 'Anda akan menutup periode Februari 2025.\n\nSetelah ditutup, transaksi pada periode ini tidak bisa diubah lagi.\n\nLanjutkan?',
    });
    expect(bridge.argsOf('finalize_closing')).toEqual([
      { organizationId: 'org-1', periodStart: '2025-02-01', periodEnd: '2025-02-28', periodType: 'monthly' },
    ]);
    expect(screen.getByText('Transaksi pada periode ini tidak bisa diubah.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Tutup Periode/ })).toBeNull();
    expect(screen.queryByRole('button', { name: /Tambah Penyesuaian/ })).toBeNull();
    expect(screen.queryByText('Persiapan Sebelum Tutup Buku')).toBeNull();
  });

  it('stays disabled while an item is unresolved', async () => {
    bridge = baseBridge(() =>
      checklist({ items: [{ item_type: 'entries', description: 'Tidak ada transaksi di periode ini', resolved: false }], all_resolved: false }),
    );
    render(<ClosingScreen />);
    showFebruary();
    expect(await closeButton()).toBeDisabled();
  });

  it('offers no closing when the checklist cannot be loaded', async () => {
    bridge = baseBridge(refuse('database is locked'));
    render(<ClosingScreen />);
    showFebruary();
    expect(await closeButton()).toBeDisabled();
    expect(console.error).toHaveBeenCalledWith('database is locked');
  });

  it("shows the back end's refusal", async () => {
    bridge = baseBridge();
    bridge.on('plugin:dialog|message', dialogAnswering(true));
    bridge.on('finalize_closing', refuse('Periode ini sudah ditutup'));
    render(<ClosingScreen />);
    showFebruary();
    fireEvent.click(await closeButton());
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal menutup periode: Periode ini sudah ditutup'));
    expect(await closeButton()).toBeEnabled();
  });
});

describe('a month that has not ended', () => {
  it('names the first day it can be closed in place of the closing button', async () => {
    bridge = baseBridge();
    render(<ClosingScreen />);
    expect(await screen.findByTestId('closing-not-yet')).toHaveTextContent('Periode ini baru dapat ditutup mulai 1 April 2025.');
    expect(screen.queryByRole('button', { name: /Tutup Periode/ })).toBeNull();
    expect(bridge.argsOf('finalize_closing')).toHaveLength(0);

    showFebruary();
    expect(await closeButton()).toBeEnabled();
    expect(screen.queryByTestId('closing-not-yet')).toBeNull();
  });
});

describe('adjustments', () => {
  async function openForm() {
    fireEvent.click(await screen.findByRole('button', { name: /Tambah Penyesuaian/ }));
    fireEvent.change(screen.getByLabelText('Keterangan'), { target: { value: '  Sewa dibayar dimuka  ' } });
  }

  function fill(index: number, accountId: string, debit: string, credit: string) {
    fireEvent.change(screen.getByLabelText(`Akun penyesuaian ${index}`), { target: { value: accountId } });
    if (debit) fireEvent.change(screen.getByLabelText(`Debit penyesuaian ${index}`), { target: { value: debit } });
    if (credit) fireEvent.change(screen.getByLabelText(`Kredit penyesuaian ${index}`), { target: { value: credit } });
  }

  it('dates the entry at the end of the month and sends the trimmed description', async () => {
    bridge = baseBridge();
    bridge.on('create_adjustment_entry', () => 'adj-1');
    render(<ClosingScreen />);
    await openForm();
    fill(1, 'acc-5-1001', '2000000', '');
    fill(2, 'acc-1-6000', '', '2000000');
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Penyesuaian' }));
    await waitFor(() => expect(bridge.argsOf('create_adjustment_entry')).toHaveLength(1));
    expect(bridge.argsOf('create_adjustment_entry')[0]).toEqual({
      input: {
        organization_id: 'org-1',
        date: '2025-03-31',
        description: 'Sewa dibayar dimuka',
        lines: [
          { account_id: 'acc-5-1001', debit_amount: 2000000, credit_amount: 0, description: null },
          { account_id: 'acc-1-6000', debit_amount: 0, credit_amount: 2000000, description: null },
        ],
      },
    });
    await waitFor(() => expect(screen.queryByLabelText('Keterangan')).toBeNull());
  });

  // Entries another installation posted changed the checklist only once the screen was left.
  it('reads the checklist again after a pull, leaving the adjustment being typed on screen as typed', async () => {
    let entries = 4;
    bridge = baseBridge(() =>
      checklist({ items: [{ item_type: 'entries', description: `${entries} transaksi tercatat`, resolved: true }] }),
    );
    render(<ClosingScreen />);
    await openForm();
    fill(1, 'acc-5-1001', '2.000.000', '');
    const field = screen.getByLabelText('Debit penyesuaian 1');
    entries = 6;
    pullApplied();
    expect(await screen.findByText('6 transaksi tercatat')).toBeInTheDocument();
    expect(screen.queryByText('Memuat checklist...')).toBeNull();
    expect(screen.getByLabelText('Debit penyesuaian 1')).toBe(field);
    expect(field).toHaveValue('2.000.000');
    expect(screen.getByLabelText('Keterangan')).toHaveValue('  Sewa dibayar dimuka  ');
  });

  it('refuses fewer than two usable lines without sending', async () => {
    bridge = baseBridge();
    render(<ClosingScreen />);
    await openForm();
    fill(1, 'acc-5-1001', '500', '');
    fill(2, '', '', '500');
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Penyesuaian' }));
    expect(alert()).toHaveBeenCalledWith('Jurnal penyesuaian minimal 2 baris dengan akun dan nilai.');
    expect(bridge.argsOf('create_adjustment_entry')).toHaveLength(0);
  });

  it('keeps the form when the back end refuses', async () => {
    bridge = baseBridge();
    bridge.on('create_adjustment_entry', refuse('Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu untuk menambah penyesuaian.'));
    render(<ClosingScreen />);
    await openForm();
    fill(1, 'acc-5-1001', '500', '');
    fill(2, 'acc-1-1000', '', '500');
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Penyesuaian' }));
    await waitFor(() =>
      expect(alert()).toHaveBeenCalledWith(
        'Gagal menyimpan penyesuaian: Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu untuk menambah penyesuaian.',
      ),
    );
    expect(screen.getByLabelText('Keterangan')).toHaveValue('  Sewa dibayar dimuka  ');
    expect(screen.getByLabelText('Debit penyesuaian 1')).toHaveValue('500');
  });

  it('marks an unbalanced form and lists stored adjustments', async () => {
    bridge = baseBridge();
    bridge.on('list_adjustment_entries', () => [
      {
        id: 'adj-1',
        entry_number: 7,
        date: '2025-03-28',
        description: 'Penyusutan Laptop',
        source_type: 'depreciation',
        total: 250000,
        lines: [
          { account_code: '5-3000', account_name: 'Beban Penyusutan', debit_amount: 250000, credit_amount: 0, description: null },
          { account_code: '1-7001', account_name: 'Akumulasi Penyusutan', debit_amount: 0, credit_amount: 250000, description: null },
        ],
      },
    ]);
    render(<ClosingScreen />);
    const box = (await screen.findByText('#7 · Penyusutan Laptop')).parentElement!.parentElement!.parentElement!;
    expect(within(box).getByText('Penyusutan')).toBeInTheDocument();
    expect(within(box).getByText('D 250.000')).toBeInTheDocument();
    expect(within(box).getByText('K 250.000')).toBeInTheDocument();
    await openForm();
    fill(1, 'acc-5-1001', '500', '');
    fill(2, 'acc-1-1000', '', '400');
    expect(screen.getByText('Belum seimbang')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Simpan Penyesuaian' })).toBeDisabled();
  });
});

describe('purchases awaiting an asset record', () => {
  it('presets rent, estimates the monthly share and registers the asset', async () => {
    bridge = baseBridge();
    let registered = false;
    bridge.on('list_bills_needing_amortization', () =>
      registered ? [] : [{ bill_id: 'bill-1', bill_number: 'BILL-0001', date: '2025-03-02', category: 'rent_asset', total_amount: 24000000 }],
    );
    bridge.on('create_fixed_asset', () => {
      registered = true;
      return { id: 'asset-1' };
    });
    render(<ClosingScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Lengkapi Info' }));
    expect(screen.getByLabelText('Nama')).toHaveValue('Sewa');
    expect(screen.getByLabelText('Masa Manfaat (bulan)')).toHaveValue('12');
    // Whole months: a fraction in either notation is refused under the field and holds the save.
    for (const fraction of ['24.5', '24,5']) {
      fireEvent.change(screen.getByLabelText('Masa Manfaat (bulan)'), { target: { value: fraction } });
      expect(screen.getByRole('alert')).toHaveTextContent(COUNT_WHOLE_MESSAGE);
      expect(screen.getByRole('button', { name: 'Simpan' })).toBeDisabled();
    }
    fireEvent.change(screen.getByLabelText('Masa Manfaat (bulan)'), { target: { value: '24' } });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('≈ Rp 1.000.000/bulan')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Nama'), { target: { value: ' Sewa Ruko ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Simpan' }));
    await waitFor(() => expect(screen.queryByText('BILL-0001')).toBeNull());
    expect(bridge.argsOf('create_fixed_asset')[0]).toEqual({
      input: {
        organization_id: 'org-1',
        name: 'Sewa Ruko',
        category: 'rent',
        asset_type: 'prepaid',
        acquisition_date: '2025-03-02',
        acquisition_cost: 24000000,
        useful_life_months: 24,
        source_bill_id: 'bill-1',
      },
    });
  });

  it('runs the depreciation through the selected month, shows its sentence, and reports a failure', async () => {
    bridge = baseBridge();
    bridge.on('run_depreciation', () => '3 jurnal penyusutan berhasil dibuat.');
    bridge.on('take_run_entries', () => []);
    render(<ClosingScreen />);
    fireEvent.click(await screen.findByRole('button', { name: /Hitung Penyusutan/ }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('3 jurnal penyusutan berhasil dibuat.'));
    bridge.on('run_depreciation', refuse('database is locked'));
    fireEvent.click(screen.getByRole('button', { name: /Hitung Penyusutan/ }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: database is locked'));
    expect(bridge.argsOf('run_depreciation')).toEqual([
      { organizationId: 'org-1', upToDate: '2025-04-01' },
      { organizationId: 'org-1', upToDate: '2025-04-01' },
    ]);
    fireEvent.click(screen.getByRole('button', { name: /Stock Opname/ }));
    expect(useAppStore.getState().activePage).toBe('products');
  });
});
