import { ExpenseCategorySelect } from '../../components/ExpenseCategorySelect';
import { EmptyState, FormActions, PageHeader } from '../../components/PageParts';
import { AmountField, AmountRefusals } from '../../components/AmountInput';
import { formatRupiah } from '../../components/money';
import { Pagination } from '../../components/Pagination';
import { PAGE_SIZE, pageOf, totalOf } from './expenseRules';
import { TextField } from '../../components/TextField';
import { TableCard } from '../../components/TableCard';
import { useExpenses } from './useExpenses';

export default function ExpensesScreen() {
  const { expenses, page, setPage, mode, setMode, form } = useExpenses();

  if (mode === 'create') {
    return (
      <div>
        <PageHeader title="Catat Biaya Baru" subtitle="Catat pengeluaran operasional (listrik, gaji, sewa, dll)" />
        <AmountRefusals report={form.reportRefusal}>
          <div className="card">
            <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)' }}>
              <ExpenseCategorySelect id="expense-account" value={form.accountCode} onChange={form.setAccountCode} />
              <TextField id="expense-date" label="Tanggal" type="date" value={form.date} onChange={form.setDate} />
            </div>
            <TextField
              id="expense-description"
              label="Keterangan *"
              type="text"
              placeholder="Contoh: Bayar listrik bulan Agustus"
              value={form.description}
              onChange={form.setDescription}
              boxStyle={{ marginTop: 'var(--space-md)' }}
            />
            <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)', marginTop: 'var(--space-md)' }}>
              <AmountField id="expense-amount" label="Jumlah (Rp) *" placeholder="0" value={form.amount} onChange={form.setAmount} />
              <div style={{ display: 'flex', alignItems: 'flex-end' }}>
                <label style={{ display: 'flex', alignItems: 'center', gap: 8, fontSize: 14 }}>
                  <input type="checkbox" checked={form.isPaid} onChange={(e) => form.setIsPaid(e.target.checked)} />
                  Sudah dibayar (kas keluar langsung)
                </label>
              </div>
            </div>
            <FormActions
              saveLabel="Simpan Biaya"
              saving={form.saving}
              disabled={!form.canSave}
              reason={form.saveReason}
              onCancel={() => setMode('list')}
              onSave={form.save}
            />
          </div>
        </AmountRefusals>
      </div>
    );
  }

  return (
    <div>
      <PageHeader title="Biaya & Beban" subtitle={`${expenses.length} transaksi biaya tercatat`}>
        <button type="button" className="btn-primary" onClick={() => setMode('create')}>
          + Catat Biaya
        </button>
      </PageHeader>

      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)', marginBottom: 'var(--space-lg)' }}>
        <div className="metric-card">
          <div className="metric-card-label">Total Biaya (periode ini)</div>
          <div className="metric-card-value negative" data-testid="expense-total">
            {formatRupiah(totalOf(expenses))}
          </div>
        </div>
        <div className="metric-card">
          <div className="metric-card-label">Jumlah Transaksi</div>
          <div className="metric-card-value" data-testid="expense-count">
            {expenses.length}
          </div>
        </div>
      </div>

      {expenses.length === 0 ? (
        <EmptyState icon="💸" title="Belum ada biaya tercatat" text="Catat pengeluaran operasional seperti listrik, gaji, sewa, dan lainnya.">
          <button type="button" className="btn-primary" onClick={() => setMode('create')}>
            + Catat Biaya Pertama
          </button>
        </EmptyState>
      ) : (
        <TableCard
          columns={['Tanggal', 'Kategori', 'Keterangan', { label: 'Jumlah', right: true }, 'Status']}
          footer={<Pagination currentPage={page} totalItems={expenses.length} pageSize={PAGE_SIZE} onPageChange={setPage} />}
        >
          {pageOf(expenses, page).map((expense) => (
            <tr key={expense.id}>
              <td style={{ fontSize: 13 }}>{expense.date}</td>
              <td>
                <span className="badge badge-expense">{expense.account_name}</span>
              </td>
              <td style={{ fontWeight: 500 }}>{expense.description}</td>
              <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)', fontSize: 13, fontWeight: 600 }}>
                {formatRupiah(expense.amount)}
              </td>
              <td>
                {expense.is_paid ? (
                  <span className="badge badge-revenue">Dibayar</span>
                ) : (
                  <span className="badge badge-liability">Belum Bayar</span>
                )}
              </td>
            </tr>
          ))}
        </TableCard>
      )}
    </div>
  );
}
