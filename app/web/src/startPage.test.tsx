import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import pageDocument from '../index.html?raw';
import firstScreenScript from '../public/first-screen.js?raw';
import themeScript from '../public/theme.js?raw';
import { withSignInCard } from './screens/signin/signInMarkup';
import { apiLogout, readStoredUser } from './services/cloudAccount';
import { stopBackgroundSync } from './services/sync';
import { startPage } from './startPage';
import { initialAppState, useAppStore } from './store/appStore';
import { invoke, invokeForText, invokeWithText, unansweredCalls, type StartupCall } from './services/bridge';
import { installFakeBridge, sendStartupCalls, testOrganization } from './test/bridgeFake';
import { TEST_CLOUD } from './test/cloudSignIn';

let root: Root | null = null;
let pageErrors: string[];

// The page as the window loads it: the built document's body, served with
// the first screen the window kept (the sign-in card unless told otherwise),
// and its first-screen script run before the page's own script.
function loadDocument(windowShows: 'signin' | 'startup' = 'signin') {
  const built = new DOMParser().parseFromString(withSignInCard(pageDocument), 'text/html');
  document.body.innerHTML = built.body.innerHTML;
  if (windowShows === 'signin') document.documentElement.setAttribute('data-first-screen', 'signin');
  else document.documentElement.removeAttribute('data-first-screen');
  new Function(firstScreenScript)();
}

const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const typeBefore = (id: string, text: string) => {
  field(id).value = text;
  field(id).dispatchEvent(new Event('input', { bubbles: true }));
};

// The window sends the start-up calls, then the page's script loads (the
// store reads browser storage) and starts.
async function start(organization: typeof testOrganization | null = null, moreStartupCalls: StartupCall[] = []) {
  useAppStore.setState(initialAppState());
  const bridge = installFakeBridge({
    'plugin:secrets|get': () => null,
    'plugin:secrets|set': () => null,
    'plugin:updater|check': () => null,
    get_organization: () => organization,
    list_accounts: () => [],
    run_scheduled_transactions: () => '',
    take_run_entries: () => [],
  });
  sendStartupCalls();
  window.__BUKIRA_STARTUP_CALLS__!.push(...moreStartupCalls);
  root = await act(() => startPage(document.getElementById('root')!));
  // Up once the start-up calls' answers are dropped.
  await waitFor(() => expect(window.__BUKIRA_STARTUP_CALLS__).toBeUndefined());
  return bridge;
}

// The cloud's sign-in, answering every request as a signed-in Sari.
let cloud: ReturnType<typeof vi.fn>;

beforeEach(() => {
  localStorage.clear();
  apiLogout();
  document.documentElement.removeAttribute('data-first-screen');
  window.__BUKIRA_CONFIG__ = { cloudUrl: TEST_CLOUD };
  cloud = vi.fn(async () => new Response(JSON.stringify({ token: 'tok', user: { name: 'Sari' } }), { status: 200 }));
  vi.stubGlobal('fetch', cloud);
  pageErrors = [];
  vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => pageErrors.push(args.map(String).join(' ')));
});

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  stopBackgroundSync();
  document.body.innerHTML = '';
  delete window.__BUKIRA_STARTUP_CALLS__;
  delete window.__BUKIRA_EARLY_PRESSES__;
  delete window.__bukira_bridge;
  delete window.webkit;
  delete window.__BUKIRA_CONFIG__;
  apiLogout();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the first screen chosen before the page script runs', () => {
  const stored = [
    ['nothing stored', null],
    ['an empty text', ''],
    ['a user', '{"name":"Sari"}'],
    ['broken text', '{"name":'],
    ['a list', '[]'],
    ['null', 'null'],
  ] as const;
  it.each(stored.flatMap(([name, value]) => (['signin', 'startup'] as const).map((shown) => [name, shown, value] as const)))(
    'with %s as the stored user and the window serving %s, shows the card exactly when the page finds nobody signed in',
    (_, shown, value) => {
      if (value !== null) localStorage.setItem('bukira-user', value);
      loadDocument(shown);
      const card = document.documentElement.dataset.firstScreen === 'signin';
      expect(card).toBe(readStoredUser() === null);
    },
  );

  it('loads the entry module the document names, once', () => {
    const meta = document.createElement('meta');
    meta.name = 'bukira-entry';
    meta.content = '/assets/index-abc.js';
    document.head.append(meta);
    try {
      loadDocument();
      const scripts = [...document.head.querySelectorAll('script[type="module"]')];
      expect(scripts.map((script) => script.getAttribute('src'))).toEqual(['/assets/index-abc.js']);
      scripts.forEach((script) => script.remove());
    } finally {
      meta.remove();
    }
  });

  it.each([
    ['light', null, 'light', ''],
    ['light', 'dark', 'dark', 'rgb(17, 24, 39)'],
    ['dark', 'light', 'light', 'rgb(249, 250, 251)'],
    ['dark', null, 'light', 'rgb(249, 250, 251)'],
    ['dark', 'dark', 'dark', ''],
  ])('with the window serving the %s theme and %s stored, the page has the stored one', (served, kept, theme, colour) => {
    if (kept) localStorage.setItem('bukira-theme', kept);
    document.documentElement.setAttribute('data-theme', served);
    document.documentElement.style.background = '';
    new Function(themeScript)();
    expect(document.documentElement.dataset.theme).toBe(theme);
    expect(document.documentElement.style.background).toBe(colour);
    document.documentElement.removeAttribute('data-theme');
    document.documentElement.style.background = '';
  });
});

