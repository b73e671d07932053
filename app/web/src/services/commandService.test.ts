// The command wrappers that queue change records after their writes, and the
// rules for sending optional arguments.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, refuse, type FakeBridge } from '../test/bridgeFake';
import { signInToCloud, signOutOfCloud } from '../test/cloudSignIn';
import { deleteFixedAsset, runDepreciation } from './assets';
import { createBill, recordBillPayment } from './bills';
import { createAdjustmentEntry, generateAnnualClosingEntry } from './closing';
import { createContact, listContacts } from './contacts';
import { createExpense } from './expenses';
import { createInvoice, recordInvoicePayment } from './invoices';
import { createJournalEntry, deleteJournalEntry } from './journal';
import { importProductsCsv, stockOpname } from './products';
import { importSampleJson, seedSampleData } from './sampleData';
import { runScheduledTransactions } from './scheduled';
import { syncJournal } from './journalSync';
import { getSyncQueue } from './sync';

let bridge: FakeBridge;

const payload = (id: string) => ({
  entity_type: 'journal_entry',
  entity_id: id,
  action: 'create',
  data: { id, lines: [] },
  timestamp: '2025-06-01T00:00:00+00:00',
});
const queued = () => getSyncQueue().map(({ entity_type, entity_id, action }) => `${entity_type}:${entity_id}:${action}`);

const chartAccount = (code: string) => ({ id: `acc-${code}`, organization_id: 'org-1', code, name: code, account_type: 'expense', parent_id: null, is_active: true });

// The newest entries as the journal lists them, highest number first.
const listed = (...entries: [string, string, string][]) =>
  entries.map(([id, source_type, source_id], i) => ({ id, entry_number: 100 - i, source_type, source_id, lines: [] }));

beforeEach(async () => {
  localStorage.clear();
  vi.restoreAllMocks();
  bridge = installFakeBridge({
    get_journal_sync_payload: ({ journalEntryId }) => (journalEntryId === 'gone' ? null : payload(journalEntryId as string)),
    list_journal_entries: () => [],
    list_accounts: () => [chartAccount('1-1000')],
    list_products: () => [],
  });
  await signInToCloud(bridge);
});

afterEach(() => signOutOfCloud());

