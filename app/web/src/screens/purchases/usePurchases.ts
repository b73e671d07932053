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
import { useDocumentBook, type DocumentCalls } from '../../components/useDocumentBook';
import { toSen } from '../../components/money';

const CALLS: DocumentCalls<Bill, BillDetail> = {
  contactType: 'supplier',
  list: listBills,
  detail: getBillDetail,
  recordPayment: recordBillPayment,
};

// The bills on the steps every document book shares, with what is the bill's
// own: its category and paid box, the price a chosen product brings to its
// row, and the save.
export function usePurchases() {
  const book = useDocumentBook(CALLS);
  const { form } = book;
  const [category, setCategory] = useState('expense');
  const [paid, setPaid] = useState(false);

  // The average cost first, then the last purchase price when there is one,
  // each to the sen. The answer replaces the price only while the row still
  // holds the product it was asked for and the price the choice put there: a
  // price typed, or another product chosen, before it arrived stays.
  const chooseProduct = (key: number, productId: string) => {
    const product = form.products.find((p) => p.id === productId);
    if (!product) {
      form.changeRow(key, { productId: '' });
      return;
    }
    const unitPrice = toSen(product.average_cost);
    form.changeRow(key, { productId, description: product.name, unitPrice });
    getLastPurchasePrice(productId)
      .then((price) => {
        if (price > 0) {
          form.changeRowWhile(key, (row) => row.productId === productId && row.unitPrice === unitPrice, {
            unitPrice: toSen(price),
          });
        }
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

  return { ...book, category, setCategory, paid, setPaid, chooseProduct, save };
}