describe('the document sign-in card', () => {
  it('is taken over as it is: the same fields, no second drawing, and it works', async () => {
    loadDocument();
    const email = field('signin-email');
    email.focus();
    await start();
    expect(field('signin-email')).toBe(email);
    expect(document.activeElement).toBe(email);
    expect(document.getElementById('startup-splash')).toBeNull();
    expect(pageErrors).toEqual([]);

    fireEvent.click(screen.getByRole('tab', { name: 'Daftar' }));
    expect(screen.getByLabelText('Nama Lengkap')).toBeInTheDocument();
  });

  const signIns = () => cloud.mock.calls.filter(([url]) => String(url).endsWith('/auth/login'));

  it.each([
    ['the main button clicked', () => fireEvent.click(document.querySelector('.btn-primary')!)],
    ['Enter in the password', () => fireEvent.keyDown(field('signin-password'), { key: 'Enter' })],
  ])('signs in once with what was typed before the script ran, %s before it took the card over', async (_, send) => {
    loadDocument();
    typeBefore('signin-email', 'sari@toko.id');
    typeBefore('signin-password', 'rahasia1');
    send();
    expect(signIns()).toEqual([]);
    await start();
    await waitFor(() => expect(useAppStore.getState().user).toEqual({ name: 'Sari' }));
    expect(signIns().map(([, init]) => JSON.parse((init as RequestInit).body as string))).toEqual([
      { email: 'sari@toko.id', password: 'rahasia1' },
    ]);
    expect(window.__BUKIRA_EARLY_PRESSES__).toBeUndefined();
    expect(pageErrors).toEqual([]);
  });

  it('carries out a tab chosen before the script ran, then the button pressed after it, in that order', async () => {
    loadDocument();
    typeBefore('signin-email', 'sari@toko.id');
    fireEvent.click(screen.getByRole('tab', { name: 'Daftar' }));
    // The document's card has no script of its own: nothing changes yet.
    expect(screen.getByRole('tab', { name: 'Masuk' })).toHaveAttribute('aria-selected', 'true');
    fireEvent.click(document.querySelector('.btn-primary')!);
    await start();
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Semua field wajib diisi.'));
    expect(screen.getByRole('tab', { name: 'Daftar' })).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByLabelText('Nama Lengkap')).toHaveValue('');
    expect(field('signin-email').value).toBe('sari@toko.id');
    expect(signIns()).toEqual([]);
  });

  it('keeps no key but Enter in a field, and nothing once the script has the card', async () => {
    loadDocument();
    fireEvent.keyDown(document.body, { key: '5', ctrlKey: true });
    fireEvent.keyDown(field('signin-email'), { key: 'a' });
    fireEvent.keyDown(field('signin-email'), { key: 'Enter' });
    expect(window.__BUKIRA_EARLY_PRESSES__?.presses.map((press) => press.key)).toEqual(['Enter']);
    await start(testOrganization);
    expect(useAppStore.getState().activePage).toBe(initialAppState().activePage);
    // Pressed once the page answers the card itself: carried out once, by the page.
    fireEvent.change(field('signin-email'), { target: { value: 'sari@toko.id' } });
    fireEvent.change(field('signin-password'), { target: { value: 'rahasia1' } });
    fireEvent.click(document.querySelector('.btn-primary')!);
    await waitFor(() => expect(useAppStore.getState().user).toEqual({ name: 'Sari' }));
    expect(signIns()).toHaveLength(1);
  });

  it('starts a sign-in card drawn later empty, not with what was typed into the first', async () => {
    loadDocument();
    typeBefore('signin-email', 'sari@toko.id');
    typeBefore('signin-password', 'rahasia1');
    await start();
    fireEvent.click(document.querySelector('.btn-primary')!);
    await waitFor(() => expect(useAppStore.getState().user).toEqual({ name: 'Sari' }));
    act(() => useAppStore.getState().logout());
    expect(await screen.findByLabelText('Email')).toHaveValue('');
    expect(screen.getByLabelText('Password')).toHaveValue('');
  });

  it('is not shown to a stored user, who sees the start-up screen until the first screen', async () => {
    localStorage.setItem('bukira-user', '{"name":"Sari"}');
    loadDocument('startup');
    expect(document.documentElement.dataset.firstScreen).toBeUndefined();
    await start(testOrganization);
    expect(document.getElementById('signin-email')).toBeNull();
    expect(document.getElementById('startup-splash')).toBeNull();
  });
});

describe('the start-up calls', () => {
  it('hand no answer to a call made once the page is up', async () => {
    loadDocument();
    // One the page's start does not make, its answer already in.
    const bridge = await start(null, [
      { cmd: 'list_accounts', args: '{"organizationId":"o"}', answer: Promise.resolve('["early"]') },
    ]);
    bridge.on('list_accounts', () => ['fresh']);
    await expect(invoke('list_accounts', { organizationId: 'o' })).resolves.toEqual(['fresh']);
  });
});

describe('the bridge module for the end-to-end harness', () => {
  it.each([
    ['a normal start', {}, false],
    ['a start with automation false', { automation: false }, false],
    ['a start under --automation', { automation: true }, true],
  ])('is exposed to the window exactly on %s, as the module itself', async (_, config, exposed) => {
    window.__BUKIRA_CONFIG__ = { cloudUrl: TEST_CLOUD, ...config };
    loadDocument();
    const bridge = await start();
    if (!exposed) {
      expect(window.__bukira_bridge).toBeUndefined();
      return;
    }
    expect(window.__bukira_bridge).toEqual({ invoke, invokeWithText, invokeForText, unanswered: unansweredCalls });
    bridge.on('list_accounts', ({ organizationId }) => [{ id: organizationId }]);
    await expect(window.__bukira_bridge!.invoke('list_accounts', { organizationId: 'o' })).resolves.toEqual([{ id: 'o' }]);
  });
});
