import { useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { AmountInput, AmountRefusals, useAmountRefusals } from '../../components/AmountInput';
import { formatNumber } from '../../components/money';
import type { Organization } from '../../services/organization';
import type { Account } from '../../services/accounts';
import { AccountSelect } from '../../components/AccountSelect';
import { createAdjustmentEntry, type AdjustmentEntry } from '../../services/closing';
import {
  adjustmentTotals,
  blankAdjustmentLines,
  isBalanced,
  nextLineId,
  setLineAmount,
  usableAdjustmentLines,
  type AdjustmentFormLine,
} from './closingRules';
import { muted, mono } from './styles';

function sourceBadge(sourceType: string): string {
  if (sourceType === 'depreciation') return 'Penyusutan';
  if (sourceType === 'stock_opname') return 'Stock Opname';
  return 'Manual';
}

// The adjustment form, dated on the period's last day. Its state outlives the
// screen's reloads.
export function useAdjustmentForm(organization: Organization | null, periodEnd: string, reload: () => Promise<void>) {
  const [formOpen, setFormOpen] = useState(false);
  const [description, setDescription] = useState('');
  const [lines, setLines] = useState<AdjustmentFormLine[]>(blankAdjustmentLines);
  const [saving, setSaving] = useState(false);

  const totals = adjustmentTotals(lines);
  const balanced = isBalanced(totals);

  const updateLine = (id: number, change: (line: AdjustmentFormLine) => AdjustmentFormLine) =>
    setLines((current) => current.map((line) => (line.id === id ? change(line) : line)));

  const reset = () => {
    setDescription('');
    setLines(blankAdjustmentLines());
    setFormOpen(false);
  };

  const save = async () => {
    if (!organization || !balanced || description.trim() === '') return;
    const kept = usableAdjustmentLines(lines);
    if (kept.length < 2) {
      window.alert('Jurnal penyesuaian minimal 2 baris dengan akun dan nilai.');
      return;
    }
    setSaving(true);
    try {
      await createAdjustmentEntry({
        organization_id: organization.id,
        date: periodEnd,
        description: description.trim(),
        lines: kept.map((line) => ({
          account_id: line.accountId,
          debit_amount: line.debit || 0,
          credit_amount: line.credit || 0,
          description: null,
        })),
      });
      reset();
      await reload();
    } catch (error) {
      window.alert(`Gagal menyimpan penyesuaian: ${error}`);
    } finally {
      setSaving(false);
    }
  };

  return { formOpen, setFormOpen, description, setDescription, lines, setLines, saving, totals, balanced, updateLine, reset, save };
}

export type AdjustmentForm = ReturnType<typeof useAdjustmentForm>;

interface Props {
  adjustments: AdjustmentEntry[];
  accounts: Account[];
  closed: boolean;
  form: AdjustmentForm;
}

// The period's adjustments and the form for a new one.
export default function AdjustmentsCard({ adjustments, accounts, closed, form }: Props) {
  const { formOpen, setFormOpen, description, setDescription, lines, setLines, saving, totals, balanced, updateLine } = form;
  const amounts = useAmountRefusals();
  return (
    <div className="card">
      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center' }}>
        <h2 className="card-title">Jurnal Penyesuaian</h2>
        {!closed && !formOpen && (
          <button type="button" className="btn-secondary" onClick={() => setFormOpen(true)}>
            <Plus size={14} strokeWidth={3} /> Tambah Penyesuaian
          </button>
        )}
      </div>
      <p style={{ fontSize: 13, ...muted, marginBottom: 'var(--space-md)' }}>
        Penyesuaian akhir periode: persediaan (stock opname), penyusutan aset, akrual beban/pendapatan, dan koreksi lain.
      </p>
      {adjustments.length === 0 ? (
        <p style={{ ...muted, fontStyle: 'italic' }}>Belum ada jurnal penyesuaian untuk periode ini.</p>
      ) : (
        adjustments.map((entry) => (
          <div
            key={entry.id}
            style={{ border: '1px solid var(--color-neutral-200)', borderRadius: 'var(--radius-sm)', padding: 'var(--space-md)', marginBottom: 'var(--space-sm)' }}
          >
            <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', gap: 'var(--space-sm)' }}>
              <div>
                <strong>
                  #{entry.entry_number} · {entry.description}
                </strong>{' '}
                <span className="badge badge-asset" style={{ fontSize: 11 }}>
                  {sourceBadge(entry.source_type)}
                </span>
              </div>
              <span style={{ ...mono, ...muted }}>{entry.date}</span>
            </div>
            {entry.lines.map((line, index) => (
              <div key={index} style={{ display: 'flex', justifyContent: 'space-between', fontSize: 13, padding: '2px 0' }}>
                <span>
                  {line.account_code} {line.account_name}
                </span>
                <span style={mono}>{line.debit_amount > 0 ? `D ${formatNumber(line.debit_amount)}` : `K ${formatNumber(line.credit_amount)}`}</span>
              </div>
            ))}
          </div>
        ))
      )}

      {!closed && formOpen && (
        <AmountRefusals report={amounts.report}>
          <div style={{ marginTop: 'var(--space-md)' }}>
            <label className="form-label" htmlFor="adjustment-description">
              Keterangan
            </label>
            <input
              id="adjustment-description"
              className="form-input"
              placeholder="mis. Penyesuaian beban sewa dibayar dimuka"
              value={description}
              onChange={(e) => setDescription(e.target.value)}
            />
            <table className="data-table" style={{ marginTop: 'var(--space-md)' }}>
              <thead>
                <tr>
                  <th>Akun</th>
                  <th style={{ width: 140, textAlign: 'right' }}>Debit</th>
                  <th style={{ width: 140, textAlign: 'right' }}>Kredit</th>
                  <th style={{ width: 40 }} />
                </tr>
              </thead>
              <tbody>
                {lines.map((line, index) => (
                  <tr key={line.id}>
                    <td>
                      <AccountSelect
                        accounts={accounts}
                        ariaLabel={`Akun penyesuaian ${index + 1}`}
                        placeholder="— Pilih akun —"
                        value={line.accountId}
                        onChange={(accountId) => updateLine(line.id, (l) => ({ ...l, accountId }))}
                      />
                    </td>
                    <td>
                      <AmountInput
                        className="form-input amount-input"
                        aria-label={`Debit penyesuaian ${index + 1}`}
                        value={line.debit}
                        onChange={(debit) => updateLine(line.id, (l) => setLineAmount(l, 'debit', debit))}
                      />
                    </td>
                    <td>
                      <AmountInput
                        className="form-input amount-input"
                        aria-label={`Kredit penyesuaian ${index + 1}`}
                        value={line.credit}
                        onChange={(credit) => updateLine(line.id, (l) => setLineAmount(l, 'credit', credit))}
                      />
                    </td>
                    <td>
                      <button
                        type="button"
                        className="btn-icon"
                        aria-label={`Hapus baris penyesuaian ${index + 1}`}
                        disabled={lines.length <= 2}
                        onClick={() => setLines((current) => (current.length > 2 ? current.filter((l) => l.id !== line.id) : current))}
                      >
                        <Trash2 size={14} />
                      </button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
            <button
              type="button"
              className="btn-secondary"
              style={{ marginTop: 'var(--space-sm)' }}
              onClick={() => setLines((current) => [...current, { id: nextLineId(current), accountId: '', debit: 0, credit: 0 }])}
            >
              + Tambah Baris
            </button>
            <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginTop: 'var(--space-md)', gap: 'var(--space-md)' }}>
              <div style={{ display: 'flex', gap: 'var(--space-md)', fontSize: 13 }}>
                <span>
                  Debit: <span style={mono}>{formatNumber(totals.debit)}</span>
                </span>
                <span>
                  Kredit: <span style={mono}>{formatNumber(totals.credit)}</span>
                </span>
                {totals.debit > 0 && !balanced && <span style={{ color: 'var(--color-danger)' }}>Belum seimbang</span>}
              </div>
              <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
                <button type="button" className="btn-secondary" onClick={form.reset}>
                  Batal
                </button>
                <button
                  type="button"
                  className="btn-primary"
                  disabled={saving || !balanced || description.trim() === '' || amounts.refused}
                  onClick={form.save}
                >
                  {saving ? 'Menyimpan...' : 'Simpan Penyesuaian'}
                </button>
              </div>
            </div>
          </div>
        </AmountRefusals>
      )}
    </div>
  );
}
