import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import App from './App';
import { localToday } from './components/localToday';
// Loaded once up front: the page fetches screens on demand, and the first
// fetch of a module in a test run includes its compilation.
import './screens/dashboard/DashboardScreen';
import { apiLogout, loadStoredToken } from './services/cloudAccount';
import { captureStartupConfig } from './services/config';
import { stopBackgroundSync } from './services/sync';
import { initialAppState, useAppStore } from './store/appStore';
import { sentJson } from './test/requestBody';
import {
  defaultAccounts,
  installFakeBridge,
  refuse,
  sendStartupCalls,
  testOrganization,
  type FakeBridge,
} from './test/bridgeFake';

vi.mock('./screens/audit/ActivityScreen', () => ({
  default: () => {
    throw new Error('Layar rusak');
  },
}));

const CLOUD = 'https://cloud.bukira.test';
let bridge: FakeBridge;
let fetchMock: ReturnType<typeof vi.fn>;
let secrets: Map<string, string>;

const requests = (path: string) => fetchMock.mock.calls.filter(([url]) => String(url).endsWith(path));
const state = () => useAppStore.getState();

function database(organization: typeof testOrganization | null) {
  bridge.on('get_organization', () => organization);
  bridge.on('list_accounts', () => defaultAccounts);
}

async function start({ user, token }: { user?: object; token?: string } = {}) {
  if (user) localStorage.setItem('bukira-user', JSON.stringify(user));
  if (token) secrets.set('bukira-token', token);
  await loadStoredToken();
  useAppStore.setState(initialAppState());
  render(<App />);
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  secrets = new Map();
  bridge = installFakeBridge({
    'plugin:updater|check': () => null,
    'plugin:secrets|get': ({ key }) => secrets.get(key as string) ?? null,
    'plugin:secrets|set': ({ key, value }) => (secrets.set(key as string, value as string), null),
    'plugin:secrets|delete': ({ key }) => (secrets.delete(key as string), null),
    run_scheduled_transactions: () => '0 transaksi berulang berhasil diproses.',
    take_run_entries: () => [],
  });
  apiLogout();
  fetchMock = vi.fn(async () => new Response('{"entities":[]}', { status: 200 }));
  vi.stubGlobal('fetch', fetchMock);
  window.__BUKIRA_CONFIG__ = { cloudUrl: CLOUD, version: '0.2.9', websiteUrl: 'https://bukira.test', automation: false };
  localStorage.setItem('bukira-api-url', 'https://mirror.bukira.test');
  captureStartupConfig();
});

