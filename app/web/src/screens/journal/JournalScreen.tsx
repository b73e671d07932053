import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Sparkles, Trash2 } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { AccountSelect } from '../../components/AccountSelect';
import { formatNumber } from '../../components/money';
import { AmountInput, AmountRefusals, useAmountRefusals } from '../../components/AmountInput';
import { createJournalEntry, deleteJournalEntry, listJournalEntries, type JournalEntry } from '../../services/journal';
import { getAiSuggestions, type AccountSuggestion } from '../../services/ai';
import { queueSync } from '../../services/sync';
import { askYesNo } from '../../services/dialog';
import {
  PAGE_SIZE,
  balanceState,
  entryLines,
  initialLines,
  sideHints,
  suggestionTarget,
  todayUtc,
  totals,
  voidQuestion,
  warningsMessage,
  type FormLine,
} from './journalRules';
import { EmptyState, PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { TableCard } from '../../components/TableCard';

const SUGGESTION_DELAY_MS = 500;
const SUGGESTION_MIN_LENGTH = 3;

const hintStyle = { fontSize: 11, color: '#dc2626', marginTop: 2 } as const;
const monoStyle = { fontFamily: 'var(--font-mono)' } as const;

export default function JournalScreen() {
  const organization = useAppStore((s) => s.organization);
  const accounts = useAppStore((s) => s.accounts);
  const refreshAccounts = useAppStore((s) => s.refreshAccounts);

  const [view, setView] = useState<'list' | 'create'>('list');
  const [entries, setEntries] = useState<JournalEntry[]>([]);
  const [page, setPage] = useState(1);
  const [saving, setSaving] = useState(false);
  const [suggestions, setSuggestions] = useState<AccountSuggestion[]>([]);
  const [lines, setLines] = useState<FormLine[]>(initialLines);
  const [date, setDate] = useState(() => todayUtc());
  const [description, setDescription] = useState('');
  const amounts = useAmountRefusals();
  const focusTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const loadPage = useCallback(async () => {
    if (!organization) return;
    try {
      setEntries(await listJournalEntries(organization.id, page, PAGE_SIZE));
    } catch (error) {
      console.error('Failed to load entries:', error);
      setEntries([]);
    }
  }, [organization, page]);

  useEffect(() => {
    if (!organization) return;
    void refreshAccounts();
    void loadPage();
  }, [organization, refreshAccounts, loadPage]);

  // Suggestions follow the description after a quiet spell; a newer text
  // cancels the pending call and outdates any reply still under way.
  useEffect(() => {
    if (!organization || description.length < SUGGESTION_MIN_LENGTH) {
      setSuggestions([]);
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      getAiSuggestions(organization.id, description)
        .then((reply) => {
          if (current) setSuggestions(reply.suggestions ?? []);
        })
        .catch(() => {
          if (current) setSuggestions([]);
        });
    }, SUGGESTION_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [organization, description]);

  useEffect(
    () => () => {
      if (focusTimer.current) clearTimeout(focusTimer.current);
    },
    [],
  );

  const sums = useMemo(() => totals(lines), [lines]);
  const balance = balanceState(sums);
  const balanced = balance.kind === 'balanced';
  const codeOf = (accountId: string) => accounts.find((account) => account.id === accountId)?.code;

  const updateLine = (id: number, change: Partial<FormLine>) =>
    setLines((current) => current.map((line) => (line.id === id ? { ...line, ...change } : line)));

  const addLine = () =>
    setLines((current) => {
      const id = Math.max(Date.now(), ...current.map((line) => line.id + 1));
      return [...current, { id, accountId: '', description: '', debit: 0, credit: 0 }];
    });

  const removeLine = (id: number) => setLines((current) => (current.length > 2 ? current.filter((line) => line.id !== id) : current));

  const chooseSuggestion = (suggestion: AccountSuggestion) => {
    const index = suggestionTarget(lines, suggestion.position);
    if (index < 0) return;
    const line = lines[index];
    updateLine(line.id, { accountId: suggestion.account_id });
    const side = suggestion.position === 'debit' ? 'debit' : suggestion.position === 'kredit' ? 'credit' : null;
    if (side) {
      if (focusTimer.current) clearTimeout(focusTimer.current);
      focusTimer.current = setTimeout(() => document.getElementById(`${side}-${line.id}`)?.focus(), 50);
    }
  };

  const save = async () => {
    if (!balanced || !organization) return;
    setSaving(true);
    try {
      const entry = await createJournalEntry({
        organization_id: organization.id,
        date,
        description,
        lines: entryLines(lines),
      });
      if (entry.warnings && entry.warnings.length > 0) {
        window.alert(warningsMessage(entry.warnings));
      }
      setLines(initialLines());
      setDescription('');
      setView('list');
      // The new entry stands on the first page.
      if (page === 1) await loadPage();
      else setPage(1);
    } catch (error) {
      window.alert(`Gagal menyimpan: ${error}`);
    } finally {
      setSaving(false);
    }
  };

  const voidEntry = async (entry: JournalEntry) => {
    try {
      const yes = await askYesNo(voidQuestion(entry.entry_number, entry.description), { title: 'Batalkan Jurnal', kind: 'warning' });
      if (!yes) return;
      await deleteJournalEntry(entry.id);
      queueSync('journal_entry', entry.id, 'delete', {});
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await loadPage();
  };

  if (view === 'create') {
    return (
      <AmountRefusals report={amounts.report}>
        <div>
          <PageHeader title="Jurnal Baru" subtitle="Catat transaksi keuangan dengan debit dan kredit" />

          <div className="card">
            <div style={{ display: 'grid', gridTemplateColumns: '200px 1fr', gap: 'var(--space-md)', marginBottom: 'var(--space-lg)' }}>
              <TextField id="journal-date" label="Tanggal" type="date" value={date} onChange={setDate} />
              <TextField
                id="journal-description"
                label="Keterangan *"
                type="text"
                placeholder="Contoh: Pembelian perlengkapan kantor"
                value={description}
                onChange={setDescription}
              />
            </div>

            <table className="data-table">
              <thead>
                <tr>
                  <th>Akun</th>
                  <th style={{ textAlign: 'right', width: 180 }}>Debit (Rp)</th>
                  <th style={{ textAlign: 'right', width: 180 }}>Kredit (Rp)</th>
                  <th style={{ width: 48 }} />
                </tr>
              </thead>
              <tbody>
                {lines.map((line, index) => {
                  const hints = sideHints(codeOf(line.accountId), line.debit, line.credit);
                  return (
                    <tr key={line.id}>
                      <td>
                        <AccountSelect
                          accounts={accounts}
                          value={line.accountId}
                          onChange={(accountId) => updateLine(line.id, { accountId })}
                          ariaLabel={`Akun baris ${index + 1}`}
                        />
                      </td>
                      <td>
                        <AmountInput
                          id={`debit-${line.id}`}
                          className="form-input amount-input"
                          aria-label={`Debit baris ${index + 1}`}
                          value={line.debit}
                          onChange={(debit) => updateLine(line.id, { debit })}
                        />
                        {hints.debit && <div style={hintStyle}>{hints.debit}</div>}
                      </td>
                      <td>
                        <AmountInput
                          id={`credit-${line.id}`}
                          className="form-input amount-input"
                          aria-label={`Kredit baris ${index + 1}`}
                          value={line.credit}
                          onChange={(credit) => updateLine(line.id, { credit })}
                        />
                        {hints.credit && <div style={hintStyle}>{hints.credit}</div>}
                      </td>
                      <td>
                        <button
                          type="button"
                          className="btn-icon"
                          aria-label={`Hapus baris ${index + 1}`}
                          disabled={lines.length <= 2}
                          onClick={() => removeLine(line.id)}
                        >
                          ✕
                        </button>
                      </td>
                    </tr>
                  );
                })}
              </tbody>
              <tfoot>
                <tr>
                  <td>
                    <button type="button" className="btn-secondary" onClick={addLine}>
                      + Tambah Baris
                    </button>
                  </td>
                  <td style={{ ...monoStyle, textAlign: 'right', fontWeight: 700 }} data-testid="debit-total">
                    {formatNumber(sums.debit)}
                  </td>
                  <td style={{ ...monoStyle, textAlign: 'right', fontWeight: 700 }} data-testid="credit-total">
                    {formatNumber(sums.credit)}
                  </td>
                  <td />
                </tr>
              </tfoot>
            </table>

            <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginTop: 'var(--space-lg)', gap: 'var(--space-md)' }}>
              <div className={`balance-indicator${balance.kind === 'empty' ? '' : ` ${balance.kind}`}`}>{balance.text}</div>
              <div style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
                {description === '' && <span style={{ fontSize: 12, color: 'var(--color-danger)' }}>Isi keterangan dulu</span>}
                <button type="button" className="btn-secondary" onClick={() => setView('list')}>
                  Batal
                </button>
                <button type="button" className="btn-primary" disabled={!balanced || description === '' || saving || amounts.refused} onClick={save}>
                  {saving ? 'Menyimpan...' : 'Simpan Jurnal'}
                </button>
              </div>
            </div>

            {suggestions.length > 0 && (
              <div
                style={{
                  marginTop: 'var(--space-lg)',
                  padding: 'var(--space-md)',
                  background: 'var(--color-ai-light)',
                  border: '1px solid #e9e4f5',
                  borderRadius: 'var(--radius-md)',
                }}
              >
                <span className="ai-badge">
                  <Sparkles size={12} fill="currentColor" fillOpacity={0.2} aria-hidden="true" /> Saran AI
                </span>
                <div style={{ display: 'flex', flexWrap: 'wrap', gap: 'var(--space-sm)' }}>
                  {suggestions.map((suggestion, index) => (
                    <button
                      key={`${index}-${suggestion.account_id}`}
                      type="button"
                      className="btn-secondary"
                      style={{ fontSize: 12, padding: '4px 10px', gap: 6 }}
                      onClick={() => chooseSuggestion(suggestion)}
                    >
                      <span>
                        {suggestion.account_code} — {suggestion.account_name}
                      </span>
                      {suggestion.position && (
                        <span
                          className="badge"
                          style={
                            suggestion.position === 'debit'
                              ? { color: '#1d4ed8', background: '#dbeafe', padding: '1px 6px' }
                              : { color: '#be185d', background: '#fce7f3', padding: '1px 6px' }
                          }
                        >
                          {suggestion.position === 'debit' ? 'D' : 'K'}
                        </span>
                      )}
                      <span style={{ color: suggestion.confidence >= 0.8 ? 'var(--color-secondary)' : 'var(--color-warning)' }}>
                        {Math.round(suggestion.confidence * 100)}%
                      </span>
                    </button>
                  ))}
                </div>
              </div>
            )}
          </div>
        </div>
      </AmountRefusals>
    );
  }

  const firstPageEmpty = page === 1 && entries.length === 0;

  return (
    <div>
      <PageHeader title="Jurnal" subtitle={`${entries.length} entri jurnal tercatat`}>
        <button type="button" className="btn-primary" onClick={() => setView('create')}>
          + Jurnal Baru
        </button>
      </PageHeader>

      {firstPageEmpty ? (
        <EmptyState icon="📝" title="Belum ada jurnal" text="Buat jurnal pertama Anda untuk mulai mencatat transaksi keuangan.">
          <button type="button" className="btn-primary" onClick={() => setView('create')}>
            + Buat Jurnal Pertama
          </button>
        </EmptyState>
      ) : (
        <TableCard
          columns={['No', 'Tanggal', 'Keterangan', { label: 'Debit', right: true }, { label: 'Kredit', right: true }, '']}
          footer={
            <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginTop: 'var(--space-md)' }}>
              <button type="button" className="btn-secondary" disabled={page <= 1} onClick={() => setPage(Math.max(1, page - 1))}>
                Sebelumnya
              </button>
              <span style={{ fontSize: 13, color: 'var(--color-neutral-500)' }}>Halaman {page}</span>
              <button type="button" className="btn-secondary" disabled={entries.length < PAGE_SIZE} onClick={() => setPage(page + 1)}>
                Berikutnya
              </button>
            </div>
          }
        >
          {entries.map((entry) => {
            const entryTotals = totals(entry.lines.map((line) => ({ debit: line.debit_amount, credit: line.credit_amount })));
            const voidedStyle = entry.is_voided ? { opacity: 0.5, textDecoration: 'line-through' } : undefined;
            return (
              <tr key={entry.id} style={voidedStyle} data-entry-number={entry.entry_number}>
                <td style={{ ...monoStyle, fontSize: 12 }}>#{entry.entry_number}</td>
                <td>{entry.date}</td>
                <td>{entry.description}</td>
                <td style={{ ...monoStyle, textAlign: 'right' }}>{formatNumber(entryTotals.debit)}</td>
                <td style={{ ...monoStyle, textAlign: 'right' }}>{formatNumber(entryTotals.credit)}</td>
                <td style={{ textAlign: 'right' }}>
                  {entry.is_voided ? (
                    <span className="badge" style={{ color: 'var(--color-danger)', background: 'var(--color-danger-light)' }}>
                      BATAL
                    </span>
                  ) : (
                    <button type="button" className="btn-icon" title="Batalkan" aria-label="Batalkan" onClick={() => voidEntry(entry)}>
                      <Trash2 size={16} />
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
        </TableCard>
      )}
    </div>
  );
}
