import { useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { createExpense, listExpenses } from '../../services/expenses';
import { useAmountRefusals } from '../../components/AmountInput';
import { useOrganizationList } from '../../components/useOrganizationList';
import { useSaving } from '../../components/useSaving';
import { localToday } from '../../components/localToday';
import { amountReason, canSave } from './expenseRules';

// The organisation's expenses with the list's page, and the form of a new
// expense. "Batal" keeps what was typed; a save clears the description and
// the amount, keeps the date, category and paid box, and reads the list again.
export function useExpenses() {
  const organization = useAppStore((s) => s.organization);
  const { items: expenses, setItems: setExpenses } = useOrganizationList(listExpenses);
  const [mode, setMode] = useState<'list' | 'create'>('list');
  const [page, setPage] = useState(1);

  const [saving, runSave] = useSaving();
  const [date, setDate] = useState(() => localToday());
  const [accountCode, setAccountCode] = useState('5-1002');
  const [description, setDescription] = useState('');
  const [amount, setAmount] = useState(0);
  const [isPaid, setIsPaid] = useState(true);
  const amounts = useAmountRefusals();

  const save = async () => {
    if (!organization || !canSave(description, amount, false) || amounts.refused) return;
    await runSave(async () => {
      await createExpense({
        organization_id: organization.id,
        date,
        account_code: accountCode,
        description,
        amount,
        is_paid: isPaid,
      });
      setMode('list');
      setDescription('');
      setAmount(0);
      setExpenses(await listExpenses(organization.id));
    });
  };

  const form = {
    date,
    setDate,
    accountCode,
    setAccountCode,
    description,
    setDescription,
    amount,
    setAmount,
    isPaid,
    setIsPaid,
    reportRefusal: amounts.report,
    saving,
    canSave: canSave(description, amount, saving) && !amounts.refused,
    saveReason: amountReason(amount),
    save,
  };
  return { expenses, page, setPage, mode, setMode, form };
}
