import type { Account } from '../../services/accounts';

export const ACCOUNT_GROUPS: { type: string; label: string }[] = [
  { type: 'asset', label: 'Aset' },
  { type: 'liability', label: 'Liabilitas' },
  { type: 'equity', label: 'Ekuitas' },
  { type: 'revenue', label: 'Pendapatan' },
  { type: 'expense', label: 'Beban' },
];

export interface AccountGroup {
  type: string;
  label: string;
  accounts: Account[];
}

// The accounts split by type in the fixed group order, keeping the list's own
// (code) order inside each group; an unknown type belongs to no group.
export function groupAccounts(accounts: Account[]): AccountGroup[] {
  return ACCOUNT_GROUPS.map((group) => ({
    ...group,
    accounts: accounts.filter((account) => account.account_type === group.type),
  }));
}
