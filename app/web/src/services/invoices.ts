// Sales invoices and the payments received on them.
import { invoke } from './bridge';
import { createDocument, recordDocumentPayment, type CreateDocumentLineInput, type DocumentStatus } from './documents';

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
  // The entry it posted; null for one received without it.
  journal_entry_id: string | null;
  // What its payments put beyond its total (two installations settled it
  // between two synchronisations); 0 mostly.
  overpaid_amount: number;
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

export interface CreateInvoiceInput {
  organization_id: string;
  contact_id: string;
  date: string;
  due_date: string;
  notes?: string | null;
  lines: CreateDocumentLineInput[];
}

export function createInvoice(input: CreateInvoiceInput): Promise<Invoice> {
  return createDocument<Invoice>('invoice', 'create_invoice', input);
}

export function listInvoices(organizationId: string): Promise<Invoice[]> {
  return invoke<Invoice[]>('list_invoices', { organizationId });
}

// Resolves with the invoice's new status, "paid" or "partial".
export function recordInvoicePayment(invoiceId: string, amount: number, date: string, organizationId: string): Promise<string> {
  return recordDocumentPayment('invoice', 'record_invoice_payment', invoiceId, amount, date, organizationId);
}

export function getInvoiceDetail(invoiceId: string): Promise<InvoiceDetail> {
  return invoke<InvoiceDetail>('get_invoice_detail', { invoiceId });
}
