// The books pushed whole, asked for by a cloud sign-in or by a change the
// queue could not take: kept until a push of them succeeded, across a
// restart of the page, and asked for again by what happens during one.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeBridge } from '../test/bridgeFake';
import { installCycleBridge, signInToCloud, signOutOfCloud, TEST_CLOUD } from '../test/cloudSignIn';
import { sentJson } from '../test/requestBody';
import { requestFullPush, syncOnce } from './sync';
import { getSyncQueue, queueSync, queueSyncAll } from './syncQueue';

const ORG = 'org-1';
const books = [
  { entity_type: 'contact', entity_id: 'c-1', action: 'create', data: { name: 'Bu Sari' }, timestamp: 't' },
  { entity_type: 'journal_entry', entity_id: 'je-1', action: 'create', data: { lines: [] }, timestamp: 't' },
];

let bridge: FakeBridge;
let fetchMock: ReturnType<typeof vi.fn>;
// What each request carried: its path and its records' keys.
let sent: { path: string; records: string[] }[];

const ok = (body: unknown) => new Response(JSON.stringify(body), { status: 200 });
const reply = (path: string) => (path === '/sync/pull' ? ok({ entities: [] }) : ok({ accepted: 1, rejected: 0, errors: [] }));

// A cloud that answers every request with `answer` (by default as it should)
// and records what arrived.
function cloudAnswering(answer: (path: string) => Response | Promise<Response> = reply) {
  fetchMock.mockImplementation(async (url: string, init: RequestInit) => {
    const path = url.slice(TEST_CLOUD.length);
    const body = (await sentJson(init)) as { entities?: { entity_type: string; entity_id: string; action: string }[] };
    sent.push({ path, records: (body.entities ?? []).map((r) => `${r.action} ${r.entity_type}/${r.entity_id}`) });
    return answer(path);
  });
}

const wholeBooks = ['create contact/c-1', 'create journal_entry/je-1'];
const fullPushes = () => sent.filter((r) => r.path === '/sync/push' && r.records.join() === wholeBooks.join());

beforeEach(async () => {
  localStorage.clear();
  sent = [];
  bridge = installCycleBridge({ 'plugin:secrets|get': () => 'tok', export_all_for_sync: () => books });
  await signInToCloud(bridge);
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  signOutOfCloud();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the books pushed whole', () => {
  it('a full push that failed is kept across a restart of the page and tried at each cycle until it succeeds', async () => {
    requestFullPush(ORG);
    cloudAnswering(() => new Response('sibuk', { status: 503 }));
    await syncOnce(ORG);
    expect(fullPushes()).toHaveLength(1);
    expect(localStorage.getItem('bukira-full-push')).toBe(ORG);

    // The page starts again on the same storage: nothing of the ask is left in memory.
    vi.resetModules();
    const { captureStartupConfig } = await import('./config');
    const { loadStoredToken } = await import('./cloudAccount');
    const restarted = await import('./sync');
    captureStartupConfig();
    await loadStoredToken();
    await restarted.syncOnce(ORG);
    expect(fullPushes()).toHaveLength(2);
    expect(sent.map((r) => r.path)).toEqual(['/sync/push', '/sync/push']);

    cloudAnswering();
    await restarted.syncOnce(ORG);
    expect(fullPushes()).toHaveLength(3);
    expect(sent.at(-1)?.path).toBe('/sync/pull');
    expect(localStorage.getItem('bukira-full-push')).toBeNull();

    await restarted.syncOnce(ORG);
    expect(fullPushes()).toHaveLength(3);
  });

  it('asked for again while it runs, it runs again at the next cycle', async () => {
    requestFullPush(ORG);
    cloudAnswering((path) => {
      if (fullPushes().length === 1 && path === '/sync/push') requestFullPush(ORG);
      return reply(path);
    });
    await syncOnce(ORG);
    expect(localStorage.getItem('bukira-full-push')).toBe(ORG);
    await syncOnce(ORG);
    expect(fullPushes()).toHaveLength(2);
    expect(localStorage.getItem('bukira-full-push')).toBeNull();
  });
});

describe('a change the queue cannot take', () => {
  // Browser storage that refuses a queue longer than `limit` characters, as
  // the web view refuses a page's storage past its quota.
  function queueHolding(limit: number) {
    const setItem = Storage.prototype.setItem;
    return vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === 'bukira-sync-queue' && value.length > limit) throw new DOMException('quota', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
  }

  it('pushes the books whole at the next cycle, keeping the deletions queued, and says so until they went up', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    queueHolding(600);
    queueSync('contact', 'c-gone', 'delete', {}, ORG);
    queueSync('contact', 'c-1', 'create', { name: 'Bu Sari' }, ORG);
    queueSync('contact', 'c-other', 'create', {}, 'org-2');
    expect(localStorage.getItem('bukira-sync-queue-full')).toBeNull();

    expect(() =>
      queueSyncAll(
        [
          { entityType: 'journal_entry', entityId: 'je-9', action: 'delete', data: {} },
          { entityType: 'product', entityId: 'p-1', action: 'create', data: { name: 'x'.repeat(600) } },
        ],
        ORG,
      ),
    ).not.toThrow();
    expect(error).toHaveBeenCalledWith('[Sync] Failed to queue a change:', expect.any(DOMException));
    expect(getSyncQueue().map((r) => `${r.action} ${r.entity_type}/${r.entity_id}`)).toEqual([
      'delete contact/c-gone',
      'create contact/c-other',
      'delete journal_entry/je-9',
    ]);
    expect(localStorage.getItem('bukira-full-push')).toBe(ORG);
    const since = localStorage.getItem('bukira-sync-queue-full');
    expect(since).toMatch(/Z$/);

    // Later changes queue again, and the notice keeps its first time.
    queueSync('contact', 'c-2', 'create', {}, ORG);
    expect(getSyncQueue()).toHaveLength(4);
    queueSync('product', 'p-2', 'create', { name: 'y'.repeat(600) }, ORG);
    expect(localStorage.getItem('bukira-sync-queue-full')).toBe(since);

    cloudAnswering();
    await syncOnce(ORG);
    expect(sent.map((r) => r.path)).toEqual(['/sync/push', '/sync/push', '/sync/pull']);
    expect(sent[0].records).toEqual(wholeBooks);
    expect(sent[1].records).toEqual(['delete contact/c-gone', 'delete journal_entry/je-9']);
    expect(localStorage.getItem('bukira-full-push')).toBeNull();
    expect(localStorage.getItem('bukira-sync-queue-full')).toBeNull();
    expect(bridge.argsOf('export_all_for_sync')).toEqual([{ organizationId: ORG }]);
  });

  it('with a storage that takes nothing more, the page still pushes the books whole at its next cycle', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    queueSync('contact', 'c-1', 'create', {}, ORG);
    expect(localStorage.getItem('bukira-full-push')).toBeNull();

    cloudAnswering();
    await syncOnce(ORG);
    expect(fullPushes()).toHaveLength(1);
  });
});
