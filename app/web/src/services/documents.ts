// What sales invoices and purchase bills share: their status, the lines a new
// one is sent with, and the writes that post journal entries in the back end.
// After such a write the document is queued first, then the entries the write
// posted, by the ids it names, in one write of the queue. An entry's record
// carries the stock its lines moved: no product is queued for it.
import { invoke } from './bridge';
import { entryChangeOf, entryChangesOf } from './journalSync';
import type { RemoteEntity } from './organization';
import { queueSyncAll, syncQueueActive, type Change } from './syncQueue';

// "voided" once the document's own journal entry is voided.
export type DocumentStatus = 'unpaid' | 'partial' | 'paid' | 'voided';

export type DocumentKind = 'invoice' | 'bill';

export interface CreateDocumentLineInput {
  product_id?: string | null;
  description: string;
  quantity: number;
  unit_price: number;
}

// A new document names the entry it posted.
export async function createDocument<Doc extends { id: string; journal_entry_id: string | null }>(
  kind: DocumentKind,
  command: string,
  input: { organization_id: string; lines: readonly CreateDocumentLineInput[] },
): Promise<Doc> {
  const document = await invoke<Doc>(command, { input });
  const changes: Change[] = [{ entityType: kind, entityId: document.id, action: 'create', data: document }];
  const entry = await entryChangeOf(document.journal_entry_id);
  if (entry !== null) changes.push(entry);
  queueSyncAll(changes);
  return document;
}

// The document's record as it now stands: its row with its status, and every
// payment of it with its amount, date and journal entry. An installation that
// applies it stores each payment once, whatever came before it. Null when the
// document cannot be read.
export async function documentRecord(kind: DocumentKind, documentId: string): Promise<RemoteEntity | null> {
  return invoke<RemoteEntity | null>(`get_${kind}_sync_payload`, { [`${kind}Id`]: documentId });
}

// The change that queues the document as it now stands, with its payments;
// null when it cannot be read or nothing is queued. Never throws.
export async function documentChange(kind: DocumentKind, documentId: string): Promise<Change | null> {
  if (!syncQueueActive()) return null;
  try {
    const record = await documentRecord(kind, documentId);
    if (record !== null) return { entityType: kind, entityId: documentId, action: 'update', data: record.data };
  } catch (error) {
    console.error('[Sync] Failed to build the document sync payload:', error);
  }
  return null;
}

interface RecordedPayment {
  id: string;
  journal_entry_id: string | null;
}

function paymentsOf(record: RemoteEntity): RecordedPayment[] {
  const payments = (record.data as { payments?: unknown }).payments;
  return Array.isArray(payments) ? (payments as RecordedPayment[]) : [];
}

// The ids of the document's payments before a payment, or null when its
// record cannot be read (reported on the console).
async function paymentIdsBefore(kind: DocumentKind, documentId: string): Promise<Set<string> | null> {
  try {
    const record = await documentRecord(kind, documentId);
    return new Set(record === null ? [] : paymentsOf(record).map((payment) => payment.id));
  } catch (error) {
    console.error('[Sync] Failed to build the document sync payload:', error);
    return null;
  }
}

// Queues the document as a payment left it, with the payment's amount and
// date, and the entry of each payment it holds that `before` did not: the one
// the payment posted, named in the record. Without `before`, every payment's
// entry. Never throws: the payment is stored whatever becomes of its record.
async function queuePaidDocument(
  kind: DocumentKind,
  documentId: string,
  amount: number,
  date: string,
  before: Set<string> | null,
): Promise<void> {
  try {
    const record = await documentRecord(kind, documentId);
    if (record === null) return;
    const fresh = paymentsOf(record).filter((payment) => before === null || !before.has(payment.id));
    const entries = await entryChangesOf(fresh.flatMap((payment) => (payment.journal_entry_id ? [payment.journal_entry_id] : [])));
    const data = { ...(record.data as Record<string, unknown>), payment_amount: amount, payment_date: date };
    queueSyncAll([{ entityType: kind, entityId: documentId, action: 'update', data }, ...entries]);
  } catch (error) {
    console.error('[Sync] Failed to build the document sync payload:', error);
  }
}

// Resolves with the document's new status, "paid" or "partial". The reply
// names no entry: the payment's is the one its document's record names
// beside the payment, the one payment the record did not hold before.
export async function recordDocumentPayment(
  kind: DocumentKind,
  command: string,
  documentId: string,
  amount: number,
  date: string,
  organizationId: string,
): Promise<string> {
  const queued = syncQueueActive();
  const before = queued ? await paymentIdsBefore(kind, documentId) : null;
  const status = await invoke<string>(command, {
    input: { [`${kind}_id`]: documentId, amount, date, organization_id: organizationId },
  });
  if (queued) await queuePaidDocument(kind, documentId, amount, date, before);
  return status;
}
