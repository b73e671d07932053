// Recurring (scheduled) transactions.
import { invoke } from './bridge';
import { runEntryChanges } from './journalSync';
import { queueSyncAll } from './syncQueue';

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

// Posts every due occurrence and resolves with its sentence, "{} transaksi
// berulang berhasil diproses.". The entries it posted are then taken and
// queued for synchronisation before the promise resolves.
export async function runScheduledTransactions(organizationId: string): Promise<string> {
  const message = await invoke<string>('run_scheduled_transactions', { organizationId });
  queueSyncAll(await runEntryChanges(organizationId, 'scheduled'));
  return message;
}
