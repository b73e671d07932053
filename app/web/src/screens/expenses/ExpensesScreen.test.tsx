import { describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import ExpensesScreen from './ExpensesScreen';
import { installFakeBridge, refuse, resetStore, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests } from '../../test/screenTest';

let bridge: FakeBridge;

function expense(n: number, fields: Record<string, unknown> = {}) {
  return {
    id: `exp-${n}`,
    organization_id: 'org-1',
    date: '2025-03-10',
    account_code: '5-1002',
    account_name: 'Beban Listrik',
    description: `Biaya ${n}`,
    amount: 1000,
    is_paid: true,
    journal_entry_id: `je-${n}`,
    created_at: '2025-03-10T03:00:00+00:00',
    ...fields,
  };
}

// 06:30 in Jakarta on 15 March, still 14 March in UTC.
const { alert } = frameScreenTests({ now: new Date('2025-03-14T23:30:00Z'), zone: 'Asia/Jakarta' });

describe('expense list', { timeout: 20000 }, () => {
  it('shows every expense with its badges and the total over all pages', async () => {
    const list = [
      expense(1, { amount: 1500000.5, description: 'Listrik Maret' }),
      expense(2, { is_paid: false, account_name: 'Beban Gaji', description: 'Gaji Maret' }),
      ...Array.from({ length: 19 }, (_, i) => expense(i + 3)),
    ];
    bridge = installFakeBridge({ list_expenses: () => list });
    render(<ExpensesScreen />);
    const row = (await screen.findByText('Listrik Maret')).closest('tr')!;
    expect(within(row).getByText('Rp 1.500.000,5')).toBeInTheDocument();
    expect(within(row).getByText('Dibayar')).toHaveClass('badge', 'badge-revenue');
    expect(within(row).getByText('Beban Listrik')).toHaveClass('badge', 'badge-expense');
    const unpaid = screen.getByText('Gaji Maret').closest('tr')!;
    expect(within(unpaid).getByText('Belum Bayar')).toHaveClass('badge', 'badge-liability');
    expect(screen.getByText('21 transaksi biaya tercatat')).toBeInTheDocument();
    expect(screen.getByTestId('expense-total')).toHaveTextContent('Rp 1.520.000,5');
    expect(screen.getByTestId('expense-total')).toHaveClass('negative');
    expect(screen.getByTestId('expense-count')).toHaveTextContent('21');
    expect(screen.getAllByRole('row')).toHaveLength(21); // header and 20 rows
    expect(screen.getByText('1-20 dari 21')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '2' }));
    expect(await screen.findByText('Biaya 21')).toBeInTheDocument();
    expect(screen.getByTestId('expense-total')).toHaveTextContent('Rp 1.520.000,5');
    expect(bridge.argsOf('list_expenses')).toEqual([{ organizationId: 'org-1' }]);
  });

  it('has no pager for twenty expenses and an empty state for none', async () => {
    bridge = installFakeBridge({ list_expenses: () => Array.from({ length: 20 }, (_, i) => expense(i)) });
    render(<ExpensesScreen />);
    await screen.findByText('Biaya 19');
    expect(screen.queryByText(/dari 20/)).not.toBeInTheDocument();
    cleanup();

    bridge = installFakeBridge({ list_expenses: () => [] });
    render(<ExpensesScreen />);
    expect(await screen.findByText('Belum ada biaya tercatat')).toBeInTheDocument();
    expect(screen.getByText('Catat pengeluaran operasional seperti listrik, gaji, sewa, dan lainnya.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '+ Catat Biaya Pertama' }));
    expect(screen.getByText('Catat Biaya Baru')).toBeInTheDocument();
  });

  it('calls nothing without an organisation', async () => {
    resetStore({ organization: null });
    bridge = installFakeBridge({ list_expenses: () => [] });
    render(<ExpensesScreen />);
    fireEvent.click(screen.getByRole('button', { name: '+ Catat Biaya' }));
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: 'x' } });
    fireEvent.change(screen.getByLabelText('Jumlah (Rp) *'), { target: { value: '5' } });
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Biaya' }));
    await Promise.resolve();
    expect(bridge.calls).toEqual([]);
  });
});

