// What sales invoices and purchase bills share: their status, the lines a new
// one is sent with, and the writes that post journal entries in the back end.
// After such a write the document is queued first, then the one entry the
// write posted (the page is not told its id; it is found by its source).
import { invoke } from './bridge';
import { syncPostedEntry } from './journalSync';
import { queueSync } from './sync';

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
  input: { organization_id: string },
): Promise<Doc> {
  const document = await invoke<Doc>(command, { input });
  queueSync(kind, document.id, 'create', document);
  await syncPostedEntry(input.organization_id, kind, document.id);
  return document;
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
  queueSync(kind, documentId, 'update', { payment_amount: amount, payment_date: date });
  await syncPostedEntry(organizationId, 'payment', documentId);
  return status;
}
