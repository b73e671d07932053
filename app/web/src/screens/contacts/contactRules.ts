// What the contacts screen computes without React: the type badge, the
// balance cells, the question before a deletion, and the inputs a form sends.
import type { Contact, CreateContactInput, UpdateContactInput } from '../../services/contacts';
import { formatRupiah } from '../../components/money';

export interface TypeBadge {
  text: string;
  className: string;
}

const TYPE_BADGES: Record<string, TypeBadge> = {
  customer: { text: 'Pelanggan', className: 'badge badge-revenue' },
  supplier: { text: 'Supplier', className: 'badge badge-expense' },
};
const BOTH_BADGE: TypeBadge = { text: 'Keduanya', className: 'badge badge-asset' };

// Any type but a customer or a supplier reads as both.
export function typeBadge(type: string): TypeBadge {
  return Object.hasOwn(TYPE_BADGES, type) ? TYPE_BADGES[type] : BOTH_BADGE;
}

// An open balance as money, nothing open as "-", and a balance below zero
// (payments beyond a document's total) as the contact's credit.
export function balanceText(amount: number): string {
  if (amount > 0) return formatRupiah(amount);
  return amount < 0 ? `Lebih bayar ${formatRupiah(-amount)}` : '-';
}

export function removeQuestion(name: string): string {
  return `Hapus kontak "${name}"?\n\nKontak yang memiliki faktur/tagihan terkait tidak bisa dihapus.`;
}

// The fields of the contact form, as typed.
export interface ContactFields {
  name: string;
  type: string;
  phone: string;
  email: string;
  address: string;
}

export const EMPTY_FIELDS: ContactFields = { name: '', type: 'customer', phone: '', email: '', address: '' };

export function fieldsOf(contact: Contact): ContactFields {
  return {
    name: contact.name,
    type: contact.contact_type,
    phone: contact.phone ?? '',
    email: contact.email ?? '',
    address: contact.address ?? '',
  };
}

// A new contact carries only the optional fields that were filled; the name
// goes as typed.
export function newContactInput(organizationId: string, fields: ContactFields): CreateContactInput {
  return {
    organization_id: organizationId,
    name: fields.name,
    contact_type: fields.type,
    ...(fields.phone ? { phone: fields.phone } : {}),
    ...(fields.email ? { email: fields.email } : {}),
    ...(fields.address ? { address: fields.address } : {}),
  };
}

// An edit replaces every field, an emptied one with null. The form has no
// tax number field: the stored one goes back unchanged.
export function editedContactInput(contact: Contact, fields: ContactFields): UpdateContactInput {
  return {
    id: contact.id,
    name: fields.name,
    contact_type: fields.type,
    email: fields.email || null,
    phone: fields.phone || null,
    address: fields.address || null,
    tax_id: contact.tax_id,
  };
}
