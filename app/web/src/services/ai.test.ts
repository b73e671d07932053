import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, refuse, type FakeBridge } from '../test/bridgeFake';
import { askAI, bytesToBase64, CLOUD_ASK_TIMEOUT_MS, CLOUD_REFUSAL, imageFormat, OCR_NEEDS_SIGN_IN, OCR_UNSAFE_ADDRESS, ocrDocument } from './ai';
import { captureStartupConfig, mayCarryToken } from './config';

let token: string | null = null;
vi.mock(import('./cloudAccount'), async (importOriginal) => ({ ...(await importOriginal()), getToken: () => token }));

const LOCAL = { message: 'jawaban lokal', data_references: ['data lokal'], ai_available: true, provider: 'Lokal (Offline)' };

let bridge: FakeBridge;
let fetchMock: ReturnType<typeof vi.fn>;

function cloudAt(url: string | null) {
  window.__BUKIRA_CONFIG__ = { cloudUrl: url, version: '0.2.9', websiteUrl: 'https://bukira.test', automation: false };
  captureStartupConfig();
}

function reply(status: number, body: string) {
  return new Response(body, { status, headers: { 'Content-Type': 'application/json' } });
}

beforeEach(() => {
  localStorage.clear();
  token = 'tok-123';
  cloudAt('https://cloud.bukira.test');
  bridge = installFakeBridge({ ask_ai_advisor: () => LOCAL });
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  delete window.webkit;
});

