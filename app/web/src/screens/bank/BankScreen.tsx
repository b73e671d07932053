import { useAppStore } from '../../store/appStore';
import { EmptyState, PageHeader } from '../../components/PageParts';
import { useBank } from './useBank';
import BankAccountForm, { useBankAccountForm } from './BankAccountForm';
import AccountPicker from './AccountPicker';
import { ImportRefusalNotice, ImportResultNotice, useStatementImport } from './StatementImport';
import ReconciliationCard from './ReconciliationCard';
import StatementLines from './StatementLines';
import MatchPanel, { useMatching } from './MatchPanel';

export default function BankScreen() {
  const organization = useAppStore((s) => s.organization);
  const bank = useBank(organization);
  const accountForm = useBankAccountForm(organization, bank.loadAccounts);
  const statement = useStatementImport(bank.selected, bank.loadSelected);
  const matching = useMatching(organization, bank.loadSelected);

  const { bankAccounts, selected, summary, lines } = bank;

  return (
    <div>
      <PageHeader title="Bank" subtitle="Kelola rekening bank dan impor mutasi">
        <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
          {selected && (
            <button type="button" className="btn-secondary" disabled={statement.importing} onClick={statement.importStatement}>
              {statement.importing ? 'Mengimpor...' : 'Impor Mutasi CSV'}
            </button>
          )}
          <button type="button" className="btn-primary" onClick={() => accountForm.setOpen(true)}>
            + Tambah Rekening
          </button>
        </div>
      </PageHeader>

      {accountForm.open && <BankAccountForm form={accountForm} />}

      {bankAccounts.length > 0 && <AccountPicker accounts={bankAccounts} selected={selected} onSelect={bank.setSelected} />}

      {statement.result && <ImportResultNotice result={statement.result} />}
      {statement.refusal && <ImportRefusalNotice refusal={statement.refusal} />}

      {selected && summary && <ReconciliationCard summary={summary} />}

      {bankAccounts.length === 0 ? (
        <EmptyState icon="🏦" title="Belum ada rekening bank" text="Tambah rekening bank untuk mulai impor mutasi dan rekonsiliasi." />
      ) : lines.length === 0 ? (
        <EmptyState icon="📄" title="Belum ada transaksi" text="Impor file CSV mutasi bank untuk mulai rekonsiliasi." />
      ) : (
        <StatementLines lines={lines} page={bank.page} setPage={bank.setPage} onMatch={matching.open} onUnmatch={bank.unmatch} />
      )}

      {matching.matching && (
        <MatchPanel line={matching.matching} candidates={matching.candidates} onChoose={matching.choose} onClose={matching.close} />
      )}
    </div>
  );
}
