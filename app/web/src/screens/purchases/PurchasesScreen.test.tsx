import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import PurchasesScreen from './PurchasesScreen';
import { getSyncQueue } from '../../services/syncQueue';
import { installFakeBridge, refuse, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests, testContact } from '../../test/screenTest';

let bridge: FakeBridge;

const bill = (n: number, status = 'unpaid', total = 150.5, category: string | null = 'inventory', overpaid = 0) => ({
  id: `bill-${n}`,
  organization_id: 'org-1',
  bill_number: `BILL-${String(n).padStart(4, '0')}`,
  contact_id: 's-1',
  contact_name: 'CV Pemasok',
  date: '2025-03-10',
  due_date: '2025-04-09',
  status,
  total_amount: total,
  category,
  notes: null,
  created_at: '2025-03-15T08:00:00+00:00',
  journal_entry_id: `je-${n}`,
  overpaid_amount: overpaid,
});

const supplier = testContact('s-1', 'CV Pemasok', 'supplier');

const coffee = { id: 'p-1', organization_id: 'org-1', name: 'Kopi', sku: null, category: null, unit: 'pcs', average_cost: 5000, selling_price: 9000, quantity_on_hand: 10, is_active: true };

const { alert } = frameScreenTests({ now: new Date('2025-03-15T03:00:00Z'), cloud: true });

