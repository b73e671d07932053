import { Pencil, Trash2 } from 'lucide-react';
import type { Contact } from '../../services/contacts';
import { Pagination } from '../../components/Pagination';
import { PAGE_SIZE, pageOf } from '../../components/documentForm';
import { EmptyState, IconButton } from '../../components/PageParts';
import { TableCard } from '../../components/TableCard';
import { balanceText, typeBadge } from './contactRules';
import type { ContactBook } from './useContacts';

const balanceCell = { textAlign: 'right' as const, fontFamily: 'var(--font-mono)', fontSize: 13 };

// The search box and the page of contacts with their type and open
// balances; the empty state while there are none and nothing is searched.
export default function ContactList({ book, onEdit }: { book: ContactBook; onEdit: (contact: Contact) => void }) {
  const { contacts, search, page } = book;
  return (
    <>
      <input
        className="form-input"
        type="text"
        placeholder="Cari kontak..."
        style={{ maxWidth: 320, marginBottom: 'var(--space-md)' }}
        value={search}
        onChange={(e) => book.searchFor(e.target.value)}
      />

      {contacts.length === 0 && search === '' ? (
        <EmptyState icon="👥" title="Belum ada kontak" text="Tambah pelanggan atau supplier untuk mulai bertransaksi." />
      ) : (
        <TableCard
          columns={['Nama', 'Tipe', 'Telepon', { label: 'Piutang', right: true }, { label: 'Utang', right: true }, '']}
          footer={<Pagination currentPage={page} totalItems={contacts.length} pageSize={PAGE_SIZE} onPageChange={book.setPage} />}
        >
          {pageOf(contacts, page).map((contact) => {
            const badge = typeBadge(contact.contact_type);
            return (
              <tr key={contact.id}>
                <td style={{ fontWeight: 500 }}>{contact.name}</td>
                <td>
                  <span className={badge.className}>{badge.text}</span>
                </td>
                <td style={{ color: 'var(--color-neutral-500)' }}>{contact.phone || '-'}</td>
                <td style={balanceCell}>{balanceText(contact.outstanding_receivable)}</td>
                <td style={balanceCell}>{balanceText(contact.outstanding_payable)}</td>
                <td>
                  <div style={{ display: 'flex', gap: 4 }}>
                    <IconButton label="Edit" icon={Pencil} onClick={() => onEdit(contact)} />
                    <IconButton label="Hapus" icon={Trash2} onClick={() => void book.remove(contact)} />
                  </div>
                </td>
              </tr>
            );
          })}
        </TableCard>
      )}
    </>
  );
}
