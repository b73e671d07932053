import { useCallback, useEffect, useState } from 'react';
import { useAppStore } from '../../store/appStore';
import {
  createBill,
  getBillDetail,
  getLastPurchasePrice,
  listBills,
  recordBillPayment,
  type Bill,
  type BillDetail,
} from '../../services/bills';
import { listContacts, type Contact } from '../../services/contacts';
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

type Mode = 'list' | 'create' | 'detail';

const BILL_CATEGORIES = [
  { value: 'inventory', label: 'Persediaan / Barang Dagang' },
  { value: 'rent_asset', label: 'Sewa / Aset Hak Guna' },
  { value: 'fixed_asset', label: 'Aset Tetap (Bangunan, Peralatan)' },
  { value: 'expense', label: 'Beban / HPP' },
];

const DETAIL_TEXTS = {
  subtitle: 'Detail tagihan — ',
  total: 'Total Tagihan',
  paid: 'Sudah Dibayar',
  remaining: 'Sisa',
  noPayments: 'Belum ada pembayaran.',
  paymentCard: 'Tambah Pembayaran',
  paymentDate: 'Tanggal Bayar',
  payButton: 'Bayar',
};

export default function PurchasesScreen() {
  const organization = useAppStore((s) => s.organization);

  const [mode, setMode] = useState<Mode>('list');
  const [bills, setBills] = useState<Bill[]>([]);
  const [suppliers, setSuppliers] = useState<Contact[]>([]);
  const [products, setProducts] = useState<Product[]>([]);
  const [saving, setSaving] = useState(false);
  const [page, setPage] = useState(1);
  const [detail, setDetail] = useState<BillDetail | null>(null);
  const [paymentAmount, setPaymentAmount] = useState('');
  const [paymentDate, setPaymentDate] = useState(() => utcDate());
  const [paying, setPaying] = useState(false);
  const [supplier, setSupplier] = useState('');
  const [billDate, setBillDate] = useState(() => utcDate());
  const [dueDate, setDueDate] = useState(() => utcDate(30));
  const [category, setCategory] = useState('expense');
  const [paid, setPaid] = useState(false);
  const [rows, setRows] = useState<DocumentRow[]>(() => [blankRow(1)]);

  // The three lists change together or not at all.
  const load = useCallback(async () => {
    if (!organization) return;
    const [nextBills, nextSuppliers, nextProducts] = await Promise.all([
      listBills(organization.id),
      listContacts(organization.id, null, 'supplier'),
      listProducts(organization.id),
    ]);
    setBills(nextBills);
    setSuppliers(nextSuppliers);
    setProducts(nextProducts);
  }, [organization]);

  useEffect(() => {
    load().catch(() => undefined);
  }, [load]);

  const openDetail = async (bill: Bill, forPayment: boolean) => {
    try {
      const next = await getBillDetail(bill.id);
      setDetail(next);
      if (forPayment) {
        setPaymentAmount('');
        setPaymentDate(utcDate());
      }
      setMode('detail');
    } catch (error) {
      window.alert(`Gagal: ${error}`);
    }
  };

  const changeRow = (key: number, patch: Partial<DocumentRow>) =>
    setRows((current) => current.map((row) => (row.key === key ? { ...row, ...patch } : row)));

  // The average cost first, then the last purchase price when there is one;
  // the answer replaces the price whenever it arrives.
  const chooseProduct = (key: number, productId: string) => {
    const product = products.find((p) => p.id === productId);
    if (!product) {
      changeRow(key, { productId: '' });
      return;
    }
    changeRow(key, { productId, description: product.name, unitPrice: product.average_cost });
    getLastPurchasePrice(productId)
      .then((price) => {
        if (price > 0) changeRow(key, { unitPrice: price });
      })
      .catch((error) => console.error('get_last_purchase_price failed', error));
  };

  const total = formTotal(rows);

  const save = async () => {
    if (!organization || !supplier || total === 0) return;
    setSaving(true);
    try {
      try {
        await createBill({
          organization_id: organization.id,
          contact_id: supplier,
          date: billDate,
          due_date: dueDate || billDate,
          category,
          is_paid: paid,
          lines: linesToSend(rows),
        });
      } catch (error) {
        window.alert(`Gagal: ${error}`);
        return;
      }
      setMode('list');
      setSupplier('');
      setCategory('expense');
      setPaid(false);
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
      await recordBillPayment(detail.bill.id, amount, paymentDate, organization.id);
      setDetail(await getBillDetail(detail.bill.id));
      setPaymentAmount('');
      await load();
    } catch (error) {
      window.alert(`Gagal: ${error}`);
    } finally {
      setPaying(false);
    }
  };

  if (mode === 'detail' && detail) {
    const bill = detail.bill;
    return (
      <DocumentDetail
        texts={DETAIL_TEXTS}
        number={bill.bill_number}
        contactName={bill.contact_name}
        status={bill.status}
        total={bill.total_amount}
        totalPaid={detail.total_paid}
        remaining={detail.remaining}
        dateLine={`Tanggal: ${bill.date} · Jatuh Tempo: ${bill.due_date} · Kategori: ${bill.category ?? 'expense'}`}
        payments={detail.payments}
        amount={paymentAmount}
        paymentDate={paymentDate}
        paying={paying}
        onAmount={setPaymentAmount}
        onPaymentDate={setPaymentDate}
        onPay={pay}
        onBack={() => {
          setMode('list');
          setDetail(null);
        }}
      />
    );
  }

  if (mode === 'create') {
    return (
      <div>
        <div className="page-header">
          <h1>Faktur Pembelian Baru</h1>
          <p>Catat tagihan dari supplier</p>
        </div>
        <div className="card">
          <div style={{ display: 'grid', gridTemplateColumns: '2fr 1fr 1fr', gap: 'var(--space-md)', marginBottom: 'var(--space-md)' }}>
            <div>
              <label className="form-label" htmlFor="bill-supplier">
                Supplier *
              </label>
              <select id="bill-supplier" className="form-input" value={supplier} onChange={(e) => setSupplier(e.target.value)}>
                <option value="">— Pilih Supplier —</option>
                {suppliers.map((s) => (
                  <option key={s.id} value={s.id}>
                    {s.name}
                  </option>
                ))}
              </select>
            </div>
            <div>
              <label className="form-label" htmlFor="bill-date">
                Tanggal
              </label>
              <input id="bill-date" className="form-input" type="date" value={billDate} onChange={(e) => setBillDate(e.target.value)} />
            </div>
            <div>
              <label className="form-label" htmlFor="bill-due">
                Jatuh Tempo
              </label>
              <input id="bill-due" className="form-input" type="date" value={dueDate} onChange={(e) => setDueDate(e.target.value)} />
            </div>
          </div>
          <div
            style={{
              display: 'grid',
              gridTemplateColumns: '1fr 1fr',
              gap: 'var(--space-md)',
              alignItems: 'end',
              marginBottom: 'var(--space-lg)',
            }}
          >
            <div>
              <label className="form-label" htmlFor="bill-category">
                Kategori Pembelian *
              </label>
              <select id="bill-category" className="form-input" value={category} onChange={(e) => setCategory(e.target.value)}>
                {BILL_CATEGORIES.map((c) => (
                  <option key={c.value} value={c.value}>
                    {c.label}
                  </option>
                ))}
              </select>
            </div>
            <label style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)', fontSize: 14 }}>
              <input type="checkbox" checked={paid} onChange={(e) => setPaid(e.target.checked)} />
              Sudah dibayar lunas (kas keluar langsung)
            </label>
          </div>

          <DocumentLines
            rows={rows}
            products={products}
            onChange={changeRow}
            onChooseProduct={chooseProduct}
            onRemove={(key) => setRows((current) => current.filter((row) => row.key !== key))}
            onAdd={() => setRows((current) => [...current, blankRow(Date.now())])}
          />

          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginTop: 'var(--space-lg)' }}>
            <div style={{ fontSize: 18, fontWeight: 600 }}>
              Total: <span style={{ fontFamily: 'var(--font-mono)' }}>{formatRupiah(total)}</span>
            </div>
            <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
              <button type="button" className="btn-secondary" onClick={() => setMode('list')}>
                Batal
              </button>
              <button type="button" className="btn-primary" disabled={!supplier || total === 0 || saving} onClick={save}>
                {saving ? 'Menyimpan...' : 'Simpan Tagihan'}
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
          <h1>Pembelian</h1>
          <p>{bills.length} tagihan tercatat</p>
        </div>
        <button type="button" className="btn-primary" onClick={() => setMode('create')}>
          + Tagihan Baru
        </button>
      </div>

      {bills.length === 0 ? (
        <div className="card empty-state">
          <div className="empty-state-icon">🛒</div>
          <h3>Belum ada faktur pembelian</h3>
          <p>Catat pembelian dari supplier untuk melacak utang usaha Anda.</p>
          <button type="button" className="btn-primary" onClick={() => setMode('create')}>
            + Buat Tagihan
          </button>
        </div>
      ) : (
        <div className="card">
          <table className="data-table">
            <thead>
              <tr>
                <th>No. Tagihan</th>
                <th>Supplier</th>
                <th>Tanggal</th>
                <th>Jatuh Tempo</th>
                <th style={{ textAlign: 'right' }}>Total</th>
                <th>Status</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {pageOf(bills, page).map((bill) => {
                const badge = statusBadge(bill.status);
                return (
                  <tr key={bill.id} style={{ cursor: 'pointer' }} onClick={() => void openDetail(bill, false)}>
                    <td style={{ fontFamily: 'var(--font-mono)', fontSize: 12 }}>{bill.bill_number}</td>
                    <td style={{ fontWeight: 500 }}>{bill.contact_name}</td>
                    <td>{bill.date}</td>
                    <td>{bill.due_date}</td>
                    <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{formatRupiah(bill.total_amount)}</td>
                    <td>
                      <span className={badge.className}>{badge.text}</span>
                    </td>
                    <td>
                      {bill.status !== 'paid' && (
                        <button
                          type="button"
                          className="btn-secondary"
                          style={{ padding: '4px 10px', fontSize: 12 }}
                          onClick={(e) => {
                            e.stopPropagation();
                            void openDetail(bill, true);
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
          <Pagination currentPage={page} totalItems={bills.length} pageSize={PAGE_SIZE} onPageChange={setPage} />
        </div>
      )}
    </div>
  );
}
