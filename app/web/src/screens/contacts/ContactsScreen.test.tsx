import { describe, expect, it } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import ContactsScreen from './ContactsScreen';
import { getSyncQueue } from '../../services/syncQueue';
import { dialogAnswering, installFakeBridge, refuse, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests, testContact } from '../../test/screenTest';
import { pullApplied } from '../../test/pulled';

let bridge: FakeBridge;

const contact = (id: string, name: string, contactType: string, extra: Record<string, unknown> = {}) => ({
  ...testContact(id, name, contactType),
  ...extra,
});

const { alert } = frameScreenTests({ cloud: true });

// A payment another installation received changed the balance only once
// the screen was left.
describe('a pull while the screen is open', { timeout: 20_000 }, () => {
  it('shows the balances it changed, for the search typed, keeping the contact being edited', async () => {
    let owed = 1250000.5;
    bridge = installFakeBridge({
      list_contacts: () => [contact('c-1', 'Bu Sari', 'customer', { outstanding_receivable: owed })],
    });
    render(<ContactsScreen />);
    fireEvent.change(screen.getByPlaceholderText('Cari kontak...'), { target: { value: 'Sari' } });
    const sari = () => screen.getByText('Bu Sari').closest('tr')!;
    expect(await within(await screen.findByText('Bu Sari').then((name) => name.closest('tr')!)).findByText('Rp 1.250.000,5')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Kontak' }));
    fireEvent.change(screen.getByLabelText('Nama *'), { target: { value: 'Pak Budi' } });
    owed = 250000.5;
    pullApplied();
    expect(await within(sari()).findByText('Rp 250.000,5')).toBeInTheDocument();
    expect(bridge.argsOf('list_contacts').at(-1)).toMatchObject({ search: 'Sari' });
    expect(screen.getByLabelText('Nama *')).toHaveValue('Pak Budi');
  });
});

describe('contacts', { timeout: 20_000 }, () => {
  it('lists types and open balances and searches on every keystroke', async () => {
    bridge = installFakeBridge({
      list_contacts: ({ search }) =>
        search
          ? []
          : [
              contact('c-1', 'Bu Sari', 'customer', { outstanding_receivable: 1250000.5, phone: '0812' }),
              contact('c-2', 'CV Pemasok', 'supplier', { outstanding_payable: 300000 }),
              contact('c-3', 'Toko Dua', 'both'),
            ],
    });
    render(<ContactsScreen />);
    const sari = (await screen.findByText('Bu Sari')).closest('tr')!;
    expect(screen.getByText('Kelola data pelanggan dan supplier (3 kontak)')).toBeInTheDocument();
    expect(within(sari).getByText('Pelanggan')).toHaveClass('badge', 'badge-revenue');
    expect(within(sari).getByText('Rp 1.250.000,5')).toBeInTheDocument();
    expect(within(sari).getByText('0812')).toBeInTheDocument();
    const both = screen.getByText('Toko Dua').closest('tr')!;
    expect(within(both).getByText('Keduanya')).toHaveClass('badge-asset');
    expect(within(both).getAllByText('-')).toHaveLength(3);
    expect(within(screen.getByText('CV Pemasok').closest('tr')!).getByText('Supplier')).toHaveClass('badge-expense');

    const box = screen.getByPlaceholderText('Cari kontak...');
    for (const text of ['B', 'Bu', 'Bux']) fireEvent.change(box, { target: { value: text } });
    await waitFor(() => expect(screen.queryByText('Bu Sari')).toBeNull());
    expect(screen.getByText('Nama')).toBeInTheDocument();  // the table stays, without rows
    fireEvent.change(box, { target: { value: '' } });
    await screen.findByText('Bu Sari');
    expect(bridge.argsOf('list_contacts').map((a) => a.search)).toEqual([null, 'B', 'Bu', 'Bux', null]);
    expect(bridge.argsOf('list_contacts').every((a) => a.contactType === null)).toBe(true);
  });

  it('creates with only the filled fields and edits keeping the tax number', async () => {
    const stored = contact('c-1', 'Bu Sari', 'customer', { tax_id: '01.234.567.8-901.000', email: 'sari@contoh.id' });
    bridge = installFakeBridge({
      list_contacts: () => [stored],
      create_contact: ({ input }) => contact('c-9', (input as { name: string }).name, 'supplier'),
      update_contact: () => null,
    });
    render(<ContactsScreen />);
    await screen.findByText('Bu Sari');
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Kontak' }));
    expect(screen.getByText('Kontak Baru')).toBeInTheDocument();
    const save = screen.getByRole('button', { name: 'Simpan' });
    expect(save).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Nama *'), { target: { value: 'Toko Baru ' } });
    fireEvent.change(screen.getByLabelText('Tipe *'), { target: { value: 'supplier' } });
    fireEvent.click(save);
    await waitFor(() => expect(screen.queryByText('Kontak Baru')).toBeNull());
    expect(bridge.argsOf('create_contact')).toEqual([
      { input: { organization_id: 'org-1', name: 'Toko Baru ', contact_type: 'supplier' } },
    ]);
    expect(getSyncQueue()[0]).toMatchObject({ entity_type: 'contact', entity_id: 'c-9', action: 'create' });
    expect(getSyncQueue()[0].data).toMatchObject({ outstanding_receivable: 0, outstanding_payable: 0 });

    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    expect(screen.getByText('Edit Kontak')).toBeInTheDocument();
    expect(screen.getByLabelText('Email')).toHaveValue('sari@contoh.id');
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: '' } });
    fireEvent.change(screen.getByLabelText('Nama *'), { target: { value: 'Ibu Sari' } });
    fireEvent.click(screen.getByRole('button', { name: 'Perbarui' }));
    await waitFor(() => expect(screen.queryByText('Edit Kontak')).toBeNull());
    const sent = {
      id: 'c-1',
      name: 'Ibu Sari',
      contact_type: 'customer',
      email: null,
      phone: null,
      address: null,
      tax_id: '01.234.567.8-901.000',
    };
    expect(bridge.argsOf('update_contact')).toEqual([{ input: sent }]);
    // Queued whole, as now stored: another installation takes it as it is.
    expect(getSyncQueue()[1]).toMatchObject({ entity_type: 'contact', entity_id: 'c-1', action: 'update' });
    expect(getSyncQueue()[1].data).toEqual({ ...stored, ...sent });
  });

  it('asks before deleting and shows the refusal for a contact with documents', async () => {
    const questions: Record<string, unknown>[] = [];
    bridge = installFakeBridge({
      list_contacts: () => [contact('c-1', 'Bu Sari', 'customer')],
      'plugin:dialog|message': dialogAnswering(false, questions),
      delete_contact: refuse('Kontak tidak bisa dihapus karena masih memiliki faktur/tagihan terkait.'),
    });
    render(<ContactsScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Hapus' }));
    await waitFor(() => expect(questions).toHaveLength(1));
    expect(questions[0]).toMatchObject({
      message: 'Hapus kontak "Bu Sari"?\n\nKontak yang memiliki faktur/tagihan terkait tidak bisa dihapus.',
      title: 'Konfirmasi Hapus',
      kind: 'warning',
    });
    expect(bridge.argsOf('delete_contact')).toEqual([]);

    bridge.on('plugin:dialog|message', dialogAnswering(true, questions));
    fireEvent.click(screen.getByRole('button', { name: 'Hapus' }));
    await waitFor(() =>
      expect(alert()).toHaveBeenCalledWith('Gagal menghapus: Kontak tidak bisa dihapus karena masih memiliki faktur/tagihan terkait.'),
    );
    expect(bridge.argsOf('delete_contact')).toEqual([{ contactId: 'c-1' }]);
    expect(getSyncQueue()).toEqual([]);
  });

  it('shows the empty state without contacts', async () => {
    installFakeBridge({ list_contacts: () => [] });
    render(<ContactsScreen />);
    expect(await screen.findByText('Belum ada kontak')).toBeInTheDocument();
    expect(screen.getByText('Tambah pelanggan atau supplier untuk mulai bertransaksi.')).toBeInTheDocument();
  });
});
