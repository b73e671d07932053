import { Play, Trash2 } from 'lucide-react';
import { DAY_OPTIONS } from './scheduledRules';
import { AmountField, AmountRefusals } from '../../components/AmountInput';
import { ExpenseCategorySelect } from '../../components/ExpenseCategorySelect';
import { EmptyState, FormActions, IconButton, PageHeader } from '../../components/PageParts';
import { formatRupiah } from '../../components/money';
import { TextField } from '../../components/TextField';
import { TableCard } from '../../components/TableCard';
import { useScheduledTransactions } from './useScheduledTransactions';

export default function ScheduledTransactionsScreen() {
  const { list, view, setView, runMessage, runDue, remove, form } = useScheduledTransactions();

  if (view === 'create') {
    return (
      <AmountRefusals report={form.reportRefusal}>
        <div>
          <PageHeader title="Transaksi Berulang Baru" subtitle="Atur beban otomatis setiap bulan (listrik, gaji, sewa)" />
          <div className="card">
            <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)' }}>
              <ExpenseCategorySelect id="scheduled-account" value={form.accountCode} onChange={form.setAccountCode} />
              <AmountField id="scheduled-amount" label="Jumlah (Rp) *" value={form.amount} onChange={form.setAmount} />
              <TextField
                id="scheduled-description"
                label="Keterangan *"
                type="text"
                placeholder="Contoh: Listrik kantor bulanan"
                value={form.description}
                onChange={form.setDescription}
                boxStyle={{ gridColumn: '1 / -1' }}
              />
              <div>
                <label className="form-label" htmlFor="scheduled-day">
                  Tanggal Jatuh Tempo (per bulan)
                </label>
                <select id="scheduled-day" className="form-input" value={form.dayOfMonth} onChange={(e) => form.setDayOfMonth(Number(e.target.value))}>
                  {DAY_OPTIONS.map((day) => (
                    <option key={day} value={day}>
                      Tanggal {day}
                    </option>
                  ))}
                </select>
              </div>
              <TextField id="scheduled-start" label="Mulai Dari" type="date" value={form.startDate} onChange={form.setStartDate} />
            </div>
            <FormActions
              saveLabel="Simpan Jadwal"
              saving={form.saving}
              disabled={!form.canSave}
              onCancel={() => setView('list')}
              onSave={form.save}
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
