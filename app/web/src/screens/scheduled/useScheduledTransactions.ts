import { useState } from 'react';
import { useAppStore } from '../../store/appStore';
import {
  createScheduledTransaction,
  deleteScheduledTransaction,
  listScheduledTransactions,
  runScheduledTransactions,
  type ScheduledTransaction,
} from '../../services/scheduled';
import { askYesNo } from '../../services/dialog';
import { useAmountRefusals } from '../../components/AmountInput';
import { useOrganizationList } from '../../components/useOrganizationList';
import { useSaving } from '../../components/useSaving';
import { canSave, firstOfMonth } from './scheduledRules';

// The organisation's monthly schedules, the run of those due with the notice
// it leaves, the deletion of a schedule, and the form of a new one. A save
// clears the description and the amount; the rest stays as chosen.
export function useScheduledTransactions() {
  const organization = useAppStore((s) => s.organization);
  const { items: list, reload: load } = useOrganizationList(listScheduledTransactions);
  const [view, setView] = useState<'list' | 'create'>('list');
  const [runMessage, setRunMessage] = useState<string | null>(null);

  const [saving, runSave] = useSaving();
  const [description, setDescription] = useState('');
  const [accountCode, setAccountCode] = useState('5-1002');
  const [amount, setAmount] = useState(0);
  const amounts = useAmountRefusals();
  const [dayOfMonth, setDayOfMonth] = useState(1);
  const [startDate, setStartDate] = useState(() => firstOfMonth());

  const runDue = async () => {
    if (!organization) return;
    try {
      setRunMessage(await runScheduledTransactions(organization.id));
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await load();
  };

  const remove = async (item: ScheduledTransaction) => {
    try {
      if (!(await askYesNo(`Hapus jadwal "${item.description}"?`, { title: 'Konfirmasi', kind: 'warning' }))) return;
      await deleteScheduledTransaction(item.id);
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await load();
  };

  const save = async () => {
    if (!organization || !canSave(description, amount, false)) return;
    await runSave(async () => {
      await createScheduledTransaction({
        organization_id: organization.id,
        description,
        account_code: accountCode,
        amount,
        frequency: 'monthly',
        day_of_month: dayOfMonth,
        start_date: startDate,
      });
      setView('list');
      setDescription('');
      setAmount(0);
      await load();
    });
  };

  const form = {
    description,
    setDescription,
    accountCode,
    setAccountCode,
    amount,
    setAmount,
    dayOfMonth,
    setDayOfMonth,
    startDate,
    setStartDate,
    reportRefusal: amounts.report,
    saving,
    canSave: canSave(description, amount, saving) && !amounts.refused,
    save,
  };
  return { list, view, setView, runMessage, runDue, remove, form };
}
