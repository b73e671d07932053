// Purchase bills and the payments made on them.
import { invoke } from './bridge';
import { createDocument, recordDocumentPayment, type CreateDocumentLineInput, type DocumentStatus } from './documents';

export interface Bill {
  id: string;
  organization_id: string;
  bill_number: string;
  contact_id: string;
  contact_name: string | null;
  date: string;
  due_date: string;
  status: DocumentStatus | string;
  total_amount: number;
  category: string | null;
  notes: string | null;
  created_at: string;
  // The entry it posted; null for one received without it.
  journal_entry_id: string | null;
  // What its payments put beyond its total (two installations settled it
  // between two synchronisations); 0 mostly.
  overpaid_amount: number;
}

export interface BillPayment {
  id: string;
  bill_id: string;
  amount: number;
  date: string;
  notes: string | null;
  created_at: string;
}

export interface BillDetail {
  bill: Bill;
  payments: BillPayment[];
  total_paid: number;
  remaining: number;
}

export interface CreateBillInput {
  organization_id: string;
  contact_id: string;
  date: string;
  due_date: string;
  notes?: string | null;
  // "expense" when absent.
  category?: string | null;
  // false when absent.
  is_paid?: boolean | null;
  lines: CreateDocumentLineInput[];
}

export function createBill(input: CreateBillInput): Promise<Bill> {
  return createDocument<Bill>('bill', 'create_bill', input);
}

export function listBills(organizationId: string): Promise<Bill[]> {
  return invoke<Bill[]>('list_bills', { organizationId });
}

// Resolves with the bill's new status, "paid" or "partial".
export function recordBillPayment(billId: string, amount: number, date: string, organizationId: string): Promise<string> {
  return recordDocumentPayment('bill', 'record_bill_payment', billId, amount, date, organizationId);
}

export function getBillDetail(billId: string): Promise<BillDetail> {
  return invoke<BillDetail>('get_bill_detail', { billId });
}

// The unit price to propose for a new purchase of the product: its newest
// bill price, else its average cost.
export function getLastPurchasePrice(productId: string): Promise<number> {
  return invoke<number>('get_last_purchase_price', { productId });
}
