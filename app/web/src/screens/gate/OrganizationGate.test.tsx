import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import OrganizationGate from './OrganizationGate';
import { useAppStore } from '../../store/appStore';
import { installFakeBridge, refuse, resetStore, testOrganization, type FakeBridge } from '../../test/bridgeFake';

const cloud = vi.hoisted(() => ({ token: null as string | null, url: null as string | null }));

vi.mock('../../services/cloudAccount', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../services/cloudAccount')>()),
  getToken: () => cloud.token,
}));

vi.mock('../../services/config', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../services/config')>()),
  builtInCloudUrl: () => cloud.url,
}));

let bridge: FakeBridge;
const fetchMock = vi.fn();
const cloudOrg = { id: 'cloud-org-1', name: 'Kopi Senja', business_type: 'makanan' };

beforeEach(() => {
  cloud.token = 'tok-123';
  cloud.url = 'https://cloud.example';
  resetStore({ user: { name: 'Ani', email: 'ani@example.com' } });
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.webkit;
});

const wizardShown = () => screen.findByText('Selamat Datang di Bukira! 👋');

describe('organisation gate', () => {
  it('shows the wizard without asking when no cloud is configured', async () => {
    cloud.url = null;
    bridge = installFakeBridge();
    render(<OrganizationGate onComplete={() => undefined} />);
    expect(await wizardShown()).toBeInTheDocument();
    expect(bridge.calls).toHaveLength(0);
  });

  it('waits one second for a token, then shows the wizard', async () => {
    vi.useFakeTimers();
    cloud.token = null;
    bridge = installFakeBridge();
    render(<OrganizationGate onComplete={() => undefined} />);
    expect(screen.getByText('Memeriksa data di cloud...')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(999));
    expect(screen.getByText('Memeriksa data di cloud...')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.getByText('Selamat Datang di Bukira! 👋')).toBeInTheDocument();
    expect(bridge.argsOf('fetch_cloud_orgs')).toHaveLength(0);
  });

  it.each([
    { name: 'an empty list', handler: () => [] },
    { name: 'a failed look-up', handler: refuse('Network error: timed out') },
  ])('shows the wizard after $name', async ({ handler }) => {
    bridge = installFakeBridge({ fetch_cloud_orgs: handler });
    render(<OrganizationGate onComplete={() => undefined} />);
    expect(await wizardShown()).toBeInTheDocument();
    expect(bridge.argsOf('fetch_cloud_orgs')).toEqual([{ token: 'tok-123' }]);
  });

  it('lists the cloud organisations and turns to the wizard on request', async () => {
    bridge = installFakeBridge({ fetch_cloud_orgs: () => [cloudOrg] });
    const onComplete = vi.fn();
    render(<OrganizationGate onComplete={onComplete} />);
    expect(await screen.findByText('Data Anda Ditemukan')).toBeInTheDocument();
    expect(screen.getByText('makanan')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Buat organisasi baru' }));
    expect(await wizardShown()).toBeInTheDocument();
  });

  it('takes over the chosen organisation: create, pull everything, apply, reload the store', async () => {
    const entities = [{ entity_type: 'account', entity_id: 'a1', action: 'create', data: {}, timestamp: 't' }];
    fetchMock.mockResolvedValue(new Response(JSON.stringify({ entities, server_time: 'x' }), { status: 200 }));
    bridge = installFakeBridge({
      fetch_cloud_orgs: () => [cloudOrg],
      create_organization: ({ input }) => ({ ...testOrganization, ...(input as object) }),
      apply_remote_changes: () => ({ applied: 1, skipped: 0, errors: [] }),
      get_organization: () => ({ ...testOrganization, id: cloudOrg.id }),
      list_accounts: () => [],
    });
    const onComplete = vi.fn();
    render(<OrganizationGate onComplete={onComplete} />);
    fireEvent.click(await screen.findByRole('button', { name: /Kopi Senja/ }));
    await waitFor(() => expect(useAppStore.getState().organization?.id).toBe('cloud-org-1'));

    expect(bridge.argsOf('create_organization')).toEqual([{ input: { name: 'Kopi Senja', business_type: 'makanan', id: 'cloud-org-1' } }]);
    const [url, request] = fetchMock.mock.calls[0];
    expect(url).toBe('https://cloud.example/sync/pull');
    expect(request).toMatchObject({ method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok-123' } });
    expect(JSON.parse(request.body)).toEqual({ organization_id: 'cloud-org-1', since: '1970-01-01T00:00:00Z' });
    expect(bridge.argsOf('apply_remote_changes')).toEqual([{ organizationId: 'cloud-org-1', input: { entities, server_time: 'x' } }]);
    expect(screen.getByText('Selesai!')).toBeInTheDocument();
    expect(onComplete).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'an error status', reply: () => Promise.resolve(new Response('oops', { status: 500 })), reason: 'Gagal: server menjawab dengan status 500' },
    { name: 'a token with a line break', reply: () => Promise.resolve(new Response('{}')), reason: 'Token tidak valid', token: 'tok\r\nX-Evil: 1' },
    { name: 'a reply that is no JSON', reply: () => Promise.resolve(new Response('<html>')), reason: 'Gagal: ' },
    { name: 'a connection that fails', reply: () => Promise.reject(new TypeError('Load failed')), reason: 'Gagal: server tidak dapat dihubungi' },
  ])('removes the organisation it created and shows the wizard after $name', async ({ reply, reason, token }) => {
    if (token) cloud.token = token;
    fetchMock.mockImplementation(reply);
    bridge = installFakeBridge({
      fetch_cloud_orgs: () => [cloudOrg],
      create_organization: () => testOrganization,
      delete_organization: () => null,
    });
    render(<OrganizationGate onComplete={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: /Kopi Senja/ }));
    expect(await wizardShown()).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(reason);
    expect(bridge.argsOf('delete_organization')).toEqual([{ organizationId: 'cloud-org-1' }]);
    expect(bridge.argsOf('apply_remote_changes')).toHaveLength(0);
    expect(useAppStore.getState().organization).toBeNull();
    if (token) expect(fetchMock).not.toHaveBeenCalled();
  });

  it('says so when the cloud stops answering the download, instead of waiting for ever', async () => {
    fetchMock.mockReturnValue(new Promise(() => undefined));
    bridge = installFakeBridge({
      fetch_cloud_orgs: () => [cloudOrg],
      create_organization: () => testOrganization,
      delete_organization: () => null,
    });
    render(<OrganizationGate onComplete={() => undefined} />);
    const row = await screen.findByRole('button', { name: /Kopi Senja/ });
    vi.useFakeTimers();
    fireEvent.click(row);
    await act(async () => vi.advanceTimersByTimeAsync(59_000));
    expect(screen.getByRole('status')).toHaveTextContent('Mengunduh data dari cloud...');
    await act(async () => vi.advanceTimersByTimeAsync(1_000));
    expect(screen.getByRole('alert')).toHaveTextContent('Gagal: jawaban server terhenti selama 60 detik');
    expect(screen.getByText('Selamat Datang di Bukira! 👋')).toBeInTheDocument();
    expect(bridge.argsOf('delete_organization')).toEqual([{ organizationId: 'cloud-org-1' }]);
    expect(bridge.argsOf('apply_remote_changes')).toHaveLength(0);
  });
});
