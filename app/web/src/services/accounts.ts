// Commands of the chart of accounts.
import { invoke } from './bridge';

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

export function listAccounts(organizationId: string): Promise<Account[]> {
  return invoke<Account[]>('list_accounts', { organizationId });
}
