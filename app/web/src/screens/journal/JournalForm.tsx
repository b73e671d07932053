import { useEffect, useMemo, useRef, useState } from 'react';
import { useAppStore } from '../../store/appStore';
import type { Organization } from '../../services/organization';
import { createJournalEntry } from '../../services/journal';
import type { AccountSuggestion } from '../../services/ai';
import { AccountSelect } from '../../components/AccountSelect';
import { formatNumber } from '../../components/money';
import { AmountInput, AmountRefusals, useAmountRefusals } from '../../components/AmountInput';
import { PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { localToday } from '../../components/localToday';
import AccountSuggestions, { useAccountSuggestions } from './AccountSuggestions';
import {
  balanceState,
  entryLines,
  initialLines,
  sideHints,
  suggestionTarget,
  totals,
  warningsMessage,
  type FormLine,
} from './journalRules';

const hintStyle = { fontSize: 11, color: '#dc2626', marginTop: 2 } as const;
const monoStyle = { fontFamily: 'var(--font-mono)' } as const;

// The manual entry being written: its date, description and lines, the
// advisor's accounts for the description, and the save. What was typed
// outlives a trip back to the list; `saved` runs once the form is cleared.
export function useJournalForm(organization: Organization | null, saved: () => Promise<void>) {
  const [lines, setLines] = useState<FormLine[]>(initialLines);
  const [date, setDate] = useState(() => localToday());
  const [description, setDescription] = useState('');
  const [saving, setSaving] = useState(false);
  const amounts = useAmountRefusals();
  const suggestions = useAccountSuggestions(organization, description);
  const focusTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (focusTimer.current) clearTimeout(focusTimer.current);
    },
    [],
  );

  const sums = useMemo(() => totals(lines), [lines]);
  const balance = balanceState(sums);
  const balanced = balance.kind === 'balanced';

  const updateLine = (id: number, change: Partial<FormLine>) =>
    setLines((current) => current.map((line) => (line.id === id ? { ...line, ...change } : line)));

  const addLine = () =>
    setLines((current) => {
      const id = Math.max(Date.now(), ...current.map((line) => line.id + 1));
      return [...current, { id, accountId: '', description: '', debit: 0, credit: 0 }];
    });

  const removeLine = (id: number) => setLines((current) => (current.length > 2 ? current.filter((line) => line.id !== id) : current));

  // The suggested account fills its line, and the focus moves to the side it names.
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
      await saved();
    } catch (error) {
      window.alert(`Gagal menyimpan: ${error}`);
    } finally {
      setSaving(false);
    }
  };

  const canSave = balanced && description !== '' && !saving && !amounts.refused;

  return {
    lines,
    date,
    setDate,
    description,
    setDescription,
    saving,
    canSave,
    amounts,
    suggestions,
    sums,
    balance,
    updateLine,
    addLine,
    removeLine,
    chooseSuggestion,
    save,
  };
}

export type JournalFormState = ReturnType<typeof useJournalForm>;

interface Props {
  form: JournalFormState;
  onCancel: () => void;
}

export default function JournalForm({ form, onCancel }: Props) {
  const accounts = useAppStore((s) => s.accounts);
  const { lines, sums, balance, description, updateLine } = form;
  const codeOf = (accountId: string) => accounts.find((account) => account.id === accountId)?.code;
  return (
    <AmountRefusals report={form.amounts.report}>
      <div>
        <PageHeader title="Jurnal Baru" subtitle="Catat transaksi keuangan dengan debit dan kredit" />

        <div className="card">
          <div style={{ display: 'grid', gridTemplateColumns: '200px 1fr', gap: 'var(--space-md)', marginBottom: 'var(--space-lg)' }}>
            <TextField id="journal-date" label="Tanggal" type="date" value={form.date} onChange={form.setDate} />
            <TextField
              id="journal-description"
              label="Keterangan *"
              type="text"
              placeholder="Contoh: Pembelian perlengkapan kantor"
              value={description}
              onChange={form.setDescription}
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
                        onClick={() => form.removeLine(line.id)}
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
                  <button type="button" className="btn-secondary" onClick={form.addLine}>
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
              <button type="button" className="btn-secondary" onClick={onCancel}>
                Batal
              </button>
              <button type="button" className="btn-primary" disabled={!form.canSave} onClick={form.save}>
                {form.saving ? 'Menyimpan...' : 'Simpan Jurnal'}
              </button>
            </div>
          </div>

          {form.suggestions.length > 0 && <AccountSuggestions suggestions={form.suggestions} onChoose={form.chooseSuggestion} />}
        </div>
      </div>
    </AmountRefusals>
  );
}
