import { useCallback, useEffect, useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { listContacts, type Contact } from '../../services/contacts';
import {
  createInvoice,
  getInvoiceDetail,
  listInvoices,
  recordInvoicePayment,
  type Invoice,
  type InvoiceDetail,
} from '../../services/invoices';
import { listProducts, type Product } from '../../services/products';
import { Pagination } from '../../components/Pagination';
import { DocumentDetail } from '../../components/DocumentDetail';
import { DocumentLines } from '../../components/DocumentLines';
import { formatRupiah } from '../../components/money';
import {
  PAGE_SIZE,
  blankRow,
  formTotal,
  linesToSend,
  pageOf,
  readNumberField,
  statusBadge,
  utcDate,
  type DocumentRow,
} from '../../components/documentForm';

type View = 'list' | 'create' | 'detail';

const DETAIL_TEXTS = {
  subtitle: 'Detail faktur — ',
  total: 'Total Faktur',
  paid: 'Sudah Diterima',
  remaining: 'Sisa Piutang',
  noPayments: 'Belum ada pembayaran masuk.',
  paymentCard: 'Terima Pembayaran',
  paymentDate: 'Tanggal Terima',
  payButton: 'Terima',
};

export default function SalesScreen() {
  const organization = useAppStore((s) => s.organization);

  const [view, setView] = useState<View>('list');
  const [invoices, setInvoices] = useState<Invoice[]>([]);
  const [customers, setCustomers] = useState<Contact[]>([]);
  const [products, setProducts] = useState<Product[]>([]);
  const [saving, setSaving] = useState(false);
  const [page, setPage] = useState(1);
  const [detail, setDetail] = useState<InvoiceDetail | null>(null);
  const [paymentAmount, setPaymentAmount] = useState('');
  const [paymentDate, setPaymentDate] = useState(() => utcDate());
  const [paying, setPaying] = useState(false);
  const [customer, setCustomer] = useState('');
  const [invoiceDate, setInvoiceDate] = useState(() => utcDate());
  const [dueDate, setDueDate] = useState(() => utcDate(30));
  const [rows, setRows] = useState<DocumentRow[]>(() => [blankRow(1)]);

  // The three lists change together or not at all.
  const load = useCallback(async () => {
    if (!organization) return;
    const [nextInvoices, nextCustomers, nextProducts] = await Promise.all([
      listInvoices(organization.id),
      listContacts(organization.id, null, 'customer'),
      listProducts(organization.id),
    ]);
    setInvoices(nextInvoices);
    setCustomers(nextCustomers);
    setProducts(nextProducts);
  }, [organization]);

  useEffect(() => {
    load().catch(() => undefined);
  }, [load]);

  const openDetail = async (invoice: Invoice, forPayment: boolean) => {
    try {
      const next = await getInvoiceDetail(invoice.id);
      setDetail(next);
      if (forPayment) {
        setPaymentAmount('');
        setPaymentDate(utcDate());
      }
      setView('detail');
    } catch (error) {
      window.alert(`Gagal: ${error}`);
    }
  };

  const changeRow = (key: number, patch: Partial<DocumentRow>) =>
    setRows((current) => current.map((row) => (row.key === key ? { ...row, ...patch } : row)));

  const chooseProduct = (key: number, productId: string) => {
    const product = products.find((p) => p.id === productId);
    if (!product) {
      changeRow(key, { productId: '' });
      return;
    }
    const price = product.selling_price !== null && product.selling_price > 0 ? product.selling_price : product.average_cost;
    changeRow(key, { productId, description: product.name, unitPrice: price });
  };

  const total = formTotal(rows);

  const save = async () => {
    if (!organization || !customer || total === 0) return;
    setSaving(true);
    try {
      try {
        await createInvoice({
          organization_id: organization.id,
          contact_id: customer,
          date: invoiceDate,
          due_date: dueDate || invoiceDate,
          lines: linesToSend(rows),
        });
      } catch (error) {
        window.alert(`Gagal: ${error}`);
        return;
      }
      setView('list');
      setCustomer('');
      setRows([blankRow(1)]);
      try {
        await load();
      } catch (error) {
        window.alert(`Gagal: ${error}`);
      }
    } finally {
      setSaving(false);
    }
  };

  const pay = async () => {
    if (!organization || !detail || paymentAmount === '') return;
    const amount = readNumberField(paymentAmount);
    if (amount <= 0) return;
    setPaying(true);
    try {
      await recordInvoicePayment(detail.invoice.id, amount, paymentDate, organization.id);
      setDetail(await getInvoiceDetail(detail.invoice.id));
      setPaymentAmount('');
      await load();
    } catch (error) {
      window.alert(`Gagal: ${error}`);
    } finally {
      setPaying(false);
    }
  };

  if (view === 'detail' && detail) {
    const invoice = detail.invoice;
    return (
      <DocumentDetail
        texts={DETAIL_TEXTS}
        number={invoice.invoice_number}
        contactName={invoice.contact_name}
        status={invoice.status}
        total={invoice.total_amount}
        totalPaid={detail.total_paid}
        remaining={detail.remaining}
        dateLine={`Tanggal: ${invoice.date} · Jatuh Tempo: ${invoice.due_date}`}
        payments={detail.payments}
        amount={paymentAmount}
        paymentDate={paymentDate}
        paying={paying}
        onAmount={setPaymentAmount}
        onPaymentDate={setPaymentDate}
        onPay={pay}
        onBack={() => {
          setView('list');
          setDetail(null);
        }}
      />
    );
  }

  if (view === 'create') {
    return (
      <div>
        <div className="page-header">
          <h1>Faktur Penjualan Baru</h1>
          <p>Buat tagihan untuk pelanggan Anda</p>
        </div>
        <div className="card">
          <div
            style={{
              display: 'grid',
              gridTemplateColumns: '2fr 1fr 1fr',
              gap: 'var(--space-md)',
              marginBottom: 'var(--space-lg)',
            }}
          >
            <div>
              <label className="form-label" htmlFor="invoice-customer">
                Pelanggan *
              </label>
              <select id="invoice-customer" className="form-input" value={customer} onChange={(e) => setCustomer(e.target.value)}>
                <option value="">— Pilih Pelanggan —</option>
                {customers.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.name}
                  </option>
                ))}
              </select>
            </div>
            <div>
              <label className="form-label" htmlFor="invoice-date">
                Tanggal
              </label>
              <input id="invoice-date" className="form-input" type="date" value={invoiceDate} onChange={(e) => setInvoiceDate(e.target.value)} />
            </div>
            <div>
              <label className="form-label" htmlFor="invoice-due">
                Jatuh Tempo
              </label>
              <input id="invoice-due" className="form-input" type="date" value={dueDate} onChange={(e) => setDueDate(e.target.value)} />
            </div>
          </div>

          <DocumentLines
            rows={rows}
            products={products}
            onChange={changeRow}
            onChooseProduct={chooseProduct}
            onRemove={(key) => setRows((current) => current.filter((row) => row.key !== key))}
            onAdd={() => setRows((current) => [...current, blankRow(Date.now())])}
          />

          <div
            style={{
              display: 'flex',
              justifyContent: 'space-between',
              alignItems: 'center',
              marginTop: 'var(--space-lg)',
            }}
          >
            <div style={{ fontSize: 18, fontWeight: 600 }}>
              Total: <span style={{ fontFamily: 'var(--font-mono)' }}>{formatRupiah(total)}</span>
            </div>
            <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
              <button type="button" className="btn-secondary" onClick={() => setView('list')}>
                Batal
              </button>
              <button type="button" className="btn-primary" disabled={!customer || total === 0 || saving} onClick={save}>
                {saving ? 'Menyimpan...' : 'Simpan Faktur'}
              </button>
            </div>
          </div>
        </div>
      </div>
    );
  }

  return (
    <div>
      <div className="page-header" style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start' }}>
        <div>
          <h1>Penjualan</h1>
          <p>{invoices.length} faktur tercatat</p>
        </div>
        <button type="button" className="btn-primary" onClick={() => setView('create')}>
          + Faktur Baru
        </button>
      </div>

      {invoices.length === 0 ? (
        <div className="card empty-state">
          <div className="empty-state-icon">🧾</div>
          <h3>Belum ada faktur penjualan</h3>
          <p>Buat faktur pertama Anda untuk mulai mencatat pendapatan.</p>
          <button type="button" className="btn-primary" onClick={() => setView('create')}>
            + Buat Faktur
          </button>
        </div>
      ) : (
        <div className="card">
          <table className="data-table">
            <thead>
              <tr>
                <th>No. Faktur</th>
                <th>Pelanggan</th>
                <th>Tanggal</th>
                <th>Jatuh Tempo</th>
                <th style={{ textAlign: 'right' }}>Total</th>
                <th>Status</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {pageOf(invoices, page).map((invoice) => {
                const badge = statusBadge(invoice.status);
                return (
                  <tr key={invoice.id} style={{ cursor: 'pointer' }} onClick={() => void openDetail(invoice, false)}>
                    <td style={{ fontFamily: 'var(--font-mono)', fontSize: 12 }}>{invoice.invoice_number}</td>
                    <td style={{ fontWeight: 500 }}>{invoice.contact_name}</td>
                    <td>{invoice.date}</td>
                    <td>{invoice.due_date}</td>
                    <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{formatRupiah(invoice.total_amount)}</td>
                    <td>
                      <span className={badge.className}>{badge.text}</span>
                    </td>
                    <td>
                      {invoice.status !== 'paid' && (
                        <button
                          type="button"
                          className="btn-secondary"
                          style={{ padding: '4px 10px', fontSize: 12 }}
                          onClick={(e) => {
                            e.stopPropagation();
                            void openDetail(invoice, true);
                          }}
                        >
                          Bayar
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          <Pagination currentPage={page} totalItems={invoices.length} pageSize={PAGE_SIZE} onPageChange={setPage} />
        </div>
      )}
    </div>
  );
}
