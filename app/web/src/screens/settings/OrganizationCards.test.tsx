import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { AccountOrganizationCard, DangerZoneCard, OrganizationDetailCard } from './OrganizationCards';
import { useAppStore } from '../../store/appStore';
import { dialogAnswering, installFakeBridge, refuse, resetStore, testOrganization } from '../../test/bridgeFake';

let alert: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  resetStore({ organization: { ...testOrganization, name: 'Toko "Maju"', business_type: 'jasa' }, user: { name: 'Ani', email: 'ani@example.com' } });
  alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.webkit;
});

describe('organisation cards', () => {
  it('shows the user and the organisation, with placeholders when they are missing', () => {
    render(<AccountOrganizationCard />);
    expect(screen.getByText('Ani')).toBeInTheDocument();
    expect(screen.getByText('jasa · IDR')).toBeInTheDocument();
    cleanup();
    resetStore({ organization: null, user: null });
    render(<AccountOrganizationCard />);
    expect(screen.getByText('User')).toBeInTheDocument();
    expect(screen.getByText('- · IDR')).toBeInTheDocument();
  });

  it('shows read-only details', () => {
    render(<OrganizationDetailCard />);
    expect(screen.getByLabelText('Nama Usaha')).toHaveValue('Toko "Maju"');
    expect(screen.getByLabelText('Jenis Usaha')).toHaveValue('jasa');
    expect(screen.getByLabelText('Tahun Fiskal Dimulai')).toHaveValue('Januari');
    expect(screen.getByLabelText('Mata Uang')).toHaveValue('IDR (Rupiah)');
    for (const field of screen.getAllByRole('textbox')) expect(field).toBeDisabled();
  });

  it('signs out without touching the database', () => {
    const bridge = installFakeBridge();
    render(<AccountOrganizationCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Keluar' }));
    expect(useAppStore.getState().user).toBeNull();
    expect(useAppStore.getState().organization).not.toBeNull();
    expect(bridge.calls.filter((call) => !call.cmd.startsWith('plugin:'))).toHaveLength(0);
  });

  it('deletes the organisation after the final warning', async () => {
    const questions: Record<string, unknown>[] = [];
    let finish: (value: null) => void = () => undefined;
    const bridge = installFakeBridge({
      'plugin:dialog|message': dialogAnswering(true, questions),
      delete_organization: () => new Promise((resolve) => (finish = resolve)),
    });
    render(<DangerZoneCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Hapus Organisasi' }));
    const busy = await screen.findByRole('button', { name: 'Menghapus...' });
    expect(busy).toBeDisabled();
    expect(questions[0]).toMatchObject({
      title: 'Hapus Organisasi',
      kind: 'warning',
      message: 'PERINGATAN FINAL: Semua data organisasi "Toko "Maju"" akan dihapus permanen.\n\nAnda harus mengulang onboarding dari awal.\n\nYakin ingin menghapus?',
    });
    finish(null);
    await waitFor(() => expect(useAppStore.getState().organization).toBeNull());
    expect(bridge.argsOf('delete_organization')).toEqual([{ organizationId: 'org-1' }]);
  });

  it('keeps the organisation when the deletion fails', async () => {
    installFakeBridge({ 'plugin:dialog|message': dialogAnswering(true), delete_organization: refuse('Organisasi tidak ditemukan.') });
    render(<DangerZoneCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Hapus Organisasi' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal menghapus: Organisasi tidak ditemukan.'));
    expect(useAppStore.getState().organization).not.toBeNull();
    expect(screen.getByRole('button', { name: 'Hapus Organisasi' })).toBeEnabled();
  });

  it('changes nothing on No', async () => {
    const bridge = installFakeBridge({ 'plugin:dialog|message': dialogAnswering(false) });
    render(<DangerZoneCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Hapus Organisasi' }));
    await waitFor(() => expect(bridge.argsOf('plugin:dialog|message')).toHaveLength(1));
    expect(bridge.argsOf('delete_organization')).toHaveLength(0);
    expect(useAppStore.getState().organization).not.toBeNull();
  });
});
