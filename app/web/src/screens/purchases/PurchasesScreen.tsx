import { DocumentDetail } from '../../components/DocumentDetail';
import { DocumentForm } from '../../components/DocumentForm';
import { DocumentList } from '../../components/DocumentList';
import { usePurchases } from './usePurchases';
import { SelectField } from '../../components/SelectField';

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
  noValue: 'Tagihan harus memiliki nilai',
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
  const purchases = usePurchases();

  if (purchases.view === 'detail' && purchases.detail) {
    const { bill } = purchases.detail;
    return (
      <DocumentDetail
        texts={DETAIL_TEXTS}
        number={bill.bill_number}
        contactName={bill.contact_name}
        status={bill.status}
        total={bill.total_amount}
        overpaid={bill.overpaid_amount}
        dateLine={`Tanggal: ${bill.date} · Jatuh Tempo: ${bill.due_date} · Kategori: ${bill.category ?? 'expense'}`}
        {...purchases.paymentProps(bill.id)}
      />
    );
  }

  if (purchases.view === 'create') {
    return (
      <DocumentForm
        texts={FORM_TEXTS}
        idPrefix="bill"
        contactId="bill-supplier"
        form={purchases.form}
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
            <SelectField id="bill-category" label="Kategori Pembelian *" value={purchases.category} onChange={purchases.setCategory}>
              {BILL_CATEGORIES.map((c) => (
                <option key={c.value} value={c.value}>
                  {c.label}
                </option>
              ))}
            </SelectField>
            <label style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)', fontSize: 14 }}>
              <input type="checkbox" checked={purchases.paid} onChange={(e) => purchases.setPaid(e.target.checked)} />
              Sudah dibayar lunas (kas keluar langsung)
            </label>
          </div>
        }
        onChooseProduct={purchases.chooseProduct}
        onCancel={purchases.cancelCreate}
        onSave={() => void purchases.save()}
      />
    );
  }

  return (
    <DocumentList
      texts={LIST_TEXTS}
      documents={purchases.documents}
      numberOf={(bill) => bill.bill_number}
      page={purchases.page}
      onPage={purchases.setPage}
      onNew={purchases.openCreate}
      onOpen={(bill, forPayment) => void purchases.openDetail(bill, forPayment)}
    />
  );
}
