// Commands of the chart of accounts.
import { invoke } from './bridge';
import { queueSync, type Change } from './syncQueue';

export type AccountType = 'asset' | 'liability' | 'equity' | 'revenue' | 'expense';

export interface Account {
  id: string;
  organization_id: string;
  code: string;
  name: string;
  account_type: AccountType | string;
  parent_id: string | null;
  is_active: boolean;
}

export interface CreateAccountInput {
  organization_id: string;
  code: string;
  name: string;
  account_type: string;
  parent_id?: string | null;
}

export function listAccounts(organizationId: string): Promise<Account[]> {
  return invoke<Account[]>('list_accounts', { organizationId });
}

// A new account is queued whole for synchronisation once the back end has stored it.
export async function createAccount(input: CreateAccountInput): Promise<Account> {
  const account = await invoke<Account>('create_account', { input });
  queueSync('account', account.id, 'create', account);
  return account;
}

// Runs a write that may add accounts to the chart and resolves with its
// result and the accounts it added: null when the chart could not be read
// before or after it (reported on the console). Rejects as the write does.
export async function accountsAddedBy<T>(organizationId: string, write: () => Promise<T>): Promise<{ result: T; added: Account[] | null }> {
  let before: Set<string> | null = null;
  try {
    before = new Set((await listAccounts(organizationId)).map((account) => account.id));
  } catch (error) {
    console.error('[Sync] Failed to find the new accounts:', error);
  }
  const result = await write();
  if (before === null) return { result, added: null };
  try {
    const known = before;
    return { result, added: (await listAccounts(organizationId)).filter((account) => !known.has(account.id)) };
  } catch (error) {
    console.error('[Sync] Failed to find the new accounts:', error);
    return { result, added: null };
  }
}

// An account as its creation is queued: whole.
export function accountCreated(account: Account): Change {
  return { entityType: 'account', entityId: account.id, action: 'create', data: account };
}
