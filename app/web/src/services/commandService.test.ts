// The command wrappers that queue change records after their writes, and the
// rules for sending optional arguments.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, refuse, type FakeBridge } from '../test/bridgeFake';
import { signInToCloud, signOutOfCloud } from '../test/cloudSignIn';
import { createBill, recordBillPayment } from './bills';
import { createContact, listContacts } from './contacts';
import { createInvoice, recordInvoicePayment } from './invoices';
import { createJournalEntry } from './journal';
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

// The newest entries as the journal lists them, highest number first.
const listed = (...entries: [string, string, string][]) =>
  entries.map(([id, source_type, source_id], i) => ({ id, entry_number: 100 - i, source_type, source_id, lines: [] }));

beforeEach(async () => {
  localStorage.clear();
  vi.restoreAllMocks();
  bridge = installFakeBridge({
    get_journal_sync_payload: ({ journalEntryId }) => (journalEntryId === 'gone' ? null : payload(journalEntryId as string)),
    list_journal_entries: () => [],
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

  it.each([
    ['invoice', () => recordInvoicePayment('invoice-1', 250000, '2025-06-05', 'org-1'), 'record_invoice_payment', 'invoice_id'],
    ['bill', () => recordBillPayment('bill-1', 250000, '2025-06-05', 'org-1'), 'record_bill_payment', 'bill_id'],
  ])('an %s payment queues the amount and date as an update, and its newest payment entry', async (type, pay, command, idKey) => {
    bridge.on(command, () => 'partial');
    bridge.on('list_journal_entries', () =>
      listed(['je-5', 'payment', `${type}-1`], ['je-4', 'payment', `${type}-1`], ['je-3', type, `${type}-1`]),
    );
    await expect(pay()).resolves.toBe('partial');
    expect(bridge.argsOf(command)).toEqual([
      { input: { [idKey]: `${type}-1`, amount: 250000, date: '2025-06-05', organization_id: 'org-1' } },
    ]);
    expect(getSyncQueue()[0]).toMatchObject({
      entity_type: type,
      entity_id: `${type}-1`,
      action: 'update',
      data: { payment_amount: 250000, payment_date: '2025-06-05' },
    });
    expect(queued()).toEqual([`${type}:${type}-1:update`, 'journal_entry:je-5:create']);
  });

  it('a refused write queues nothing and passes the text on', async () => {
    bridge.on('create_invoice', refuse('Akun Piutang Usaha (1-3000) tidak ditemukan'));
    await expect(createInvoice(invoiceInput)).rejects.toBe('Akun Piutang Usaha (1-3000) tidak ditemukan');
    expect(getSyncQueue()).toEqual([]);
    expect(bridge.argsOf('list_journal_entries')).toEqual([]);
  });

  it('a second save of the same invoice leaves one record of it', async () => {
    bridge.on('create_invoice', () => ({ id: 'inv-1', invoice_number: 'INV-0001', status: 'unpaid' }));
    bridge.on('record_invoice_payment', () => 'paid');
    await createInvoice(invoiceInput);
    await recordInvoicePayment('inv-1', 5000, '2025-06-05', 'org-1');
    expect(getSyncQueue()).toMatchObject([
      { entity_type: 'invoice', entity_id: 'inv-1', action: 'create', data: { invoice_number: 'INV-0001', payment_amount: 5000, payment_date: '2025-06-05' } },
    ]);
  });
});

describe('without a signed-in cloud account', () => {
  beforeEach(() => signOutOfCloud());

  it('writes queue nothing and ask the back end for no entry', async () => {
    bridge.on('create_invoice', () => ({ id: 'inv-1' }));
    bridge.on('create_journal_entry', () => ({ id: 'je-1' }));
    bridge.on('create_contact', () => ({ id: 'c1' }));
    bridge.on('record_bill_payment', () => 'paid');
    await createInvoice({ organization_id: 'org-1', contact_id: 'c1', date: '2025-06-01', due_date: '2025-06-30', lines: [] });
    await createJournalEntry({ organization_id: 'org-1', date: '2025-06-01', description: 'Modal', lines: [] });
    await createContact({ organization_id: 'org-1', name: 'Budi', contact_type: 'customer' });
    await recordBillPayment('bill-1', 100, '2025-06-05', 'org-1');
    expect(localStorage.getItem('bukira-sync-queue')).toBeNull();
    expect(bridge.calls.map(({ cmd }) => cmd).filter((cmd) => !cmd.startsWith('plugin:'))).toEqual(['create_invoice', 'create_journal_entry', 'create_contact', 'record_bill_payment']);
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
