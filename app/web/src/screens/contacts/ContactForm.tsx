import { useState } from 'react';
import type { Organization } from '../../services/organization';
import { createContact, updateContact, type Contact } from '../../services/contacts';
import { useSaving } from '../../components/useSaving';
import { FormActions } from '../../components/PageParts';
import { TextField } from '../../components/TextField';
import { SelectField } from '../../components/SelectField';
import { EMPTY_FIELDS, editedContactInput, fieldsOf, newContactInput, type ContactFields } from './contactRules';

// The contact form's state: whether it is open, the contact being edited
// (none for a new one), the typed fields, and the save, after which the form
// closes and `saved` runs.
export function useContactForm(organization: Organization | null, saved: () => void) {
  const [open, setOpen] = useState(false);
  const [editing, setEditing] = useState<Contact | null>(null);
  const [fields, setFields] = useState<ContactFields>(EMPTY_FIELDS);
  const [saving, runSave] = useSaving();

  const set = (field: keyof ContactFields) => (value: string) => setFields((current) => ({ ...current, [field]: value }));

  const openCreate = () => {
    setEditing(null);
    setFields(EMPTY_FIELDS);
    setOpen(true);
  };

  const openEdit = (contact: Contact) => {
    setEditing(contact);
    setFields(fieldsOf(contact));
    setOpen(true);
  };

  const close = () => {
    setEditing(null);
    setFields(EMPTY_FIELDS);
    setOpen(false);
  };

  const save = async () => {
    if (!fields.name) return;
    if (editing) {
      await runSave(async () => {
        await updateContact(editing, editedContactInput(editing, fields));
        close();
        saved();
      });
      return;
    }
    if (!organization) return;
    await runSave(async () => {
      await createContact(newContactInput(organization.id, fields));
      close();
      saved();
    });
  };

  return { open, editing, fields, set, saving, openCreate, openEdit, close, save };
}

export type ContactFormState = ReturnType<typeof useContactForm>;

export default function ContactForm({ form }: { form: ContactFormState }) {
  const { fields, set, editing, saving } = form;
  return (
    <div className="card" style={{ marginBottom: 'var(--space-lg)' }}>
      <h3 className="card-title">{editing ? 'Edit Kontak' : 'Kontak Baru'}</h3>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 'var(--space-md)' }}>
        <TextField id="contact-name" label="Nama *" type="text" placeholder="Nama kontak" value={fields.name} onChange={set('name')} />
        <SelectField id="contact-type" label="Tipe *" value={fields.type} onChange={set('type')}>
          <option value="customer">Pelanggan</option>
          <option value="supplier">Supplier</option>
          <option value="both">Keduanya</option>
        </SelectField>
        <TextField id="contact-phone" label="Telepon" type="text" placeholder="08xx" value={fields.phone} onChange={set('phone')} />
        <TextField id="contact-email" label="Email" type="text" placeholder="nama@contoh.com" value={fields.email} onChange={set('email')} />
        <TextField
          id="contact-address"
          label="Alamat"
          type="text"
          placeholder="Jl. Contoh No. 1, Kota"
          value={fields.address}
          onChange={set('address')}
          boxStyle={{ gridColumn: 'span 2' }}
        />
      </div>
      <FormActions
        saveLabel={editing ? 'Perbarui' : 'Simpan'}
        saving={saving}
        disabled={!fields.name || saving}
        onCancel={form.close}
        onSave={form.save}
      />
    </div>
  );
}