afterEach(() => {
  cleanup();
  stopBackgroundSync();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('start-up', () => {
  it('shows the start-up screen, then the sign-in screen, and checks for an update all the same', async () => {
    database(null);
    await start();
    expect(screen.getByText('Memuat Bukira...')).toBeInTheDocument();
    expect(await screen.findByRole('tab', { name: 'Masuk' })).toBeInTheDocument();
    expect(bridge.argsOf('plugin:updater|check')).toEqual([{}]);
  });

  it.each([
    ['an empty database', null],
    ['an organisation', testOrganization],
  ])('takes every answer of the start-up calls and asks nothing twice, with %s', async (_, organization) => {
    database(organization);
    sendStartupCalls();
    await start();
    expect(await screen.findByRole('tab', { name: 'Masuk' })).toBeInTheDocument();
    expect(window.__BUKIRA_STARTUP_CALLS__).toEqual([]);
    const asked = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).length;
    expect(asked('plugin:secrets|get')).toBe(1);
    expect(asked('get_organization')).toBe(1);
    expect(asked('list_accounts')).toBe(organization ? 1 : 0);
    expect(state().accounts).toEqual(organization ? defaultAccounts : []);
  });

  it('applies the stored theme at the first drawing', async () => {
    database(null);
    localStorage.setItem('bukira-theme', 'dark');
    await start();
    expect(document.documentElement.dataset.theme).toBe('dark');
  });

  it('tells the window its theme at start and at every change, dropping the start-up colour', async () => {
    const told = vi.fn(async () => null);
    window.webkit = { ...window.webkit, messageHandlers: { ...window.webkit?.messageHandlers, bukiraTheme: { postMessage: told } } };
    document.documentElement.style.background = '#111827';
    database(testOrganization);
    localStorage.setItem('bukira-theme', 'dark');
    await start({ user: { name: 'Sari' } });
    await screen.findByRole('heading', { name: /^Selamat datang/ });
    expect(told.mock.calls).toEqual([['dark']]);
    expect(document.documentElement.style.background).toBe('');
    act(() => state().toggleTheme());
    expect(told.mock.calls).toEqual([['dark'], ['light']]);
  });

  it('tells the window the first screen of its next start: at start, at sign-out and at sign-in', async () => {
    const told = vi.fn(async () => null);
    window.webkit = { ...window.webkit, messageHandlers: { ...window.webkit?.messageHandlers, bukiraFirstScreen: { postMessage: told } } };
    database(testOrganization);
    await start({ user: { name: 'Sari' }, token: 'tok' });
    await screen.findByRole('heading', { name: /^Selamat datang/ });
    expect(told.mock.calls).toEqual([['startup']]);

    act(() => state().logout());
    expect(await screen.findByRole('tab', { name: 'Masuk' })).toBeInTheDocument();
    expect(told.mock.calls).toEqual([['startup'], ['signin']]);

    act(() => useAppStore.setState({ user: { name: 'Sari' } }));
    expect(told.mock.calls).toEqual([['startup'], ['signin'], ['startup']]);
  });

  it('a stored user and an empty database lead to the gate without any organisation work', async () => {
    database(null);
    await start({ user: { name: 'Sari' }, token: 'tok' });
    await waitFor(() => expect(screen.queryByText('Memuat Bukira...')).toBeNull());
    expect(document.querySelector('.sidebar')).toBeNull();
    expect(bridge.argsOf('run_scheduled_transactions')).toEqual([]);
    expect(requests('/org/create')).toEqual([]);
    expect(requests('/sync/pull')).toEqual([]);
  });

  it('a cloud user with an organisation registers it once at the built-in address, runs the recurring run and syncs at once', async () => {
    database(testOrganization);
    await start({ user: { name: 'Sari' }, token: 'tok' });
    await screen.findByRole('heading', { name: /^Selamat datang/ });
    await waitFor(() => expect(requests('/sync/pull')).toHaveLength(1));
    expect(requests('/org/create').map(([url]) => url)).toEqual([`${CLOUD}/org/create`]);
    expect(bridge.argsOf('run_scheduled_transactions')).toEqual([{ organizationId: 'org-1' }]);
    expect(String(requests('/sync/pull')[0][0])).toBe('https://mirror.bukira.test/sync/pull');
  });

  // Nothing is queued offline: what the run posted is taken all the same,
  // and dropped, so that it never waits for a later run; so are the stock
  // corrections each synchronisation cycle takes.
  it.each([
    { run: 'refused', reply: refuse('database is locked'), takes: [] },
    { run: 'posting two entries', reply: () => '2 transaksi berulang berhasil diproses.', takes: [{ organizationId: 'org-1', kind: 'scheduled' }] },
  ])('an offline account registers nothing but still runs the recurring transactions ($run)', async ({ reply, takes }) => {
    database(testOrganization);
    bridge.on('run_scheduled_transactions', reply);
    bridge.on('take_run_entries', () => ['je-1', 'je-2']);
    await start({ user: { name: 'Sari' } });
    await screen.findByRole('heading', { name: /^Selamat datang/ });
    await waitFor(() => expect(bridge.argsOf('run_scheduled_transactions')).toHaveLength(1));
    const taken = [...takes, { organizationId: 'org-1', kind: 'correction' }];
    await waitFor(() => expect(bridge.argsOf('take_run_entries')).toEqual(expect.arrayContaining(taken)));
    expect(bridge.argsOf('take_run_entries')).toHaveLength(taken.length);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(bridge.argsOf('get_journal_sync_payload')).toEqual([]);
    expect(localStorage.getItem('bukira-sync-queue')).toBeNull();
  });

  it('signing out stops the work; signing in again registers, carries the books up and syncs again', async () => {
    database(testOrganization);
    const books = [{ entity_type: 'account', entity_id: 'acc-1-1000', action: 'create', data: {}, timestamp: 't' }];
    bridge.on('export_all_for_sync', () => books);
    await start({ user: { name: 'Sari' }, token: 'tok' });
    await waitFor(() => expect(requests('/sync/pull')).toHaveLength(1));
    expect(requests('/sync/push')).toHaveLength(0);

    act(() => state().logout());
    expect(await screen.findByRole('tab', { name: 'Masuk' })).toBeInTheDocument();

    fetchMock.mockImplementationOnce(async () => new Response('{"token":"tok2","user":{"name":"Sari"}}', { status: 200 }));
    await act(() => state().login('sari@toko.id', 'rahasia1'));
    await waitFor(() => expect(requests('/sync/pull')).toHaveLength(2));
    const pushed = await Promise.all(requests('/sync/push').map(([, init]) => sentJson(init) as Promise<{ entities: unknown }>));
    expect(pushed.map((body) => body.entities)).toEqual([books]);
    expect(requests('/org/create')).toHaveLength(2);
    expect(state().activePage).toBe('dashboard');
  });
});

describe('main layout', () => {
  beforeEach(async () => {
    database(testOrganization);
    await start({ user: { name: 'Sari' } });
    await screen.findByRole('heading', { name: /^Selamat datang/ });
  });

  it('shows the dashboard for a page id that no screen has', async () => {
    act(() => state().navigate('no-such-page'));
    expect(await screen.findByRole('heading', { level: 1, name: /^Selamat datang/ })).toBeInTheDocument();
  });

  it('opens the screen of the chosen menu item', async () => {
    fireEvent.click(screen.getByText('Penjualan'));
    expect(await screen.findByRole('heading', { level: 1, name: 'Penjualan' })).toBeInTheDocument();
  });

  it.each([
    { item: 'Penjualan', open: '+ Faktur Baru', opened: 'Faktur Penjualan Baru' },
    { item: 'Pembelian', open: '+ Tagihan Baru', opened: 'Faktur Pembelian Baru' },
  ])('the open page\'s own item $item leaves $opened as it stands; another item and back starts afresh', async ({ item, open, opened }) => {
    fireEvent.click(screen.getByText(item));
    fireEvent.click(await screen.findByRole('button', { name: open }));
    expect(await screen.findByRole('heading', { level: 1, name: opened })).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Tanggal'), { target: { value: '2025-02-01' } });
    fireEvent.click(screen.getByText(item));
    expect(screen.getByRole('heading', { level: 1, name: opened })).toBeInTheDocument();
    expect(screen.getByLabelText('Tanggal')).toHaveValue('2025-02-01');

    fireEvent.click(screen.getByText('Kontak'));
    await screen.findByRole('heading', { level: 1, name: 'Kontak' });
    fireEvent.click(screen.getByText(item));
    fireEvent.click(await screen.findByRole('button', { name: open }));
    expect(screen.getByLabelText('Tanggal')).toHaveValue(localToday());
  });

  it('the dashboard loads anew when the way back leaves a screen that was still loading', async () => {
    const loads = () => bridge.argsOf('get_dashboard_metrics').length;
    await waitFor(() => expect(loads()).toBe(1));
    act(() => state().navigate('closing'));
    act(() => state().navigate('dashboard'));
    await waitFor(() => expect(loads()).toBe(2));
    expect(await screen.findByRole('heading', { level: 1, name: /^Selamat datang/ })).toBeInTheDocument();
  });

  it('"Coba Lagi" on a failed screen opens the dashboard, and the sidebar meanwhile changes nothing', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    fireEvent.click(screen.getByText('Aktivitas'));
    expect(await screen.findByText('Layar rusak')).toBeInTheDocument();
    fireEvent.click(screen.getByText('Penjualan'));
    expect(screen.getByText('Terjadi Kesalahan')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Coba Lagi' }));
    expect(state().activePage).toBe('dashboard');
    expect(await screen.findByRole('heading', { level: 1, name: /^Selamat datang/ })).toBeInTheDocument();
  });

  it('follows the online state', () => {
    act(() => void window.dispatchEvent(new Event('offline')));
    expect(screen.getByText('Offline — Fitur AI dan sinkronisasi tidak tersedia')).toBeInTheDocument();
    act(() => void window.dispatchEvent(new Event('online')));
    expect(screen.queryByText(/Offline —/)).toBeNull();
  });

  it('shows the store\'s notices', () => {
    act(() => state().addToast('Tersimpan', 'success'));
    expect(screen.getByRole('status')).toHaveTextContent('Tersimpan');
  });
});

describe('keyboard shortcuts', () => {
  beforeEach(async () => {
    database(testOrganization);
    await start({ user: { name: 'Sari' } });
    await screen.findByRole('heading', { name: /^Selamat datang/ });
    act(() => state().navigate('settings'));
  });

  function press(init: KeyboardEventInit, target: EventTarget = document.body) {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    act(() => void target.dispatchEvent(event));
    return event.defaultPrevented;
  }

  it.each([
    [{ key: 'n', ctrlKey: true }, 'journal'],
    [{ key: 'N', ctrlKey: true, shiftKey: true }, 'journal'],
    [{ key: 'n', metaKey: true }, 'journal'],
    [{ key: '1', ctrlKey: true }, 'dashboard'],
    [{ key: '2', ctrlKey: true }, 'sales'],
    [{ key: '3', ctrlKey: true }, 'purchases'],
    [{ key: '4', ctrlKey: true }, 'journal'],
    [{ key: '5', ctrlKey: true }, 'reports'],
    [{ key: '6', ctrlKey: true }, 'bank'],
    [{ key: '7', ctrlKey: true }, 'contacts'],
    [{ key: '8', metaKey: true }, 'products'],
  ])('%j opens %s', (init, page) => {
    expect(press(init)).toBe(true);
    expect(state().activePage).toBe(page);
  });

  it.each([
    [{ key: '0', ctrlKey: true }],
    [{ key: 'a', ctrlKey: true }],
    [{ key: 'n' }],
    [{ key: '!', ctrlKey: true, shiftKey: true }],
  ])('%j passes untouched', (init) => {
    expect(press(init)).toBe(false);
    expect(state().activePage).toBe('settings');
  });

  it.each(['input', 'textarea', 'select'])('does nothing inside a %s', (tag) => {
    const element = document.createElement(tag);
    document.body.appendChild(element);
    expect(press({ key: 'n', ctrlKey: true }, element)).toBe(false);
    expect(state().activePage).toBe('settings');
    element.remove();
  });

  it('Ctrl+/ opens and closes the chat panel', () => {
    press({ key: '/', ctrlKey: true });
    expect(state().aiChatOpen).toBe(true);
    press({ key: '/', ctrlKey: true });
    expect(state().aiChatOpen).toBe(false);
  });

  it('Ctrl+9 opens the settings', async () => {
    act(() => state().navigate('dashboard'));
    press({ key: '9', ctrlKey: true });
    expect(await screen.findByRole('heading', { level: 1, name: 'Pengaturan' })).toBeInTheDocument();
  });
});

describe('update check', () => {
  it.each([
    [null, 'Versi baru Bukira tersedia.'],
    ['', 'Versi baru Bukira tersedia.'],
    ['Perbaikan laporan', 'Perbaikan laporan'],
  ])('with notes %j alerts, then installs', async (notes, shown) => {
    database(null);
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    bridge.on('plugin:updater|check', () => ({ version: '0.3.0', currentVersion: '0.2.9', notes, date: null, available: true }));
    bridge.on('plugin:updater|download_and_install', () => null);
    await start();
    await waitFor(() => expect(bridge.argsOf('plugin:updater|download_and_install')).toEqual([{}]));
    expect(alert).toHaveBeenCalledWith(`Update wajib: v0.3.0\n\n${shown}\n\nApp akan di-update sekarang.`);
  });

  it('a failed download is logged and the page goes on', async () => {
    database(null);
    vi.stubGlobal('alert', vi.fn());
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    bridge.on('plugin:updater|check', () => ({ version: '0.3.0', currentVersion: '0.2.9', available: true }));
    bridge.on('plugin:updater|download_and_install', refuse('signature verification failed'));
    await start();
    await waitFor(() => expect(log).toHaveBeenCalledWith('Update check skipped:', 'signature verification failed'));
    expect(await screen.findByRole('tab', { name: 'Masuk' })).toBeInTheDocument();
  });
});

describe('before the main layout', () => {
  it('Ctrl+/ on the sign-in screen opens the chat once signed in', async () => {
    database(testOrganization);
    window.__BUKIRA_CONFIG__ = { cloudUrl: null };
    localStorage.removeItem('bukira-api-url');
    captureStartupConfig();
    await start();
    await screen.findByRole('tab', { name: 'Masuk' });
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: '/', ctrlKey: true })));
    fireEvent.click(screen.getByRole('tab', { name: 'Daftar' }));
    for (const [label, value] of [
      ['Nama Lengkap', 'Sari'],
      ['Email', 'sari@toko.id'],
      ['Password', 'rahasia1'],
      ['Konfirmasi Password', 'rahasia1'],
    ]) {
      fireEvent.change(screen.getByLabelText(label), { target: { value } });
    }
    fireEvent.click(screen.getAllByRole('button', { name: 'Daftar' }).at(-1)!);
    await screen.findByRole('heading', { name: /^Selamat datang/ }, { timeout: 3000 });
    expect(state().aiChatOpen).toBe(true);
  });
});
