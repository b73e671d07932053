// Recurring (scheduled) transactions.
import { invoke } from './bridge';
import { withPostedEntries } from './journalSync';

export interface ScheduledTransaction {
  id: string;
  organization_id: string;
  description: string;
  account_code: string;
  account_name: string;
  amount: number;
  frequency: string;
  day_of_month: number;
  next_due_date: string;
  is_active: boolean;
  created_at: string;
}

export interface CreateScheduledInput {
  organization_id: string;
  description: string;
  account_code: string;
  amount: number;
  frequency: string;
  day_of_month: number;
  start_date: string;
}

export function listScheduledTransactions(organizationId: string): Promise<ScheduledTransaction[]> {
  return invoke<ScheduledTransaction[]>('list_scheduled_transactions', { organizationId });
}

export function createScheduledTransaction(input: CreateScheduledInput): Promise<ScheduledTransaction> {
  return invoke<ScheduledTransaction>('create_scheduled_transaction', { input });
}

export function deleteScheduledTransaction(scheduledId: string): Promise<null> {
  return invoke<null>('delete_scheduled_transaction', { scheduledId });
}

// Posts every due occurrence; replies "{} transaksi berulang berhasil diproses.".
// The posted entries are queued for synchronisation before the promise resolves.
export function runScheduledTransactions(organizationId: string): Promise<string> {
  return withPostedEntries(organizationId, ['scheduled'], () => invoke<string>('run_scheduled_transactions', { organizationId }));
}
