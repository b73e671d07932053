// Expenses: an operating cost posted in one step against cash or payables.
import { invoke } from './bridge';
import { syncEntryOf } from './journalSync';

export interface Expense {
  id: string;
  organization_id: string;
  date: string;
  account_code: string;
  account_name: string;
  description: string;
  amount: number;
  is_paid: boolean;
  journal_entry_id: string;
  created_at: string;
}

export interface CreateExpenseInput {
  organization_id: string;
  date: string;
  account_code: string;
  description: string;
  amount: number;
  is_paid: boolean;
}

// The expense's entry is queued for synchronisation before the promise resolves.
export async function createExpense(input: CreateExpenseInput): Promise<Expense> {
  const expense = await invoke<Expense>('create_expense', { input });
  await syncEntryOf(expense.journal_entry_id);
  return expense;
}

// Newest date first.
export function listExpenses(organizationId: string): Promise<Expense[]> {
  return invoke<Expense[]>('list_expenses', { organizationId });
}
