import { describe, expect, it } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import ScheduledTransactionsScreen from './ScheduledTransactionsScreen';
import { dialogAnswering, installFakeBridge, refuse, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests } from '../../test/screenTest';

let bridge: FakeBridge;

const electricity = {
  id: 'st-1',
  organization_id: 'org-1',
  description: 'Listrik kantor',
  account_code: '5-1002',
  account_name: 'Beban Listrik',
  amount: 1500000,
  frequency: 'monthly',
  day_of_month: 25,
  next_due_date: '2025-04-25',
  is_active: true,
  created_at: '2025-03-15T03:00:00+00:00',
};

const { alert } = frameScreenTests({ now: new Date(2025, 2, 15, 10, 0) });

describe('recurring list', () => {
  it('lists the schedules and processes the due ones', async () => {
    bridge = installFakeBridge({
      list_scheduled_transactions: () => [electricity],
      run_scheduled_transactions: () => '1 transaksi berulang berhasil diproses.',
      take_run_entries: () => ['je-1'],
    });
    render(<ScheduledTransactionsScreen />);
    const row = (await screen.findByText('Listrik kantor')).closest('tr')!;
    expect(within(row).getByText('Beban Listrik')).toHaveClass('badge', 'badge-expense');
    expect(within(row).getByText('Rp 1.500.000')).toBeInTheDocument();
    expect(within(row).getByText('Tgl 25 / bulan')).toBeInTheDocument();
    expect(within(row).getByText('2025-04-25')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: /Proses Jatuh Tempo/ }));
    expect(await screen.findByText('1 transaksi berulang berhasil diproses.')).toBeInTheDocument();
    expect(bridge.argsOf('run_scheduled_transactions')).toEqual([{ organizationId: 'org-1' }]);
    await waitFor(() => expect(bridge.argsOf('list_scheduled_transactions')).toHaveLength(2));
  });

  it('reports a failed run in the back end words', async () => {
    bridge = installFakeBridge({
      list_scheduled_transactions: () => [electricity],
      run_scheduled_transactions: refuse('Akun 5-1002 tidak ditemukan'),
    });
    render(<ScheduledTransactionsScreen />);
    fireEvent.click(await screen.findByRole('button', { name: /Proses Jatuh Tempo/ }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: Akun 5-1002 tidak ditemukan'));
  });

  it('deletes after the question', async () => {
    const questions: Record<string, unknown>[] = [];
    bridge = installFakeBridge({
      list_scheduled_transactions: () => [electricity],
      delete_scheduled_transaction: () => null,
      'plugin:dialog|message': dialogAnswering(true, questions),
    });
    render(<ScheduledTransactionsScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Hapus' }));
    await waitFor(() => expect(bridge.argsOf('delete_scheduled_transaction')).toEqual([{ scheduledId: 'st-1' }]));
    expect(questions[0]).toMatchObject({ message: 'Hapus jadwal "Listrik kantor"?', title: 'Konfirmasi', kind: 'warning' });
  });
});

describe('new schedule', () => {
  it('offers days 1 to 28 and starts on the first of the month', async () => {
    bridge = installFakeBridge({ list_scheduled_transactions: () => [] });
    render(<ScheduledTransactionsScreen />);
    fireEvent.click((await screen.findAllByRole('button', { name: '+ Tambah Jadwal' }))[0]);
    const days = within(screen.getByLabelText('Tanggal Jatuh Tempo (per bulan)')).getAllByRole('option');
    expect(days.map((option) => option.textContent)).toEqual(Array.from({ length: 28 }, (_, i) => `Tanggal ${i + 1}`));
    expect(screen.getByLabelText('Mulai Dari')).toHaveValue('2025-03-01');
    expect(screen.getByLabelText('Kategori Beban *')).toHaveValue('5-1002');
    expect(screen.getByRole('button', { name: 'Simpan Jadwal' })).toBeDisabled();
  });

  it('keeps the form when the back end refuses, and keeps account, day and start after a save', async () => {
    bridge = installFakeBridge({
      list_scheduled_transactions: () => [],
      create_scheduled_transaction: refuse('Akun 5-1004 tidak ditemukan'),
    });
    render(<ScheduledTransactionsScreen />);
    fireEvent.click((await screen.findAllByRole('button', { name: '+ Tambah Jadwal' }))[0]);
    fireEvent.change(screen.getByLabelText('Kategori Beban *'), { target: { value: '5-1004' } });
    fireEvent.change(screen.getByLabelText('Jumlah (Rp) *'), { target: { value: '250.000' } });
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: ' Bensin ' } });
    fireEvent.change(screen.getByLabelText('Tanggal Jatuh Tempo (per bulan)'), { target: { value: '28' } });
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Jadwal' }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: Akun 5-1004 tidak ditemukan'));
    expect(screen.getByLabelText('Keterangan *')).toHaveValue(' Bensin ');
    expect(bridge.argsOf('create_scheduled_transaction')[0]).toEqual({
      input: {
        organization_id: 'org-1',
        description: ' Bensin ',
        account_code: '5-1004',
        amount: 250000,
        frequency: 'monthly',
        day_of_month: 28,
        start_date: '2025-03-01',
      },
    });

    bridge.on('create_scheduled_transaction', () => electricity);
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Jadwal' }));
    await screen.findByText('Transaksi Berulang');
    fireEvent.click((await screen.findAllByRole('button', { name: '+ Tambah Jadwal' }))[0]);
    expect(screen.getByLabelText('Keterangan *')).toHaveValue('');
    expect(screen.getByLabelText('Jumlah (Rp) *')).toHaveValue('');
    expect(screen.getByLabelText('Kategori Beban *')).toHaveValue('5-1004');
    expect(screen.getByLabelText('Tanggal Jatuh Tempo (per bulan)')).toHaveValue('28');
  });
});
