import { useEffect, useMemo, useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { createAccount } from '../../services/accounts';
import { ACCOUNT_GROUPS, groupAccounts, type AccountGroup } from './accountGroups';
import { useSaving } from '../../components/useSaving';
import { EmptyState, FormActions, PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { SelectField } from '../../components/SelectField';

function AccountTypeGroup({ group }: { group: AccountGroup }) {
  const [expanded, setExpanded] = useState(true);
  return (
    <>
      <tr className="coa-row" onClick={() => setExpanded(!expanded)} style={{ cursor: 'pointer' }}>
        <td style={{ paddingLeft: 12, fontWeight: 700 }}>
          <span className="coa-toggle">{expanded ? '▼' : '▶'}</span>
          {group.type.toUpperCase()}
        </td>
        <td style={{ fontWeight: 700 }}>{group.label}</td>
        <td>
          <span className={`badge badge-${group.type}`}>{group.label}</span>
        </td>
      </tr>
      {expanded &&
        group.accounts.map((account) => (
          <tr key={account.id} className="coa-row" style={{ cursor: 'pointer' }}>
            <td style={{ paddingLeft: 36 }}>
              <span className="coa-code">{account.code}</span>
            </td>
            <td>{account.name}</td>
            <td>
              <span className={`badge badge-${account.account_type}`}>{account.account_type}</span>
            </td>
          </tr>
        ))}
    </>
  );
}

export default function ChartOfAccountsScreen() {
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

  return (
    <div>
      <PageHeader title="Daftar Akun" subtitle={`Struktur akun keuangan usaha Anda (${accounts.length} akun)`}>
        <button type="button" className="btn-primary" onClick={() => setFormOpen(true)}>
          + Tambah Akun
        </button>
      </PageHeader>

      {formOpen && (
        <div className="card" style={{ marginBottom: 'var(--space-lg)' }}>
          <h2 className="card-title">Akun Baru</h2>
          <div style={{ display: 'grid', gridTemplateColumns: '1fr 2fr 1fr', gap: 'var(--space-md)' }}>
            <TextField id="coa-code" label="Kode Akun *" placeholder="5-1006" value={code} onChange={setCode} />
            <TextField id="coa-name" label="Nama Akun *" placeholder="Beban Perawatan" value={name} onChange={setName} />
            <SelectField id="coa-type" label="Tipe *" value={type} onChange={setType}>
              {ACCOUNT_GROUPS.map((group) => (
                <option key={group.type} value={group.type}>
                  {group.label}
                </option>
              ))}
            </SelectField>
          </div>
          <FormActions
            saveLabel="Simpan"
            saving={saving}
            disabled={code === '' || name === '' || saving}
            onCancel={() => setFormOpen(false)}
            onSave={save}
            marginTop="var(--space-md)"
          />
        </div>
      )}

      {accounts.length === 0 ? (
        <EmptyState icon="📋" title="Belum ada akun" text="Selesaikan onboarding untuk membuat daftar akun otomatis." />
      ) : (
        <div className="card">
          <table className="data-table coa-table">
            <thead>
              <tr>
                <th>Kode</th>
                <th>Nama Akun</th>
                <th>Tipe</th>
              </tr>
            </thead>
            <tbody>
              {groups
                .filter((group) => group.accounts.length > 0)
                .map((group) => (
                  <AccountTypeGroup key={group.type} group={group} />
                ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
