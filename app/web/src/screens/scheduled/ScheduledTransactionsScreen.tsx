import { useState } from 'react';
import { Play, Trash2 } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import {
  createScheduledTransaction,
  deleteScheduledTransaction,
  listScheduledTransactions,
  runScheduledTransactions,
  type ScheduledTransaction,
} from '../../services/scheduled';
import { askYesNo } from '../../services/dialog';
import { DAY_OPTIONS, canSave, firstOfMonth } from './scheduledRules';
import { AmountField, AmountRefusals, useAmountRefusals } from '../../components/AmountInput';
import { ExpenseCategorySelect } from '../../components/ExpenseCategorySelect';
import { EmptyState, FormActions, IconButton, PageHeader } from '../../components/PageParts';
import { formatRupiah } from '../../components/money';
import { useOrganizationList } from '../../components/useOrganizationList';
import { useSaving } from '../../components/useSaving';
import { TextField } from '../../components/TextField';
import { TableCard } from '../../components/TableCard';

export default function ScheduledTransactionsScreen() {
  const organization = useAppStore((s) => s.organization);

  const { items: list, reload: load } = useOrganizationList(listScheduledTransactions);
  const [view, setView] = useState<'list' | 'create'>('list');
  const [saving, runSave] = useSaving();
  const [runMessage, setRunMessage] = useState<string | null>(null);
  const [description, setDescription] = useState('');
  const [accountCode, setAccountCode] = useState('5-1002');
  const [amount, setAmount] = useState(0);
  const amounts = useAmountRefusals();
  const [dayOfMonth, setDayOfMonth] = useState(1);
  const [startDate, setStartDate] = useState(() => firstOfMonth());

  const runDue = async () => {
    if (!organization) return;
    try {
      setRunMessage(await runScheduledTransactions(organization.id));
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await load();
  };

  const remove = async (item: ScheduledTransaction) => {
    try {
      if (!(await askYesNo(`Hapus jadwal "${item.description}"?`, { title: 'Konfirmasi', kind: 'warning' }))) return;
      await deleteScheduledTransaction(item.id);
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await load();
  };

  const save = async () => {
    if (!organization || !canSave(description, amount, false)) return;
    await runSave(async () => {
      await createScheduledTransaction({
        organization_id: organization.id,
        description,
        account_code: accountCode,
        amount,
        frequency: 'monthly',
        day_of_month: dayOfMonth,
        start_date: startDate,
      });
      setView('list');
      setDescription('');
      setAmount(0);
      await load();
    });
  };

  if (view === 'create') {
    return (
      <AmountRefusals report={amounts.report}>
        <div>
          <PageHeader title="Transaksi Berulang Baru" subtitle="Atur beban otomatis setiap bulan (listrik, gaji, sewa)" />
          <div className="card">
            <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)' }}>
              <ExpenseCategorySelect id="scheduled-account" value={accountCode} onChange={setAccountCode} />
              <AmountField id="scheduled-amount" label="Jumlah (Rp) *" value={amount} onChange={setAmount} />
              <TextField
                id="scheduled-description"
                label="Keterangan *"
                type="text"
                placeholder="Contoh: Listrik kantor bulanan"
                value={description}
                onChange={setDescription}
                boxStyle={{ gridColumn: '1 / -1' }}
              />
              <div>
                <label className="form-label" htmlFor="scheduled-day">
                  Tanggal Jatuh Tempo (per bulan)
                </label>
                <select id="scheduled-day" className="form-input" value={dayOfMonth} onChange={(e) => setDayOfMonth(Number(e.target.value))}>
                  {DAY_OPTIONS.map((day) => (
                    <option key={day} value={day}>
                      Tanggal {day}
                    </option>
                  ))}
                </select>
              </div>
              <TextField id="scheduled-start" label="Mulai Dari" type="date" value={startDate} onChange={setStartDate} />
            </div>
            <FormActions
              saveLabel="Simpan Jadwal"
              saving={saving}
              disabled={!canSave(description, amount, saving) || amounts.refused}
              onCancel={() => setView('list')}
              onSave={save}
            />
          </div>
        </div>
      </AmountRefusals>
    );
  }

  return (
    <div>
      <PageHeader title="Transaksi Berulang" subtitle="Beban otomatis setiap bulan">
        <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
          <button type="button" className="btn-secondary" onClick={runDue}>
            <Play size={16} /> Proses Jatuh Tempo
          </button>
          <button type="button" className="btn-primary" onClick={() => setView('create')}>
            + Tambah Jadwal
          </button>
        </div>
      </PageHeader>

      {runMessage && (
        <div
          role="status"
          style={{
            fontSize: 13,
            color: 'var(--color-secondary)',
            background: 'var(--color-secondary-light)',
            padding: '8px 12px',
            borderRadius: 'var(--radius-sm)',
            marginBottom: 'var(--space-md)',
          }}
        >
          {runMessage}
        </div>
      )}

      {list.length === 0 ? (
        <EmptyState
          icon="🔄"
          title="Belum ada transaksi berulang"
          text="Atur pembayaran otomatis untuk listrik, gaji, sewa, dan beban rutin lainnya."
        >
          <button type="button" className="btn-primary" onClick={() => setView('create')}>
            + Tambah Jadwal
          </button>
        </EmptyState>
      ) : (
        <TableCard columns={['Keterangan', 'Kategori', { label: 'Jumlah', right: true }, 'Jatuh Tempo', 'Berikutnya', '']}>
          {list.map((item) => (
            <tr key={item.id}>
              <td style={{ fontWeight: 500 }}>{item.description}</td>
              <td>
                <span className="badge badge-expense">{item.account_name}</span>
              </td>
              <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)', fontWeight: 600 }}>{formatRupiah(item.amount)}</td>
              <td>Tgl {item.day_of_month} / bulan</td>
              <td style={{ color: 'var(--color-neutral-500)' }}>{item.next_due_date}</td>
              <td style={{ textAlign: 'right' }}>
                <IconButton label="Hapus" icon={Trash2} onClick={() => remove(item)} />
              </td>
            </tr>
          ))}
        </TableCard>
      )}
    </div>
  );
}
