import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, refuse, type FakeBridge } from '../test/bridgeFake';
import { apiLogin, apiLogout, apiRegister, getToken, loadStoredToken, OFFLINE_TOKEN } from './cloudAccount';
import { captureStartupConfig } from './config';

const CLOUD = 'https://cloud.bukira.test';
const UNKNOWN_ACCOUNT = 'Akun tidak ditemukan. Silakan daftar terlebih dahulu.';
const WRONG_PASSWORD = 'Email atau password salah.';

let secrets: Map<string, string>;
let bridge: FakeBridge;
let fetchMock: ReturnType<typeof vi.fn>;

function useSecretStore() {
  bridge.on('plugin:secrets|get', ({ key }) => secrets.get(key as string) ?? null);
  bridge.on('plugin:secrets|set', ({ key, value }) => {
    secrets.set(key as string, value as string);
    return null;
  });
  bridge.on('plugin:secrets|delete', ({ key }) => {
    secrets.delete(key as string);
    return null;
  });
}

function noSecretStore() {
  for (const op of ['get', 'set', 'delete']) bridge.on(`plugin:secrets|${op}`, refuse('Secret Service tidak tersedia'));
}

function reply(status: number, body: string) {
  return new Response(body, { status, headers: { 'Content-Type': 'application/json' } });
}

function cloudAt(url: string | null, override?: string) {
  window.__BUKIRA_CONFIG__ = { cloudUrl: url, version: '0.2.9', websiteUrl: 'https://bukira.test', automation: false };
  if (override !== undefined) localStorage.setItem('bukira-api-url', override);
  captureStartupConfig();
}

const stored = (key: string) => localStorage.getItem(key);
const offlineAccounts = () => JSON.parse(stored('bukira-users') ?? '[]');

