import { useEffect, useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { createContact, deleteContact, listContacts, updateContact, type Contact } from '../../services/contacts';
import { askYesNo } from '../../services/dialog';
import { Pagination } from '../../components/Pagination';
import { formatRupiah } from '../../components/money';
import { PAGE_SIZE, pageOf } from '../../components/documentForm';
import { useSaving } from '../../components/useSaving';
import { EmptyState, FormActions, IconButton, PageHeader } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { TableCard } from '../../components/TableCard';
import { SelectField } from '../../components/SelectField';

const TYPE_BADGES: Record<string, { text: string; className: string }> = {
  customer: { text: 'Pelanggan', className: 'badge badge-revenue' },
  supplier: { text: 'Supplier', className: 'badge badge-expense' },
};
const BOTH_BADGE = { text: 'Keduanya', className: 'badge badge-asset' };

function typeBadge(type: string) {
  return Object.hasOwn(TYPE_BADGES, type) ? TYPE_BADGES[type] : BOTH_BADGE;
}

function balance(amount: number): string {
  return amount > 0 ? formatRupiah(amount) : '-';
}

const balanceCell = { textAlign: 'right' as const, fontFamily: 'var(--font-mono)', fontSize: 13 };

export default function ContactsScreen() {
  const organization = useAppStore((s) => s.organization);

  const [contacts, setContacts] = useState<Contact[]>([]);
  const [search, setSearch] = useState('');
  const [formOpen, setFormOpen] = useState(false);
  const [page, setPage] = useState(1);
  const [editing, setEditing] = useState<Contact | null>(null);
  const [name, setName] = useState('');
  const [type, setType] = useState('customer');
  const [phone, setPhone] = useState('');
  const [email, setEmail] = useState('');
  const [address, setAddress] = useState('');
  const [saving, runSave] = useSaving();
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

  const clearForm = () => {
    setName('');
    setType('customer');
    setPhone('');
    setEmail('');
    setAddress('');
    setEditing(null);
  };

  const openCreate = () => {
    clearForm();
    setFormOpen(true);
  };

  const openEdit = (contact: Contact) => {
    setEditing(contact);
    setName(contact.name);
    setType(contact.contact_type);
    setPhone(contact.phone ?? '');
    setEmail(contact.email ?? '');
    setAddress(contact.address ?? '');
    setFormOpen(true);
  };

  const closeForm = () => {
    clearForm();
    setFormOpen(false);
  };

  const save = async () => {
    if (editing) {
      if (!name) return;
      await runSave(async () => {
        // The form has no tax number field: the stored one goes back unchanged.
        await updateContact({
          id: editing.id,
          name,
          contact_type: type,
          email: email || null,
          phone: phone || null,
          address: address || null,
          tax_id: editing.tax_id,
        });
        closeForm();
        reload();
      });
      return;
    }
    if (!organization || !name) return;
    await runSave(async () => {
      await createContact({
        organization_id: organization.id,
        name,
        contact_type: type,
        ...(phone ? { phone } : {}),
        ...(email ? { email } : {}),
        ...(address ? { address } : {}),
      });
      closeForm();
      reload();
    });
  };

  const remove = async (contact: Contact) => {
    const yes = await askYesNo(
      `Hapus kontak "${contact.name}"?\n\nKontak yang memiliki faktur/tagihan terkait tidak bisa dihapus.`,
      { title: 'Konfirmasi Hapus', kind: 'warning' },
    );
    if (!yes) return;
    try {
      await deleteContact(contact.id);
      reload();
    } catch (error) {
      window.alert(`Gagal menghapus: ${error}`);
    }
  };

  return (
    <div>
      <PageHeader title="Kontak" subtitle={`Kelola data pelanggan dan supplier (${contacts.length} kontak)`}>
        <button type="button" className="btn-primary" onClick={openCreate}>
          + Tambah Kontak
        </button>
      </PageHeader>

      {formOpen && (
        <div className="card" style={{ marginBottom: 'var(--space-lg)' }}>
          <h3 className="card-title">{editing ? 'Edit Kontak' : 'Kontak Baru'}</h3>
          <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 'var(--space-md)' }}>
            <TextField id="contact-name" label="Nama *" type="text" placeholder="Nama kontak" value={name} onChange={setName} />
            <SelectField id="contact-type" label="Tipe *" value={type} onChange={setType}>
              <option value="customer">Pelanggan</option>
              <option value="supplier">Supplier</option>
              <option value="both">Keduanya</option>
            </SelectField>
            <TextField id="contact-phone" label="Telepon" type="text" placeholder="08xx" value={phone} onChange={setPhone} />
            <TextField id="contact-email" label="Email" type="text" placeholder="nama@contoh.com" value={email} onChange={setEmail} />
            <TextField
              id="contact-address"
              label="Alamat"
              type="text"
              placeholder="Jl. Contoh No. 1, Kota"
              value={address}
              onChange={setAddress}
              boxStyle={{ gridColumn: 'span 2' }}
            />
          </div>
          <FormActions
            saveLabel={editing ? 'Perbarui' : 'Simpan'}
            saving={saving}
            disabled={!name || saving}
            onCancel={closeForm}
            onSave={save}
          />
        </div>
      )}

      <input
        className="form-input"
        type="text"
        placeholder="Cari kontak..."
        style={{ maxWidth: 320, marginBottom: 'var(--space-md)' }}
        value={search}
        onChange={(e) => {
          setSearch(e.target.value);
          setPage(1);
        }}
      />

      {contacts.length === 0 && search === '' ? (
        <EmptyState icon="👥" title="Belum ada kontak" text="Tambah pelanggan atau supplier untuk mulai bertransaksi." />
      ) : (
        <TableCard
          columns={['Nama', 'Tipe', 'Telepon', { label: 'Piutang', right: true }, { label: 'Utang', right: true }, '']}
          footer={<Pagination currentPage={page} totalItems={contacts.length} pageSize={PAGE_SIZE} onPageChange={setPage} />}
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
                <td style={balanceCell}>{balance(contact.outstanding_receivable)}</td>
                <td style={balanceCell}>{balance(contact.outstanding_payable)}</td>
                <td>
                  <div style={{ display: 'flex', gap: 4 }}>
                    <IconButton label="Edit" icon={Pencil} onClick={() => openEdit(contact)} />
                    <IconButton label="Hapus" icon={Trash2} onClick={() => void remove(contact)} />
                  </div>
                </td>
              </tr>
            );
          })}
        </TableCard>
      )}
    </div>
  );
}
