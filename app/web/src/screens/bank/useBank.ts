import { useCallback, useEffect, useState } from 'react';
import type { Organization } from '../../services/organization';
import {
  getReconciliationSummary,
  listBankAccounts,
  listBankTransactions,
  unreconcileTransaction,
  type BankAccount,
  type BankTransaction,
  type ReconciliationSummary,
} from '../../services/bank';
import { useReloadOnPull } from '../../store/reloadOnPull';
import { PAGE_SIZE } from './bankRules';

// The bank accounts, the chosen one (the first until the user picks another),
// and the chosen account's reconciliation summary and page of statement lines.
export function useBank(organization: Organization | null) {
  const [bankAccounts, setBankAccounts] = useState<BankAccount[]>([]);
  const [selected, setSelected] = useState('');
  const [lines, setLines] = useState<BankTransaction[]>([]);
  const [page, setPage] = useState(1);
  const [summary, setSummary] = useState<ReconciliationSummary | null>(null);

  const loadAccounts = useCallback(async () => {
    if (!organization) return;
    try {
      const list = await listBankAccounts(organization.id);
      setBankAccounts(list);
      if (list.length > 0) setSelected((current) => current || list[0].id);
    } catch (error) {
      console.error(error);
    }
  }, [organization]);

  const loadSelected = useCallback(async () => {
    if (!selected) return;
    try {
      setSummary(await getReconciliationSummary(selected));
    } catch (error) {
      console.error(error);
      setSummary(null);
    }
    try {
      setLines(await listBankTransactions(selected, page, PAGE_SIZE));
    } catch (error) {
      // The table keeps what it showed.
      console.error(error);
    }
  }, [selected, page]);

  useEffect(() => {
    void loadAccounts();
  }, [loadAccounts]);

  useEffect(() => {
    void loadSelected();
  }, [loadSelected]);

  // The book's side of the reconciliation follows the ledger a pull changed.
  useReloadOnPull(() => {
    void loadAccounts();
    void loadSelected();
  });

  const unmatch = async (line: BankTransaction) => {
    try {
      await unreconcileTransaction(line.id);
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await loadSelected();
  };

  return { bankAccounts, selected, setSelected, lines, page, setPage, summary, loadAccounts, loadSelected, unmatch };
}

export type Bank = ReturnType<typeof useBank>;
