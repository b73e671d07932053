import type { Account } from '../services/accounts';

interface AccountSelectProps {
  accounts: Account[];
  value: string;
  onChange: (accountId: string) => void;
  className?: string;
  ariaLabel?: string;
  // The empty first option's text (the closing screen writes it in lower case).
  placeholder?: string;
}

// The shared account drop-down: the empty choice first, then one option per account.
export function AccountSelect({
  accounts,
  value,
  onChange,
  className = 'form-input',
  ariaLabel,
  placeholder = '— Pilih Akun —',
}: AccountSelectProps) {
  return (
    <select className={className} value={value} aria-label={ariaLabel} onChange={(e) => onChange(e.target.value)}>
      <option value="">{placeholder}</option>
      {accounts.map((account) => (
        <option key={account.id} value={account.id}>
          {account.code} — {account.name}
        </option>
      ))}
    </select>
  );
}
