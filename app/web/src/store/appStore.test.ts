import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, refuse, testOrganization, defaultAccounts } from '../test/bridgeFake';
import { captureStartupConfig } from '../services/config';
import { initialAppState, TOAST_LIFETIME_MS, useAppStore } from './appStore';

const state = () => useAppStore.getState();

function freshStore() {
  useAppStore.setState(initialAppState());
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  freshStore();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('initialize', () => {
  it('loads the organisation and its accounts in one change', async () => {
    const bridge = installFakeBridge({
      get_organization: () => testOrganization,
      list_accounts: () => defaultAccounts,
    });
    const seen: boolean[] = [];
    const unsubscribe = useAppStore.subscribe((s) => seen.push(s.initialized));
    await state().initialize();
    unsubscribe();

    expect(state()).toMatchObject({ organization: testOrganization, accounts: defaultAccounts, loading: false, initialized: true });
    expect(seen).toEqual([true]);
    expect(bridge.argsOf('list_accounts')).toEqual([{ organizationId: 'org-1' }]);
  });

  it('ends the start-up with no organisation after one call on an empty database', async () => {
    const bridge = installFakeBridge({ get_organization: () => null });
    await state().initialize();
    expect(state()).toMatchObject({ organization: null, accounts: [], loading: false, initialized: true });
    expect(bridge.calls).toHaveLength(1);
  });

  it('logs a failed account load and keeps the values it had', async () => {
    installFakeBridge({ get_organization: () => testOrganization, list_accounts: refuse('disk I/O error') });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await state().initialize();
    expect(log).toHaveBeenCalledWith('Failed to initialize:', 'disk I/O error');
    expect(state()).toMatchObject({ organization: null, accounts: [], loading: false, initialized: true });
  });

  it('never brings loading back when it runs again', async () => {
    installFakeBridge({ get_organization: refuse('database is locked') });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    useAppStore.setState({ organization: testOrganization, accounts: defaultAccounts, loading: false, initialized: true });
    const loadingSeen: boolean[] = [];
    const unsubscribe = useAppStore.subscribe((s) => loadingSeen.push(s.loading));
    await state().initialize();
    unsubscribe();
    expect(loadingSeen.every((loading) => loading === false)).toBe(true);
    expect(state().organization).toBe(testOrganization);
  });
});

describe('refreshAccounts', () => {
  it('calls nothing without an organisation', async () => {
    const bridge = installFakeBridge();
    await state().refreshAccounts();
    expect(bridge.calls).toHaveLength(0);
  });

  it('replaces the list, and keeps it when the reload fails', async () => {
    const bridge = installFakeBridge({ list_accounts: () => defaultAccounts.slice(0, 2) });
    useAppStore.setState({ organization: testOrganization, accounts: defaultAccounts });
    await state().refreshAccounts();
    expect(state().accounts).toHaveLength(2);

    bridge.on('list_accounts', refuse('no such table: accounts'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await state().refreshAccounts();
    expect(state().accounts).toHaveLength(2);
    expect(log).toHaveBeenCalledWith('Failed to refresh accounts:', 'no such table: accounts');
  });
});

describe('notices', () => {
  it('live 4000 ms, default to info and keep apart when made in one millisecond', () => {
    vi.useFakeTimers();
    state().addToast('Tersimpan');
    state().addToast('Gagal: x', 'error');
    const [first, second] = state().toasts;
    expect(first).toMatchObject({ message: 'Tersimpan', type: 'info' });
    expect(second.type).toBe('error');
    expect(first.id).not.toBe(second.id);

    vi.advanceTimersByTime(TOAST_LIFETIME_MS - 1);
    expect(state().toasts).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(state().toasts).toEqual([]);
  });

  it('removed early, a notice is not touched by its timer', () => {
    vi.useFakeTimers();
    state().addToast('satu');
    const id = state().toasts[0].id;
    state().removeToast(id);
    vi.advanceTimersByTime(1000);
    state().addToast('dua');
    vi.advanceTimersByTime(TOAST_LIFETIME_MS - 1000);
    expect(state().toasts.map((toast) => toast.message)).toEqual(['dua']);
  });
});

describe('theme', () => {
  it('starts light, toggles to dark and back, writing storage and the root attribute', () => {
    expect(state().theme).toBe('light');
    state().toggleTheme();
    expect([state().theme, localStorage.getItem('bukira-theme'), document.documentElement.dataset.theme]).toEqual([
      'dark',
      'dark',
      'dark',
    ]);
    state().toggleTheme();
    expect([state().theme, localStorage.getItem('bukira-theme'), document.documentElement.dataset.theme]).toEqual([
      'light',
      'light',
      'light',
    ]);
  });

  it('uses a stored unknown theme unchanged, and its first toggle gives light', () => {
    localStorage.setItem('bukira-theme', 'sepia');
    freshStore();
    expect(state().theme).toBe('sepia');
    state().toggleTheme();
    expect(state().theme).toBe('light');
  });

  it('stays as it was when storage refuses the write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    expect(() => state().toggleTheme()).toThrow();
    expect(state().theme).toBe('light');
    expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
  });
});

describe('user, page and sign-out', () => {
  it.each([
    ['absent', null, null],
    ['empty', '', ''],
    ['not JSON (removed)', '{"name":', null],
    ['not an object (removed)', '42', null],
  ])('a stored user that is %s means signed out', (_, stored, left) => {
    if (stored !== null) localStorage.setItem('bukira-user', stored);
    freshStore();
    expect(state().user).toBeNull();
    expect(localStorage.getItem('bukira-user')).toBe(left);
  });

  it('navigate stores any id unchanged', () => {
    state().navigate('no-such-page');
    expect(state().activePage).toBe('no-such-page');
  });

  it('logout clears the user and the stored sign-in but keeps organisation and page', () => {
    installFakeBridge({ 'plugin:secrets|delete': () => null });
    localStorage.setItem('bukira-user', JSON.stringify({ name: 'Sari', email: 'sari@toko.id' }));
    freshStore();
    useAppStore.setState({ organization: testOrganization, activePage: 'settings' });
    state().logout();
    expect(state()).toMatchObject({ user: null, organization: testOrganization, activePage: 'settings' });
    expect(localStorage.getItem('bukira-user')).toBeNull();
  });

  it('a failing login leaves the user null', async () => {
    window.__BUKIRA_CONFIG__ = { cloudUrl: null };
    captureStartupConfig();
    await expect(state().login('nobody@toko.id', 'rahasia')).rejects.toThrow(
      'Akun tidak ditemukan. Silakan daftar terlebih dahulu.',
    );
    expect(state().user).toBeNull();
  });
});
