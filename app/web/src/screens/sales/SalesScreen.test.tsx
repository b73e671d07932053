import { describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import SalesScreen from './SalesScreen';
import { getSyncQueue } from '../../services/syncQueue';
import { installFakeBridge, refuse, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests, testContact } from '../../test/screenTest';
import { pullApplied } from '../../test/pulled';

let bridge: FakeBridge;

const invoice = (n: number, status = 'unpaid', total = 1250000.5, overpaid = 0) => ({
  id: `inv-${n}`,
  organization_id: 'org-1',
  invoice_number: `INV-${String(n).padStart(4, '0')}`,
  contact_id: 'c-1',
  contact_name: '<b>Bu Sari</b>',
  date: '2025-03-10',
  due_date: '2025-04-09',
  status,
  total_amount: total,
  notes: null,
  lines: [],
  created_at: '2025-03-15T08:00:00+00:00',
  journal_entry_id: `je-${n}`,
  overpaid_amount: overpaid,
});

const customer = testContact('c-1', 'Bu Sari', 'customer');

const products = [
  { id: 'p-1', organization_id: 'org-1', name: 'Beras 5 kg', sku: null, category: null, unit: 'pcs', average_cost: 60000, selling_price: 75000, quantity_on_hand: 10, is_active: true },
  { id: 'p-2', organization_id: 'org-1', name: 'Gula 1 kg', sku: null, category: null, unit: 'pcs', average_cost: 14000, selling_price: 0, quantity_on_hand: 5, is_active: true },
];

function detailOf(inv: ReturnType<typeof invoice>, payments: { id: string; amount: number; date: string }[] = []) {
  const paid = payments.reduce((s, p) => s + p.amount, 0);
  return {
    invoice: inv,
    payments: payments.map((p) => ({ ...p, invoice_id: inv.id, created_at: 'x' })),
    total_paid: paid,
    remaining: inv.total_amount - paid,
  };
}

const { alert } = frameScreenTests({ now: new Date('2025-03-15T03:00:00Z'), cloud: true });

describe('sales list', { timeout: 20_000 }, () => {
  it('shows the invoices with their badges and pays from the row', async () => {
    const invoices = [invoice(3, 'paid'), invoice(2, 'partial'), invoice(1)];
    bridge = installFakeBridge({
      list_invoices: () => invoices,
      list_contacts: () => [customer],
      list_products: () => products,
      get_invoice_detail: ({ invoiceId }) => detailOf(invoices.find((i) => i.id === invoiceId)!),
    });
    render(<SalesScreen />);
    expect(await screen.findByText('3 faktur tercatat')).toBeInTheDocument();
    expect(bridge.argsOf('list_contacts')).toEqual([{ organizationId: 'org-1', search: null, contactType: 'customer' }]);
    const paidRow = screen.getByText('INV-0003').closest('tr')!;
    expect(within(paidRow).getByText('Lunas')).toHaveClass('badge', 'badge-revenue');
    expect(within(paidRow).queryByRole('button', { name: 'Bayar' })).toBeNull();
    const partialRow = screen.getByText('INV-0002').closest('tr')!;
    expect(within(partialRow).getByText('Sebagian')).toHaveClass('badge-warning');
    // Names are text, never markup.
    expect(within(partialRow).getByText('<b>Bu Sari</b>')).toBeInTheDocument();
    expect(within(partialRow).getByText('Rp 1.250.000,5')).toBeInTheDocument();

    fireEvent.click(within(screen.getByText('INV-0001').closest('tr')!).getByRole('button', { name: 'Bayar' }));
    expect(await screen.findByText('Detail faktur — <b>Bu Sari</b>')).toBeInTheDocument();
    expect(bridge.argsOf('get_invoice_detail')).toEqual([{ invoiceId: 'inv-1' }]);
    expect(screen.getByText('Belum ada pembayaran masuk.')).toBeInTheDocument();
    expect(screen.getByLabelText('Tanggal Terima')).toHaveValue('2025-03-15');
    expect(screen.getByLabelText('Jumlah (Rp)')).toHaveAttribute('placeholder', 'Maks 1.250.000,5');
  });

  it('shows a voided invoice as such, with nothing to pay and nothing remaining', async () => {
    const voided = invoice(4, 'voided');
    bridge = installFakeBridge({
      list_invoices: () => [voided],
      list_contacts: () => [customer],
      list_products: () => products,
      get_invoice_detail: () => ({ ...detailOf(voided), remaining: 0 }),
    });
    render(<SalesScreen />);
    const row = (await screen.findByText('INV-0004')).closest('tr')!;
    expect(within(row).getByText('Dibatalkan')).toHaveClass('badge', 'badge-voided');
    expect(within(row).queryByRole('button', { name: 'Bayar' })).toBeNull();
    fireEvent.click(row);
    expect(await screen.findByText('Detail faktur — <b>Bu Sari</b>')).toBeInTheDocument();
    expect(screen.getByText('Dibatalkan')).toBeInTheDocument();
    expect(screen.queryByText('Terima Pembayaran')).toBeNull();
    expect(screen.getByTestId('remaining')).toHaveTextContent('Rp 0');
  });

  // Both installations settled it between two synchronisations. Its detail
  // read "Lunas" with a rest of "Rp -30.000" beside the excess.
  it('shows an invoice paid beyond its total with its excess, in its row and its detail, which reads "Lebih bayar" with nothing remaining', async () => {
    const twice = invoice(1, 'paid', 30000, 30000);
    bridge = installFakeBridge({
      list_invoices: () => [twice],
      list_contacts: () => [customer],
      list_products: () => [],
      get_invoice_detail: () => ({
        ...detailOf(twice, [
          { id: 'pay-1', amount: 30000, date: '2025-03-12' },
          { id: 'pay-2', amount: 30000, date: '2025-03-12' },
        ]),
        remaining: 0,
      }),
    });
    render(<SalesScreen />);
    const row = (await screen.findByText('INV-0001')).closest('tr')!;
    expect(within(row).getByText('Lebih bayar Rp 30.000')).toHaveClass('badge', 'badge-warning');
    expect(within(row).queryByRole('button', { name: 'Bayar' })).toBeNull();

    fireEvent.click(row);
    expect(await screen.findByText('Kelebihan Bayar')).toBeInTheDocument();
    expect(screen.getByText('Kelebihan Bayar').nextSibling).toHaveTextContent('Rp 30.000');
    expect(screen.getByText('Lebih bayar')).toHaveClass('badge', 'badge-warning');
    expect(screen.queryByText('Lunas')).toBeNull();
    expect(screen.getByTestId('remaining')).toHaveTextContent(/^Rp 0$/);
    expect(screen.queryByText('Terima Pembayaran')).toBeNull();
  });

  // Paid on another installation while this one voided it.
  it('shows a voided invoice that was paid with the payment as a credit, in its row and its detail', async () => {
    const voided = invoice(1, 'voided', 50000, 50000);
    bridge = installFakeBridge({
      list_invoices: () => [voided],
      list_contacts: () => [customer],
      list_products: () => [],
      get_invoice_detail: () => ({ ...detailOf(voided, [{ id: 'pay-1', amount: 50000, date: '2025-03-12' }]), remaining: 0 }),
    });
    render(<SalesScreen />);
    const row = (await screen.findByText('INV-0001')).closest('tr')!;
    expect(within(row).getByText('Dibatalkan')).toHaveClass('badge', 'badge-voided');
    expect(within(row).getByText('Lebih bayar Rp 50.000')).toHaveClass('badge', 'badge-warning');
    expect(within(row).queryByRole('button', { name: 'Bayar' })).toBeNull();

    fireEvent.click(row);
    expect(await screen.findByText('Kelebihan Bayar')).toBeInTheDocument();
    expect(screen.getByText('Kelebihan Bayar').nextSibling).toHaveTextContent('Rp 50.000');
    expect(screen.getByText('Sudah Diterima').nextSibling).toHaveTextContent('Rp 50.000');
    expect(screen.getByTestId('remaining')).toHaveTextContent('Rp 0');
    expect(screen.getByText('Dibatalkan')).toHaveClass('badge-voided');
    expect(screen.queryByText('Terima Pembayaran')).toBeNull();
  });

  it('shows the empty state and pages of twenty', async () => {
    bridge = installFakeBridge({ list_invoices: () => [], list_contacts: () => [], list_products: () => [] });
    render(<SalesScreen />);
    expect(await screen.findByText('Belum ada faktur penjualan')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '+ Buat Faktur' }));
    expect(screen.getByText('Faktur Penjualan Baru')).toBeInTheDocument();
    cleanup();

    const many = Array.from({ length: 45 }, (_, i) => invoice(45 - i));
    installFakeBridge({ list_invoices: () => many, list_contacts: () => [], list_products: () => [] });
    render(<SalesScreen />);
    await screen.findByText('45 faktur tercatat');
    fireEvent.click(screen.getByRole('button', { name: '3' }));
    expect(screen.getByText('41-45 dari 45')).toBeInTheDocument();
    expect(screen.getAllByRole('row')).toHaveLength(6);
  });
});