describe('new expense', { timeout: 20000 }, () => {
  it('starts on Beban Listrik, today in UTC and paid, and offers the six categories', async () => {
    bridge = installFakeBridge({ list_expenses: () => [] });
    render(<ExpensesScreen />);
    fireEvent.click(screen.getByRole('button', { name: '+ Catat Biaya' }));
    expect(screen.getByLabelText('Kategori Beban *')).toHaveValue('5-1002');
    expect(within(screen.getByLabelText('Kategori Beban *')).getAllByRole('option').map((o) => o.textContent)).toEqual([
      'Beban Gaji',
      'Beban Sewa',
      'Beban Listrik',
      'Beban Perlengkapan',
      'Beban Transportasi',
      'Beban Telepon & Internet',
    ]);
    expect(screen.getByLabelText('Tanggal')).toHaveValue('2025-03-15');
    expect(screen.getByLabelText('Sudah dibayar (kas keluar langsung)')).toBeChecked();
    expect(screen.getByLabelText('Keterangan *')).toHaveAttribute('placeholder', 'Contoh: Bayar listrik bulan Agustus');
    expect(screen.getByRole('button', { name: 'Simpan Biaya' })).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: '   ' } });
    fireEvent.change(screen.getByLabelText('Jumlah (Rp) *'), { target: { value: '12,505' } });
    expect(screen.getByRole('alert')).toHaveTextContent('Paling banyak dua angka di belakang koma.');
    expect(screen.getByRole('button', { name: 'Simpan Biaya' })).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Jumlah (Rp) *'), { target: { value: '12.500' } });
    expect(screen.getByRole('button', { name: 'Simpan Biaya' })).toBeEnabled();
  });

  it('keeps every field through Batal', async () => {
    bridge = installFakeBridge({ list_expenses: () => [] });
    render(<ExpensesScreen />);
    fireEvent.click(screen.getByRole('button', { name: '+ Catat Biaya' }));
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: 'Sewa ruko' } });
    fireEvent.change(screen.getByLabelText('Jumlah (Rp) *'), { target: { value: '2500000' } });
    expect(screen.getByLabelText('Jumlah (Rp) *')).toHaveValue('2.500.000');
    fireEvent.click(screen.getByRole('button', { name: 'Batal' }));
    fireEvent.click(await screen.findByRole('button', { name: '+ Catat Biaya' }));
    expect(screen.getByLabelText('Keterangan *')).toHaveValue('Sewa ruko');
    expect(screen.getByLabelText('Jumlah (Rp) *')).toHaveValue('2.500.000');
    expect(screen.getByRole('button', { name: 'Simpan Biaya' })).toBeEnabled();
  });

  it('keeps the form on a refusal and clears description and amount after a save', async () => {
    bridge = installFakeBridge({ list_expenses: () => [], create_expense: refuse('Akun beban (5-1000) tidak ditemukan') });
    render(<ExpensesScreen />);
    fireEvent.click(screen.getByRole('button', { name: '+ Catat Biaya' }));
    fireEvent.change(screen.getByLabelText('Kategori Beban *'), { target: { value: '5-1000' } });
    fireEvent.change(screen.getByLabelText('Tanggal'), { target: { value: '2025-03-01' } });
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: ' Gaji ' } });
    fireEvent.change(screen.getByLabelText('Jumlah (Rp) *'), { target: { value: '4.000.000' } });
    fireEvent.click(screen.getByLabelText('Sudah dibayar (kas keluar langsung)'));
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Biaya' }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: Akun beban (5-1000) tidak ditemukan'));
    expect(screen.getByLabelText('Keterangan *')).toHaveValue(' Gaji ');
    expect(bridge.argsOf('create_expense')[0]).toEqual({
      input: {
        organization_id: 'org-1',
        date: '2025-03-01',
        account_code: '5-1000',
        description: ' Gaji ',
        amount: 4000000,
        is_paid: false,
      },
    });

    bridge.on('create_expense', () => expense(1));
    bridge.on('list_expenses', () => [expense(1, { description: ' Gaji ' })]);
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Biaya' }));
    expect(await screen.findByText('1 transaksi biaya tercatat')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '+ Catat Biaya' }));
    expect(screen.getByLabelText('Keterangan *')).toHaveValue('');
    expect(screen.getByLabelText('Jumlah (Rp) *')).toHaveValue('');
    expect(screen.getByLabelText('Kategori Beban *')).toHaveValue('5-1000');
    expect(screen.getByLabelText('Tanggal')).toHaveValue('2025-03-01');
    expect(screen.getByLabelText('Sudah dibayar (kas keluar langsung)')).not.toBeChecked();
  });
});
