import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { CloudSyncCard, TeamInviteCard } from './SyncCards';
import { dialogAnswering, installFakeBridge, resetStore, testOrganization } from '../../test/bridgeFake';
import { sentJson } from '../../test/requestBody';
import { captureStartupConfig } from '../../services/config';
import { syncOnce } from '../../services/sync';

const cloud = vi.hoisted(() => ({ token: 'tok' as string | null }));

vi.mock('../../services/cloudAccount', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../services/cloudAccount')>()),
  getToken: () => cloud.token,
}));

vi.mock('../../services/config', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../services/config')>()),
  builtInCloudUrl: () => 'https://cloud.example',
}));

// The first drawing of the settings' pieces is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const fetchMock = vi.fn();
const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });
const record = { entity_type: 'account', entity_id: 'a1', action: 'create', data: {}, timestamp: 't' };

beforeEach(() => {
  cloud.token = 'tok';
  localStorage.clear();
  resetStore({ organization: testOrganization });
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.webkit;
});

describe('cloud synchronisation card', () => {
  it('shows the sign-in prompt without a token', () => {
    cloud.token = null;
    render(<CloudSyncCard />);
    expect(screen.getByText('Login untuk mengaktifkan sinkronisasi cloud.')).toBeInTheDocument();
  });

  it('shows the queue and pushes the full export', async () => {
    localStorage.setItem('bukira-sync-queue', JSON.stringify([record, record]));
    const bridge = installFakeBridge({ export_all_for_sync: () => [record] });
    fetchMock.mockResolvedValue(json(200, { accepted: 1, rejected: 2 }));
    render(<CloudSyncCard />);
    expect(screen.getByText('Antrian: 2 item menunggu push')).toBeInTheDocument();
    expect(screen.getByText('Belum pernah sync — akan berjalan otomatis setiap 5 menit')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Sync Ulang Semua Data' }));
    expect(await screen.findByText('Berhasil sync 1 data ke cloud. (2 gagal)')).toBeInTheDocument();
    expect(bridge.argsOf('export_all_for_sync')).toEqual([{ organizationId: 'org-1' }]);
    const [url, request] = fetchMock.mock.calls[0];
    expect(url).toBe('https://cloud.example/sync/push');
    // The export's text goes on as the engine wrote it.
    const body = (await sentJson(request)) as { organization_id: string; entities: unknown[] };
    expect(body.organization_id).toBe('org-1');
    expect(body.entities).toEqual([record]);
    expect(localStorage.getItem('bukira-device-id')).toBeNull();
    expect(localStorage.getItem('bukira-last-sync')).toMatch(/Z$/);
    expect(screen.getByText(/^Push terakhir:/)).toBeInTheDocument();
  });

  it('says so when there is nothing to push, and shows the reply body of a refusal', async () => {
    const bridge = installFakeBridge({ export_all_for_sync: () => [] });
    render(<CloudSyncCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Sync Ulang Semua Data' }));
    expect(await screen.findByText('Tidak ada data untuk di-sync.')).toBeInTheDocument();
    expect(fetchMock).not.toHaveBeenCalled();

    bridge.on('export_all_for_sync', () => [record]);
    fetchMock.mockResolvedValue(new Response('Unauthorized', { status: 401 }));
    fireEvent.click(screen.getByRole('button', { name: 'Sync Ulang Semua Data' }));
    expect(await screen.findByText('Gagal: Unauthorized')).toHaveStyle({ color: 'var(--color-danger)' });

    fetchMock.mockRejectedValue(new TypeError('Load failed'));
    fireEvent.click(screen.getByRole('button', { name: 'Sync Ulang Semua Data' }));
    expect(await screen.findByText('Gagal: server tidak dapat dihubungi')).toBeInTheDocument();
  });

  it('pulls everything after the question and reports the first refusal without its ids', async () => {
    const questions: Record<string, unknown>[] = [];
    const bridge = installFakeBridge({
      'plugin:dialog|message': dialogAnswering(true, questions),
      apply_remote_changes: () => ({ applied: 1, skipped: 0, errors: ['account/a2: Akun 6-1000 Beban Parkir: jenis akun tidak valid: beban'] }),
    });
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    fetchMock.mockResolvedValue(json(200, { entities: [record, record], server_time: '2026-01-01T00:00:00Z' }));
    render(<CloudSyncCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Tarik Data dari Cloud' }));
    expect(
      await screen.findByText('Menarik 2 data: 1 berhasil, 1 GAGAL. Error pertama: Akun 6-1000 Beban Parkir: jenis akun tidak valid: beban'),
    ).toHaveStyle({ color: 'var(--color-success)' });
    expect(questions[0]).toMatchObject({ title: 'Tarik Data dari Cloud', kind: 'info' });
    expect(JSON.parse(fetchMock.mock.calls[0][1].body)).toEqual({ organization_id: 'org-1', since: '1970-01-01T00:00:00Z' });
    // The reply goes to the engine as it came; the counts are the engine's.
    expect(bridge.argsOf('apply_remote_changes')).toEqual([
      { organizationId: 'org-1', input: { entities: [record, record], server_time: '2026-01-01T00:00:00Z' } },
    ]);
    expect(localStorage.getItem('bukira-last-pull')).toBe('2026-01-01T00:00:00Z');
    expect(error).toHaveBeenCalledWith('[Pull] apply errors:', ['account/a2: Akun 6-1000 Beban Parkir: jenis akun tidak valid: beban']);
  });

  it.each([
    { name: 'an empty list', reply: () => json(200, { entities: [], server_time: 'later' }), text: 'Tidak ada data di cloud untuk organisasi ini.' },
    { name: 'no list', reply: () => json(200, { server_time: 'later' }), text: 'Tidak ada data di cloud untuk organisasi ini.' },
    { name: 'a reply that is no object', reply: () => json(200, [[record]]), text: 'Tidak ada data di cloud untuk organisasi ini.' },
    { name: 'a reply that is no JSON', reply: () => new Response('<html>', { status: 200 }), text: /^Gagal: / },
    { name: 'an error status', reply: () => new Response('Unauthorized', { status: 401 }), text: 'Gagal: Unauthorized' },
    {
      name: 'a connection that fails',
      reply: () => {
        throw new TypeError('Load failed');
      },
      text: 'Gagal: server tidak dapat dihubungi',
    },
  ])('a pull with $name applies nothing and keeps the last pull time', async ({ reply, text }) => {
    const bridge = installFakeBridge({ 'plugin:dialog|message': dialogAnswering(true) });
    fetchMock.mockImplementation(async () => reply());
    render(<CloudSyncCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Tarik Data dari Cloud' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(bridge.argsOf('apply_remote_changes')).toEqual([]);
    expect(localStorage.getItem('bukira-last-pull')).toBeNull();
  });

  it('says how many pulled records wait and why, until none do', async () => {
    let waiting: { count: number; first_reason: string | null } = { count: 2, first_reason: 'Kontak c-9 tidak ditemukan' };
    const bridge = installFakeBridge({
      'plugin:dialog|message': dialogAnswering(true),
      get_waiting_remote_changes: () => waiting,
      apply_remote_changes: () => {
        waiting = { count: 0, first_reason: null };
        return { applied: 1, skipped: 0, errors: [], resumed: 2, waiting: 0, waiting_reason: null };
      },
    });
    fetchMock.mockResolvedValue(json(200, { entities: [record], server_time: 'later' }));
    render(<CloudSyncCard />);
    expect(await screen.findByTestId('sync-waiting')).toHaveTextContent(
      '2 perubahan dari cloud belum dapat diterapkan dan akan dicoba lagi pada sinkronisasi berikutnya. ' +
        'Alasan pertama: Kontak c-9 tidak ditemukan',
    );
    expect(bridge.argsOf('get_waiting_remote_changes')).toEqual([{ organizationId: 'org-1' }]);
    fireEvent.click(screen.getByRole('button', { name: 'Tarik Data dari Cloud' }));
    expect(await screen.findByText(/^Berhasil menarik 1 data/)).toBeInTheDocument();
    await vi.waitFor(() => expect(screen.queryByTestId('sync-waiting')).toBeNull());
  });

  it('says since when the cycles have not pulled and that the queue is full, until a cycle pushes the books and pulls', async () => {
    localStorage.setItem('bukira-last-sync', '2026-03-02T08:00:00.000Z');
    localStorage.setItem('bukira-pull-failed-since', '2026-03-01T08:00:00.000Z');
    localStorage.setItem('bukira-sync-queue-full', '2026-03-01T09:30:00.000Z');
    localStorage.setItem('bukira-full-push', 'org-1');
    installFakeBridge({
      get_waiting_remote_changes: () => ({ count: 0, first_reason: null }),
      take_run_entries: () => [],
      export_all_for_sync: () => [record],
    });
    render(<CloudSyncCard />);
    expect(screen.getByTestId('sync-state')).toHaveTextContent('Sync Gagal');
    expect(screen.getByTestId('sync-state')).toHaveStyle({ color: 'var(--color-danger)' });
    expect(screen.getByText(/^Push terakhir:/)).toBeInTheDocument();
    const local = (iso: string) => new Date(iso).toLocaleString('id-ID');
    expect(screen.getAllByTestId('sync-trouble').map((line) => line.textContent)).toEqual([
      `Pull gagal sejak ${local('2026-03-01T08:00:00.000Z')}: perubahan dari perangkat lain belum diterima.`,
      `Antrian penuh sejak ${local('2026-03-01T09:30:00.000Z')}: perubahan baru tidak muat di antrian, ` +
        'jadi seluruh data organisasi ini dikirim ulang ke cloud pada sinkronisasi berikutnya.',
    ]);

    // The background cycle's end draws the card again.
    window.__BUKIRA_CONFIG__ = { cloudUrl: 'https://cloud.example' };
    captureStartupConfig();
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    fetchMock.mockImplementation(async (url: string) =>
      json(200, url.endsWith('/sync/pull') ? { entities: [], server_time: '2026-03-02T09:00:00Z' } : { accepted: 1, rejected: 0, errors: [] }),
    );
    await act(() => syncOnce('org-1'));
    expect(screen.getByTestId('sync-state')).toHaveTextContent('Sync Aktif');
    expect(screen.queryAllByTestId('sync-trouble')).toEqual([]);
    expect(screen.getByText(/^Pull terakhir:/)).toBeInTheDocument();
    delete window.__BUKIRA_CONFIG__;
    captureStartupConfig();
  });

  it('declining the pull changes nothing', async () => {
    installFakeBridge({ 'plugin:dialog|message': dialogAnswering(false) });
    render(<CloudSyncCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Tarik Data dari Cloud' }));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe('team invitation card', () => {
  it('sends nothing without an e-mail, then invites and empties the field', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    fetchMock.mockResolvedValue(json(200, {}));
    render(<TeamInviteCard />);
    fireEvent.click(screen.getByRole('button', { name: 'Undang' }));
    expect(fetchMock).not.toHaveBeenCalled();

    fireEvent.change(screen.getByLabelText('Email'), { target: { value: 'akuntan@contoh.com' } });
    fireEvent.change(screen.getByLabelText('Role'), { target: { value: 'viewer' } });
    fireEvent.click(screen.getByRole('button', { name: 'Undang' }));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith('Berhasil diundang!'));
    expect(fetchMock.mock.calls[0][0]).toBe('https://cloud.example/org/org-1/invite');
    expect(JSON.parse(fetchMock.mock.calls[0][1].body)).toEqual({ email: 'akuntan@contoh.com', role: 'viewer' });
    expect(screen.getByLabelText('Email')).toHaveValue('');
    expect(screen.getByLabelText('Role')).toHaveValue('viewer');
  });

  it.each([
    { reply: () => json(400, { error: 'Role tidak dikenal' }), text: 'Role tidak dikenal' },
    { reply: () => json(500, {}), text: 'Gagal mengundang' },
    { reply: () => new Response('<html>', { status: 502 }), text: 'Server tidak tersedia. Fitur ini memerlukan koneksi internet.' },
  ])('shows $text', async ({ reply, text }) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    fetchMock.mockImplementation(async () => reply());
    render(<TeamInviteCard />);
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: 'a@b.c' } });
    fireEvent.click(screen.getByRole('button', { name: 'Undang' }));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith(text));
  });
});
