// The states of the invoice and bill screens, row by row, on both screens:
// the form keeps what it holds until a save, the dates stay after a save,
// and only the screen's own buttons and row clicks change what it shows.
import { describe, expect, it } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ComponentType } from 'react';
import SalesScreen from '../screens/sales/SalesScreen';
import PurchasesScreen from '../screens/purchases/PurchasesScreen';
import { installFakeBridge, testOrganization, type FakeBridge } from '../test/bridgeFake';
import { frameScreenTests, testContact } from '../test/screenTest';

interface Kind {
  name: string;
  Screen: ComponentType;
  commands: { list: string; detail: string; create: string; pay: string };
  idKey: string;
  contact: ReturnType<typeof testContact>;
  texts: {
    title: string;
    newButton: string;
    emptyButton: string;
    formTitle: string;
    contactLabel: string;
    save: string;
    paymentCard: string;
    paymentDate: string;
    pay: string;
  };
  number: (n: number) => string;
  document: (n: number) => Record<string, unknown> & { id: string };
  detail: (document: Record<string, unknown>) => Record<string, unknown>;
  // The kind's own fields of the form: set away from their defaults, and read.
  ownFields: { fill: () => void; read: () => unknown[]; defaults: unknown[]; filled: unknown[] };
}

const base = {
  organization_id: testOrganization.id,
  date: '2025-03-10',
  due_date: '2025-04-09',
  status: 'unpaid',
  total_amount: 90000,
  notes: null,
  created_at: '2025-03-15T08:00:00+00:00',
};

const unpaid = (document: Record<string, unknown>) => ({ payments: [], total_paid: 0, remaining: document.total_amount });

const categoryField = () => screen.getByLabelText('Kategori Pembelian *') as HTMLSelectElement;
const paidField = () => screen.getByLabelText('Sudah dibayar lunas (kas keluar langsung)') as HTMLInputElement;

const KINDS: Kind[] = [
  {
    name: 'sales',
    Screen: SalesScreen,
    commands: { list: 'list_invoices', detail: 'get_invoice_detail', create: 'create_invoice', pay: 'record_invoice_payment' },
    idKey: 'invoiceId',
    contact: testContact('c-1', 'Bu Sari', 'customer'),
    texts: {
      title: 'Penjualan',
      newButton: '+ Faktur Baru',
      emptyButton: '+ Buat Faktur',
      formTitle: 'Faktur Penjualan Baru',
      contactLabel: 'Pelanggan *',
      save: 'Simpan Faktur',
      paymentCard: 'Terima Pembayaran',
      paymentDate: 'Tanggal Terima',
      pay: 'Terima',
    },
    number: (n) => `INV-${String(n).padStart(4, '0')}`,
    document: (n) => ({
      ...base,
      id: `inv-${n}`,
      invoice_number: `INV-${String(n).padStart(4, '0')}`,
      contact_id: 'c-1',
      contact_name: 'Bu Sari',
      lines: [],
    }),
    detail: (invoice) => ({ invoice, ...unpaid(invoice) }),
    ownFields: { fill: () => undefined, read: () => [], defaults: [], filled: [] },
  },
  {
    name: 'purchases',
    Screen: PurchasesScreen,
    commands: { list: 'list_bills', detail: 'get_bill_detail', create: 'create_bill', pay: 'record_bill_payment' },
    idKey: 'billId',
    contact: testContact('s-1', 'CV Pemasok', 'supplier'),
    texts: {
      title: 'Pembelian',
      newButton: '+ Tagihan Baru',
      emptyButton: '+ Buat Tagihan',
      formTitle: 'Faktur Pembelian Baru',
      contactLabel: 'Supplier *',
      save: 'Simpan Tagihan',
      paymentCard: 'Tambah Pembayaran',
      paymentDate: 'Tanggal Bayar',
      pay: 'Bayar',
    },
    number: (n) => `BILL-${String(n).padStart(4, '0')}`,
    document: (n) => ({
      ...base,
      id: `bill-${n}`,
      bill_number: `BILL-${String(n).padStart(4, '0')}`,
      contact_id: 's-1',
      contact_name: 'CV Pemasok',
      category: 'inventory',
    }),
    detail: (bill) => ({ bill, ...unpaid(bill) }),
    ownFields: {
      fill: () => {
        fireEvent.change(categoryField(), { target: { value: 'fixed_asset' } });
        fireEvent.click(paidField());
      },
      read: () => [categoryField().value, paidField().checked],
      defaults: ['expense', false],
      filled: ['fixed_asset', true],
    },
  },
];

