import { useEffect, useState } from 'react';
import type { Organization } from '../../services/organization';
import { deleteContact, listContacts, type Contact } from '../../services/contacts';
import { askYesNo } from '../../services/dialog';
import { useReloadOnPull } from '../../store/reloadOnPull';
import { removeQuestion } from './contactRules';

// The contacts the screen lists, searched by the back end on every
// keystroke, with the list's page and the deletion of a contact.
export function useContacts(organization: Organization | null) {
  const [contacts, setContacts] = useState<Contact[]>([]);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [reloads, setReloads] = useState(0);

  useEffect(() => {
    if (!organization) return;
    let current = true;
    listContacts(organization.id, search || null)
      .then((list) => {
        // A reply to an older search text is not shown over a newer one.
        if (current) setContacts(list);
      })
      .catch((error) => console.error('Gagal memuat kontak:', error));
    return () => {
      current = false;
    };
  }, [organization, search, reloads]);

  const reload = () => setReloads((n) => n + 1);
  useReloadOnPull(reload);

  // A new search starts on the first page.
  const searchFor = (text: string) => {
    setSearch(text);
    setPage(1);
  };

  const remove = async (contact: Contact) => {
    const yes = await askYesNo(removeQuestion(contact.name), { title: 'Konfirmasi Hapus', kind: 'warning' });
    if (!yes) return;
    try {
      await deleteContact(contact.id);
      reload();
    } catch (error) {
      window.alert(`Gagal menghapus: ${error}`);
    }
  };

  return { contacts, search, searchFor, page, setPage, reload, remove };
}

export type ContactBook = ReturnType<typeof useContacts>;
