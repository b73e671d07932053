// Bank accounts, statement lines, statement import and reconciliation.
import { invoke } from './bridge';

export interface BankAccount {
  id: string;
  organization_id: string;
  account_id: string;
  name: string;
  bank_name: string | null;
  account_number: string | null;
}

// Amounts are signed from the account's side: money in is positive.
export interface BankTransaction {
  id: string;
  bank_account_id: string;
  date: string;
  description: string;
  amount: number;
  reconciled: boolean;
  import_batch_id: string | null;
}

export interface CreateBankAccountInput {
  organization_id: string;
  account_id: string;
  name: string;
  bank_name: string | null;
  account_number: string | null;
}

export interface ReconciliationSummary {
  statement_balance: number;
  book_balance: number;
  difference: number;
  reconciled_count: number;
  outstanding_count: number;
  outstanding_amount: number;
}

// What a statement line that was not stored is: account information, a
// balance or a total; a movement that could not be read; a movement the
// account held already.
export type SkippedLineKind = 'no_movement' | 'movement' | 'already_imported';

// A statement line that gave no row, and why ("saldo awal, bukan mutasi").
export interface SkippedLine {
  line: number;
  reason: string;
  kind: SkippedLineKind;
}

// The balances the file states, which its movements made: the one before
// its first movement and the last. (A file whose movements do not make its
// balances is refused.)
export interface StatementBalance {
  opening_balance: number;
  closing_balance: number;
}

export interface BankImportResult {
  imported_count: number;
  skipped_count: number;
  transactions: BankTransaction[];
  // In file order; the first thousand when more lines were skipped.
  skipped_lines: SkippedLine[];
  not_imported_count: number;
  already_imported_count: number;
  balance: StatementBalance | null;
}

export function createBankAccount(input: CreateBankAccountInput): Promise<BankAccount> {
  return invoke<BankAccount>('create_bank_account', { input });
}

export function listBankAccounts(organizationId: string): Promise<BankAccount[]> {
  return invoke<BankAccount[]>('list_bank_accounts', { organizationId });
}

export function listBankTransactions(bankAccountId: string, page: number, pageSize: number): Promise<BankTransaction[]> {
  return invoke<BankTransaction[]>('list_bank_transactions', { bankAccountId, page, pageSize });
}

export function getReconciliationSummary(bankAccountId: string): Promise<ReconciliationSummary> {
  return invoke<ReconciliationSummary>('get_reconciliation_summary', { bankAccountId });
}

export function importBankStatement(bankAccountId: string, filePath: string): Promise<BankImportResult> {
  return invoke<BankImportResult>('import_bank_statement', { bankAccountId, filePath });
}

export function reconcileTransaction(bankTransactionId: string, journalEntryId: string): Promise<null> {
  return invoke<null>('reconcile_transaction', { bankTransactionId, journalEntryId });
}

export function unreconcileTransaction(bankTransactionId: string): Promise<null> {
  return invoke<null>('unreconcile_transaction', { bankTransactionId });
}
