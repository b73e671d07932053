import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import ChartOfAccountsScreen from './ChartOfAccountsScreen';
import { getSyncQueue } from '../../services/syncQueue';
import { defaultAccounts, installFakeBridge, refuse, resetStore, testOrganization, type FakeBridge } from '../../test/bridgeFake';
import { signInToCloud, signOutOfCloud } from '../../test/cloudSignIn';

let bridge: FakeBridge;
let alert: ReturnType<typeof vi.spyOn>;

// Signed in to a cloud account: the screen's writes queue their changes.
beforeEach(async () => {
  localStorage.clear();
  await signInToCloud();
  resetStore({ organization: testOrganization, accounts: defaultAccounts });
  alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  signOutOfCloud();
  vi.restoreAllMocks();
  delete window.webkit;
});

const groupRow = (type: string) => screen.getByText(type).closest('tr')!;

describe('chart of accounts', () => {
  it('groups the default chart by type in the fixed order', async () => {
    bridge = installFakeBridge({ list_accounts: () => defaultAccounts });
    render(<ChartOfAccountsScreen />);
    await waitFor(() => expect(bridge.argsOf('list_accounts')).toEqual([{ organizationId: 'org-1' }]));
    expect(screen.getByText('Struktur akun keuangan usaha Anda (20 akun)')).toBeInTheDocument();
    const order = ['ASSET', 'LIABILITY', 'EQUITY', 'REVENUE', 'EXPENSE'].map((type) => groupRow(type));
    const rows = screen.getAllByRole('row');
    const positions = order.map((row) => rows.indexOf(row));
    expect(positions).toEqual([1, 9, 12, 15, 18]);
    expect(rows).toHaveLength(26);

    fireEvent.click(groupRow('LIABILITY'));
    expect(screen.queryByText('Utang Usaha')).toBeNull();
    expect(groupRow('LIABILITY')).toHaveTextContent('▶');
    expect(screen.getByText('Kas')).toBeInTheDocument();
    fireEvent.click(groupRow('LIABILITY'));
    expect(screen.getByText('Utang Usaha')).toBeInTheDocument();
  });

  it('keeps the card and its values when the back end refuses', async () => {
    bridge = installFakeBridge({
      list_accounts: () => defaultAccounts,
      create_account: refuse('UNIQUE constraint failed: accounts.organization_id, accounts.code'),
    });
    render(<ChartOfAccountsScreen />);
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Akun' }));
    const save = screen.getByRole('button', { name: 'Simpan' });
    expect(save).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Kode Akun *'), { target: { value: '1-1000' } });
    expect(save).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Nama Akun *'), { target: { value: 'Kas Kecil' } });
    expect(screen.getByLabelText('Tipe *')).toHaveValue('expense');
    fireEvent.click(save);
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal: UNIQUE constraint failed: accounts.organization_id, accounts.code'));
    expect(screen.getByLabelText('Kode Akun *')).toHaveValue('1-1000');
    expect(screen.getByLabelText('Nama Akun *')).toHaveValue('Kas Kecil');
    expect(getSyncQueue()).toEqual([]);
  });

  it('creates, queues and reloads; the form opens empty again', async () => {
    const created = { id: 'acc-new', organization_id: 'org-1', code: '4-1500', name: 'Pendapatan Jasa', account_type: 'revenue', parent_id: null, is_active: true };
    let stored = defaultAccounts;
    bridge = installFakeBridge({
      list_accounts: () => stored,
      create_account: () => {
        stored = [...defaultAccounts.slice(0, 12), created, ...defaultAccounts.slice(12)];
        return created;
      },
    });
    render(<ChartOfAccountsScreen />);
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Akun' }));
    fireEvent.change(screen.getByLabelText('Kode Akun *'), { target: { value: '4-1500' } });
    fireEvent.change(screen.getByLabelText('Nama Akun *'), { target: { value: 'Pendapatan Jasa' } });
    fireEvent.change(screen.getByLabelText('Tipe *'), { target: { value: 'revenue' } });
    fireEvent.click(screen.getByRole('button', { name: 'Simpan' }));

    expect(await screen.findByText('Pendapatan Jasa')).toBeInTheDocument();
    expect(bridge.argsOf('create_account')[0]).toEqual({
      input: { organization_id: 'org-1', code: '4-1500', name: 'Pendapatan Jasa', account_type: 'revenue' },
    });
    expect(getSyncQueue()).toEqual([expect.objectContaining({ entity_type: 'account', entity_id: 'acc-new', action: 'create', data: created })]);
    expect(screen.queryByLabelText('Kode Akun *')).toBeNull();
    const rows = screen.getAllByRole('row').map((row) => row.textContent);
    expect(rows.indexOf(rows.find((text) => text?.includes('Pendapatan Jasa'))!)).toBe(rows.indexOf(rows.find((text) => text?.includes('4-1000'))!) + 1);
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Akun' }));
    expect(screen.getByLabelText('Kode Akun *')).toHaveValue('');
    expect(screen.getByLabelText('Tipe *')).toHaveValue('expense');
  });

  it('shows the empty state without accounts', () => {
    bridge = installFakeBridge({ list_accounts: () => [] });
    resetStore({ organization: testOrganization, accounts: [] });
    render(<ChartOfAccountsScreen />);
    expect(screen.getByText('Belum ada akun')).toBeInTheDocument();
  });
});
