// Sales invoices and the payments received on them.
import { invoke } from './bridge';
import { syncAllJournals } from './journalSync';
import { queueSync } from './sync';

export type DocumentStatus = 'unpaid' | 'partial' | 'paid';

export interface InvoiceLine {
  id: string;
  product_id: string | null;
  product_name: string | null;
  description: string;
  quantity: number;
  unit_price: number;
  amount: number;
}

export interface Invoice {
  id: string;
  organization_id: string;
  invoice_number: string;
  contact_id: string;
  contact_name: string | null;
  date: string;
  due_date: string;
  status: DocumentStatus | string;
  total_amount: number;
  notes: string | null;
  lines: InvoiceLine[];
  created_at: string;
}

export interface InvoicePayment {
  id: string;
  invoice_id: string;
  amount: number;
  date: string;
  created_at: string;
}

export interface InvoiceDetail {
  invoice: Invoice;
  payments: InvoicePayment[];
  total_paid: number;
  remaining: number;
}

export interface CreateInvoiceLineInput {
  product_id?: string | null;
  description: string;
  quantity: number;
  unit_price: number;
}

export interface CreateInvoiceInput {
  organization_id: string;
  contact_id: string;
  date: string;
  due_date: string;
  notes?: string | null;
  lines: CreateInvoiceLineInput[];
}

// The invoice is queued first, then every journal entry of the organisation,
// since the page never learns the ids of the entries the back end posted.
export async function createInvoice(input: CreateInvoiceInput): Promise<Invoice> {
  const invoice = await invoke<Invoice>('create_invoice', { input });
  queueSync('invoice', invoice.id, 'create', invoice);
  await syncAllJournals(input.organization_id);
  return invoice;
}

export function listInvoices(organizationId: string): Promise<Invoice[]> {
  return invoke<Invoice[]>('list_invoices', { organizationId });
}

// Resolves with the invoice's new status, "paid" or "partial".
export async function recordInvoicePayment(
  invoiceId: string,
  amount: number,
  date: string,
  organizationId: string,
): Promise<string> {
  const status = await invoke<string>('record_invoice_payment', {
    input: { invoice_id: invoiceId, amount, date, organization_id: organizationId },
  });
  queueSync('invoice', invoiceId, 'update', { payment_amount: amount, payment_date: date });
  await syncAllJournals(organizationId);
  return status;
}

export function getInvoiceDetail(invoiceId: string): Promise<InvoiceDetail> {
  return invoke<InvoiceDetail>('get_invoice_detail', { invoiceId });
}
