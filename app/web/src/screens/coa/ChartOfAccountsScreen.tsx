import { useState } from 'react';
import { ACCOUNT_GROUPS, type AccountGroup } from './accountGroups';
import { useChartOfAccounts } from './useChartOfAccounts';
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
  const { accounts, groups, form } = useChartOfAccounts();

  return (
    <div>
      <PageHeader title="Daftar Akun" subtitle={`Struktur akun keuangan usaha Anda (${accounts.length} akun)`}>
        <button type="button" className="btn-primary" onClick={() => form.setOpen(true)}>
          + Tambah Akun
        </button>
      </PageHeader>

      {form.open && (
        <div className="card" style={{ marginBottom: 'var(--space-lg)' }}>
          <h2 className="card-title">Akun Baru</h2>
          <div style={{ display: 'grid', gridTemplateColumns: '1fr 2fr 1fr', gap: 'var(--space-md)' }}>
            <TextField id="coa-code" label="Kode Akun *" placeholder="5-1006" value={form.code} onChange={form.setCode} />
            <TextField id="coa-name" label="Nama Akun *" placeholder="Beban Perawatan" value={form.name} onChange={form.setName} />
            <SelectField id="coa-type" label="Tipe *" value={form.type} onChange={form.setType}>
              {ACCOUNT_GROUPS.map((group) => (
                <option key={group.type} value={group.type}>
                  {group.label}
                </option>
              ))}
            </SelectField>
          </div>
          <FormActions
            saveLabel="Simpan"
            saving={form.saving}
            disabled={form.code === '' || form.name === '' || form.saving}
            onCancel={() => form.setOpen(false)}
            onSave={form.save}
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
