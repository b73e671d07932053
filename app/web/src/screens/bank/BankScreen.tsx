import { useCallback, useEffect, useState } from 'react';
import { useAppStore } from '../../store/appStore';
import {
  createBankAccount,
  getReconciliationSummary,
  importBankStatement,
  listBankAccounts,
  listBankTransactions,
  reconcileTransaction,
  unreconcileTransaction,
  type BankAccount,
  type BankImportResult,
  type BankTransaction,
  type ReconciliationSummary,
} from '../../services/bank';
import { listJournalEntries, type JournalEntry } from '../../services/journal';
import { askYesNo, openFileDialog } from '../../services/dialog';
import { formatNumber } from '../../components/money';
import { PAGE_SIZE, amountsMatch, chartOptions, debitTotal, differenceQuestion, moneyText, rankCandidates } from './bankRules';
import { EmptyState, FormActions, PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { TableCard } from '../../components/TableCard';
import { SelectField } from '../../components/SelectField';

const cellLabel = { fontSize: 12, color: 'var(--color-neutral-500)', marginBottom: 4 };
const cellValue = { fontFamily: 'var(--font-mono)', fontSize: 16, fontWeight: 600 };

export default function BankScreen() {
  const organization = useAppStore((s) => s.organization);
  const accounts = useAppStore((s) => s.accounts);

  const [bankAccounts, setBankAccounts] = useState<BankAccount[]>([]);
  const [selected, setSelected] = useState('');
  const [lines, setLines] = useState<BankTransaction[]>([]);
  const [page, setPage] = useState(1);
  const [formOpen, setFormOpen] = useState(false);
  const [name, setName] = useState('');
  const [bankName, setBankName] = useState('');
  const [accountNumber, setAccountNumber] = useState('');
  const [chartAccount, setChartAccount] = useState('');
  const [importing, setImporting] = useState(false);
  const [importResult, setImportResult] = useState<BankImportResult | null>(null);
  const [summary, setSummary] = useState<ReconciliationSummary | null>(null);
  const [matching, setMatching] = useState<BankTransaction | null>(null);
  const [candidates, setCandidates] = useState<JournalEntry[]>([]);

  const loadAccounts = useCallback(async () => {
    if (!organization) return;
    try {
      const list = await listBankAccounts(organization.id);
      setBankAccounts(list);
      if (list.length > 0) setSelected((current) => current || list[0].id);
    } catch (error) {
      console.error(error);
    }
  }, [organization]);

  const loadSelected = useCallback(async () => {
    if (!selected) return;
    try {
      setSummary(await getReconciliationSummary(selected));
    } catch (error) {
      console.error(error);
      setSummary(null);
    }
    try {
      setLines(await listBankTransactions(selected, page, PAGE_SIZE));
    } catch (error) {
      // The table keeps what it showed.
      console.error(error);
    }
  }, [selected, page]);

  useEffect(() => {
    void loadAccounts();
  }, [loadAccounts]);

  useEffect(() => {
    void loadSelected();
  }, [loadSelected]);

  const saveAccount = async () => {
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
      // The form stays open with what was typed.
      console.error(error);
      return;
    }
    setFormOpen(false);
    setName('');
    setBankName('');
    setAccountNumber('');
    await loadAccounts();
  };

  const importStatement = async () => {
    if (!selected) return;
    try {
      const path = await openFileDialog({ filters: [{ name: 'CSV', extensions: ['csv'] }] });
      if (!path) return;
      setImporting(true);
      setImportResult(null);
      setImportResult(await importBankStatement(selected, path));
      await loadSelected();
    } catch (error) {
      window.alert(`Gagal impor: ${error}`);
    } finally {
      setImporting(false);
    }
  };

  const openMatch = async (line: BankTransaction) => {
    if (!organization) return;
    setMatching(line);
    try {
      setCandidates(await listJournalEntries(organization.id));
    } catch (error) {
      console.error(error);
    }
  };

  const choose = async (entryId: string) => {
    const line = matching;
    if (!line) return;
    const entry = candidates.find((candidate) => candidate.id === entryId);
    if (entry) {
      const total = debitTotal(entry);
      if (!amountsMatch(total, line.amount)) {
        const go = await askYesNo(differenceQuestion(total, line.amount), { title: 'Jumlah Berbeda', kind: 'warning' });
        if (!go) return;
      }
    }
    try {
      await reconcileTransaction(line.id, entryId);
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    setMatching(null);
    await loadSelected();
  };

  const unmatch = async (line: BankTransaction) => {
    try {
      await unreconcileTransaction(line.id);
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await loadSelected();
  };

  const selectedAccount = bankAccounts.find((account) => account.id === selected);
  const accountDetails = selectedAccount ? [selectedAccount.bank_name, selectedAccount.account_number].filter(Boolean) : [];
  const ranked = matching ? rankCandidates(candidates, matching) : [];
  const settled = summary !== null && Math.abs(summary.difference) < 1;

  return (
    <div>
      <PageHeader title="Bank" subtitle="Kelola rekening bank dan impor mutasi">
        <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
          {selected && (
            <button type="button" className="btn-secondary" disabled={importing} onClick={importStatement}>
              {importing ? 'Mengimpor...' : 'Impor Mutasi CSV'}
            </button>
          )}
          <button type="button" className="btn-primary" onClick={() => setFormOpen(true)}>
            + Tambah Rekening
          </button>
        </div>
      </PageHeader>

      {formOpen && (
        <div className="card" style={{ marginBottom: 'var(--space-md)' }}>
          <div className="card-title">Rekening Baru</div>
          <div style={{ display: 'grid', gridTemplateColumns: 'repeat(4, 1fr)', gap: 'var(--space-md)' }}>
            <TextField id="bank-name" label="Nama Rekening *" placeholder="BCA Utama" value={name} onChange={setName} />
            <TextField id="bank-bank-name" label="Nama Bank" placeholder="BCA" value={bankName} onChange={setBankName} />
            <TextField id="bank-number" label="No. Rekening" placeholder="1234567890" value={accountNumber} onChange={setAccountNumber} />
            <SelectField id="bank-chart" label="Akun COA *" value={chartAccount} onChange={setChartAccount}>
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
            disabled={!name || !chartAccount}
            onCancel={() => setFormOpen(false)}
            onSave={saveAccount}
            marginTop="var(--space-md)"
          />
        </div>
      )}

      {bankAccounts.length > 0 && (
        <div style={{ marginBottom: 'var(--space-md)' }}>
          <div style={{ display: 'flex', gap: 'var(--space-sm)', flexWrap: 'wrap' }}>
            {bankAccounts.map((account) => (
              <button
                key={account.id}
                type="button"
                className={account.id === selected ? 'btn-primary' : 'btn-secondary'}
                aria-pressed={account.id === selected}
                onClick={() => setSelected(account.id)}
              >
                {account.name}
              </button>
            ))}
          </div>
          {accountDetails.length > 0 && (
            <div style={{ fontSize: 12, color: 'var(--color-neutral-500)', marginTop: 'var(--space-sm)' }}>{accountDetails.join(' — ')}</div>
          )}
        </div>
      )}

      {importResult && (
        <div
          role="status"
          className="card"
          style={{ marginBottom: 'var(--space-md)', background: 'var(--color-secondary-light)', color: 'var(--color-secondary)' }}
        >
          ✓ Berhasil impor {importResult.imported_count} transaksi
          {importResult.skipped_count > 0 && ` (${importResult.skipped_count} baris dilewati)`}
        </div>
      )}

      {selected && summary && (
        <div className="card" style={{ marginBottom: 'var(--space-md)' }} data-testid="bank-summary">
          <div className="card-title">Ringkasan Rekonsiliasi</div>
          <div style={{ display: 'grid', gridTemplateColumns: 'repeat(4, 1fr)', gap: 'var(--space-md)' }}>
            <div>
              <div style={cellLabel}>Saldo Buku (Ledger)</div>
              <div style={cellValue}>{moneyText(summary.book_balance)}</div>
            </div>
            <div>
              <div style={cellLabel}>Saldo Rekening Koran</div>
              <div style={cellValue}>{moneyText(summary.statement_balance)}</div>
            </div>
            <div>
              <div style={cellLabel}>Selisih</div>
              <div style={{ ...cellValue, color: settled ? 'var(--color-secondary)' : 'var(--color-danger)' }}>{moneyText(summary.difference)}</div>
            </div>
            <div>
              <div style={cellLabel}>Belum Cocok</div>
              <div style={{ ...cellValue, color: summary.outstanding_count > 0 ? 'var(--color-warning)' : 'var(--color-secondary)' }}>
                {summary.outstanding_count} transaksi
              </div>
            </div>
          </div>
          {settled && summary.outstanding_count === 0 ? (
            <p style={{ marginTop: 'var(--space-md)', fontSize: 13, color: 'var(--color-secondary)' }}>✓ Buku dan rekening koran sudah cocok.</p>
          ) : (
            <p style={{ marginTop: 'var(--space-md)', fontSize: 13, color: 'var(--color-neutral-500)' }}>
              Cocokkan transaksi yang belum ter-rekonsiliasi agar saldo buku sama dengan rekening koran.
            </p>
          )}
        </div>
      )}

      {bankAccounts.length === 0 ? (
        <EmptyState icon="🏦" title="Belum ada rekening bank" text="Tambah rekening bank untuk mulai impor mutasi dan rekonsiliasi." />
      ) : lines.length === 0 ? (
        <EmptyState icon="📄" title="Belum ada transaksi" text="Impor file CSV mutasi bank untuk mulai rekonsiliasi." />
      ) : (
        <TableCard
          columns={['Tanggal', 'Keterangan', { label: 'Jumlah', right: true }, 'Status', '']}
          footer={
            <div style={{ display: 'flex', justifyContent: 'center', alignItems: 'center', gap: 'var(--space-md)', marginTop: 'var(--space-md)' }}>
              <button type="button" className="btn-secondary" disabled={page <= 1} onClick={() => setPage((p) => Math.max(1, p - 1))}>
                Sebelumnya
              </button>
              <span style={{ fontSize: 13 }}>Halaman {page}</span>
              <button type="button" className="btn-secondary" disabled={lines.length < PAGE_SIZE} onClick={() => setPage((p) => p + 1)}>
                Berikutnya
              </button>
            </div>
          }
        >
          {lines.map((line) => (
            <tr key={line.id}>
              <td style={{ fontFamily: 'var(--font-mono)', fontSize: 13 }}>{line.date}</td>
              <td>{line.description}</td>
              <td
                style={{
                  textAlign: 'right',
                  fontFamily: 'var(--font-mono)',
                  color: line.amount >= 0 ? 'var(--color-secondary)' : 'var(--color-danger)',
                }}
              >
                {moneyText(line.amount)}
              </td>
              <td>{line.reconciled ? <span className="badge badge-revenue">Cocok</span> : <span className="badge badge-warning">Belum</span>}</td>
              <td style={{ textAlign: 'right' }}>
                {line.reconciled ? (
                  <button
                    type="button"
                    className="btn-secondary"
                    title="Batalkan rekonsiliasi"
                    style={{ padding: '2px 8px', fontSize: 12, color: 'var(--color-danger)' }}
                    onClick={() => unmatch(line)}
                  >
                    Batal
                  </button>
                ) : (
                  <button type="button" className="btn-secondary" style={{ padding: '2px 8px', fontSize: 12 }} onClick={() => openMatch(line)}>
                    Cocokkan
                  </button>
                )}
              </td>
            </tr>
          ))}
        </TableCard>
      )}

      {matching && (
        <div className="card bank-match-panel" role="dialog" aria-label="Cocokkan Transaksi">
          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start', marginBottom: 'var(--space-sm)' }}>
            <div>
              <div className="card-title">Cocokkan Transaksi</div>
              <div style={{ fontSize: 13, color: 'var(--color-neutral-500)' }}>
                {[matching.date, matching.description, moneyText(matching.amount)].join(' — ')}
              </div>
            </div>
            <button type="button" className="btn-secondary" onClick={() => setMatching(null)}>
              Tutup
            </button>
          </div>
          <table className="data-table">
            <thead>
              <tr>
                <th>No</th>
                <th>Tanggal</th>
                <th>Keterangan</th>
                <th style={{ textAlign: 'right' }}>Jumlah</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {ranked.length === 0 ? (
                <tr>
                  <td colSpan={5} style={{ textAlign: 'center', color: 'var(--color-neutral-500)' }}>
                    Tidak ada jurnal
                  </td>
                </tr>
              ) : (
                ranked.map(({ entry, total, matches }) => (
                  <tr key={entry.id} data-match={matches ? 'yes' : 'no'} style={matches ? { background: 'var(--color-secondary-light)' } : undefined}>
                    <td>JE-{entry.entry_number}</td>
                    <td>{entry.date}</td>
                    <td>{entry.description}</td>
                    <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>Rp {formatNumber(total)}</td>
                    <td style={{ textAlign: 'right' }}>
                      <button type="button" className="btn-primary" style={{ padding: '2px 10px', fontSize: 12 }} onClick={() => choose(entry.id)}>
                        Pilih
                      </button>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
          {ranked.some((candidate) => candidate.matches) && (
            <p style={{ fontSize: 12, color: 'var(--color-neutral-500)', marginTop: 'var(--space-sm)' }}>💡 Baris hijau = jumlah cocok dengan transaksi bank</p>
          )}
        </div>
      )}
    </div>
  );
}
