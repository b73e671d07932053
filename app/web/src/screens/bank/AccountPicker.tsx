import type { BankAccount } from '../../services/bank';

interface Props {
  accounts: BankAccount[];
  selected: string;
  onSelect: (id: string) => void;
}

// A button per bank account, the chosen one pressed, with its bank and number below.
export default function AccountPicker({ accounts, selected, onSelect }: Props) {
  const chosen = accounts.find((account) => account.id === selected);
  const details = chosen ? [chosen.bank_name, chosen.account_number].filter(Boolean) : [];
  return (
    <div style={{ marginBottom: 'var(--space-md)' }}>
      <div style={{ display: 'flex', gap: 'var(--space-sm)', flexWrap: 'wrap' }}>
        {accounts.map((account) => (
          <button
            key={account.id}
            type="button"
            className={account.id === selected ? 'btn-primary' : 'btn-secondary'}
            aria-pressed={account.id === selected}
            onClick={() => onSelect(account.id)}
          >
            {account.name}
          </button>
        ))}
      </div>
      {details.length > 0 && <div style={{ fontSize: 12, color: 'var(--color-neutral-500)', marginTop: 'var(--space-sm)' }}>{details.join(' — ')}</div>}
    </div>
  );
}
