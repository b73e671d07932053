import { useAppStore } from '../../store/appStore';
import { PageHeader } from '../../components/PageParts';
import { useContacts } from './useContacts';
import ContactForm, { useContactForm } from './ContactForm';
import ContactList from './ContactList';

export default function ContactsScreen() {
  const organization = useAppStore((s) => s.organization);
  const book = useContacts(organization);
  const form = useContactForm(organization, book.reload);

  return (
    <div>
      <PageHeader title="Kontak" subtitle={`Kelola data pelanggan dan supplier (${book.contacts.length} kontak)`}>
        <button type="button" className="btn-primary" onClick={form.openCreate}>
          + Tambah Kontak
        </button>
      </PageHeader>
      {form.open && <ContactForm form={form} />}
      <ContactList book={book} onEdit={form.openEdit} />
    </div>
  );
}
