// The state and steps the invoice and bill screens share: the document list
// with its contacts and products, the form being filled, and the detail view
// with its payment form.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useAppStore } from '../store/appStore';
import { useReloadOnPull } from '../store/reloadOnPull';
import { listContacts, type Contact } from '../services/contacts';
import { listProducts, type Product } from '../services/products';
import { blankRow, formTotal, linesToSend, type DocumentRow, type SentLine } from './documentForm';
import { localToday } from './localToday';
import type { PaymentRow } from './DocumentDetail';

export type DocumentView = 'list' | 'create' | 'detail';

// The commands of one kind of document; keep the object stable (a module
// constant), since the list reloads when it changes.
export interface DocumentCalls<Doc, Detail> {
  contactType: 'customer' | 'supplier';
  list: (organizationId: string) => Promise<Doc[]>;
  detail: (id: string) => Promise<Detail>;
  recordPayment: (id: string, amount: number, date: string, organizationId: string) => Promise<string>;
}

// What every new document sends, before its kind's own fields.
export interface DocumentHead {
  organization_id: string;
  contact_id: string;
  date: string;
  due_date: string;
  lines: SentLine[];
}

// The form of a new document as its view draws it.
export interface DocumentFormState {
  contacts: Contact[];
  products: Product[];
  contact: string;
  setContact: (id: string) => void;
  date: string;
  setDate: (date: string) => void;
  dueDate: string;
  setDueDate: (date: string) => void;
  rows: DocumentRow[];
  changeRow: (key: number, patch: Partial<DocumentRow>) => void;
  // Changes the row only while `still` holds for it (an answer that arrives
  // after the user has moved on).
  changeRowWhile: (key: number, still: (row: DocumentRow) => boolean, patch: Partial<DocumentRow>) => void;
  removeRow: (key: number) => void;
  addRow: () => void;
  total: number;
  saving: boolean;
}

// What every detail answer carries besides its document.
export interface PaidDetail {
  payments: PaymentRow[];
  total_paid: number;
  remaining: number;
}

export function useDocumentBook<Doc extends { id: string }, Detail extends PaidDetail>(calls: DocumentCalls<Doc, Detail>) {
  const organization = useAppStore((s) => s.organization);

  const [view, setView] = useState<DocumentView>('list');
  const [documents, setDocuments] = useState<Doc[]>([]);
  const [contacts, setContacts] = useState<Contact[]>([]);
  const [products, setProducts] = useState<Product[]>([]);
  const [saving, setSaving] = useState(false);
  const [page, setPage] = useState(1);
  const [detail, setDetail] = useState<Detail | null>(null);
  const [paymentAmount, setPaymentAmount] = useState(0);
  const [paymentDate, setPaymentDate] = useState(() => localToday());
  const [paying, setPaying] = useState(false);
  const [contact, setContact] = useState('');
  const [date, setDate] = useState(() => localToday());
  const [dueDate, setDueDate] = useState(() => localToday(30));
  const [rows, setRows] = useState<DocumentRow[]>(() => [blankRow(1)]);
  // The document whose detail is shown; null while none is.
  const shown = useRef<string | null>(null);

  // The three lists change together or not at all.
  const load = useCallback(async () => {
    if (!organization) return;
    const [nextDocuments, nextContacts, nextProducts] = await Promise.all([
      calls.list(organization.id),
      listContacts(organization.id, null, calls.contactType),
      listProducts(organization.id),
    ]);
    setDocuments(nextDocuments);
    setContacts(nextContacts);
    setProducts(nextProducts);
  }, [organization, calls]);

  useEffect(() => {
    load().catch(() => undefined);
  }, [load]);

  const openDetail = async (document: Doc, forPayment: boolean) => {
    try {
      const next = await calls.detail(document.id);
      shown.current = document.id;
      setDetail(next);
      if (forPayment) {
        setPaymentAmount(0);
        setPaymentDate(localToday());
      }
      setView('detail');
    } catch (error) {
      window.alert(`Gagal: ${error}`);
    }
  };

  // The form keeps what it holds between visits: "Batal" leaves it as typed,
  // and a save clears only the contact and the rows, so the next document
  // starts with the dates of the last one. The dates are taken once, when
  // the page opens.
  const openCreate = () => setView('create');
  const cancelCreate = () => setView('list');

  const closeDetail = () => {
    shown.current = null;
    setView('list');
    setDetail(null);
  };

  // A pull reads the lists again and the shown detail with them; the form
  // and the payment being typed stay as they are. A detail that no longer
  // reads keeps what it showed.
  useReloadOnPull(() => {
    load().catch(() => undefined);
    const id = shown.current;
    if (id === null) return;
    calls
      .detail(id)
      .then((next) => {
        if (shown.current === id) setDetail(next);
      })
      .catch((error) => console.error(error));
  });

  const changeRow = (key: number, patch: Partial<DocumentRow>) =>
    setRows((current) => current.map((row) => (row.key === key ? { ...row, ...patch } : row)));
  const changeRowWhile = (key: number, still: (row: DocumentRow) => boolean, patch: Partial<DocumentRow>) =>
    setRows((current) => current.map((row) => (row.key === key && still(row) ? { ...row, ...patch } : row)));
  const removeRow = (key: number) => setRows((current) => current.filter((row) => row.key !== key));
  const addRow = () => setRows((current) => [...current, blankRow(Date.now())]);

  const total = formTotal(rows);

  // Sends the form; after a refusal the form stays as typed, after a save
  // the list shows again and the contact and rows start over (`reset` does
  // the same for the kind's own fields); the dates stay.
  const save = async (send: (head: DocumentHead) => Promise<unknown>, reset: () => void = () => undefined) => {
    if (!organization || !contact || total === 0) return;
    setSaving(true);
    try {
      try {
        await send({
          organization_id: organization.id,
          contact_id: contact,
          date,
          due_date: dueDate || date,
          lines: linesToSend(rows),
        });
      } catch (error) {
        window.alert(`Gagal: ${error}`);
        return;
      }
      setView('list');
      setContact('');
      reset();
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

  // Records the payment typed in the detail view on the document `id`.
  const pay = async (id: string) => {
    if (!organization || paymentAmount <= 0) return;
    setPaying(true);
    try {
      await calls.recordPayment(id, paymentAmount, paymentDate, organization.id);
      setDetail(await calls.detail(id));
      setPaymentAmount(0);
      await load();
    } catch (error) {
      window.alert(`Gagal: ${error}`);
    } finally {
      setPaying(false);
    }
  };

  // The detail view's figures, payment history and payment form for the
  // shown document `id`.
  const paymentProps = (id: string) => ({
    totalPaid: detail?.total_paid ?? 0,
    remaining: detail?.remaining ?? 0,
    payments: detail?.payments ?? [],
    amount: paymentAmount,
    paymentDate,
    paying,
    onAmount: setPaymentAmount,
    onPaymentDate: setPaymentDate,
    onPay: () => void pay(id),
    onBack: closeDetail,
  });

  return {
    view,
    openCreate,
    cancelCreate,
    documents,
    page,
    setPage,
    detail,
    openDetail,
    closeDetail,
    paymentProps,
    form: {
      contacts,
      products,
      contact,
      setContact,
      date,
      setDate,
      dueDate,
      setDueDate,
      rows,
      changeRow,
      changeRowWhile,
      removeRow,
      addRow,
      total,
      saving,
    } satisfies DocumentFormState,
    save,
  };
}