describe('purchases', { timeout: 20_000 }, () => {
  it('records a paid inventory bill at the last purchase price', async () => {
    const created = bill(1, 'paid', 40000);
    let price = 8000;
    bridge = installFakeBridge({
      list_bills: () => [],
      list_contacts: () => [supplier],
      list_products: () => [coffee],
      get_last_purchase_price: () => price,
      create_bill: () => created,
    });
    render(<PurchasesScreen />);
    expect(await screen.findByText('Belum ada faktur pembelian')).toBeInTheDocument();
    expect(bridge.argsOf('list_contacts')).toEqual([{ organizationId: 'org-1', search: null, contactType: 'supplier' }]);
    fireEvent.click(screen.getByRole('button', { name: '+ Tagihan Baru' }));
    expect(screen.getByLabelText('Kategori Pembelian *')).toHaveValue('expense');
    fireEvent.change(screen.getByLabelText('Supplier *'), { target: { value: 's-1' } });
    fireEvent.change(screen.getByLabelText('Kategori Pembelian *'), { target: { value: 'inventory' } });
    fireEvent.click(screen.getByLabelText('Sudah dibayar lunas (kas keluar langsung)'));
    fireEvent.change(screen.getByLabelText('Produk'), { target: { value: 'p-1' } });
    await waitFor(() => expect(screen.getByLabelText('Harga (Rp)')).toHaveValue('8.000'));
    expect(bridge.argsOf('get_last_purchase_price')).toEqual([{ productId: 'p-1' }]);
    fireEvent.change(screen.getByLabelText('Qty'), { target: { value: '5' } });
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Tagihan' }));

    await screen.findByText('Pembelian');
    expect(bridge.argsOf('create_bill')).toEqual([
      {
        input: {
          organization_id: 'org-1',
          contact_id: 's-1',
          date: '2025-03-15',
          due_date: '2025-04-14',
          category: 'inventory',
          is_paid: true,
          lines: [{ product_id: 'p-1', description: 'Kopi', quantity: 5, unit_price: 8000 }],
        },
      },
    ]);
    expect(getSyncQueue()[0]).toMatchObject({ entity_type: 'bill', entity_id: 'bill-1', action: 'create', data: created });

    // The form starts over with the default category and flag; a product never bought keeps its average cost.
    price = 0;
    fireEvent.click(screen.getByRole('button', { name: '+ Tagihan Baru' }));
    expect(screen.getByLabelText('Kategori Pembelian *')).toHaveValue('expense');
    expect(screen.getByLabelText('Sudah dibayar lunas (kas keluar langsung)')).not.toBeChecked();
    fireEvent.change(screen.getByLabelText('Produk'), { target: { value: 'p-1' } });
    await waitFor(() => expect(bridge.argsOf('get_last_purchase_price')).toHaveLength(2));
    expect(screen.getByLabelText('Harga (Rp)')).toHaveValue('5.000');
  });

  it('pays a bill in full and shows its category in the detail', async () => {
    let current = bill(1, 'unpaid', 150.5);
    let paid = 0;
    bridge = installFakeBridge({
      list_bills: () => [current],
      list_contacts: () => [supplier],
      list_products: () => [],
      get_bill_detail: () => ({
        bill: current,
        payments: paid ? [{ id: 'bp-1', bill_id: 'bill-1', amount: paid, date: '2025-03-15', notes: null, created_at: 'x' }] : [],
        total_paid: paid,
        remaining: current.total_amount - paid,
      }),
      record_bill_payment: ({ input }) => {
        paid = (input as { amount: number }).amount;
        current = { ...current, status: 'paid' };
        return 'paid';
      },
      get_bill_sync_payload: () => ({
        entity_type: 'bill',
        entity_id: 'bill-1',
        action: 'create',
        data: { id: 'bill-1', status: current.status, payments: paid ? [{ id: 'bp-1', amount: paid, date: '2025-03-15', journal_entry_id: 'je-7' }] : [] },
        timestamp: '2025-03-15T00:00:00+00:00',
      }),
      get_journal_sync_payload: ({ journalEntryId }) => ({ entity_type: 'journal_entry', entity_id: journalEntryId, action: 'create', data: { id: journalEntryId }, timestamp: 't' }),
    });
    render(<PurchasesScreen />);
    const row = (await screen.findByText('BILL-0001')).closest('tr')!;
    expect(within(row).getByText('Belum Dibayar')).toHaveClass('badge', 'badge-liability');
    expect(within(row).getByText('Rp 150,5')).toBeInTheDocument();
    fireEvent.click(within(row).getByRole('button', { name: 'Bayar' }));
    expect(await screen.findByText('Tanggal: 2025-03-10 · Jatuh Tempo: 2025-04-09 · Kategori: inventory')).toBeInTheDocument();
    expect(screen.getByText('Belum ada pembayaran.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Lunasi' }));
    fireEvent.click(screen.getByRole('button', { name: 'Bayar' }));
    await waitFor(() => expect(screen.queryByText('Tambah Pembayaran')).toBeNull());
    expect(bridge.argsOf('record_bill_payment')).toEqual([
      { input: { bill_id: 'bill-1', amount: 150.5, date: '2025-03-15', organization_id: 'org-1' } },
    ]);
    const history = screen.getByText('Riwayat Pembayaran').closest<HTMLElement>('.card')!;
    expect(within(history).getByText('Rp 150,5')).toBeInTheDocument();
    expect(getSyncQueue()[0]).toMatchObject({
      entity_type: 'bill',
      action: 'update',
      data: { status: 'paid', payments: [{ id: 'bp-1', amount: 150.5 }], payment_amount: 150.5, payment_date: '2025-03-15' },
    });
    // Then the entry the payment posted, as its record names it.
    expect(getSyncQueue()[1]).toMatchObject({ entity_type: 'journal_entry', entity_id: 'je-7', action: 'create' });
  });

  // Both installations settled it between two synchronisations.
  it('shows a bill paid beyond its total with its excess, in its row and its detail, which reads "Lebih bayar" with nothing remaining', async () => {
    const twice = bill(1, 'paid', 40000, 'expense', 40000);
    installFakeBridge({
      list_bills: () => [twice],
      list_contacts: () => [supplier],
      list_products: () => [],
      get_bill_detail: () => ({ bill: twice, payments: [], total_paid: 80000, remaining: 0 }),
    });
    render(<PurchasesScreen />);
    const row = (await screen.findByText('BILL-0001')).closest('tr')!;
    expect(within(row).getByText('Lebih bayar Rp 40.000')).toHaveClass('badge', 'badge-warning');
    fireEvent.click(row);
    expect(await screen.findByText('Kelebihan Bayar')).toBeInTheDocument();
    expect(screen.getByText('Kelebihan Bayar').nextSibling).toHaveTextContent('Rp 40.000');
    expect(screen.getByText('Lebih bayar')).toHaveClass('badge', 'badge-warning');
    expect(screen.getByText('Sisa').nextSibling).toHaveTextContent(/^Rp 0$/);
  });

  // A last price of 50.000 over 3 filled the field with all its decimals.
  it('proposes the average cost and then the last purchase price to the sen', async () => {
    let answer: (price: number) => void = () => undefined;
    installFakeBridge({
      list_bills: () => [],
      list_contacts: () => [supplier],
      list_products: () => [{ ...coffee, average_cost: 10000 / 3 }],
      get_last_purchase_price: () => new Promise<number>((resolve) => (answer = resolve)),
    });
    render(<PurchasesScreen />);
    fireEvent.click(await screen.findByRole('button', { name: '+ Tagihan Baru' }));
    fireEvent.change(screen.getByLabelText('Produk'), { target: { value: 'p-1' } });
    expect(screen.getByLabelText('Harga (Rp)')).toHaveValue('3.333,33');
    await act(async () => answer(50000 / 3));
    expect(screen.getByLabelText('Harga (Rp)')).toHaveValue('16.666,67');
  });

  // The proposed price answers after the user has moved on.
  it('keeps a price typed, or another product chosen, before the proposed price arrives', async () => {
    const tea = { ...coffee, id: 'p-2', name: 'Teh', average_cost: 3000 };
    const answers: ((price: number) => void)[] = [];
    installFakeBridge({
      list_bills: () => [],
      list_contacts: () => [supplier],
      list_products: () => [coffee, tea],
      get_last_purchase_price: () => new Promise((resolve) => answers.push(resolve)),
    });
    render(<PurchasesScreen />);
    fireEvent.click(await screen.findByRole('button', { name: '+ Buat Tagihan' }));
    const price = () => screen.getByLabelText('Harga (Rp)');
    const chooseProduct = (id: string) => fireEvent.change(screen.getByLabelText('Produk'), { target: { value: id } });

    chooseProduct('p-1');
    expect(price()).toHaveValue('5.000');
    fireEvent.change(price(), { target: { value: '7500' } });
    await act(async () => answers[0](8000));
    expect(price()).toHaveValue('7.500');

    chooseProduct('p-2');
    chooseProduct('p-1');
    expect(price()).toHaveValue('5.000');
    await act(async () => answers[1](4000));
    expect(price()).toHaveValue('5.000');
    await act(async () => answers[2](8000));
    expect(price()).toHaveValue('8.000');
  });

  it('reports a failed save and a failed price look-up differently', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    bridge = installFakeBridge({
      list_bills: () => [],
      list_contacts: () => [supplier],
      list_products: () => [coffee],
      get_last_purchase_price: refuse('rusak'),
      create_bill: refuse('Akun debit (1-6000) tidak ditemukan'),
    });
    render(<PurchasesScreen />);
    fireEvent.click(await screen.findByRole('button', { name: '+ Buat Tagihan' }));
    fireEvent.change(screen.getByLabelText('Supplier *'), { target: { value: 's-1' } });
    fireEvent.change(screen.getByLabelText('Produk'), { target: { value: 'p-1' } });
    await waitFor(() => expect(log).toHaveBeenCalledWith('get_last_purchase_price failed', expect.anything()));
    expect(screen.getByLabelText('Harga (Rp)')).toHaveValue('5.000');
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Tagihan' }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: Akun debit (1-6000) tidak ditemukan'));
    expect(screen.getByText('Faktur Pembelian Baru')).toBeInTheDocument();
  });
});