// What the background cycle brought showed only once the screen was left.
describe('a pull while the screen is open', { timeout: 20_000 }, () => {
  // The books as the first load reads them; `arrive` is what another
  // installation's records add.
  function books() {
    const state = {
      invoices: [invoice(1)],
      products: [products[0]],
      payments: [] as { id: string; amount: number; date: string }[],
    };
    bridge = installFakeBridge({
      list_invoices: () => state.invoices,
      list_contacts: () => [customer],
      list_products: () => state.products,
      get_invoice_detail: () => detailOf(state.invoices.at(-1)!, state.payments),
    });
    const arrive = () => {
      state.invoices = [invoice(2), ...state.invoices];
      state.products = products;
      state.payments = [{ id: 'pay-9', amount: 500000, date: '2025-03-14' }];
    };
    return arrive;
  }

  it('shows the invoice another installation made in the open list', async () => {
    const arrive = books();
    render(<SalesScreen />);
    expect(await screen.findByText('1 faktur tercatat')).toBeInTheDocument();
    arrive();
    pullApplied();
    expect(await screen.findByText('INV-0002')).toBeInTheDocument();
    expect(screen.getByText('2 faktur tercatat')).toBeInTheDocument();
  });

  it('reads nothing again after a pull that applied nothing', async () => {
    const arrive = books();
    render(<SalesScreen />);
    expect(await screen.findByText('1 faktur tercatat')).toBeInTheDocument();
    const listed = bridge.argsOf('list_invoices').length;
    arrive();
    pullApplied(0);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(bridge.argsOf('list_invoices')).toHaveLength(listed);
    expect(screen.queryByText('INV-0002')).toBeNull();
  });

  it('keeps the new invoice as typed, and offers the products that arrived', async () => {
    const arrive = books();
    render(<SalesScreen />);
    fireEvent.click(await screen.findByRole('button', { name: '+ Faktur Baru' }));
    fireEvent.change(screen.getByLabelText('Pelanggan *'), { target: { value: 'c-1' } });
    fireEvent.change(screen.getByPlaceholderText('Deskripsi'), { target: { value: 'Jasa antar' } });
    fireEvent.change(screen.getByLabelText('Harga (Rp)'), { target: { value: '12.500' } });
    arrive();
    pullApplied();
    await waitFor(() => expect(within(screen.getByLabelText('Produk')).getByText('Gula 1 kg')).toBeInTheDocument());
    expect(screen.getByText('Faktur Penjualan Baru')).toBeInTheDocument();
    expect(screen.getByLabelText('Pelanggan *')).toHaveValue('c-1');
    expect(screen.getByPlaceholderText('Deskripsi')).toHaveValue('Jasa antar');
    expect(screen.getByLabelText('Harga (Rp)')).toHaveValue('12.500');
  });

  it('shows in the open detail the payment another installation received, keeping the amount being typed', async () => {
    const arrive = books();
    render(<SalesScreen />);
    fireEvent.click(await screen.findByText('INV-0001'));
    expect(await screen.findByText('Belum ada pembayaran masuk.')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Jumlah (Rp)'), { target: { value: '100.000' } });
    arrive();
    pullApplied();
    await waitFor(() => expect(screen.getByTestId('remaining')).toHaveTextContent('Rp 750.000,5'));
    expect(within(screen.getByText('2025-03-14').closest('tr')!).getByText('Rp 500.000')).toBeInTheDocument();
    expect(screen.getByText('INV-0001')).toBeInTheDocument();
    expect(screen.getByLabelText('Jumlah (Rp)')).toHaveValue('100.000');
  });
});

describe('creating an invoice', { timeout: 20_000 }, () => {
  it('sends the qualifying rows and queues the invoice and the journal', async () => {
    const created = invoice(1);
    bridge = installFakeBridge({
      list_invoices: () => [],
      list_contacts: () => [customer],
      list_products: () => products,
      create_invoice: () => created,
      get_journal_sync_payload: () => ({ entity_type: 'journal_entry', entity_id: 'je-1', action: 'create', data: { id: 'je-1' }, timestamp: 't' }),
    });
    render(<SalesScreen />);
    fireEvent.click(await screen.findByRole('button', { name: '+ Faktur Baru' }));
    const save = screen.getByRole('button', { name: 'Simpan Faktur' });
    expect(save).toBeDisabled();
    expect(screen.getByLabelText('Tanggal')).toHaveValue('2025-03-15');
    expect(screen.getByLabelText('Jatuh Tempo')).toHaveValue('2025-04-14');

    fireEvent.change(screen.getByLabelText('Pelanggan *'), { target: { value: 'c-1' } });
    fireEvent.change(screen.getByLabelText('Produk'), { target: { value: 'p-1' } });
    expect(screen.getByPlaceholderText('Deskripsi')).toHaveValue('Beras 5 kg');
    expect(screen.getByLabelText('Harga (Rp)')).toHaveValue('75.000');
    fireEvent.change(screen.getByLabelText('Qty'), { target: { value: '2' } });
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Baris' }));
    fireEvent.change(screen.getAllByLabelText('Produk')[1], { target: { value: 'p-2' } });
    expect(screen.getAllByLabelText('Harga (Rp)')[1]).toHaveValue('14.000');  // no selling price: the average cost
    fireEvent.change(screen.getAllByPlaceholderText('Deskripsi')[1], { target: { value: '' } });
    expect(screen.getByText('Rp 164.000')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Jatuh Tempo'), { target: { value: '' } });

    fireEvent.click(save);
    await screen.findByText('Penjualan');
    expect(bridge.argsOf('create_invoice')).toEqual([
      {
        input: {
          organization_id: 'org-1',
          contact_id: 'c-1',
          date: '2025-03-15',
          due_date: '2025-03-15',
          lines: [{ product_id: 'p-1', description: 'Beras 5 kg', quantity: 2, unit_price: 75000 }],
        },
      },
    ]);
    await waitFor(() => expect(getSyncQueue()).toHaveLength(2));
    expect(getSyncQueue()[0]).toMatchObject({ entity_type: 'invoice', entity_id: 'inv-1', action: 'create', data: created });
    expect(getSyncQueue()[1]).toMatchObject({ entity_type: 'journal_entry', entity_id: 'je-1', action: 'create' });

    fireEvent.click(screen.getByRole('button', { name: '+ Faktur Baru' }));
    expect(screen.getByLabelText('Pelanggan *')).toHaveValue('');
    expect(screen.getAllByLabelText('Produk')).toHaveLength(1);
  });

  // An average cost of 50.000 over 3 filled the field with all its decimals.
  it('proposes the average cost of a product without a selling price to the sen, and sends what it shows', async () => {
    bridge = installFakeBridge({
      list_invoices: () => [],
      list_contacts: () => [customer],
      list_products: () => [{ ...products[1], average_cost: 50000 / 3 }],
      create_invoice: () => invoice(1),
    });
    render(<SalesScreen />);
    fireEvent.click(await screen.findByRole('button', { name: '+ Faktur Baru' }));
    fireEvent.change(screen.getByLabelText('Pelanggan *'), { target: { value: 'c-1' } });
    fireEvent.change(screen.getByLabelText('Produk'), { target: { value: 'p-2' } });
    expect(screen.getByLabelText('Harga (Rp)')).toHaveValue('16.666,67');
    fireEvent.change(screen.getByLabelText('Qty'), { target: { value: '3' } });
    expect(screen.getByText('Rp 50.000,01')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Faktur' }));
    await waitFor(() => expect(bridge.argsOf('create_invoice')).toHaveLength(1));
    expect((bridge.argsOf('create_invoice')[0].input as { lines: unknown[] }).lines).toEqual([
      { product_id: 'p-2', description: 'Gula 1 kg', quantity: 3, unit_price: 16666.67 },
    ]);
  });

  it('keeps the form after a refusal', async () => {
    bridge = installFakeBridge({
      list_invoices: () => [],
      list_contacts: () => [customer],
      list_products: () => [],
      create_invoice: refuse('Akun Piutang Usaha (1-3000) tidak ditemukan'),
    });
    render(<SalesScreen />);
    fireEvent.click(await screen.findByRole('button', { name: '+ Faktur Baru' }));
    fireEvent.change(screen.getByLabelText('Pelanggan *'), { target: { value: 'c-1' } });
    fireEvent.change(screen.getByPlaceholderText('Deskripsi'), { target: { value: 'Jasa' } });
    fireEvent.change(screen.getByLabelText('Harga (Rp)'), { target: { value: '500' } });
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Faktur' }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: Akun Piutang Usaha (1-3000) tidak ditemukan'));
    expect(screen.getByPlaceholderText('Deskripsi')).toHaveValue('Jasa');
    expect(getSyncQueue()).toEqual([]);
  });
});

describe('receiving a payment', { timeout: 20_000 }, () => {
  it('fills the remainder with Lunasi and shows the paid invoice without the payment card', async () => {
    let current = invoice(1, 'unpaid', 250000.5);
    let payments: { id: string; amount: number; date: string }[] = [];
    bridge = installFakeBridge({
      list_invoices: () => [current],
      list_contacts: () => [customer],
      list_products: () => [],
      get_invoice_detail: () => detailOf(current, payments),
      record_invoice_payment: ({ input }) => {
        const { amount, date } = input as { amount: number; date: string };
        payments = [...payments, { id: 'pay-1', amount, date }];
        current = { ...current, status: 'paid' };
        return 'paid';
      },
      get_invoice_sync_payload: () => ({
        entity_type: 'invoice',
        entity_id: 'inv-1',
        action: 'create',
        data: { id: 'inv-1', status: current.status, payments },
        timestamp: '2025-03-15T00:00:00+00:00',
      }),
    });
    render(<SalesScreen />);
    fireEvent.click(await screen.findByText('INV-0001'));
    await screen.findByText('Terima Pembayaran');
    const pay = screen.getByRole('button', { name: 'Terima' });
    expect(pay).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: 'Lunasi' }));
    expect(screen.getByLabelText('Jumlah (Rp)')).toHaveValue('250.000,5');
    fireEvent.click(pay);
    await waitFor(() => expect(screen.queryByText('Terima Pembayaran')).toBeNull());
    expect(bridge.argsOf('record_invoice_payment')).toEqual([
      { input: { invoice_id: 'inv-1', amount: 250000.5, date: '2025-03-15', organization_id: 'org-1' } },
    ]);
    expect(screen.getByText('Lunas')).toBeInTheDocument();
    expect(screen.getByTestId('remaining')).toHaveTextContent('Rp 0');
    // The invoice as the payment left it, with the payment's own amount and date.
    expect(getSyncQueue()[0]).toMatchObject({ entity_type: 'invoice', entity_id: 'inv-1', action: 'update' });
    expect(getSyncQueue()[0].data).toEqual({
      id: 'inv-1',
      status: 'paid',
      payments: [{ id: 'pay-1', amount: 250000.5, date: '2025-03-15' }],
      payment_amount: 250000.5,
      payment_date: '2025-03-15',
    });
  });

  // The books take payments in whole sen: a remainder of fractional prices
  // (1,5 × 12.345,67) or of two earlier payments is paid to the sen.
  it.each([
    { name: 'a total of fractional prices', total: 1.5 * 12345.67, earlier: [], paid: 18518.51, shown: '18.518,51' },
    // 1.000,3 − 0,1 is 1000.1999999999999 in binary arithmetic.
    { name: "a remainder with binary arithmetic's rest", total: 1000.3, earlier: [0.1], paid: 1000.2, shown: '1.000,2' },
  ])('Lunasi pays $name to the sen', async ({ total, earlier, paid, shown }) => {
    const current = invoice(1, 'partial', total);
    const payments = earlier.map((amount, i) => ({ id: `pay-${i}`, amount, date: '2025-03-11' }));
    bridge = installFakeBridge({
      list_invoices: () => [current],
      list_contacts: () => [customer],
      list_products: () => [],
      get_invoice_detail: () => detailOf(current, payments),
      record_invoice_payment: () => 'paid',
      get_invoice_sync_payload: () => ({
        entity_type: 'invoice',
        entity_id: 'inv-1',
        action: 'update',
        data: { id: 'inv-1' },
        timestamp: '2025-03-15T00:00:00+00:00',
      }),
    });
    render(<SalesScreen />);
    fireEvent.click(await screen.findByText('INV-0001'));
    await screen.findByText('Terima Pembayaran');
    fireEvent.click(screen.getByRole('button', { name: 'Lunasi' }));
    expect(screen.getByLabelText('Jumlah (Rp)')).toHaveValue(shown);
    fireEvent.click(screen.getByRole('button', { name: 'Terima' }));
    await waitFor(() => expect(bridge.argsOf('record_invoice_payment')).toHaveLength(1));
    expect((bridge.argsOf('record_invoice_payment')[0].input as { amount: number }).amount).toBe(paid);
  });

  it('shows the refusal of an overpayment and keeps the form', async () => {
    bridge = installFakeBridge({
      list_invoices: () => [invoice(1, 'unpaid', 1000)],
      list_contacts: () => [],
      list_products: () => [],
      get_invoice_detail: () => detailOf(invoice(1, 'unpaid', 1000)),
      record_invoice_payment: refuse('Jumlah bayar (Rp 5.000) melebihi sisa tagihan (Rp 1.000).'),
    });
    render(<SalesScreen />);
    fireEvent.click(await screen.findByText('INV-0001'));
    fireEvent.change(await screen.findByLabelText('Jumlah (Rp)'), { target: { value: '5000' } });
    fireEvent.click(screen.getByRole('button', { name: 'Terima' }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: Jumlah bayar (Rp 5.000) melebihi sisa tagihan (Rp 1.000).'));
    expect(screen.getByLabelText('Jumlah (Rp)')).toHaveValue('5.000');
    fireEvent.click(screen.getByRole('button', { name: '← Kembali ke Daftar' }));
    expect(await screen.findByText('1 faktur tercatat')).toBeInTheDocument();
  });
});