beforeEach(async () => {
  localStorage.clear();
  secrets = new Map();
  bridge = installFakeBridge();
  useSecretStore();
  apiLogout();
  await Promise.resolve();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  cloudAt(CLOUD);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('cloud registration and sign-in', () => {
  it('registers, keeps the token in the secret store and the user in browser storage', async () => {
    const user = { id: 'u1', name: 'Sari', email: 'sari@toko.id', plan: 'pro' };
    fetchMock.mockResolvedValue(reply(200, JSON.stringify({ token: 'tok-1', user })));

    const result = await apiRegister('Sari', 'sari@toko.id', 'rahasia1');

    expect(result).toEqual({ token: 'tok-1', user });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe(`${CLOUD}/auth/register`);
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(init.body).toBe('{"name":"Sari","email":"sari@toko.id","password":"rahasia1"}');
    expect(secrets.get('bukira-token')).toBe('tok-1');
    expect(stored('bukira-token')).toBeNull();
    expect(JSON.parse(stored('bukira-user')!)).toEqual(user);
    expect(getToken()).toBe('tok-1');
    expect(stored('bukira-users')).toBeNull();
  });

  it('keeps the token in browser storage where no secret store runs', async () => {
    noSecretStore();
    fetchMock.mockResolvedValue(reply(200, JSON.stringify({ token: 'tok-2', user: { name: 'Budi' } })));
    await apiLogin('budi@toko.id', 'x');
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe(`${CLOUD}/auth/login`);
    expect(init.body).toBe('{"email":"budi@toko.id","password":"x"}');
    expect(stored('bukira-token')).toBe('tok-2');
    expect(getToken()).toBe('tok-2');
  });

  it.each([
    ['a 401 with its error text', reply(401, '{"error":"Password salah"}'), 'Password salah'],
    ['a 500 with a page of HTML', reply(500, '<html><body>Bad Gateway</body></html>'), 'Server error'],
    ['an error reply without an error text', reply(400, '{"detail":"x"}'), ''],
    ['a success without a token', reply(200, '{"user":{"name":"Sari"}}'), 'Balasan server tidak lengkap: token atau pengguna tidak ada.'],
    ['a success without a user', reply(200, '{"token":"t"}'), 'Balasan server tidak lengkap: token atau pengguna tidak ada.'],
  ])('fails on %s and stores nothing', async (_, response, message) => {
    fetchMock.mockResolvedValue(response);
    const failure = await apiLogin('sari@toko.id', 'rahasia1').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
    expect([stored('bukira-user'), stored('bukira-token'), getToken(), secrets.size]).toEqual([null, null, null, 0]);
  });

  it('fails with the secret store\'s own failure and stores nothing', async () => {
    bridge.on('plugin:secrets|set', refuse('Keyring terkunci'));
    fetchMock.mockResolvedValue(reply(200, JSON.stringify({ token: 'tok', user: { name: 'Sari' } })));
    await expect(apiLogin('sari@toko.id', 'rahasia1')).rejects.toThrow('Keyring terkunci');
    expect([stored('bukira-user'), stored('bukira-token'), getToken()]).toEqual([null, null, null]);
  });

  it.each([
    ['an override', `${CLOUD}/`, `${CLOUD}//auth/login`],
    ['an empty override', '', 'https://builtin.bukira.test/auth/login'],
  ])('uses %s of the base address as it is', async (_, override, url) => {
    cloudAt('https://builtin.bukira.test', override);
    fetchMock.mockResolvedValue(reply(401, '{"error":"x"}'));
    await apiLogin('a@b.c', 'x').catch(() => undefined);
    expect(fetchMock.mock.calls[0][0]).toBe(url);
  });
});

describe('offline accounts', () => {
  it.each([
    ['the web view cannot reach the service', () => fetchMock.mockRejectedValue(new TypeError('Load failed')), true],
    ['no cloud address is configured', () => cloudAt(null), false],
  ])('register and sign in offline when %s', async (_, arrange, requested) => {
    arrange();
    const result = await apiRegister('Sari', 'sari@toko.id', 'rahasia1');

    expect(fetchMock).toHaveBeenCalledTimes(requested ? 1 : 0);
    expect(result.token).toBe(OFFLINE_TOKEN);
    expect(result.user).toEqual({ id: expect.stringMatching(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/), name: 'Sari', email: 'sari@toko.id' });
    expect(JSON.parse(stored('bukira-user')!)).toEqual(result.user);
    expect([stored('bukira-token'), getToken(), secrets.size]).toEqual([null, null, 0]);

    const [account] = offlineAccounts();
    expect(stored('bukira-users')).not.toContain('rahasia1');
    expect(account.password_verifier).toMatchObject({ algorithm: 'PBKDF2-SHA-256' });
    expect(account.password_verifier.iterations).toBeGreaterThanOrEqual(100_000);

    apiLogout();
    await expect(apiLogin('sari@toko.id', 'rahasia1')).resolves.toEqual({ token: OFFLINE_TOKEN, user: result.user });
  });

  describe('with the service unreachable', () => {
    beforeEach(() => {
      fetchMock.mockRejectedValue(new TypeError('Load failed'));
    });

    it.each([
      ['a wrong password', 'sari@toko.id', 'salah-sekali', WRONG_PASSWORD],
      ['a wrong password in another letter case', 'SARI@Toko.id', 'salah-sekali', WRONG_PASSWORD],
      ['an unknown address', 'budi@toko.id', 'rahasia1', UNKNOWN_ACCOUNT],
    ])('refuses %s', async (_name, email, password, text) => {
      await apiRegister('Sari', 'sari@toko.id', 'rahasia1');
      apiLogout();
      await expect(apiLogin(email, password)).rejects.toThrow(text);
      expect(stored('bukira-user')).toBeNull();
    });

    it('signs in whatever the letter case of the address', async () => {
      const result = await apiRegister('Sari', 'sari@toko.id', 'rahasia1');
      apiLogout();
      await expect(apiLogin('Sari@TOKO.id', 'rahasia1')).resolves.toEqual({ token: OFFLINE_TOKEN, user: result.user });
    });

    it('refuses a second registration of the same address in any letter case', async () => {
      await apiRegister('Sari', 'sari@toko.id', 'rahasia1');
      for (const email of ['sari@toko.id', 'SARI@toko.id']) {
        await expect(apiRegister('Sari lagi', email, 'lain123')).rejects.toThrow('Email sudah terdaftar. Silakan masuk.');
      }
      expect(offlineAccounts()).toHaveLength(1);
    });

    it('refuses an account stored without a verifier until it is registered again', async () => {
      const legacy = { id: '0b7c3c52-3f0e-4a55-9d5a-1a2b3c4d5e6f', name: 'Lama', email: 'lama@toko.id' };
      localStorage.setItem('bukira-users', JSON.stringify([legacy]));
      await expect(apiLogin('lama@toko.id', 'apa saja')).rejects.toThrow(WRONG_PASSWORD);

      const result = await apiRegister('Lama', 'lama@toko.id', 'baru123');
      expect(result.user).toEqual(legacy);
      expect(offlineAccounts()).toHaveLength(1);
      apiLogout();
      await expect(apiLogin('lama@toko.id', 'baru123')).resolves.toMatchObject({ user: legacy });
    });

    it('passes an unreadable offline list on unchanged', async () => {
      localStorage.setItem('bukira-users', '{oops');
      await expect(apiLogin('sari@toko.id', 'x')).rejects.toBeInstanceOf(SyntaxError);
    });

    it('finds no offline record for a cloud account', async () => {
      fetchMock.mockResolvedValueOnce(reply(200, JSON.stringify({ token: 'tok', user: { name: 'Sari', email: 'sari@toko.id' } })));
      await apiLogin('sari@toko.id', 'rahasia1');
      apiLogout();
      await expect(apiLogin('sari@toko.id', 'rahasia1')).rejects.toThrow(UNKNOWN_ACCOUNT);
    });
  });
});

describe('sign-out and the stored token', () => {
  it('sign-out forgets token and user and keeps the offline accounts', async () => {
    fetchMock.mockRejectedValueOnce(new TypeError('Load failed'));
    await apiRegister('Sari', 'sari@toko.id', 'rahasia1');
    fetchMock.mockResolvedValueOnce(reply(200, JSON.stringify({ token: 'tok', user: { name: 'Sari' } })));
    await apiLogin('sari@toko.id', 'rahasia1');

    apiLogout();
    expect(getToken()).toBeNull();
    expect(stored('bukira-user')).toBeNull();
    expect(offlineAccounts()).toHaveLength(1);
    await vi.waitFor(() => expect(secrets.has('bukira-token')).toBe(false));
  });

  it('a sign-out followed at once by a sign-in keeps the new token', async () => {
    fetchMock.mockResolvedValue(reply(200, JSON.stringify({ token: 'old', user: { name: 'Sari' } })));
    await apiLogin('sari@toko.id', 'x');
    apiLogout();
    fetchMock.mockResolvedValue(reply(200, JSON.stringify({ token: 'new', user: { name: 'Sari' } })));
    await apiLogin('sari@toko.id', 'x');
    await vi.waitFor(() => expect(secrets.get('bukira-token')).toBe('new'));
  });

  it.each([
    ['the secret store', () => secrets.set('bukira-token', 'tok-s'), 'tok-s'],
    ['browser storage where no secret store runs', () => (noSecretStore(), localStorage.setItem('bukira-token', 'tok-l')), 'tok-l'],
  ])('loads the token at start from %s', async (_, arrange, expected) => {
    arrange();
    localStorage.setItem('bukira-user', '{"name":"Sari"}');
    await loadStoredToken();
    expect(getToken()).toBe(expected);
  });

  it('drops a token left without a signed-in user', async () => {
    secrets.set('bukira-token', 'stale');
    await loadStoredToken();
    expect(getToken()).toBeNull();
    await vi.waitFor(() => expect(secrets.size).toBe(0));
  });
});
