// Commands of the chart of accounts.
import { invoke } from './bridge';
import { queueSync, queueSyncAll, syncQueueActive, type Change } from './sync';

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

// Runs a write that may add accounts to the chart as it posts (the
// depreciation run and the stock count add their accounts on first need) and
// queues each account it added, whole, before the entries that use it.
// Resolves or rejects as the write does; never fails it for the queueing.
export async function withNewAccounts<T>(organizationId: string, write: () => Promise<T>): Promise<T> {
  if (!syncQueueActive()) return write();
  const { result, added } = await accountsAddedBy(organizationId, write);
  if (added !== null) queueSyncAll(added.map(accountCreated));
  return result;
}
