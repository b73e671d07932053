import { useEffect, useMemo, useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { createAccount } from '../../services/accounts';
import { useSaving } from '../../components/useSaving';
import { groupAccounts } from './accountGroups';

// The chart as the store holds it (read again when the screen opens), in its
// groups, and the form of a new account, which reads the chart again once
// the account is made.
export function useChartOfAccounts() {
  const organization = useAppStore((s) => s.organization);
  const accounts = useAppStore((s) => s.accounts);
  const refreshAccounts = useAppStore((s) => s.refreshAccounts);

  const [formOpen, setFormOpen] = useState(false);
  const [code, setCode] = useState('');
  const [name, setName] = useState('');
  const [type, setType] = useState('expense');
  const [saving, runSave] = useSaving();

  useEffect(() => {
    void refreshAccounts();
  }, [refreshAccounts]);

  const groups = useMemo(() => groupAccounts(accounts), [accounts]);

  const save = async () => {
    if (!organization || code === '' || name === '') return;
    await runSave(async () => {
      await createAccount({ organization_id: organization.id, code, name, account_type: type });
      setCode('');
      setName('');
      setType('expense');
      setFormOpen(false);
      await refreshAccounts();
    });
  };

  const form = { open: formOpen, setOpen: setFormOpen, code, setCode, name, setName, type, setType, saving, save };
  return { accounts, groups, form };
}
