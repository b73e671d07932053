// Commands of the chart of accounts.
import { invoke } from './bridge';
import { queueSync } from './sync';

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
