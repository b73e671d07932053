import { describe, expect, it } from 'vitest';
import { testContact } from '../../test/screenTest';
import { balanceText, editedContactInput, EMPTY_FIELDS, newContactInput, typeBadge } from './contactRules';

describe('contact rules', () => {
  it.each([
    ['customer', 'Pelanggan', 'badge badge-revenue'],
    ['supplier', 'Supplier', 'badge badge-expense'],
    ['both', 'Keduanya', 'badge badge-asset'],
    ['', 'Keduanya', 'badge badge-asset'],
    // An inherited member of a plain object is no type.
    ['toString', 'Keduanya', 'badge badge-asset'],
  ])('type %j shows %s', (type, text, className) => {
    expect(typeBadge(type)).toEqual({ text, className });
  });

  it.each([
    [1250000.5, 'Rp 1.250.000,5'],
    [0.01, 'Rp 0,01'],
    [0, '-'],
    [-300000, 'Lebih bayar Rp 300.000'],
  ])('an open balance of %d reads %s', (amount, text) => {
    expect(balanceText(amount)).toBe(text);
  });

  it.each([
    { name: 'only the name', fields: { ...EMPTY_FIELDS, name: ' Toko Baru ' }, sent: { organization_id: 'org-1', name: ' Toko Baru ', contact_type: 'customer' } },
    {
      name: 'every field',
      fields: { name: 'CV Pemasok', type: 'supplier', phone: '0812', email: 'cv@contoh.id', address: 'Jl. Mawar 1' },
      sent: { organization_id: 'org-1', name: 'CV Pemasok', contact_type: 'supplier', phone: '0812', email: 'cv@contoh.id', address: 'Jl. Mawar 1' },
    },
  ])('a new contact with $name sends only what was filled', ({ fields, sent }) => {
    expect(newContactInput('org-1', fields)).toEqual(sent);
  });

  it('an edit sends emptied fields as null and the stored tax number back', () => {
    const stored = { ...testContact('c-1', 'Bu Sari', 'customer'), phone: '0812', tax_id: '01.234.567.8-901.000' };
    expect(editedContactInput(stored, { ...EMPTY_FIELDS, name: 'Ibu Sari', type: 'both', email: 'sari@contoh.id' })).toEqual({
      id: 'c-1',
      name: 'Ibu Sari',
      contact_type: 'both',
      email: 'sari@contoh.id',
      phone: null,
      address: null,
      tax_id: '01.234.567.8-901.000',
    });
  });
});
