// What sales invoices and purchase bills share: their status, the lines a new
// one is sent with, and the writes that post journal entries in the back end.
// After such a write the document is queued first, then the one entry the
// write posted (the page is not told its id; it is found by its source), in
// one write of the queue. The entry's record carries the stock its lines
// moved: no product is queued for it.
import { invoke } from './bridge';
import { postedEntryChange, syncPostedEntry } from './journalSync';
import type { RemoteEntity } from './organization';
import { queueSync, queueSyncAll, syncQueueActive, type Change } from './sync';

export type DocumentStatus = 'unpaid' | 'partial' | 'paid';

export type DocumentKind = 'invoice' | 'bill';

export interface CreateDocumentLineInput {
  product_id?: string | null;
  description: string;
  quantity: number;
  unit_price: number;
}

export async function createDocument<Doc extends { id: string }>(
  kind: DocumentKind,
  command: string,
  input: { organization_id: string; lines: readonly CreateDocumentLineInput[] },
): Promise<Doc> {
  const document = await invoke<Doc>(command, { input });
  const changes: Change[] = [{ entityType: kind, entityId: document.id, action: 'create', data: document }];
  const entry = await postedEntryChange(input.organization_id, kind, document.id);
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

// Queues the document as a payment left it, with the payment's amount and
// date. Never throws: the payment is stored whatever becomes of its record.
async function queuePaidDocument(kind: DocumentKind, documentId: string, amount: number, date: string): Promise<void> {
  if (!syncQueueActive()) return;
  try {
    const record = await documentRecord(kind, documentId);
    if (record === null) return;
    queueSync(kind, documentId, 'update', { ...(record.data as Record<string, unknown>), payment_amount: amount, payment_date: date });
  } catch (error) {
    console.error('[Sync] Failed to build the document sync payload:', error);
  }
}

// Resolves with the document's new status, "paid" or "partial".
export async function recordDocumentPayment(
  kind: DocumentKind,
  command: string,
  documentId: string,
  amount: number,
  date: string,
  organizationId: string,
): Promise<string> {
  const status = await invoke<string>(command, {
    input: { [`${kind}_id`]: documentId, amount, date, organization_id: organizationId },
  });
  await queuePaidDocument(kind, documentId, amount, date);
  await syncPostedEntry(organizationId, 'payment', documentId);
  return status;
}