// 20:00 UTC on 15 March is already the 16th in Jakarta: the defaults are the local day.
frameScreenTests({ now: new Date('2025-03-15T20:00:00Z'), zone: 'Asia/Jakarta' });

describe.each(KINDS)('the $name screen', { timeout: 20_000 }, (kind) => {
  const { texts } = kind;
  let bridge: FakeBridge;
  let documents: ReturnType<Kind['document']>[];

  function install(extra: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
    bridge = installFakeBridge({
      [kind.commands.list]: () => documents,
      list_contacts: () => [kind.contact],
      list_products: () => [],
      [kind.commands.detail]: (args) => kind.detail(documents.find((d) => d.id === args[kind.idKey])!),
      list_journal_entries: () => [],
      ...extra,
    });
  }

  const loads = () => bridge.argsOf(kind.commands.list).length;
  const listShown = () => screen.findByRole('heading', { level: 1, name: texts.title });
  const descriptions = () => screen.getAllByPlaceholderText('Deskripsi').map((field) => (field as HTMLInputElement).value);
  const prices = () => screen.getAllByLabelText('Harga (Rp)').map((field) => (field as HTMLInputElement).value);
  const form = () => ({
    contact: (screen.getByLabelText(texts.contactLabel) as HTMLSelectElement).value,
    date: (screen.getByLabelText('Tanggal') as HTMLInputElement).value,
    due: (screen.getByLabelText('Jatuh Tempo') as HTMLInputElement).value,
    descriptions: descriptions(),
    prices: prices(),
    own: kind.ownFields.read(),
  });
  const fillForm = (date: string, due: string) => {
    fireEvent.change(screen.getByLabelText(texts.contactLabel), { target: { value: kind.contact.id } });
    fireEvent.change(screen.getByLabelText('Tanggal'), { target: { value: date } });
    fireEvent.change(screen.getByLabelText('Jatuh Tempo'), { target: { value: due } });
    fireEvent.change(screen.getByPlaceholderText('Deskripsi'), { target: { value: 'Jasa servis' } });
    fireEvent.change(screen.getByLabelText('Harga (Rp)'), { target: { value: '45.000' } });
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Baris' }));
    fireEvent.change(screen.getAllByPlaceholderText('Deskripsi')[1], { target: { value: 'Ongkos kirim' } });
    kind.ownFields.fill();
  };

  it('"Batal" returns to the list and leaves the form as typed for either button that opens it again', async () => {
    documents = [];
    install();
    render(<kind.Screen />);
    fireEvent.click(await screen.findByRole('button', { name: texts.emptyButton }));
    expect(screen.getByRole('heading', { level: 1, name: texts.formTitle })).toBeInTheDocument();
    expect(form()).toEqual({
      contact: '',
      date: '2025-03-16',
      due: '2025-04-15',
      descriptions: [''],
      prices: [''],
      own: kind.ownFields.defaults,
    });
    fillForm('2025-03-01', '2025-03-31');
    const typed = {
      contact: kind.contact.id,
      date: '2025-03-01',
      due: '2025-03-31',
      descriptions: ['Jasa servis', 'Ongkos kirim'],
      prices: ['45.000', ''],
      own: kind.ownFields.filled,
    };
    expect(form()).toEqual(typed);

    fireEvent.click(screen.getByRole('button', { name: 'Batal' }));
    await listShown();
    expect(bridge.argsOf(kind.commands.create)).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: texts.newButton }));
    expect(form()).toEqual(typed);
    fireEvent.click(screen.getByRole('button', { name: 'Batal' }));
    fireEvent.click(await screen.findByRole('button', { name: texts.emptyButton }));
    expect(form()).toEqual(typed);
  });

  it('a save returns to the list and reloads it; the next document starts with the same dates', async () => {
    documents = [];
    install({
      [kind.commands.create]: ({ input }) => {
        const sent = input as { date: string; due_date: string };
        const created = { ...kind.document(documents.length + 1), date: sent.date, due_date: sent.due_date };
        documents = [created, ...documents];
        return created;
      },
    });
    render(<kind.Screen />);
    fireEvent.click(await screen.findByRole('button', { name: texts.newButton }));
    fillForm('2025-03-01', '2025-03-31');
    const before = loads();
    fireEvent.click(screen.getByRole('button', { name: texts.save }));
    await listShown();
    await waitFor(() => expect(loads()).toBe(before + 1));
    expect(await screen.findByText(kind.number(1))).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: texts.newButton }));
    expect(form()).toEqual({
      contact: '',
      date: '2025-03-01',
      due: '2025-03-31',
      descriptions: [''],
      prices: [''],
      own: kind.ownFields.defaults,
    });
    fireEvent.change(screen.getByLabelText(texts.contactLabel), { target: { value: kind.contact.id } });
    fireEvent.change(screen.getByPlaceholderText('Deskripsi'), { target: { value: 'Jasa kedua' } });
    fireEvent.change(screen.getByLabelText('Harga (Rp)'), { target: { value: '10.000' } });
    fireEvent.click(screen.getByRole('button', { name: texts.save }));
    await waitFor(() => expect(bridge.argsOf(kind.commands.create)).toHaveLength(2));
    expect(bridge.argsOf(kind.commands.create).map(({ input }) => {
      const { date, due_date } = input as { date: string; due_date: string };
      return [date, due_date];
    })).toEqual([
      ['2025-03-01', '2025-03-31'],
      ['2025-03-01', '2025-03-31'],
    ]);
  });

  it('a row opens the detail with the payment form as it was left, its pay button with an empty amount and today', async () => {
    documents = [kind.document(3), kind.document(2), kind.document(1)];
    install();
    bridge.on(kind.commands.detail, (args) => {
      if (args[kind.idKey] === documents[0].id) throw 'Dokumen tidak ditemukan';
      return kind.detail(documents.find((d) => d.id === args[kind.idKey])!);
    });
    render(<kind.Screen />);
    const row = async (n: number) => (await screen.findByText(kind.number(n))).closest('tr')!;

    // A detail that cannot be read leaves the list as it is.
    fireEvent.click(await row(3));
    await waitFor(() => expect(window.alert).toHaveBeenCalledWith('Gagal: Dokumen tidak ditemukan'));
    expect(screen.getByRole('heading', { level: 1, name: texts.title })).toBeInTheDocument();

    fireEvent.click(await row(2));
    expect(await screen.findByText(texts.paymentCard)).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Jumlah (Rp)'), { target: { value: '5.000' } });
    fireEvent.change(screen.getByLabelText(texts.paymentDate), { target: { value: '2025-03-02' } });
    const before = loads();
    fireEvent.click(screen.getByRole('button', { name: '← Kembali ke Daftar' }));
    await listShown();
    expect(loads()).toBe(before);

    fireEvent.click(await row(1));
    expect(await screen.findByText(texts.paymentCard)).toBeInTheDocument();
    expect(screen.getByLabelText('Jumlah (Rp)')).toHaveValue('5.000');
    expect(screen.getByLabelText(texts.paymentDate)).toHaveValue('2025-03-02');
    fireEvent.click(screen.getByRole('button', { name: '← Kembali ke Daftar' }));

    fireEvent.click(within(await row(2)).getByRole('button', { name: 'Bayar' }));
    expect(await screen.findByText(texts.paymentCard)).toBeInTheDocument();
    expect(screen.getByLabelText('Jumlah (Rp)')).toHaveValue('');
    expect(screen.getByLabelText(texts.paymentDate)).toHaveValue('2025-03-16');
  });

  it('a recorded payment stays on the detail, read again, with the amount cleared and the date kept', async () => {
    documents = [kind.document(1)];
    let paid = 0;
    install({
      [kind.commands.detail]: () => ({ ...kind.detail(documents[0]), total_paid: paid, remaining: 90000 - paid }),
      [kind.commands.pay]: ({ input }) => {
        paid += (input as { amount: number }).amount;
        documents = [{ ...documents[0], status: 'partial' }];
        return 'partial';
      },
    });
    render(<kind.Screen />);
    fireEvent.click(within((await screen.findByText('Rp 90.000')).closest('tr')!).getByRole('button', { name: 'Bayar' }));
    expect(await screen.findByText(texts.paymentCard)).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Jumlah (Rp)'), { target: { value: '30.000' } });
    fireEvent.change(screen.getByLabelText(texts.paymentDate), { target: { value: '2025-03-14' } });
    const [details, lists] = [bridge.argsOf(kind.commands.detail).length, loads()];
    const card = screen.getByText(texts.paymentCard).closest<HTMLElement>('.card')!;
    fireEvent.click(within(card).getByRole('button', { name: texts.pay }));

    await waitFor(() => expect(screen.getByLabelText('Jumlah (Rp)')).toHaveValue(''));
    await waitFor(() => expect(loads()).toBe(lists + 1));
    expect(bridge.argsOf(kind.commands.detail)).toHaveLength(details + 1);
    expect(screen.getByTestId('remaining')).toHaveTextContent('Rp 60.000');
    expect(screen.getByText('Sebagian')).toBeInTheDocument();
    expect(screen.getByLabelText(texts.paymentDate)).toHaveValue('2025-03-14');
    expect(bridge.argsOf(kind.commands.pay).map(({ input }) => (input as { date: string }).date)).toEqual(['2025-03-14']);
  });
});
