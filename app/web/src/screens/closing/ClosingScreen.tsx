import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Bot, CircleCheck, Lightbulb, Lock, Plus, TriangleAlert, Trash2 } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { formatNumber } from '../../components/money';
import {
  createAdjustmentEntry,
  finalizeClosing,
  getClosingChecklist,
  listAdjustmentEntries,
  type AdjustmentEntry,
  type ClosingChecklist,
} from '../../services/closing';
import { listAccounts, type Account } from '../../services/accounts';
import { createFixedAsset, listBillsNeedingAmortization, runDepreciation, type BillNeedingAmortization } from '../../services/assets';
import { getAiValidation, type ValidationIssue } from '../../services/ai';
import { askYesNo } from '../../services/dialog';
import {
  MONTH_NAMES,
  adjustmentTotals,
  assetDefaults,
  blankAdjustmentLines,
  closeQuestion,
  isBalanced,
  isClosedByChecklist,
  monthlyEstimate,
  nextLineId,
  parseNumberField,
  parseYear,
  periodBounds,
  setLineAmount,
  usableAdjustmentLines,
  type AdjustmentFormLine,
} from './closingRules';

const muted = { color: 'var(--color-neutral-500)' } as const;
const mono = { fontFamily: 'var(--font-mono)' } as const;

function sourceBadge(sourceType: string): string {
  if (sourceType === 'depreciation') return 'Penyusutan';
  if (sourceType === 'stock_opname') return 'Stock Opname';
  return 'Manual';
}

