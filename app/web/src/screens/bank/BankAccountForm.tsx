import { useState } from 'react';
import { useAppStore } from '../../store/appStore';
import type { Organization } from '../../services/organization';
import { createBankAccount } from '../../services/bank';
import { FormActions } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { SelectField } from '../../components/SelectField';
import { chartOptions } from './bankRules';

// The form of a new bank account, tied to a cash or bank account of the chart.
export function useBankAccountForm(organization: Organization | null, reload: () => Promise<void>) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const [bankName, setBankName] = useState('');
  const [accountNumber, setAccountNumber] = useState('');
  const [chartAccount, setChartAccount] = useState('');

  const save = async () => {
    if (!organization || !name || !chartAccount) return;
    try {
      await createBankAccount({
        organization_id: organization.id,
        account_id: chartAccount,
        name,
        bank_name: bankName || null,
        account_number: accountNumber || null,
      });
    } catch (error) {
      // The form stays open with what was typed, so the user can mend it.
      window.alert(`Gagal: ${error}`);
      return;
    }
    setOpen(false);
    setName('');
    setBankName('');
    setAccountNumber('');
    await reload();
  };

  return { open, setOpen, name, setName, bankName, setBankName, accountNumber, setAccountNumber, chartAccount, setChartAccount, save };
}

export type BankAccountFormState = ReturnType<typeof useBankAccountForm>;

export default function BankAccountForm({ form }: { form: BankAccountFormState }) {
  const accounts = useAppStore((s) => s.accounts);
  return (
    <div className="card" style={{ marginBottom: 'var(--space-md)' }}>
      <div className="card-title">Rekening Baru</div>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(4, 1fr)', gap: 'var(--space-md)' }}>
        <TextField id="bank-name" label="Nama Rekening *" placeholder="BCA Utama" value={form.name} onChange={form.setName} />
        <TextField id="bank-bank-name" label="Nama Bank" placeholder="BCA" value={form.bankName} onChange={form.setBankName} />
        <TextField id="bank-number" label="No. Rekening" placeholder="1234567890" value={form.accountNumber} onChange={form.setAccountNumber} />
        <SelectField id="bank-chart" label="Akun COA *" value={form.chartAccount} onChange={form.setChartAccount}>
          <option value="">— Pilih Akun —</option>
          {chartOptions(accounts).map((account) => (
            <option key={account.id} value={account.id}>
              {account.code} — {account.name}
            </option>
          ))}
        </SelectField>
      </div>
      <FormActions
        saveLabel="Simpan"
        saving={false}
        disabled={!form.name || !form.chartAccount}
        onCancel={() => form.setOpen(false)}
        onSave={form.save}
        marginTop="var(--space-md)"
      />
    </div>
  );
}
