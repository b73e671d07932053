// Customers and suppliers.
import { invoke } from './bridge';
import { queueSync } from './syncQueue';

export type ContactType = 'customer' | 'supplier' | 'both';

export interface Contact {
  id: string;
  organization_id: string;
  name: string;
  contact_type: ContactType | string;
  email: string | null;
  phone: string | null;
  address: string | null;
  tax_id: string | null;
  outstanding_receivable: number;
  outstanding_payable: number;
}

export interface CreateContactInput {
  organization_id: string;
  name: string;
  contact_type: string;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  tax_id?: string | null;
}

export interface UpdateContactInput {
  id: string;
  name: string;
  contact_type: string;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  tax_id?: string | null;
}

export interface ImportContactsInput {
  organization_id: string;
  csv_content: string;
}

// The reply of the contact and product imports.
export interface CsvImportResult {
  imported: number;
  skipped: number;
  errors: string[];
}

// The new contact is queued whole for synchronisation once it is stored.
export async function createContact(input: CreateContactInput): Promise<Contact> {
  const contact = await invoke<Contact>('create_contact', { input });
  queueSync('contact', contact.id, 'create', contact);
  return contact;
}

// An empty search or type is sent as null, which means no filter.
export function listContacts(organizationId: string, search?: string | null, contactType?: string | null): Promise<Contact[]> {
  return invoke<Contact[]>('list_contacts', {
    organizationId,
    search: search || null,
    contactType: contactType || null,
  });
}

// Replaces every field of the contact, which is queued whole as it is now
// stored: the edited contact with the fields sent in place of its own.
export async function updateContact(contact: Contact, input: UpdateContactInput): Promise<null> {
  await invoke<null>('update_contact', { input });
  const { name, contact_type, email = null, phone = null, address = null, tax_id = null } = input;
  queueSync('contact', input.id, 'update', { ...contact, name, contact_type, email, phone, address, tax_id });
  return null;
}

// Refused by the back end while invoices or bills name the contact.
export async function deleteContact(contactId: string): Promise<null> {
  await invoke<null>('delete_contact', { contactId });
  queueSync('contact', contactId, 'delete', {});
  return null;
}