export default function ClosingScreen() {
  const organization = useAppStore((s) => s.organization);
  const navigate = useAppStore((s) => s.navigate);

  const now = new Date();
  const [year, setYear] = useState(now.getFullYear());
  const [month, setMonth] = useState(now.getMonth() + 1);

  const [checklist, setChecklist] = useState<ClosingChecklist | null>(null);
  const [anomalies, setAnomalies] = useState<ValidationIssue[]>([]);
  const [loading, setLoading] = useState(false);
  const [finalizing, setFinalizing] = useState(false);
  const [closed, setClosed] = useState(false);
  const [adjustments, setAdjustments] = useState<AdjustmentEntry[]>([]);
  const [accounts, setAccounts] = useState<Account[]>([]);

  const [formOpen, setFormOpen] = useState(false);
  const [adjDescription, setAdjDescription] = useState('');
  const [adjLines, setAdjLines] = useState<AdjustmentFormLine[]>(blankAdjustmentLines);
  const [savingAdjustment, setSavingAdjustment] = useState(false);

  const [bills, setBills] = useState<BillNeedingAmortization[]>([]);
  const [billInForm, setBillInForm] = useState<string | null>(null);
  const [assetName, setAssetName] = useState('');
  const [usefulLife, setUsefulLife] = useState(12);
  const [savingAsset, setSavingAsset] = useState(false);

  const { start: periodStart, end: periodEnd } = useMemo(() => periodBounds(year, month), [year, month]);
  const monthLabel = `${MONTH_NAMES[month - 1]} ${year}`;
  const loadSeq = useRef(0);

  // Each reply is stored on its own, so a failing call (logged only) does not
  // hide the others. A reply that arrives after a newer load began is dropped,
  // and what belongs to the period is cleared when its call fails, so nothing
  // of another month is ever shown or acted on.
  const load = useCallback(async () => {
    if (!organization) return;
    const seq = ++loadSeq.current;
    const isCurrent = () => seq === loadSeq.current;
    setLoading(true);
    const report = (error: unknown) => console.error(error);

    const [checklistResult, validationResult] = await Promise.allSettled([
      getClosingChecklist(organization.id, periodStart, periodEnd),
      getAiValidation(organization.id, periodStart, periodEnd),
    ]);
    if (!isCurrent()) return;
    if (checklistResult.status === 'fulfilled') {
      setChecklist(checklistResult.value);
      setClosed(isClosedByChecklist(checklistResult.value.items));
    } else {
      report(checklistResult.reason);
      setChecklist(null);
      setClosed(false);
    }
    if (validationResult.status === 'fulfilled') {
      setAnomalies(validationResult.value.anomalies ?? []);
    } else {
      report(validationResult.reason);
      setAnomalies([]);
    }

    const [adjustmentResult, accountResult, billResult] = await Promise.allSettled([
      listAdjustmentEntries(organization.id, periodStart, periodEnd),
      listAccounts(organization.id),
      listBillsNeedingAmortization(organization.id, periodStart, periodEnd),
    ]);
    if (!isCurrent()) return;
    if (adjustmentResult.status === 'fulfilled') setAdjustments(adjustmentResult.value);
    else {
      report(adjustmentResult.reason);
      setAdjustments([]);
    }
    if (accountResult.status === 'fulfilled') setAccounts(accountResult.value);
    else report(accountResult.reason);
    if (billResult.status === 'fulfilled') setBills(billResult.value);
    else {
      report(billResult.reason);
      setBills([]);
    }
    setLoading(false);
  }, [organization, periodStart, periodEnd]);

  useEffect(() => {
    void load();
  }, [load]);

  const totals = adjustmentTotals(adjLines);
  const balanced = isBalanced(totals);

  const updateAdjLine = (id: number, change: (line: AdjustmentFormLine) => AdjustmentFormLine) =>
    setAdjLines((lines) => lines.map((line) => (line.id === id ? change(line) : line)));

  const resetAdjustmentForm = () => {
    setAdjDescription('');
    setAdjLines(blankAdjustmentLines());
    setFormOpen(false);
  };

  const saveAdjustment = async () => {
    if (!organization || !balanced || adjDescription.trim() === '') return;
    const kept = usableAdjustmentLines(adjLines);
    if (kept.length < 2) {
      window.alert('Jurnal penyesuaian minimal 2 baris dengan akun dan nilai.');
      return;
    }
    setSavingAdjustment(true);
    try {
      await createAdjustmentEntry({
        organization_id: organization.id,
        date: periodEnd,
        description: adjDescription.trim(),
        lines: kept.map((line) => ({
          account_id: line.accountId,
          debit_amount: line.debit || 0,
          credit_amount: line.credit || 0,
          description: null,
        })),
      });
      resetAdjustmentForm();
      await load();
    } catch (error) {
      window.alert(`Gagal menyimpan penyesuaian: ${error}`);
    } finally {
      setSavingAdjustment(false);
    }
  };

  const depreciate = async () => {
    if (!organization) return;
    try {
      window.alert(await runDepreciation(organization.id, periodEnd));
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await load();
  };

  const openAssetForm = (bill: BillNeedingAmortization) => {
    const defaults = assetDefaults(bill.category);
    setBillInForm(bill.bill_id);
    setAssetName(defaults.name);
    setUsefulLife(defaults.usefulLife);
  };

  const saveAsset = async (bill: BillNeedingAmortization) => {
    if (!organization || assetName.trim() === '' || usefulLife < 1) return;
    const rent = bill.category === 'rent_asset';
    setSavingAsset(true);
    try {
      await createFixedAsset({
        organization_id: organization.id,
        name: assetName.trim(),
        category: rent ? 'rent' : 'equipment',
        asset_type: rent ? 'prepaid' : 'fixed',
        acquisition_date: bill.date,
        acquisition_cost: bill.total_amount,
        useful_life_months: usefulLife,
        source_bill_id: bill.bill_id,
      });
      setBillInForm(null);
      setAssetName('');
      await load();
    } catch (error) {
      window.alert(`Gagal melengkapi info aset: ${error}`);
    } finally {
      setSavingAsset(false);
    }
  };

  const finalize = async () => {
    if (!organization || !checklist) return;
    try {
      if (!(await askYesNo(closeQuestion(month, year), { title: 'Tutup Periode', kind: 'warning' }))) return;
    } catch (error) {
      window.alert(`Gagal menutup periode: ${error}`);
      return;
    }
    setFinalizing(true);
    try {
      await finalizeClosing(organization.id, periodStart, periodEnd, 'monthly');
      setClosed(true);
      await load();
    } catch (error) {
      window.alert(`Gagal menutup periode: ${error}`);
    } finally {
      setFinalizing(false);
    }
  };

  return (
    <div>
      <div className="page-header">
        <h1>Tutup Buku Bulanan</h1>
        <p>Finalisasi periode akuntansi agar laporan akurat</p>
      </div>

      <div className="card" style={{ display: 'flex', alignItems: 'flex-end', gap: 'var(--space-md)', marginBottom: 'var(--space-md)', flexWrap: 'wrap' }}>
        <div>
          <label className="form-label" htmlFor="closing-month">
            Bulan
          </label>
          <select id="closing-month" className="form-input" value={month} onChange={(e) => setMonth(Number(e.target.value))}>
            {MONTH_NAMES.map((name, index) => (
              <option key={name} value={index + 1}>
                {name}
              </option>
            ))}
          </select>
        </div>
        <div>
          <label className="form-label" htmlFor="closing-year">
            Tahun
          </label>
          <input
            id="closing-year"
            className="form-input"
            type="number"
            style={{ width: 100 }}
            value={year}
            onChange={(e) => setYear(parseYear(e.target.value))}
          />
        </div>
        <span style={{ ...muted, paddingBottom: 10 }} data-testid="closing-period">
          Periode: {periodStart} s/d {periodEnd}
        </span>
      </div>

      {loading ? (
        <div className="card" style={{ textAlign: 'center', ...muted }}>
          Memuat checklist...
        </div>
      ) : (
        <div style={{ display: 'flex', flexDirection: 'column', gap: 'var(--space-md)' }}>
          {closed && (
            <div className="card" style={{ borderColor: 'var(--color-secondary)', background: 'var(--color-secondary-light)', color: 'var(--color-secondary)' }}>
              <div style={{ fontWeight: 600 }}>✓ Periode {monthLabel} sudah ditutup</div>
              <div style={{ fontSize: 13 }}>Transaksi pada periode ini tidak bisa diubah.</div>
            </div>
          )}

          <div className="card">
            <h2 className="card-title">Checklist Pra-Closing</h2>
            {checklist?.items.map((item) => (
              <div key={item.item_type} style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)', padding: '6px 0' }}>
                {item.resolved ? (
                  <CircleCheck size={18} color="var(--color-secondary)" fill="currentColor" fillOpacity={0.2} aria-label="selesai" />
                ) : (
                  <TriangleAlert size={18} color="var(--color-warning)" fill="currentColor" fillOpacity={0.2} aria-label="perlu perhatian" />
                )}
                <span style={item.resolved ? undefined : { color: 'var(--color-warning)' }}>{item.description}</span>
              </div>
            ))}
          </div>

          {!closed && bills.length > 0 && (
            <div className="card" style={{ borderColor: 'var(--color-warning)' }}>
              <h2 className="card-title" style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
                <TriangleAlert size={20} color="var(--color-warning)" fill="currentColor" fillOpacity={0.2} /> Lengkapi Info Aset / Sewa
              </h2>
              <p style={{ fontSize: 13, marginBottom: 'var(--space-md)' }}>
                Ada pembelian aset/sewa yang belum dilengkapi <strong>masa manfaat</strong>. Biayanya harus disebar selama periode manfaat (mis.
                sewa Rp100 juta untuk 24 bulan = ~Rp4,2 juta/bulan), bukan dibebankan sekaligus. Lengkapi dulu agar bisa tutup buku.
              </p>
              {bills.map((bill) => (
                <div
                  key={bill.bill_id}
                  style={{ border: '1px solid var(--color-neutral-200)', borderRadius: 'var(--radius-sm)', padding: 'var(--space-md)', marginBottom: 'var(--space-sm)' }}
                >
                  <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', gap: 'var(--space-md)' }}>
                    <div style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
                      <span style={{ fontWeight: 600 }}>{bill.bill_number}</span>
                      <span className="badge badge-warning">{bill.category === 'rent_asset' ? 'Sewa / Hak Guna' : 'Aset Tetap'}</span>
                      <span style={muted}>{bill.date}</span>
                    </div>
                    <div style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
                      <span style={mono}>Rp {formatNumber(bill.total_amount)}</span>
                      {billInForm !== bill.bill_id && (
                        <button type="button" className="btn-secondary" onClick={() => openAssetForm(bill)}>
                          Lengkapi Info
                        </button>
                      )}
                    </div>
                  </div>
                  {billInForm === bill.bill_id && (
                    <div style={{ display: 'flex', alignItems: 'flex-end', gap: 'var(--space-sm)', marginTop: 'var(--space-md)', flexWrap: 'wrap' }}>
                      <div style={{ flex: 2 }}>
                        <label className="form-label" htmlFor={`asset-name-${bill.bill_id}`}>
                          Nama
                        </label>
                        <input
                          id={`asset-name-${bill.bill_id}`}
                          className="form-input"
                          placeholder="mis. Sewa Ruko Jl. Mawar"
                          value={assetName}
                          onChange={(e) => setAssetName(e.target.value)}
                        />
                      </div>
                      <div style={{ flex: 1 }}>
                        <label className="form-label" htmlFor={`asset-life-${bill.bill_id}`}>
                          Masa Manfaat (bulan)
                        </label>
                        <input
                          id={`asset-life-${bill.bill_id}`}
                          className="form-input"
                          type="number"
                          min={1}
                          value={usefulLife === 0 ? '' : usefulLife}
                          onChange={(e) => setUsefulLife(Math.trunc(parseNumberField(e.target.value)))}
                        />
                      </div>
                      <span style={{ ...muted, paddingBottom: 10 }}>
                        ≈ Rp {formatNumber(monthlyEstimate(bill.total_amount, usefulLife))}/bulan
                      </span>
                      <button type="button" className="btn-secondary" onClick={() => setBillInForm(null)}>
                        Batal
                      </button>
                      <button
                        type="button"
                        className="btn-primary"
                        disabled={savingAsset || assetName.trim() === '' || usefulLife < 1}
                        onClick={() => saveAsset(bill)}
                      >
                        {savingAsset ? 'Menyimpan...' : 'Simpan'}
                      </button>
                    </div>
                  )}
                </div>
              ))}
              <p style={{ fontSize: 13, ...muted }}>
                Setelah dilengkapi, klik <strong>Hitung Penyusutan</strong> di bawah untuk membuat jurnal amortisasi/penyusutan bulanan.
              </p>
            </div>
          )}

          {!closed && (
            <div className="card">
              <h2 className="card-title">Persiapan Sebelum Tutup Buku</h2>
              <p style={{ fontSize: 13, ...muted, marginBottom: 'var(--space-md)' }}>
                Pastikan semua penyesuaian sudah dilakukan sebelum menutup periode.
              </p>
              <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 'var(--space-sm)' }}>
                {[
                  { emoji: '📉', title: 'Hitung Penyusutan', subtitle: 'Depresiasi aset tetap', action: depreciate },
                  { emoji: '📦', title: 'Stock Opname', subtitle: 'Sesuaikan persediaan', action: () => navigate('products') },
                  { emoji: '🏦', title: 'Rekonsiliasi Bank', subtitle: 'Cocokkan mutasi', action: () => navigate('bank') },
                ].map((tool) => (
                  <button
                    key={tool.title}
                    type="button"
                    className="btn-secondary"
                    style={{ flexDirection: 'column', gap: 2, padding: 'var(--space-md)' }}
                    onClick={tool.action}
                  >
                    <span style={{ fontSize: 20 }}>{tool.emoji}</span>
                    <span style={{ fontWeight: 600 }}>{tool.title}</span>
                    <small style={muted}>{tool.subtitle}</small>
                  </button>
                ))}
              </div>
            </div>
          )}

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
                      <span style={mono}>
                        {line.debit_amount > 0 ? `D ${formatNumber(line.debit_amount)}` : `K ${formatNumber(line.credit_amount)}`}
                      </span>
                    </div>
                  ))}
                </div>
              ))
            )}

            {!closed && formOpen && (
              <div style={{ marginTop: 'var(--space-md)' }}>
                <label className="form-label" htmlFor="adjustment-description">
                  Keterangan
                </label>
                <input
                  id="adjustment-description"
                  className="form-input"
                  placeholder="mis. Penyesuaian beban sewa dibayar dimuka"
                  value={adjDescription}
                  onChange={(e) => setAdjDescription(e.target.value)}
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
                    {adjLines.map((line, index) => (
                      <tr key={line.id}>
                        <td>
                          <select
                            className="form-input"
                            aria-label={`Akun penyesuaian ${index + 1}`}
                            value={line.accountId}
                            onChange={(e) => updateAdjLine(line.id, (l) => ({ ...l, accountId: e.target.value }))}
                          >
                            <option value="">— Pilih akun —</option>
                            {accounts.map((account) => (
                              <option key={account.id} value={account.id}>
                                {account.code} — {account.name}
                              </option>
                            ))}
                          </select>
                        </td>
                        <td>
                          <input
                            className="form-input amount-input"
                            type="number"
                            aria-label={`Debit penyesuaian ${index + 1}`}
                            value={line.debit === 0 ? '' : line.debit}
                            onChange={(e) => updateAdjLine(line.id, (l) => setLineAmount(l, 'debit', parseNumberField(e.target.value)))}
                          />
                        </td>
                        <td>
                          <input
                            className="form-input amount-input"
                            type="number"
                            aria-label={`Kredit penyesuaian ${index + 1}`}
                            value={line.credit === 0 ? '' : line.credit}
                            onChange={(e) => updateAdjLine(line.id, (l) => setLineAmount(l, 'credit', parseNumberField(e.target.value)))}
                          />
                        </td>
                        <td>
                          <button
                            type="button"
                            className="btn-icon"
                            aria-label={`Hapus baris penyesuaian ${index + 1}`}
                            disabled={adjLines.length <= 2}
                            onClick={() => setAdjLines((lines) => (lines.length > 2 ? lines.filter((l) => l.id !== line.id) : lines))}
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
                  onClick={() => setAdjLines((lines) => [...lines, { id: nextLineId(lines), accountId: '', debit: 0, credit: 0 }])}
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
                    <button type="button" className="btn-secondary" onClick={resetAdjustmentForm}>
                      Batal
                    </button>
                    <button
                      type="button"
                      className="btn-primary"
                      disabled={savingAdjustment || !balanced || adjDescription.trim() === ''}
                      onClick={saveAdjustment}
                    >
                      {savingAdjustment ? 'Menyimpan...' : 'Simpan Penyesuaian'}
                    </button>
                  </div>
                </div>
              </div>
            )}
          </div>

          {anomalies.length > 0 && (
            <div className="card">
              <h2 className="card-title" style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
                <span className="ai-badge" style={{ marginBottom: 0 }}>
                  <Bot size={12} fill="currentColor" fillOpacity={0.2} /> Validasi AI
                </span>
                Kejanggalan Terdeteksi
              </h2>
              {anomalies.map((issue) => (
                <div key={issue.id} style={{ padding: '6px 0' }}>
                  <div style={{ color: issue.severity === 'danger' ? 'var(--color-danger)' : 'var(--color-warning)' }}>{issue.description}</div>
                  <div style={{ fontSize: 13, ...muted }}>
                    <Lightbulb size={12} fill="currentColor" fillOpacity={0.2} /> {issue.recommendation}
                  </div>
                </div>
              ))}
            </div>
          )}

          {!closed && (
            <p style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)', fontSize: 13, ...muted }}>
              <Lightbulb size={16} color="var(--color-warning)" fill="currentColor" fillOpacity={0.2} />
              Pastikan penyusutan, stock opname, dan penyesuaian lain sudah dicatat sebelum menutup periode.
            </p>
          )}

          {!closed && (
            <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
              <button type="button" className="btn-primary" disabled={finalizing || !checklist || !checklist.all_resolved} onClick={finalize}>
                {finalizing ? (
                  'Menutup...'
                ) : (
                  <>
                    <Lock size={16} fill="currentColor" fillOpacity={0.2} /> Tutup Periode {monthLabel}
                  </>
                )}
              </button>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
