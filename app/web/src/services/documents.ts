// What sales invoices and purchase bills share: their status, the lines a new
// one is sent with, and the writes that post journal entries in the back end.
// After such a write the document is queued first, then every journal entry
// of the organisation, since the page never learns the ids of the entries the
// back end posted.
import { invoke } from './bridge';
import { syncAllJournals } from './journalSync';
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
  await syncAllJournals(input.organization_id);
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
  await syncAllJournals(organizationId);
  return status;
}
