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
import { getSyncQueue } from './syncQueue';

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

// What a pull applied between a write and its queueing brings: `count`
// entries of another installation, numbered after every entry the write
// posted, as the journal lists them, highest number first.
const pulled = (count: number) =>
  Array.from({ length: count }, (_, i) => ({ id: `pulled-${i}`, entry_number: 200 - i, source_type: 'manual', source_id: null, lines: [] }));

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

  // The entry was looked for among the newest 20 after the save: a pull of
  // more between the two left it unqueued, and the other installation never
  // got the sale in its ledger.
  it.each([
    ['invoice', () => createInvoice(invoiceInput), 'create_invoice'],
    ['bill', () => createBill({ ...invoiceInput, lines: [] }), 'create_bill'],
  ])('regression: a new %s is queued first, then the entry its reply names, whatever a pull brought meanwhile', async (type, create, command) => {
    bridge.on(command, () => {
      bridge.on('list_journal_entries', () => pulled(25));
      return { id: `${type}-1`, journal_entry_id: 'je-9' };
    });
    await expect(create()).resolves.toEqual({ id: `${type}-1`, journal_entry_id: 'je-9' });
    expect(queued()).toEqual([`${type}:${type}-1:create`, 'journal_entry:je-9:create']);
    expect(bridge.argsOf('get_journal_sync_payload')).toEqual([{ journalEntryId: 'je-9' }]);
    expect(bridge.argsOf('list_journal_entries')).toEqual([]);
  });

  it('a bill resolves and stays queued when its entry cannot be read', async () => {
    bridge.on('create_bill', () => ({ id: 'bill-1', journal_entry_id: 'je-9' }));
    bridge.on('get_journal_sync_payload', refuse('database is locked'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(createBill({ ...invoiceInput, lines: [] })).resolves.toEqual({ id: 'bill-1', journal_entry_id: 'je-9' });
    expect(queued()).toEqual(['bill:bill-1:create']);
    expect(log).toHaveBeenCalledWith('[Sync] Failed to build journal sync payload:', 'database is locked');
  });

  // A payment as the document's record names it.
  const payment = (id: string, amount: number, journal_entry_id: string) => ({ id, amount, date: '2025-06-05', journal_entry_id });
  // The document as the engine reads it: its payments, oldest first.
  const documentPayload = (type: string, id: string, status: string, payments = [payment('pay-1', 250000, 'je-5')]) => ({
    entity_type: type,
    entity_id: id,
    action: 'create',
    data: { id, organization_id: 'org-1', status, payments },
    timestamp: '2025-06-05T00:00:00+00:00',
  });

  // The payment's entry was looked for among the newest 20 entries too: a
  // pull of more left the paid document waiting for it on the other side.
  it.each([
    ['invoice', () => recordInvoicePayment('invoice-1', 250000, '2025-06-05', 'org-1'), 'record_invoice_payment', 'invoice_id', 'invoiceId'],
    ['bill', () => recordBillPayment('bill-1', 250000, '2025-06-05', 'org-1'), 'record_bill_payment', 'bill_id', 'billId'],
  ])('regression: an %s payment queues the document as it left it, then the entry of the one payment it added', async (type, pay, command, idKey, payloadKey) => {
    const earlier = payment('pay-0', 100000, 'je-3');
    // Another installation's payment, pulled before this one: already queued there.
    bridge.on(`get_${type}_sync_payload`, () => documentPayload(type, `${type}-1`, 'partial', [earlier]));
    bridge.on(command, () => {
      bridge.on(`get_${type}_sync_payload`, () => documentPayload(type, `${type}-1`, 'partial', [earlier, payment('pay-1', 250000, 'je-5')]));
      bridge.on('list_journal_entries', () => pulled(25));
      return 'partial';
    });
    await expect(pay()).resolves.toBe('partial');
    expect(bridge.argsOf(command)).toEqual([
      { input: { [idKey]: `${type}-1`, amount: 250000, date: '2025-06-05', organization_id: 'org-1' } },
    ]);
    expect(bridge.argsOf(`get_${type}_sync_payload`)).toEqual([{ [payloadKey]: `${type}-1` }, { [payloadKey]: `${type}-1` }]);
    expect(queued()).toEqual([`${type}:${type}-1:update`, 'journal_entry:je-5:create']);
    expect(getSyncQueue()[0].data).toEqual({
      ...documentPayload(type, `${type}-1`, 'partial', [earlier, payment('pay-1', 250000, 'je-5')]).data,
      payment_amount: 250000,
      payment_date: '2025-06-05',
    });
    expect(bridge.argsOf('get_journal_sync_payload')).toEqual([{ journalEntryId: 'je-5' }]);
    expect(bridge.argsOf('list_journal_entries')).toEqual([]);
  });

  it('a payment on a document whose record could not be read before it queues the entry of every payment the record then names', async () => {
    bridge.on('get_invoice_sync_payload', refuse('database is locked'));
    bridge.on('record_invoice_payment', () => {
      bridge.on('get_invoice_sync_payload', () =>
        documentPayload('invoice', 'invoice-1', 'paid', [payment('pay-0', 100000, 'je-3'), payment('pay-1', 150000, 'je-5')]),
      );
      return 'paid';
    });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(recordInvoicePayment('invoice-1', 150000, '2025-06-05', 'org-1')).resolves.toBe('paid');
    expect(queued()).toEqual(['invoice:invoice-1:update', 'journal_entry:je-3:create', 'journal_entry:je-5:create']);
    expect(log).toHaveBeenCalledWith('[Sync] Failed to build the document sync payload:', 'database is locked');
  });

  it('a payment whose document cannot be read after it is still stored, and nothing is queued', async () => {
    bridge.on('get_invoice_sync_payload', () => documentPayload('invoice', 'invoice-1', 'unpaid', []));
    bridge.on('record_invoice_payment', () => {
      bridge.on('get_invoice_sync_payload', refuse('database is locked'));
      return 'paid';
    });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(recordInvoicePayment('invoice-1', 250000, '2025-06-05', 'org-1')).resolves.toBe('paid');
    expect(getSyncQueue()).toEqual([]);
    expect(log).toHaveBeenCalledWith('[Sync] Failed to build the document sync payload:', 'database is locked');
  });

  it('a refused write queues nothing and passes the text on', async () => {
    bridge.on('create_invoice', refuse('Akun Piutang Usaha (1-3000) tidak ditemukan'));
    await expect(createInvoice(invoiceInput)).rejects.toBe('Akun Piutang Usaha (1-3000) tidak ditemukan');
    bridge.on('get_bill_sync_payload', () => documentPayload('bill', 'bill-1', 'paid'));
    bridge.on('record_bill_payment', refuse('Tagihan sudah lunas, tidak bisa dibayar ulang.'));
    await expect(recordBillPayment('bill-1', 1000, '2025-06-05', 'org-1')).rejects.toBe('Tagihan sudah lunas, tidak bisa dibayar ulang.');
    expect(getSyncQueue()).toEqual([]);
    expect(bridge.argsOf('get_journal_sync_payload')).toEqual([]);
  });

  // The invoice's create, still queued, takes the paid state in: a create
  // that still said "unpaid" would come back from the cloud and be applied.
  it('regression: a payment folded into its invoice\'s queued create keeps the invoice paid', async () => {
    bridge.on('create_invoice', () => ({ id: 'inv-1', invoice_number: 'INV-0001', status: 'unpaid', contact_name: 'Bu Sari', journal_entry_id: 'je-1' }));
    bridge.on('get_invoice_sync_payload', () => documentPayload('invoice', 'inv-1', 'unpaid', []));
    bridge.on('record_invoice_payment', () => {
      bridge.on('get_invoice_sync_payload', () => documentPayload('invoice', 'inv-1', 'paid'));
      return 'paid';
    });
    await createInvoice(invoiceInput);
    await recordInvoicePayment('inv-1', 250000, '2025-06-05', 'org-1');
    // The invoice's record moves behind its own entry, where its newest change belongs.
    expect(getSyncQueue()).toMatchObject([
      { entity_type: 'journal_entry', entity_id: 'je-1' },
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
      { entity_type: 'journal_entry', entity_id: 'je-5' },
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
      reply: { id: 'doc-1', journal_entry_id: 'je-9' },
      run: () => createInvoice({ ...head, lines: [line('p1'), line(null)] }),
      queued: ['invoice:doc-1:create', 'journal_entry:je-9:create'],
    },
    {
      write: 'an inventory bill at a new price',
      command: 'create_bill',
      reply: { id: 'doc-1', journal_entry_id: 'je-9' },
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
    { write: 'a journal entry', command: 'create_journal_entry', reply: { id: 'je-15', lines: [] }, run: () => createJournalEntry({ organization_id: 'org-1', date: '2025-06-01', description: 'Modal', lines: [] }), queued: ['journal_entry:je-15:create'] },
  ])('$write queues the entry its reply names, whatever a pull brought meanwhile', async ({ command, reply, run, queued: expected }) => {
    bridge.on(command, () => {
      bridge.on('list_journal_entries', () => pulled(25));
      return reply;
    });
    await expect(run()).resolves.toEqual(reply);
    expect(queued()).toEqual(expected);
    expect(bridge.argsOf('list_journal_entries')).toEqual([]);
  });

  // A run replies its sentence only: the entries it posted are taken after
  // it, with those of any earlier run of its kind whose reply never reached
  // the page, and queued in the order taken.
  it.each([
    {
      write: 'a depreciation run',
      run: () => runDepreciation('org-1', '2025-06-30'),
      command: 'run_depreciation',
      kind: 'depreciation',
      sentence: '2 jurnal penyusutan berhasil dibuat.',
      taken: ['je-98', 'je-100', 'je-101'],
    },
    {
      write: 'a recurring run of more entries than a page of the journal',
      run: () => runScheduledTransactions('org-1'),
      command: 'run_scheduled_transactions',
      kind: 'scheduled',
      sentence: '120 transaksi berulang berhasil diproses.',
      taken: numbered(220, 101, 'scheduled').map(({ id }) => id).reverse(),
    },
    {
      write: 'a run that posted nothing',
      run: () => runScheduledTransactions('org-1'),
      command: 'run_scheduled_transactions',
      kind: 'scheduled',
      sentence: '0 transaksi berulang berhasil diproses.',
      taken: [],
    },
  ])('$write resolves with its sentence and queues the entries taken after it, in order', async ({ run, command, kind, sentence, taken }) => {
    bridge.on(command, () => {
      bridge.on('list_journal_entries', () => pulled(25));
      bridge.on('take_run_entries', () => taken);
      return sentence;
    });
    await expect(run()).resolves.toBe(sentence);
    expect(bridge.argsOf('take_run_entries')).toEqual([{ organizationId: 'org-1', kind }]);
    expect(queued()).toEqual(taken.map((id) => `journal_entry:${id}:create`));
    expect(bridge.argsOf('get_journal_sync_payload')).toEqual(taken.map((journalEntryId) => ({ journalEntryId })));
    expect(bridge.argsOf('list_journal_entries')).toEqual([]);
  });

  it.each([
    {
      write: 'a depreciation run',
      command: 'run_depreciation',
      reply: '1 jurnal penyusutan berhasil dibuat.',
      run: () => runDepreciation('org-1', '2025-06-30'),
      added: ['5-3000', '1-7001'],
    },
    {
      write: 'a stock count',
      command: 'stock_opname',
      reply: { adjusted: 1, unchanged: 0, journal_entry_id: 'je-5' },
      run: () => stockOpname({ organization_id: 'org-1', items: [] }),
      added: ['5-4000'],
    },
  ])('$write queues the accounts it added, whole, before its entry, in one write', async ({ command, reply, run, added }) => {
    bridge.on(command, () => {
      bridge.on('list_accounts', () => [chartAccount('1-1000'), ...added.map(chartAccount)]);
      return reply;
    });
    bridge.on('take_run_entries', () => ['je-5']);
    const writes = vi.spyOn(Storage.prototype, 'setItem');
    await run();
    expect(queued()).toEqual([...added.map((code) => `account:acc-${code}:create`), 'journal_entry:je-5:create']);
    expect(getSyncQueue()[0].data).toEqual(chartAccount(added[0]));
    expect(writes.mock.calls.filter(([key]) => key === 'bukira-sync-queue')).toHaveLength(1);
  });

  it.each([
    { failing: 'take_run_entries', log: '[Sync] Failed to take the entries of the run:' },
    { failing: 'get_journal_sync_payload', log: '[Sync] Failed to build journal sync payload:' },
  ])('a run whose entries cannot be taken or read ($failing) still resolves with its sentence', async ({ failing, log: logged }) => {
    bridge.on('run_depreciation', () => '1 jurnal penyusutan berhasil dibuat.');
    bridge.on('take_run_entries', () => ['je-5']);
    bridge.on(failing, refuse('database is locked'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(runDepreciation('org-1', '2025-06-30')).resolves.toBe('1 jurnal penyusutan berhasil dibuat.');
    expect(getSyncQueue()).toEqual([]);
    expect(log).toHaveBeenCalledWith(logged, 'database is locked');
  });

  it('a refused run passes its text on and queues nothing', async () => {
    bridge.on('run_scheduled_transactions', refuse('Akun Kas tidak ditemukan'));
    await expect(runScheduledTransactions('org-1')).rejects.toBe('Akun Kas tidak ditemukan');
    expect(getSyncQueue()).toEqual([]);
  });

  // The reply names the reversal and the document the void changed: nothing
  // is looked for among the newest entries.
  it.each([
    ['a manual entry', null, null, []],
    ['an invoice payment', 'invoice', 'inv-1', ['invoice:inv-1:update']],
    ['a bill', 'bill', 'bill-1', ['bill:bill-1:update']],
  ])('the void of %s queues the voided entry as it now stands, its reversal and its document, in one write', async (_, kind, id, document) => {
    await syncJournal('je-7');
    const voided = { reversal_entry_id: 'je-9', document_type: kind, document_id: id };
    bridge.on('delete_journal_entry', () => voided);
    bridge.on(`get_${kind}_sync_payload`, () => ({ entity_type: kind, entity_id: id, action: 'create', data: { id, status: 'unpaid', payments: [] }, timestamp: 'T' }));
    const writes = vi.spyOn(Storage.prototype, 'setItem');
    await expect(deleteJournalEntry('je-7')).resolves.toEqual(voided);
    expect(queued()).toEqual(['journal_entry:je-7:create', 'journal_entry:je-9:create', ...document]);
    expect(writes.mock.calls.filter(([key]) => key === 'bukira-sync-queue')).toHaveLength(1);
    if (kind !== null) expect(getSyncQueue()[2].data).toEqual({ id, status: 'unpaid', payments: [] });
    expect(bridge.argsOf('list_journal_entries')).toEqual([]);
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

  it('writes queue nothing and ask the back end for no entry, but runs still have theirs taken', async () => {
    bridge.on('create_invoice', () => ({ id: 'inv-1' }));
    bridge.on('create_journal_entry', () => ({ id: 'je-1' }));
    bridge.on('create_contact', () => ({ id: 'c1' }));
    bridge.on('record_bill_payment', () => 'paid');
    bridge.on('create_expense', () => ({ id: 'exp-1', journal_entry_id: 'je-2' }));
    bridge.on('run_depreciation', () => '1 jurnal penyusutan berhasil dibuat.');
    bridge.on('run_scheduled_transactions', () => '1 transaksi berulang berhasil diproses.');
    // What the runs posted is taken all the same, and dropped.
    bridge.on('take_run_entries', ({ kind }) => [`je-${kind as string}`]);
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
    await expect(runDepreciation('org-1', '2025-06-30')).resolves.toBe('1 jurnal penyusutan berhasil dibuat.');
    await expect(runScheduledTransactions('org-1')).resolves.toBe('1 transaksi berulang berhasil diproses.');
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
      'take_run_entries',
      'run_scheduled_transactions',
      'take_run_entries',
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
