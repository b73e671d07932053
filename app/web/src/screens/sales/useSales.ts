import {
  createInvoice,
  getInvoiceDetail,
  listInvoices,
  recordInvoicePayment,
  type Invoice,
  type InvoiceDetail,
} from '../../services/invoices';
import { useDocumentBook, type DocumentCalls } from '../../components/useDocumentBook';
import { toSen } from '../../components/money';

const CALLS: DocumentCalls<Invoice, InvoiceDetail> = {
  contactType: 'customer',
  list: listInvoices,
  detail: getInvoiceDetail,
  recordPayment: recordInvoicePayment,
};

// The invoices on the steps every document book shares, with what is the
// invoice's own: the price a chosen product brings to its row, and the save.
export function useSales() {
  const book = useDocumentBook(CALLS);
  const { form } = book;

  // The selling price when the product has one, else its average cost to
  // the sen.
  const chooseProduct = (key: number, productId: string) => {
    const product = form.products.find((p) => p.id === productId);
    if (!product) {
      form.changeRow(key, { productId: '' });
      return;
    }
    const price = product.selling_price !== null && product.selling_price > 0 ? product.selling_price : toSen(product.average_cost);
    form.changeRow(key, { productId, description: product.name, unitPrice: price });
  };

  const save = () => book.save(createInvoice);

  return { ...book, chooseProduct, save };
}