describe('askAI', () => {
  it('asks the cloud first with the token and returns its answer unchanged', async () => {
    const cloud = { message: 'dari cloud', data_references: ['laporan'], extra: 1 };
    fetchMock.mockResolvedValue(reply(200, JSON.stringify(cloud)));
    expect(await askAI('org-1', 'halo')).toEqual(cloud);
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('https://cloud.bukira.test/ai/ask');
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json', Authorization: 'Bearer tok-123' });
    expect(JSON.parse(init.body)).toEqual({ question: 'halo', organization_id: 'org-1' });
    expect(bridge.calls).toEqual([]);
  });

  it.each([
    ['no token', null],
    ['the offline token', 'nocloud-ident'],
  ])('with %s never contacts the cloud', async (_name, value) => {
    token = value;
    expect(await askAI('org-1', 'halo')).toEqual(LOCAL);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(bridge.argsOf('ask_ai_advisor')).toEqual([{ organizationId: 'org-1', question: 'halo' }]);
  });

  it.each([
    [429, '{"error":"Kuota habis"}', 'Kuota habis'],
    [403, '{"error":""}', CLOUD_REFUSAL],
    [429, 'bukan json', CLOUD_REFUSAL],
  ])('shows a %i as a refusal without asking the back end', async (status, body, message) => {
    fetchMock.mockResolvedValue(reply(status, body));
    expect(await askAI('org-1', 'halo')).toEqual({ message, data_references: [], ai_available: false });
    expect(bridge.calls).toEqual([]);
  });

  it.each([
    ['a server error', () => Promise.resolve(reply(500, '{"error":"x"}'))],
    ['a failed connection', () => Promise.reject(new TypeError('Load failed'))],
    ['a reply that is not JSON', () => Promise.resolve(reply(200, '<html>'))],
    ['JSON that is no answer', () => Promise.resolve(reply(200, '{"message":5,"data_references":[]}'))],
    ['references that are not texts', () => Promise.resolve(reply(200, '{"message":"m","data_references":[1]}'))],
  ])('falls back to the offline advisor after %s', async (_name, answer) => {
    fetchMock.mockImplementation(answer);
    expect(await askAI('org-1', 'halo')).toEqual(LOCAL);
  });

  it('gives up a cloud that never answers after the time limit', async () => {
    vi.useFakeTimers();
    fetchMock.mockImplementation(
      (_url: string, init: RequestInit) =>
        new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')))),
    );
    const pending = askAI('org-1', 'halo');
    await vi.advanceTimersByTimeAsync(CLOUD_ASK_TIMEOUT_MS - 1);
    expect(bridge.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await pending).toEqual(LOCAL);
  });

  it('never sends the token to a plain http address of another machine', async () => {
    cloudAt('http://cloud.bukira.test');
    expect(await askAI('org-1', 'halo')).toEqual(LOCAL);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('turns a failing back end into an apology', async () => {
    token = null;
    bridge.on('ask_ai_advisor', refuse('poisoned lock: another task failed inside'));
    expect(await askAI('org-1', 'halo')).toEqual({
      message: 'Maaf, terjadi kesalahan: poisoned lock: another task failed inside',
      data_references: [],
      ai_available: false,
    });
  });
});

describe('mayCarryToken', () => {
  it.each([
    ['https://api.bukira.id', true],
    ['http://127.0.0.1:4000', true],
    ['http://localhost:8080', true],
    ['http://[::1]:80', true],
    ['http://api.bukira.id', false],
    ['http://127.0.0.1.evil.test', false],
    ['ftp://127.0.0.1', false],
    ['bukan alamat', false],
  ])('%s: %s', (url, expected) => expect(mayCarryToken(url)).toBe(expected));
});

describe('ocrDocument', () => {
  it.each([
    ['/foto/nota.JPG', 'jpeg'],
    ['/foto/nota.PNG', 'png'],
    ['/foto/nota.webp', 'webp'],
    ['/foto/nota.gif', 'gif'],
    ['/foto/nota.bmp', 'jpeg'],
    ['/foto/nota', 'jpeg'],
    ['/foto/nota.', 'jpeg'],
  ])('%s is sent as %s', (path, format) => expect(imageFormat(path)).toBe(format));

  it('encodes in slices without losing bytes', () => {
    const bytes = Array.from({ length: 70_000 }, (_, i) => (i * 7) % 256);
    expect(atob(bytesToBase64(bytes)).length).toBe(70_000);
    expect(bytesToBase64([])).toBe('');
    expect(bytesToBase64([0, 255, 104, 105])).toBe('AP9oaQ==');
  });

  it('sends the file to the cloud and returns its reply', async () => {
    bridge.on('read_file_bytes', () => [104, 105]);
    const scan = { success: true, ai_available: true, vendor: 'Toko', date: '2025-03-01', total: 5000, items: [], raw_text: null };
    fetchMock.mockResolvedValue(reply(200, JSON.stringify(scan)));
    expect(await ocrDocument('org-1', '/foto/nota.png')).toEqual(scan);
    expect(bridge.argsOf('read_file_bytes')).toEqual([{ path: '/foto/nota.png' }]);
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('https://cloud.bukira.test/ai/ocr');
    expect(init.headers.Authorization).toBe('Bearer tok-123');
    expect(init.body).toBe('{"image_base64":"aGk=","format":"png","organization_id":"org-1"}');
  });

  it.each([
    [429, '{"error":"Terlalu sering"}', 'Terlalu sering'],
    [403, '', CLOUD_REFUSAL],
    [502, '', 'Gagal memproses dokumen (HTTP 502).'],
  ])('a %i becomes a failure record', async (status, body, message) => {
    bridge.on('read_file_bytes', () => []);
    fetchMock.mockResolvedValue(reply(status, body));
    expect(await ocrDocument('org-1', '/a.jpg')).toEqual({
      success: false,
      ai_available: false,
      vendor: null,
      date: null,
      total: null,
      items: [],
      raw_text: null,
      message,
    });
  });

  it('needs a cloud sign-in and a safe address before reading anything', async () => {
    token = 'nocloud-ident';
    expect((await ocrDocument('org-1', '/a.jpg')).message).toBe(OCR_NEEDS_SIGN_IN);
    token = 'tok';
    cloudAt('http://cloud.bukira.test');
    expect((await ocrDocument('org-1', '/a.jpg')).message).toBe(OCR_UNSAFE_ADDRESS);
    expect(bridge.calls).toEqual([]);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('rejects with the error text when the file cannot be read', async () => {
    bridge.on('read_file_bytes', refuse('Gagal baca file: No such file or directory (os error 2)'));
    await expect(ocrDocument('org-1', '/a.jpg')).rejects.toBe('Gagal baca file: No such file or directory (os error 2)');
  });
});
