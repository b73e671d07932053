import type { Account } from '../services/accounts';

interface AccountSelectProps {
  accounts: Account[];
  value: string;
  onChange: (accountId: string) => void;
  className?: string;
  ariaLabel?: string;
}

// The shared account drop-down: "— Pilih Akun —" first, then one option per account.
export function AccountSelect({ accounts, value, onChange, className = 'form-input', ariaLabel }: AccountSelectProps) {
  return (
    <select className={className} value={value} aria-label={ariaLabel} onChange={(e) => onChange(e.target.value)}>
      <option value="">— Pilih Akun —</option>
      {accounts.map((account) => (
        <option key={account.id} value={account.id}>
          {account.code} — {account.name}
        </option>
      ))}
    </select>
  );
}
