import { useState } from 'react';
import {
  createBill,
  getBillDetail,
  getLastPurchasePrice,
  listBills,
  recordBillPayment,
  type Bill,
  type BillDetail,
} from '../../services/bills';
import { DocumentDetail } from '../../components/DocumentDetail';
import { DocumentForm } from '../../components/DocumentForm';
import { DocumentList } from '../../components/DocumentList';
import { useDocumentBook, type DocumentCalls } from '../../components/useDocumentBook';
import { SelectField } from '../../components/SelectField';

const CALLS: DocumentCalls<Bill, BillDetail> = {
  contactType: 'supplier',
  list: listBills,
  detail: getBillDetail,
  recordPayment: recordBillPayment,
};

const BILL_CATEGORIES = [
  { value: 'inventory', label: 'Persediaan / Barang Dagang' },
  { value: 'rent_asset', label: 'Sewa / Aset Hak Guna' },
  { value: 'fixed_asset', label: 'Aset Tetap (Bangunan, Peralatan)' },
  { value: 'expense', label: 'Beban / HPP' },
];

const LIST_TEXTS = {
  title: 'Pembelian',
  counted: 'tagihan tercatat',
  newButton: '+ Tagihan Baru',
  emptyIcon: '🛒',
  emptyTitle: 'Belum ada faktur pembelian',
  emptyText: 'Catat pembelian dari supplier untuk melacak utang usaha Anda.',
  emptyButton: '+ Buat Tagihan',
  numberColumn: 'No. Tagihan',
  contactColumn: 'Supplier',
};

const FORM_TEXTS = {
  title: 'Faktur Pembelian Baru',
  subtitle: 'Catat tagihan dari supplier',
  contactLabel: 'Supplier *',
  contactPlaceholder: '— Pilih Supplier —',
  save: 'Simpan Tagihan',
};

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
  const book = useDocumentBook(CALLS);
  const { form } = book;
  const [category, setCategory] = useState('expense');
  const [paid, setPaid] = useState(false);

  // The average cost first, then the last purchase price when there is one;
  // the answer replaces the price whenever it arrives.
  const chooseProduct = (key: number, productId: string) => {
    const product = form.products.find((p) => p.id === productId);
    if (!product) {
      form.changeRow(key, { productId: '' });
      return;
    }
    form.changeRow(key, { productId, description: product.name, unitPrice: product.average_cost });
    getLastPurchasePrice(productId)
      .then((price) => {
        if (price > 0) form.changeRow(key, { unitPrice: price });
      })
      .catch((error) => console.error('get_last_purchase_price failed', error));
  };

  // After a save the next bill starts from the default category, not yet paid.
  const save = () =>
    book.save(
      ({ lines, ...head }) => createBill({ ...head, category, is_paid: paid, lines }),
      () => {
        setCategory('expense');
        setPaid(false);
      },
    );

  if (book.view === 'detail' && book.detail) {
    const { bill } = book.detail;
    return (
      <DocumentDetail
        texts={DETAIL_TEXTS}
        number={bill.bill_number}
        contactName={bill.contact_name}
        status={bill.status}
        total={bill.total_amount}
        dateLine={`Tanggal: ${bill.date} · Jatuh Tempo: ${bill.due_date} · Kategori: ${bill.category ?? 'expense'}`}
        {...book.paymentProps(bill.id)}
      />
    );
  }

  if (book.view === 'create') {
    return (
      <DocumentForm
        texts={FORM_TEXTS}
        idPrefix="bill"
        contactId="bill-supplier"
        form={form}
        extraFields={
          <div
            style={{
              display: 'grid',
              gridTemplateColumns: '1fr 1fr',
              gap: 'var(--space-md)',
              alignItems: 'end',
              marginBottom: 'var(--space-lg)',
            }}
          >
            <SelectField id="bill-category" label="Kategori Pembelian *" value={category} onChange={setCategory}>
              {BILL_CATEGORIES.map((c) => (
                <option key={c.value} value={c.value}>
                  {c.label}
                </option>
              ))}
            </SelectField>
            <label style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)', fontSize: 14 }}>
              <input type="checkbox" checked={paid} onChange={(e) => setPaid(e.target.checked)} />
              Sudah dibayar lunas (kas keluar langsung)
            </label>
          </div>
        }
        onChooseProduct={chooseProduct}
        onCancel={book.cancelCreate}
        onSave={() => void save()}
      />
    );
  }

  return (
    <DocumentList
      texts={LIST_TEXTS}
      documents={book.documents}
      numberOf={(bill) => bill.bill_number}
      page={book.page}
      onPage={book.setPage}
      onNew={book.openCreate}
      onOpen={(bill, forPayment) => void book.openDetail(bill, forPayment)}
    />
  );
}
