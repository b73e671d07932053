import {
  createInvoice,
  getInvoiceDetail,
  listInvoices,
  recordInvoicePayment,
  type Invoice,
  type InvoiceDetail,
} from '../../services/invoices';
import { DocumentDetail } from '../../components/DocumentDetail';
import { DocumentForm } from '../../components/DocumentForm';
import { DocumentList } from '../../components/DocumentList';
import { useDocumentBook, type DocumentCalls } from '../../components/useDocumentBook';

const CALLS: DocumentCalls<Invoice, InvoiceDetail> = {
  contactType: 'customer',
  list: listInvoices,
  detail: getInvoiceDetail,
  recordPayment: recordInvoicePayment,
};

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
  const book = useDocumentBook(CALLS);
  const { form } = book;

  // The selling price when the product has one, else its average cost.
  const chooseProduct = (key: number, productId: string) => {
    const product = form.products.find((p) => p.id === productId);
    if (!product) {
      form.changeRow(key, { productId: '' });
      return;
    }
    const price = product.selling_price !== null && product.selling_price > 0 ? product.selling_price : product.average_cost;
    form.changeRow(key, { productId, description: product.name, unitPrice: price });
  };

  if (book.view === 'detail' && book.detail) {
    const { invoice } = book.detail;
    return (
      <DocumentDetail
        texts={DETAIL_TEXTS}
        number={invoice.invoice_number}
        contactName={invoice.contact_name}
        status={invoice.status}
        total={invoice.total_amount}
        dateLine={`Tanggal: ${invoice.date} · Jatuh Tempo: ${invoice.due_date}`}
        {...book.paymentProps(invoice.id)}
      />
    );
  }

  if (book.view === 'create') {
    return (
      <DocumentForm
        texts={FORM_TEXTS}
        idPrefix="invoice"
        contactId="invoice-customer"
        form={form}
        onChooseProduct={chooseProduct}
        onCancel={book.cancelCreate}
        onSave={() => void book.save(createInvoice)}
      />
    );
  }

  return (
    <DocumentList
      texts={LIST_TEXTS}
      documents={book.documents}
      numberOf={(invoice) => invoice.invoice_number}
      page={book.page}
      onPage={book.setPage}
      onNew={book.openCreate}
      onOpen={(invoice, forPayment) => void book.openDetail(invoice, forPayment)}
    />
  );
}
