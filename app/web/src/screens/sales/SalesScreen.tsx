import { DocumentDetail } from '../../components/DocumentDetail';
import { DocumentForm } from '../../components/DocumentForm';
import { DocumentList } from '../../components/DocumentList';
import { useSales } from './useSales';

const LIST_TEXTS = {
  title: 'Penjualan',
  counted: 'faktur tercatat',
  newButton: '+ Faktur Baru',
  emptyIcon: '🧾',
  emptyTitle: 'Belum ada faktur penjualan',
  emptyText: 'Buat faktur pertama Anda untuk mulai mencatat pendapatan.',
  emptyButton: '+ Buat Faktur',
  numberColumn: 'No. Faktur',
  contactColumn: 'Pelanggan',
};

const FORM_TEXTS = {
  title: 'Faktur Penjualan Baru',
  subtitle: 'Buat tagihan untuk pelanggan Anda',
  contactLabel: 'Pelanggan *',
  contactPlaceholder: '— Pilih Pelanggan —',
  save: 'Simpan Faktur',
  noValue: 'Faktur harus memiliki nilai',
};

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
  const sales = useSales();

  if (sales.view === 'detail' && sales.detail) {
    const { invoice } = sales.detail;
    return (
      <DocumentDetail
        texts={DETAIL_TEXTS}
        number={invoice.invoice_number}
        contactName={invoice.contact_name}
        status={invoice.status}
        total={invoice.total_amount}
        overpaid={invoice.overpaid_amount}
        dateLine={`Tanggal: ${invoice.date} · Jatuh Tempo: ${invoice.due_date}`}
        {...sales.paymentProps(invoice.id)}
      />
    );
  }

  if (sales.view === 'create') {
    return (
      <DocumentForm
        texts={FORM_TEXTS}
        idPrefix="invoice"
        contactId="invoice-customer"
        form={sales.form}
        onChooseProduct={sales.chooseProduct}
        onCancel={sales.cancelCreate}
        onSave={() => void sales.save()}
      />
    );
  }

  return (
    <DocumentList
      texts={LIST_TEXTS}
      documents={sales.documents}
      numberOf={(invoice) => invoice.invoice_number}
      page={sales.page}
      onPage={sales.setPage}
      onNew={sales.openCreate}
      onOpen={(invoice, forPayment) => void sales.openDetail(invoice, forPayment)}
    />
  );
}
