// Expenses: an operating cost posted in one step against cash or payables.
import { invoke } from './bridge';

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

export function createExpense(input: CreateExpenseInput): Promise<Expense> {
  return invoke<Expense>('create_expense', { input });
}

// Newest date first.
export function listExpenses(organizationId: string): Promise<Expense[]> {
  return invoke<Expense[]>('list_expenses', { organizationId });
}
