// The command wrappers that queue change records after their writes, and the
// rules for sending optional arguments.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, refuse, type FakeBridge } from '../test/bridgeFake';
import { createBill, recordBillPayment } from './bills';
import { createContact, listContacts } from './contacts';
import { createInvoice, recordInvoicePayment } from './invoices';
import { syncAllJournals, syncJournal } from './journalSync';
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

beforeEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
  bridge = installFakeBridge({
    list_journal_ids_for_org: () => ['je-1', 'je-2'],
    get_journal_sync_payload: ({ journalEntryId }) => (journalEntryId === 'gone' ? null : payload(journalEntryId as string)),
  });
});

describe('journal queueing', () => {
  it('queues the payload\'s id and data as a create, and nothing for a vanished entry', async () => {
    await syncJournal('je-7');
    await syncJournal('gone');
    expect(getSyncQueue()).toMatchObject([{ entity_type: 'journal_entry', entity_id: 'je-7', action: 'create', data: { id: 'je-7', lines: [] } }]);
  });

  it('never throws, and logs what failed', async () => {
    bridge.on('get_journal_sync_payload', refuse('database is locked'));
    bridge.on('list_journal_ids_for_org', refuse('no such table: journal_entries'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await syncJournal('je-1');
    await syncAllJournals('org-1');
    expect(log.mock.calls.map((call) => call[0])).toEqual([
      '[Sync] Failed to build journal sync payload:',
      '[Sync] Failed to sync all journals:',
    ]);
  });
});

describe('documents', () => {
  const invoiceInput = { organization_id: 'org-1', contact_id: 'c1', date: '2025-06-01', due_date: '2025-06-30', lines: [] };

  it('an invoice is queued first, then every journal entry in id-list order', async () => {
    bridge.on('create_invoice', () => ({ id: 'inv-1', invoice_number: 'INV-0001' }));
    const invoice = await createInvoice(invoiceInput);
    expect(invoice.id).toBe('inv-1');
    expect(queued()).toEqual(['invoice:inv-1:create', 'journal_entry:je-1:create', 'journal_entry:je-2:create']);
    expect(bridge.argsOf('list_journal_ids_for_org')).toEqual([{ organizationId: 'org-1' }]);
  });

  it('a bill resolves and stays queued when listing the entries fails', async () => {
    bridge.on('create_bill', () => ({ id: 'bill-1' }));
    bridge.on('list_journal_ids_for_org', refuse('database is locked'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(createBill({ ...invoiceInput, lines: [] })).resolves.toEqual({ id: 'bill-1' });
    expect(queued()).toEqual(['bill:bill-1:create']);
  });

  it.each([
    ['invoice', () => recordInvoicePayment('invoice-1', 250000, '2025-06-05', 'org-1'), 'record_invoice_payment', 'invoice_id'],
    ['bill', () => recordBillPayment('bill-1', 250000, '2025-06-05', 'org-1'), 'record_bill_payment', 'bill_id'],
  ])('an %s payment queues only the amount and date as an update', async (type, pay, command, idKey) => {
    bridge.on(command, () => 'partial');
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
    expect(getSyncQueue()).toHaveLength(3);
  });

  it('a refused write queues nothing and passes the text on', async () => {
    bridge.on('create_invoice', refuse('Akun Piutang Usaha (1-3000) tidak ditemukan'));
    await expect(createInvoice(invoiceInput)).rejects.toBe('Akun Piutang Usaha (1-3000) tidak ditemukan');
    expect(getSyncQueue()).toEqual([]);
    expect(bridge.argsOf('list_journal_ids_for_org')).toEqual([]);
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