describe('journal queueing', () => {
  it('queues the payload\'s id and data as a create, and nothing for a vanished entry', async () => {
    await syncJournal('je-7');
    await syncJournal('gone');
    expect(getSyncQueue()).toMatchObject([{ entity_type: 'journal_entry', entity_id: 'je-7', action: 'create', data: { id: 'je-7', lines: [] } }]);
  });

  it('never throws, and logs what failed', async () => {
    bridge.on('get_journal_sync_payload', refuse('database is locked'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await syncJournal('je-1');
    expect(log.mock.calls.map((call) => call[0])).toEqual(['[Sync] Failed to build journal sync payload:']);
  });
});

describe('documents', () => {
  const invoiceInput = { organization_id: 'org-1', contact_id: 'c1', date: '2025-06-01', due_date: '2025-06-30', lines: [] };

  it('an invoice is queued first, then the one entry it posted, found among the newest', async () => {
    bridge.on('create_invoice', () => ({ id: 'inv-1', invoice_number: 'INV-0001' }));
    bridge.on('list_journal_entries', () => listed(['je-9', 'invoice', 'inv-1'], ['je-8', 'invoice', 'inv-0'], ['je-7', 'manual', 'inv-1']));
    const invoice = await createInvoice(invoiceInput);
    expect(invoice.id).toBe('inv-1');
    expect(queued()).toEqual(['invoice:inv-1:create', 'journal_entry:je-9:create']);
    expect(bridge.argsOf('list_journal_entries')).toEqual([{ organizationId: 'org-1', page: 1, pageSize: 20 }]);
    expect(bridge.argsOf('get_journal_sync_payload')).toEqual([{ journalEntryId: 'je-9' }]);
  });

  it('a bill resolves and stays queued when its entry cannot be read', async () => {
    bridge.on('create_bill', () => ({ id: 'bill-1' }));
    bridge.on('list_journal_entries', refuse('database is locked'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(createBill({ ...invoiceInput, lines: [] })).resolves.toEqual({ id: 'bill-1' });
    expect(queued()).toEqual(['bill:bill-1:create']);
    expect(log).toHaveBeenCalledWith('[Sync] Failed to find the posted journal entry:', expect.anything());
  });

  // The document as the engine reads it after a payment.
  const documentPayload = (type: string, id: string, status: string) => ({
    entity_type: type,
    entity_id: id,
    action: 'create',
    data: { id, organization_id: 'org-1', status, payments: [{ id: 'pay-1', amount: 250000, date: '2025-06-05', journal_entry_id: 'je-5' }] },
    timestamp: '2025-06-05T00:00:00+00:00',
  });

  it.each([
    ['invoice', () => recordInvoicePayment('invoice-1', 250000, '2025-06-05', 'org-1'), 'record_invoice_payment', 'invoice_id', 'invoiceId'],
    ['bill', () => recordBillPayment('bill-1', 250000, '2025-06-05', 'org-1'), 'record_bill_payment', 'bill_id', 'billId'],
  ])('an %s payment queues the document as it left it, then its newest payment entry', async (type, pay, command, idKey, payloadKey) => {
    bridge.on(command, () => 'partial');
    bridge.on(`get_${type}_sync_payload`, () => documentPayload(type, `${type}-1`, 'partial'));
    bridge.on('list_journal_entries', () =>
      listed(['je-5', 'payment', `${type}-1`], ['je-4', 'payment', `${type}-1`], ['je-3', type, `${type}-1`]),
    );
    await expect(pay()).resolves.toBe('partial');
    expect(bridge.argsOf(command)).toEqual([
      { input: { [idKey]: `${type}-1`, amount: 250000, date: '2025-06-05', organization_id: 'org-1' } },
    ]);
    expect(bridge.argsOf(`get_${type}_sync_payload`)).toEqual([{ [payloadKey]: `${type}-1` }]);
    expect(getSyncQueue()[0]).toMatchObject({ entity_type: type, entity_id: `${type}-1`, action: 'update' });
    expect(getSyncQueue()[0].data).toEqual({
      ...documentPayload(type, `${type}-1`, 'partial').data,
      payment_amount: 250000,
      payment_date: '2025-06-05',
    });
    expect(queued()).toEqual([`${type}:${type}-1:update`, 'journal_entry:je-5:create']);
  });

  it('a payment whose document cannot be read is still stored and its entry queued', async () => {
    bridge.on('record_invoice_payment', () => 'paid');
    bridge.on('get_invoice_sync_payload', refuse('database is locked'));
    bridge.on('list_journal_entries', () => listed(['je-5', 'payment', 'invoice-1']));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(recordInvoicePayment('invoice-1', 250000, '2025-06-05', 'org-1')).resolves.toBe('paid');
    expect(queued()).toEqual(['journal_entry:je-5:create']);
    expect(log).toHaveBeenCalledWith('[Sync] Failed to build the document sync payload:', expect.anything());
  });

  it('a refused write queues nothing and passes the text on', async () => {
    bridge.on('create_invoice', refuse('Akun Piutang Usaha (1-3000) tidak ditemukan'));
    await expect(createInvoice(invoiceInput)).rejects.toBe('Akun Piutang Usaha (1-3000) tidak ditemukan');
    expect(getSyncQueue()).toEqual([]);
    expect(bridge.argsOf('list_journal_entries')).toEqual([]);
  });

  // The invoice's create, still queued, takes the paid state in: a create
  // that still said "unpaid" would come back from the cloud and be applied.
  it('regression: a payment folded into its invoice\'s queued create keeps the invoice paid', async () => {
    bridge.on('create_invoice', () => ({ id: 'inv-1', invoice_number: 'INV-0001', status: 'unpaid', contact_name: 'Bu Sari' }));
    bridge.on('record_invoice_payment', () => 'paid');
    bridge.on('get_invoice_sync_payload', () => documentPayload('invoice', 'inv-1', 'paid'));
    await createInvoice(invoiceInput);
    await recordInvoicePayment('inv-1', 250000, '2025-06-05', 'org-1');
    expect(getSyncQueue()).toMatchObject([
      {
        entity_type: 'invoice',
        entity_id: 'inv-1',
        action: 'create',
        data: {
          invoice_number: 'INV-0001',
          contact_name: 'Bu Sari',
          status: 'paid',
          payments: [{ id: 'pay-1', amount: 250000 }],
          payment_amount: 250000,
          payment_date: '2025-06-05',
        },
      },
    ]);
  });
});

describe('stock and cost', () => {
  const product = (id: string, quantity_on_hand: number, average_cost: number) => ({
    id,
    organization_id: 'org-1',
    name: id,
    sku: null,
    category: null,
    unit: 'pcs',
    average_cost,
    selling_price: 8000,
    quantity_on_hand,
    is_active: true,
  });
  const line = (product_id: string | null) => ({ product_id, description: 'x', quantity: 3, unit_price: 8000 });
  const head = { organization_id: 'org-1', contact_id: 'c1', date: '2025-06-01', due_date: '2025-06-30' };

  // A write of the queue per write of the books: a push between two would
  // carry the document without the entry that moved its stock.
  const queueWrites = () => vi.spyOn(Storage.prototype, 'setItem');

  // What moved travels in the entry's record: a product record would carry
  // the whole row, and the later one would win over the other installation's
  // movements of the same product.
  it.each([
    {
      write: 'a sale of a product',
      command: 'create_invoice',
      reply: { id: 'doc-1' },
      run: () => createInvoice({ ...head, lines: [line('p1'), line(null)] }),
      queued: ['invoice:doc-1:create', 'journal_entry:je-9:create'],
    },
    {
      write: 'an inventory bill at a new price',
      command: 'create_bill',
      reply: { id: 'doc-1' },
      run: () => createBill({ ...head, category: 'inventory', lines: [line('p1')] }),
      queued: ['bill:doc-1:create', 'journal_entry:je-9:create'],
    },
    {
      write: 'a stock count',
      command: 'stock_opname',
      reply: { adjusted: 1, unchanged: 1, journal_entry_id: 'je-9' },
      run: () => stockOpname({ organization_id: 'org-1', items: [{ product_id: 'p1', physical_count: 7 }, { product_id: 'p2', physical_count: 4 }] }),
      accounts: ['5-4000'],
      queued: ['account:acc-5-4000:create', 'journal_entry:je-9:create'],
    },
  ])('$write queues, in one write, its records and no product', async ({ command, reply, run, accounts = [], queued: expected }) => {
    bridge.on(command, () => {
      bridge.on('list_accounts', () => [chartAccount('1-1000'), ...accounts.map(chartAccount)]);
      bridge.on('list_journal_entries', () => listed(['je-9', command === 'create_bill' ? 'bill' : 'invoice', 'doc-1']));
      return reply;
    });
    const writes = queueWrites();
    await expect(run()).resolves.toEqual(reply);
    expect(queued()).toEqual(expected);
    expect(bridge.argsOf('list_products')).toEqual([]);
    expect(writes.mock.calls.filter(([key]) => key === 'bukira-sync-queue')).toHaveLength(1);
  });

  // The product as the engine reads it, with its opening.
  const productRecord = ({ productId }: Record<string, unknown>) => ({
    entity_type: 'product',
    entity_id: productId,
    action: 'create',
    data: { id: productId, quantity_on_hand: 20, stock_movements: [{ id: `open-${productId as string}`, product_id: productId, quantity: 20 }] },
    timestamp: 'T',
  });

  it('a product import queues each product it added, with its opening, in one write', async () => {
    bridge.on('list_products', () => [product('p1', 10, 5000)]);
    bridge.on('get_product_sync_payload', productRecord);
    bridge.on('import_products_csv', () => {
      bridge.on('list_products', () => [product('p1', 10, 5000), product('p3', 20, 4000), product('p4', 20, 4000)]);
      return { imported: 2, skipped: 0, errors: [] };
    });
    const writes = queueWrites();
    await expect(importProductsCsv({ organization_id: 'org-1', csv_content: 'nama\nKopi\nTeh' })).resolves.toEqual({ imported: 2, skipped: 0, errors: [] });
    expect(queued()).toEqual(['product:p3:create', 'product:p4:create']);
    expect(getSyncQueue()[0].data).toEqual(productRecord({ productId: 'p3' }).data);
    expect(bridge.argsOf('get_product_sync_payload')).toEqual([{ productId: 'p3' }, { productId: 'p4' }]);
    expect(writes.mock.calls.filter(([key]) => key === 'bukira-sync-queue')).toHaveLength(1);
  });

  it('an import whose products cannot be read is stored and queues nothing', async () => {
    bridge.on('list_products', refuse('database is locked'));
    bridge.on('import_products_csv', () => ({ imported: 1, skipped: 0, errors: [] }));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(importProductsCsv({ organization_id: 'org-1', csv_content: 'nama\nKopi' })).resolves.toEqual({ imported: 1, skipped: 0, errors: [] });
    expect(getSyncQueue()).toEqual([]);
    expect(log).toHaveBeenCalledWith('[Sync] Failed to read the products:', 'database is locked');
  });

  it('a refused sale reads no product and queues nothing', async () => {
    bridge.on('create_invoice', refuse('Akun Piutang Usaha (1-3000) tidak ditemukan'));
    await expect(createInvoice({ ...head, lines: [line('p1')] })).rejects.toBe('Akun Piutang Usaha (1-3000) tidak ditemukan');
    expect(bridge.argsOf('list_products')).toHaveLength(0);
    expect(getSyncQueue()).toEqual([]);
  });
});

// The journal as `list_journal_entries` pages it: `entries` highest number first.
const paged = (entries: { id: string; entry_number: number; source_type: string | null }[]) => (args: Record<string, unknown>) => {
  const size = args.pageSize as number;
  const page = args.page as number;
  return entries.slice((page - 1) * size, page * size).map((entry) => ({ source_id: null, lines: [], ...entry }));
};

// Entries numbered `to` down to `from`, all of one source.
const numbered = (to: number, from: number, source_type: string | null) =>
  Array.from({ length: to - from + 1 }, (_, i) => ({ id: `je-${to - i}`, entry_number: to - i, source_type }));

describe('writes that post entries outside documents', () => {
  it.each([
    { write: 'an expense', command: 'create_expense', reply: { id: 'exp-1', journal_entry_id: 'je-11' }, run: () => createExpense({ organization_id: 'org-1', date: '2025-06-01', account_code: '5-1002', description: 'Listrik', amount: 150000, is_paid: true }), queued: ['journal_entry:je-11:create'] },
    { write: 'an adjustment', command: 'create_adjustment_entry', reply: 'je-12', run: () => createAdjustmentEntry({ organization_id: 'org-1', date: '2025-06-30', description: 'Penyesuaian', lines: [] }), queued: ['journal_entry:je-12:create'] },
    { write: 'the annual closing', command: 'generate_annual_closing_entry', reply: 'je-13', run: () => generateAnnualClosingEntry('org-1', 2025), queued: ['journal_entry:je-13:create'] },
    { write: 'a stock count with a difference', command: 'stock_opname', reply: { adjusted: 1, unchanged: 0, journal_entry_id: 'je-14' }, run: () => stockOpname({ organization_id: 'org-1', items: [] }), queued: ['journal_entry:je-14:create'] },
    { write: 'a stock count without one', command: 'stock_opname', reply: { adjusted: 0, unchanged: 2, journal_entry_id: null }, run: () => stockOpname({ organization_id: 'org-1', items: [] }), queued: [] },
  ])('$write queues the entry its reply names', async ({ command, reply, run, queued: expected }) => {
    bridge.on(command, () => reply);
    await expect(run()).resolves.toEqual(reply);
    expect(queued()).toEqual(expected);
  });

  it.each([
    {
      write: 'a depreciation run',
      run: () => runDepreciation('org-1', '2025-06-30'),
      command: 'run_depreciation',
      reply: '3 jurnal penyusutan berhasil dibuat.',
      next: 100,
      // A manual entry saved meanwhile is not the run's.
      journal: [...numbered(103, 103, 'amortization'), ...numbered(102, 102, 'manual'), ...numbered(101, 100, 'depreciation'), ...numbered(99, 90, 'depreciation')],
      queued: ['je-100', 'je-101', 'je-103'],
      pagesRead: 1,
    },
    {
      write: 'a recurring run of more entries than a page',
      run: () => runScheduledTransactions('org-1'),
      command: 'run_scheduled_transactions',
      reply: '120 transaksi berulang berhasil diproses.',
      next: 101,
      journal: [...numbered(220, 101, 'scheduled'), ...numbered(100, 1, 'scheduled')],
      queued: numbered(220, 101, 'scheduled').map(({ id }) => id).reverse(),
      pagesRead: 3,
    },
    {
      write: 'a run that posted nothing',
      run: () => runScheduledTransactions('org-1'),
      command: 'run_scheduled_transactions',
      reply: '0 transaksi berulang berhasil diproses.',
      next: 101,
      journal: numbered(100, 1, 'scheduled'),
      queued: [],
      // The next number is as it was: the journal is not read.
      pagesRead: 0,
    },
  ])('$write queues, oldest first, the entries of its sources numbered from the next number read before it', async ({ run, command, reply, next, journal, queued: expected, pagesRead }) => {
    bridge.on('get_next_entry_number', () => next);
    bridge.on(command, () => {
      bridge.on('get_next_entry_number', () => journal[0].entry_number + 1);
      bridge.on('list_journal_entries', paged(journal));
      return reply;
    });
    await expect(run()).resolves.toBe(reply);
    expect(queued()).toEqual(expected.map((id) => `journal_entry:${id}:create`));
    expect(bridge.argsOf('get_next_entry_number')).toEqual([{ organizationId: 'org-1' }, { organizationId: 'org-1' }]);
    expect(bridge.argsOf('list_journal_entries')).toHaveLength(pagesRead);
  });

  it.each([
    {
      write: 'a depreciation run',
      command: 'run_depreciation',
      reply: '1 jurnal penyusutan berhasil dibuat.',
      run: () => runDepreciation('org-1', '2025-06-30'),
      added: ['5-3000', '1-7001'],
      entry: { id: 'je-5', entry_number: 5, source_type: 'depreciation' },
    },
    {
      write: 'a stock count',
      command: 'stock_opname',
      reply: { adjusted: 1, unchanged: 0, journal_entry_id: 'je-5' },
      run: () => stockOpname({ organization_id: 'org-1', items: [] }),
      added: ['5-4000'],
      entry: { id: 'je-5', entry_number: 5, source_type: 'adjustment' },
    },
  ])('$write queues the accounts it added, whole, before its entry', async ({ command, reply, run, added, entry }) => {
    bridge.on('get_next_entry_number', () => 5);
    bridge.on(command, () => {
      bridge.on('get_next_entry_number', () => 6);
      bridge.on('list_accounts', () => [chartAccount('1-1000'), ...added.map(chartAccount)]);
      bridge.on('list_journal_entries', paged([entry]));
      return reply;
    });
    await run();
    expect(queued()).toEqual([...added.map((code) => `account:acc-${code}:create`), 'journal_entry:je-5:create']);
    expect(getSyncQueue()[0].data).toEqual(chartAccount(added[0]));
  });

  it('a run that cannot read the next number still runs, and queues nothing', async () => {
    bridge.on('get_next_entry_number', refuse('database is locked'));
    bridge.on('run_depreciation', () => '1 jurnal penyusutan berhasil dibuat.');
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(runDepreciation('org-1', '2025-06-30')).resolves.toBe('1 jurnal penyusutan berhasil dibuat.');
    expect(getSyncQueue()).toEqual([]);
    expect(log).toHaveBeenCalledWith('[Sync] Failed to find the posted journal entries:', expect.anything());
  });

  it('a refused run passes its text on and queues nothing', async () => {
    bridge.on('get_next_entry_number', () => 5);
    bridge.on('run_scheduled_transactions', refuse('Akun Kas tidak ditemukan'));
    await expect(runScheduledTransactions('org-1')).rejects.toBe('Akun Kas tidak ditemukan');
    expect(getSyncQueue()).toEqual([]);
    expect(bridge.argsOf('list_journal_entries')).toEqual([]);
  });

  it('a void queues the voided entry as it now stands, then its reversal, replacing what was queued of it', async () => {
    await syncJournal('je-7');
    bridge.on('delete_journal_entry', () => {
      bridge.on('list_journal_entries', paged([{ id: 'je-9', entry_number: 9, source_type: 'reversal', source_id: 'je-7' } as never, ...numbered(8, 1, 'manual')]));
      return null;
    });
    await expect(deleteJournalEntry('je-7', 'org-1')).resolves.toBeNull();
    expect(queued()).toEqual(['journal_entry:je-7:create', 'journal_entry:je-9:create']);
    expect(bridge.argsOf('get_journal_sync_payload')).toEqual([{ journalEntryId: 'je-7' }, { journalEntryId: 'je-7' }, { journalEntryId: 'je-9' }]);
  });

  it('deleting an asset with posted months queues a delete for each entry it removed', async () => {
    await syncJournal('je-2');
    bridge.on('list_asset_depreciation', () => [{ period_date: '2025-05-31', amount: 100, posted: true }]);
    bridge.on('list_journal_ids_for_org', () => ['je-1', 'je-2', 'je-3', 'je-4']);
    bridge.on('delete_fixed_asset', () => {
      bridge.on('list_journal_ids_for_org', () => ['je-4', 'je-1']);
      return null;
    });
    await expect(deleteFixedAsset('asset-1', 'org-1')).resolves.toBeNull();
    expect(getSyncQueue().map(({ entity_id, action, data }) => [entity_id, action, data])).toEqual([
      ['je-2', 'delete', {}],
      ['je-3', 'delete', {}],
    ]);
  });

  it('deleting an asset without a posted month reads no journal', async () => {
    bridge.on('list_asset_depreciation', () => [{ period_date: '2025-05-31', amount: 100, posted: false }]);
    bridge.on('delete_fixed_asset', () => null);
    await deleteFixedAsset('asset-1', 'org-1');
    expect(bridge.argsOf('list_journal_ids_for_org')).toEqual([]);
    expect(getSyncQueue()).toEqual([]);
  });
});

describe('without a signed-in cloud account', () => {
  beforeEach(() => signOutOfCloud());

  it('writes queue nothing and ask the back end for no entry', async () => {
    bridge.on('create_invoice', () => ({ id: 'inv-1' }));
    bridge.on('create_journal_entry', () => ({ id: 'je-1' }));
    bridge.on('create_contact', () => ({ id: 'c1' }));
    bridge.on('record_bill_payment', () => 'paid');
    bridge.on('create_expense', () => ({ id: 'exp-1', journal_entry_id: 'je-2' }));
    bridge.on('run_depreciation', () => '1 jurnal penyusutan berhasil dibuat.');
    bridge.on('delete_fixed_asset', () => null);
    bridge.on('import_sample_json', () => 'Berhasil import data sampel');
    bridge.on('seed_sample_data', () => 'Data sampel berhasil dibuat!');
    bridge.on('stock_opname', () => ({ adjusted: 1, unchanged: 0, journal_entry_id: 'je-3' }));
    await createInvoice({ organization_id: 'org-1', contact_id: 'c1', date: '2025-06-01', due_date: '2025-06-30', lines: [] });
    await createJournalEntry({ organization_id: 'org-1', date: '2025-06-01', description: 'Modal', lines: [] });
    await importSampleJson('{}', 'org-1');
    await seedSampleData('org-1');
    await createContact({ organization_id: 'org-1', name: 'Budi', contact_type: 'customer' });
    await recordBillPayment('bill-1', 100, '2025-06-05', 'org-1');
    await createExpense({ organization_id: 'org-1', date: '2025-06-01', account_code: '5-1002', description: 'Listrik', amount: 1, is_paid: true });
    await runDepreciation('org-1', '2025-06-30');
    await deleteFixedAsset('asset-1', 'org-1');
    await stockOpname({ organization_id: 'org-1', items: [{ product_id: 'p1', physical_count: 7 }] });
    expect(localStorage.getItem('bukira-sync-queue')).toBeNull();
    expect(bridge.calls.map(({ cmd }) => cmd).filter((cmd) => !cmd.startsWith('plugin:'))).toEqual([
      'create_invoice',
      'create_journal_entry',
      'import_sample_json',
      'seed_sample_data',
      'create_contact',
      'record_bill_payment',
      'create_expense',
      'run_depreciation',
      'delete_fixed_asset',
      'stock_opname',
    ]);
  });
});

describe('sample loads', () => {
  // The books after a load: two accounts (one the load added), and a row of
  // every kind from the load, or kept from before it ("own-").
  const exported = (prefix: string) =>
    [
      ['account', 'acc-1-1000'],
      ['account', 'acc-4-9000'],
      ['contact', `${prefix}contact-01`],
      ['contact', 'own-contact'],
      ['product', `${prefix}product-01`],
      ['journal_entry', `${prefix}je-01`],
      ['journal_entry', 'own-je'],
      ['bill', `${prefix}bill-01`],
      ['invoice', `${prefix}inv-01`],
    ].map(([entity_type, entity_id]) => ({ entity_type, entity_id, action: 'create', data: { id: entity_id }, timestamp: 'T' }));
  const documentPayload = ({ invoiceId, billId }: Record<string, unknown>) => ({
    entity_type: invoiceId ? 'invoice' : 'bill',
    entity_id: invoiceId ?? billId,
    action: 'create',
    data: { id: invoiceId ?? billId, status: 'partial', payments: [] },
    timestamp: 'T',
  });

  // The chart before the load, and after it.
  const charts = (...after: string[]) => {
    let calls = 0;
    return () => (calls++ === 0 ? [chartAccount('1-1000')] : [chartAccount('1-1000'), ...after.map(chartAccount)]);
  };

  it.each([
    {
      load: 'a scenario',
      command: 'import_sample_json',
      run: () => importSampleJson('{"meta":1}', 'org-1'),
      prefix: '',
      added: ['4-9000'],
      queued: ['account:acc-4-9000', 'contact:contact-01', 'contact:own-contact', 'product:product-01', 'journal_entry:je-01', 'journal_entry:own-je', 'bill:bill-01', 'invoice:inv-01'],
    },
    {
      load: 'the demo business',
      command: 'seed_sample_data',
      run: () => seedSampleData('org-1'),
      prefix: 'seed-',
      added: [],
      queued: ['contact:seed-contact-01', 'product:seed-product-01', 'journal_entry:seed-je-01', 'bill:seed-bill-01', 'invoice:seed-inv-01'],
    },
  ])('$load queues what it wrote in one write, its documents as they stand', async ({ command, run, prefix, added, queued: expected }) => {
    bridge.on(command, () => 'Berhasil');
    bridge.on('list_accounts', charts(...added));
    bridge.on('export_all_for_sync', () => exported(prefix));
    bridge.on('get_invoice_sync_payload', documentPayload);
    bridge.on('get_bill_sync_payload', documentPayload);
    const writes = vi.spyOn(Storage.prototype, 'setItem');
    await expect(run()).resolves.toBe('Berhasil');
    expect(getSyncQueue().map((r) => `${r.entity_type}:${r.entity_id}`)).toEqual(expected);
    expect(getSyncQueue().every((r) => r.action === 'create' && r.organization_id === 'org-1')).toBe(true);
    expect(getSyncQueue().find((r) => r.entity_type === 'invoice')?.data).toEqual({ id: `${prefix}inv-01`, status: 'partial', payments: [] });
    expect(writes.mock.calls.filter(([key]) => key === 'bukira-sync-queue')).toHaveLength(1);
  });

  it('a refused load queues nothing and passes its text on', async () => {
    bridge.on('import_sample_json', refuse('Gagal parse JSON: EOF while parsing'));
    await expect(importSampleJson('{', 'org-1')).rejects.toBe('Gagal parse JSON: EOF while parsing');
    expect(getSyncQueue()).toEqual([]);
    expect(bridge.argsOf('export_all_for_sync')).toEqual([]);
  });

  it('a load whose rows cannot be read is still reported done', async () => {
    bridge.on('seed_sample_data', () => 'Data sampel berhasil dibuat!');
    bridge.on('export_all_for_sync', refuse('database is locked'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(seedSampleData('org-1')).resolves.toBe('Data sampel berhasil dibuat!');
    expect(getSyncQueue()).toEqual([]);
    expect(log).toHaveBeenCalledWith('[Sync] Failed to queue the loaded data:', expect.anything());
  });
});

describe('contacts', () => {
  it('a new contact is queued whole', async () => {
    const contact = { id: 'c1', name: 'Budi', outstanding_receivable: 0 };
    bridge.on('create_contact', () => contact);
    await createContact({ organization_id: 'org-1', name: 'Budi', contact_type: 'customer' });
    expect(getSyncQueue()).toMatchObject([{ entity_type: 'contact', entity_id: 'c1', action: 'create', data: contact }]);
  });

  it.each([
    [undefined, undefined, null, null],
    ['', '', null, null],
    ['bud', 'supplier', 'bud', 'supplier'],
  ])('search %j and type %j are sent as %j and %j', async (search, type, sentSearch, sentType) => {
    bridge.on('list_contacts', () => []);
    await listContacts('org-1', search, type);
    expect(bridge.argsOf('list_contacts')).toEqual([{ organizationId: 'org-1', search: sentSearch, contactType: sentType }]);
  });
});
