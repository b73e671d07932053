import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, refuse, testOrganization, type FakeBridge } from '../test/bridgeFake';
import { sentJson } from '../test/requestBody';
import { apiLogin, apiLogout } from './cloudAccount';
import { captureStartupConfig } from './config';
import {
  exposeSyncToAutomation,
  onSyncCycle,
  pushSync,
  registerOrganization,
  requestFullPush,
  startBackgroundSync,
  stopBackgroundSync,
  syncOnce,
  SYNC_INTERVAL_MS,
} from './sync';
import { getSyncQueue, queueSync } from './syncQueue';
import { useAppStore } from '../store/appStore';

const CLOUD = 'https://cloud.bukira.test';
const OVERRIDE = 'https://mirror.bukira.test';

let bridge: FakeBridge;
let fetchMock: ReturnType<typeof vi.fn>;

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });
const requests = (path: string) => fetchMock.mock.calls.filter(([url]) => String(url).endsWith(path));
const bodyOf = (call: unknown[]) => JSON.parse((call[1] as RequestInit).body as string);
// A full push's body: the export's text as the engine wrote it, around it the request's own members.
const pushedBody = (call: unknown[]) => sentJson(call[1] as RequestInit) as Promise<{ entities: unknown[] }>;

async function signInWithToken(token: string) {
  fetchMock.mockResolvedValueOnce(json(200, { token, user: { name: 'Sari' } }));
  await apiLogin('sari@toko.id', 'x');
  fetchMock.mockReset();
}

function cloudAt(url: string | null, override?: string) {
  window.__BUKIRA_CONFIG__ = { cloudUrl: url };
  if (override) localStorage.setItem('bukira-api-url', override);
  captureStartupConfig();
}

beforeEach(() => {
  localStorage.clear();
  stopBackgroundSync();
  bridge = installFakeBridge({
    'plugin:secrets|set': () => null,
    'plugin:secrets|delete': () => null,
    apply_remote_changes: () => ({ applied: 0, skipped: 0, errors: [] }),
    get_waiting_remote_changes: () => ({ count: 0, first_reason: null }),
    take_run_entries: () => [],
    mark_records_pushed: () => null,
  });
  apiLogout();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  cloudAt(CLOUD);
});

afterEach(() => {
  stopBackgroundSync();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('queue', () => {
  beforeEach(() => signInWithToken('tok'));

  it('keeps records oldest first, stamped in ISO 8601 UTC with milliseconds', () => {
    queueSync('contact', 'c1', 'create', { name: 'Budi' });
    queueSync('contact', 'c2', 'delete', {});
    const queue = getSyncQueue();
    expect(queue.map((record) => record.entity_id)).toEqual(['c1', 'c2']);
    expect(Object.keys(queue[0])).toEqual(['entity_type', 'entity_id', 'action', 'data', 'timestamp']);
    expect(queue[0].timestamp).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });

  it.each([
    {
      name: 'an update folds into the queued create',
      changes: [['create', { name: 'Budi', phone: '0812' }], ['update', { name: 'Budi S' }]],
      kept: { action: 'create', data: { name: 'Budi S', phone: '0812' } },
    },
    { name: 'a later create replaces the earlier one whole', changes: [['create', { name: 'A', phone: '1' }], ['create', { name: 'B' }]], kept: { action: 'create', data: { name: 'B' } } },
    { name: 'a delete replaces what was queued', changes: [['create', { name: 'A' }], ['update', { name: 'B' }], ['delete', {}]], kept: { action: 'delete', data: {} } },
    { name: 'an update after a delete stays an update', changes: [['delete', {}], ['update', { name: 'B' }]], kept: { action: 'update', data: { name: 'B' } } },
  ] as const)('one record per row: $name', ({ changes, kept }) => {
    queueSync('contact', 'other', 'create', {});
    for (const [action, data] of changes) queueSync('contact', 'c1', action, data);
    expect(getSyncQueue().map(({ entity_id, action, data }) => ({ entity_id, action, data }))).toEqual([
      { entity_id: 'other', action: 'create', data: {} },
      { entity_id: 'c1', ...kept },
    ]);
  });

  it('a row of another kind with the same id keeps its own record', () => {
    queueSync('invoice', 'x1', 'create', {});
    queueSync('bill', 'x1', 'create', {});
    expect(getSyncQueue().map((r) => r.entity_type)).toEqual(['invoice', 'bill']);
  });

  it.each([
    { name: 'storage is full', prepare: () => vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw new DOMException('quota', 'QuotaExceededError'); }) },
    { name: 'the stored queue is not JSON', prepare: () => localStorage.setItem('bukira-sync-queue', '[{') },
  ])('never throws when $name, and logs it', ({ prepare }) => {
    prepare();
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => queueSync('contact', 'c1', 'create', {})).not.toThrow();
    expect(log).toHaveBeenCalledWith('[Sync] Failed to queue a change:', expect.anything());
  });
});

describe('nothing is queued', () => {
  it('without a signed-in cloud account, or with an offline sign-in', async () => {
    queueSync('contact', 'c1', 'create', {});
    await signInWithToken('nocloud-ident');
    queueSync('contact', 'c2', 'create', {});
    expect(localStorage.getItem('bukira-sync-queue')).toBeNull();
  });

  it('without a cloud address', async () => {
    await signInWithToken('tok');
    cloudAt(null);
    queueSync('contact', 'c1', 'create', {});
    expect(localStorage.getItem('bukira-sync-queue')).toBeNull();
  });
});

describe('push', () => {
  it('without a token sends nothing and creates no device id', async () => {
    queueSync('contact', 'c1', 'create', {});
    expect(await pushSync('org-1')).toBeNull();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(localStorage.getItem('bukira-device-id')).toBeNull();
  });

  it('with an empty queue succeeds without a request', async () => {
    await signInWithToken('tok');
    expect(await pushSync('org-1')).toEqual({ accepted: 0, rejected: 0, errors: [] });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('sends the queue to the override address with the token and one device id for every push', async () => {
    cloudAt(CLOUD, OVERRIDE);
    await signInWithToken('tok');
    queueSync('contact', 'c1', 'create', { name: 'Budi' });
    fetchMock.mockResolvedValue(json(200, { accepted: 0, rejected: 1, errors: [] }));
    await pushSync('org-1');
    await pushSync('org-1');

    const [first, second] = requests('/sync/push');
    expect(first[0]).toBe(`${OVERRIDE}/sync/push`);
    expect((first[1] as RequestInit).headers).toEqual({ 'Content-Type': 'application/json', Authorization: 'Bearer tok' });
    const body = bodyOf(first);
    expect(Object.keys(body)).toEqual(['organization_id', 'device_id', 'entities']);
    expect(body.entities).toEqual(getSyncQueue());
    expect(bodyOf(second).device_id).toBe(body.device_id);
    expect(getSyncQueue()).toHaveLength(1);
  });

  it('trims what was accepted and keeps the rest and what was queued meanwhile', async () => {
    await signInWithToken('tok');
    for (const id of ['a', 'b', 'c', 'd']) queueSync('contact', id, 'create', {});
    fetchMock.mockImplementation(async () => {
      queueSync('contact', 'late', 'create', {});
      return json(200, { accepted: 3, rejected: 1, errors: ['d: ditolak'] });
    });
    await pushSync('org-1');
    expect(getSyncQueue().map((record) => record.entity_id)).toEqual(['d', 'late']);
  });

  it('removes the key when everything was accepted', async () => {
    await signInWithToken('tok');
    queueSync('contact', 'a', 'create', {});
    fetchMock.mockResolvedValue(json(200, { accepted: 1, rejected: 0, errors: [] }));
    await pushSync('org-1');
    expect(localStorage.getItem('bukira-sync-queue')).toBeNull();
  });

  it('tells the engine which contacts and products go up before sending them, and sends nothing when it cannot', async () => {
    await signInWithToken('tok');
    queueSync('contact', 'c1', 'create', { name: 'Budi' });
    queueSync('journal_entry', 'e1', 'create', {});
    queueSync('product', 'p1', 'update', { is_active: 0 });
    const requestsBeforeMark: number[] = [];
    bridge.on('mark_records_pushed', () => {
      requestsBeforeMark.push(requests('/sync/push').length);
    });
    fetchMock.mockResolvedValue(json(200, { accepted: 3, rejected: 0, errors: [] }));
    await pushSync('org-1');
    expect(bridge.argsOf('mark_records_pushed')).toEqual([
      {
        organizationId: 'org-1',
        records: [
          { entity_type: 'contact', entity_id: 'c1' },
          { entity_type: 'product', entity_id: 'p1' },
        ],
      },
    ]);
    expect(requestsBeforeMark).toEqual([0]);

    queueSync('contact', 'c2', 'create', {});
    bridge.on('mark_records_pushed', refuse('database is locked'));
    fetchMock.mockClear();
    expect(await pushSync('org-1')).toBeNull();
    expect(requests('/sync/push')).toHaveLength(0);
    expect(getSyncQueue().map((record) => record.entity_id)).toEqual(['c2']);
  });

  it('two overlapping pushes remove each accepted record once', async () => {
    await signInWithToken('tok');
    queueSync('contact', 'a', 'create', {});
    queueSync('contact', 'b', 'create', {});
    fetchMock.mockResolvedValue(json(200, { accepted: 2, rejected: 0, errors: [] }));
    const both = Promise.all([pushSync('org-1'), pushSync('org-1')]);
    queueSync('contact', 'c', 'create', {});
    await both;
    expect(getSyncQueue().map((record) => record.entity_id)).toEqual(['c']);
  });
});

describe('cycle', () => {
  it('a push answered with 500 stops the pull and leaves queue and last sync alone', async () => {
    await signInWithToken('tok');
    queueSync('contact', 'a', 'create', {});
    localStorage.setItem('bukira-last-sync', '2025-01-01T00:00:00.000Z');
    fetchMock.mockResolvedValue(json(500, { error: 'down' }));
    await syncOnce('org-1');
    expect(requests('/sync/pull')).toHaveLength(0);
    expect(getSyncQueue()).toHaveLength(1);
    expect(localStorage.getItem('bukira-last-sync')).toBe('2025-01-01T00:00:00.000Z');
  });

  it('a push that cannot reach the service stops the pull', async () => {
    await signInWithToken('tok');
    queueSync('contact', 'a', 'create', {});
    fetchMock.mockRejectedValue(new TypeError('Load failed'));
    await syncOnce('org-1');
    expect(requests('/sync/pull')).toHaveLength(0);
  });

  it('an empty queue still pulls from the beginning, applies and stores both times', async () => {
    await signInWithToken('tok');
    const entities = [{ entity_type: 'contact', entity_id: 'c9', action: 'create', data: { name: 'X' }, timestamp: 't' }];
    bridge.on('apply_remote_changes', () => ({ applied: 0, skipped: 0, errors: ['contact/c9: FOREIGN KEY constraint failed'] }));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    fetchMock.mockResolvedValue(json(200, { entities, server_time: '2025-06-01T10:00:00Z' }));

    await syncOnce('org-1');

    expect(bodyOf(requests('/sync/pull')[0])).toEqual({ organization_id: 'org-1', since: '1970-01-01T00:00:00Z' });
    expect(bridge.argsOf('apply_remote_changes')).toEqual([
      { organizationId: 'org-1', input: { entities, server_time: '2025-06-01T10:00:00Z' } },
    ]);
    expect(warn).toHaveBeenCalledWith('[Sync] Pull errors:', ['contact/c9: FOREIGN KEY constraint failed']);
    expect(localStorage.getItem('bukira-last-pull')).toBe('2025-06-01T10:00:00Z');
    expect(localStorage.getItem('bukira-last-sync')).toMatch(/Z$/);

    fetchMock.mockResolvedValue(json(200, { entities: [] }));
    await syncOnce('org-1');
    // From a minute before the cloud's time of the last pull.
    expect(bodyOf(requests('/sync/pull')[1]).since).toBe('2025-06-01T09:59:00.000Z');
    expect(bridge.argsOf('apply_remote_changes')).toHaveLength(1);
    expect(localStorage.getItem('bukira-last-pull')).toBe('2025-06-01T10:00:00Z');
  });

  it('a pull that brings nothing gives the records waiting in the book their next try', async () => {
    await signInWithToken('tok');
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    fetchMock.mockImplementation(async () => json(200, { entities: [], server_time: '2025-06-02T08:00:00Z' }));
    bridge.on('get_waiting_remote_changes', () => ({ count: 1, first_reason: 'Kontak c9 tidak ditemukan' }));
    bridge.on('apply_remote_changes', () => ({ applied: 0, skipped: 0, errors: [], resumed: 1, waiting: 0, waiting_reason: null }));

    await syncOnce('org-1');
    expect(bridge.argsOf('apply_remote_changes')).toEqual([{ organizationId: 'org-1', input: { entities: [] } }]);
    expect(localStorage.getItem('bukira-last-pull')).toBe('2025-06-02T08:00:00Z');

    bridge.on('get_waiting_remote_changes', () => ({ count: 0, first_reason: null }));
    await syncOnce('org-1');
    expect(bridge.argsOf('apply_remote_changes')).toHaveLength(1);
  });

  it('carries up the stock corrections posted since the last cycle, after what the writes queued; without a cloud they are taken and dropped', async () => {
    const posted = [['kor-1', 'kor-2'], [], ['kor-3']];
    bridge.on('take_run_entries', ({ kind }) => (kind === 'correction' ? (posted.shift() ?? []) : []));
    bridge.on('get_journal_sync_payload', ({ journalEntryId }) => ({
      entity_type: 'journal_entry',
      entity_id: journalEntryId,
      action: 'create',
      data: { source_type: 'adjustment' },
      timestamp: 't',
    }));
    vi.spyOn(console, 'info').mockImplementation(() => undefined);

    await syncOnce('org-1');
    expect(fetchMock).not.toHaveBeenCalled();
    expect(bridge.argsOf('take_run_entries')).toEqual([{ organizationId: 'org-1', kind: 'correction' }]);

    await signInWithToken('tok');
    fetchMock.mockImplementation(async (url: string) =>
      json(200, String(url).endsWith('/sync/push') ? { accepted: 2, rejected: 0, errors: [] } : { entities: [] }),
    );
    queueSync('bill', 'b1', 'create', {});
    await syncOnce('org-1');
    expect(bodyOf(requests('/sync/push')[0]).entities.map((r: { entity_id: string }) => r.entity_id)).toEqual(['b1']);

    queueSync('invoice', 'i1', 'create', {});
    await syncOnce('org-1');
    const pushed = bodyOf(requests('/sync/push')[1]).entities;
    expect(pushed.map((r: { entity_type: string; entity_id: string }) => `${r.entity_type}/${r.entity_id}`)).toEqual([
      'invoice/i1',
      'journal_entry/kor-3',
    ]);
    expect(getSyncQueue()).toEqual([]);
  });

  it('a failed apply keeps the last pull time', async () => {
    await signInWithToken('tok');
    bridge.on('apply_remote_changes', () => {
      throw 'database is locked';
    });
    fetchMock.mockResolvedValue(json(200, { entities: [{ entity_type: 'x' }], server_time: 'later' }));
    await syncOnce('org-1');
    expect(localStorage.getItem('bukira-last-pull')).toBeNull();
  });

  it('a pull the cloud stops answering ends at the stall limit and keeps the last pull time', async () => {
    await signInWithToken('tok');
    vi.useFakeTimers();
    fetchMock.mockReturnValue(new Promise(() => undefined));
    const cycle = syncOnce('org-1');
    const ended = vi.fn();
    cycle.then(ended);
    await vi.advanceTimersByTimeAsync(59_999);
    expect(ended).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(ended).toHaveBeenCalled();
    expect(bridge.argsOf('apply_remote_changes')).toEqual([]);
    expect(localStorage.getItem('bukira-last-pull')).toBeNull();
  });

  it('a cycle that did not pull is remembered from the first, until one pulls', async () => {
    await signInWithToken('tok');
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const failedSince = () => localStorage.getItem('bukira-pull-failed-since');
    const cycles: number[] = [];
    const stop = onSyncCycle(() => cycles.push(cycles.length));

    fetchMock.mockResolvedValue(json(503, {}));
    await syncOnce('org-1');
    const first = failedSince();
    expect(first).toMatch(/Z$/);
    // A push that fails pulls nothing either.
    queueSync('contact', 'a', 'create', {});
    await new Promise((resolve) => setTimeout(resolve, 5));
    fetchMock.mockRejectedValue(new TypeError('Load failed'));
    await syncOnce('org-1');
    expect(failedSince()).toBe(first);
    expect(localStorage.getItem('bukira-last-pull')).toBeNull();

    fetchMock.mockImplementation(async () => json(200, { accepted: 1, rejected: 0, errors: [], entities: [], server_time: '2025-06-01T10:00:00Z' }));
    await syncOnce('org-1');
    expect(failedSince()).toBeNull();
    expect(cycles).toHaveLength(3);
    stop();

    // Without a cloud account no cycle runs, and none fails.
    apiLogout();
    await syncOnce('org-1');
    expect(failedSince()).toBeNull();
    expect(cycles).toHaveLength(3);
  });

  it('without a cloud address nothing is requested', async () => {
    await signInWithToken('tok');
    queueSync('contact', 'a', 'create', {});
    cloudAt(null);
    await syncOnce('org-1');
    expect(fetchMock).not.toHaveBeenCalled();
    expect(getSyncQueue()).toHaveLength(1);
  });
});

// An open screen showed what a cycle brought only once it was left: each
// apply that took records in now moves the store's counter, which every
// screen follows, and has the store read the chart again.
describe('the open screens hear of a pull', () => {
  const entities = [{ entity_type: 'contact', entity_id: 'c9', action: 'create', data: { name: 'X' }, timestamp: 't' }];
  const result = (applied: number, resumed = 0, errors: string[] = []) => ({ applied, skipped: 0, errors, resumed, waiting: 0, waiting_reason: null });

  it.each([
    ['records applied', entities, 0, result(1), 1],
    ['records pulled but none applied', entities, 0, result(0, 0, ['contact/c9: FOREIGN KEY constraint failed']), 0],
    ['nothing pulled, a waiting record let in', [], 1, result(0, 1), 1],
    ['nothing pulled, nothing waiting', [], 0, result(0), 0],
  ])('%s', async (_, pulled, waiting, applyResult, moves) => {
    await signInWithToken('tok');
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    useAppStore.setState({ organization: testOrganization, accounts: [] });
    const before = useAppStore.getState().pulledChanges;
    const account = { id: 'a-1', organization_id: 'org-1', code: '1-1000', name: 'Kas', account_type: 'asset', parent_id: null, is_active: true };
    bridge.on('list_accounts', () => [account]);
    bridge.on('get_waiting_remote_changes', () => ({ count: waiting, first_reason: waiting ? 'Kontak c9 tidak ditemukan' : null }));
    bridge.on('apply_remote_changes', () => applyResult);
    fetchMock.mockImplementation(async () => json(200, { entities: pulled, server_time: '2025-06-02T08:00:00Z' }));

    await syncOnce('org-1');

    expect(useAppStore.getState().pulledChanges).toBe(before + moves);
    await vi.waitFor(() => expect(bridge.argsOf('list_accounts')).toHaveLength(moves));
    if (moves) await vi.waitFor(() => expect(useAppStore.getState().accounts).toEqual([account]));
  });

  it('a failed apply moves nothing', async () => {
    await signInWithToken('tok');
    const before = useAppStore.getState().pulledChanges;
    bridge.on('apply_remote_changes', () => {
      throw 'database is locked';
    });
    fetchMock.mockResolvedValue(json(200, { entities, server_time: 'later' }));
    await syncOnce('org-1');
    expect(useAppStore.getState().pulledChanges).toBe(before);
  });
});

describe('timer', () => {
  it('runs a cycle at once and every five minutes; a second start keeps the first organisation', async () => {
    await signInWithToken('tok');
    vi.useFakeTimers();
    fetchMock.mockResolvedValue(json(200, { entities: [] }));
    startBackgroundSync('org-1');
    startBackgroundSync('org-2');
    await vi.advanceTimersByTimeAsync(0);
    expect(requests('/sync/pull').map((call) => bodyOf(call).organization_id)).toEqual(['org-1']);

    await vi.advanceTimersByTimeAsync(SYNC_INTERVAL_MS);
    expect(requests('/sync/pull')).toHaveLength(2);

    stopBackgroundSync();
    await vi.advanceTimersByTimeAsync(SYNC_INTERVAL_MS * 2);
    expect(requests('/sync/pull')).toHaveLength(2);

    startBackgroundSync('org-2');
    await vi.advanceTimersByTimeAsync(0);
    expect(bodyOf(requests('/sync/pull')[2]).organization_id).toBe('org-2');
  });

  it('under automation only, runs the timer\'s cycle now for its organisation', async () => {
    await signInWithToken('tok');
    fetchMock.mockImplementation(async () => json(200, { entities: [] }));
    window.__BUKIRA_CONFIG__ = { cloudUrl: CLOUD };
    delete window.__bukira_sync;
    exposeSyncToAutomation();
    expect(window.__bukira_sync).toBeUndefined();

    window.__BUKIRA_CONFIG__ = { cloudUrl: CLOUD, automation: true };
    exposeSyncToAutomation();
    expect(await window.__bukira_sync!.runCycle()).toBe(false);
    expect(requests('/sync/pull')).toHaveLength(0);
    startBackgroundSync('org-2');
    await vi.waitFor(() => expect(requests('/sync/pull')).toHaveLength(1));
    const before = window.__bukira_sync!.cycles();
    expect(await window.__bukira_sync!.runCycle()).toBe(true);
    expect(requests('/sync/pull').map((call) => bodyOf(call).organization_id)).toEqual(['org-2', 'org-2']);
    expect(window.__bukira_sync!.cycles()).toMatchObject({ ended: before.ended + 1, pulled: before.pulled + 1, failure: null });
    fetchMock.mockResolvedValue(json(500, {}));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await window.__bukira_sync!.runCycle();
    expect(window.__bukira_sync!.cycles()).toMatchObject({ ended: before.ended + 2, pulled: before.pulled + 1, failure: 'HTTP 500' });
    delete window.__bukira_sync;
  });

  it('keeps running when a cycle fails on an unreadable queue', async () => {
    await signInWithToken('tok');
    vi.useFakeTimers();
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem('bukira-sync-queue', 'not json');
    startBackgroundSync('org-1');
    await vi.advanceTimersByTimeAsync(SYNC_INTERVAL_MS);
    expect(log).toHaveBeenCalledTimes(2);
    expect(log.mock.calls[0][0]).toBe('[Sync] Cycle failed:');
  });
});

describe('the books carried up after a cloud sign-in', () => {
  afterEach(() => useAppStore.setState({ organization: null, user: null }));

  const records = [
    { entity_type: 'account', entity_id: 'a1', action: 'create', data: { code: '1-1000' }, timestamp: 't' },
    { entity_type: 'journal_entry', entity_id: 'je-1', action: 'create', data: { lines: [] }, timestamp: 't' },
  ];

  it('a cloud sign-in with books open pushes them all at the first cycle, before the queue and the pull', async () => {
    bridge.on('export_all_for_sync', () => records);
    useAppStore.setState({ organization: testOrganization });
    fetchMock.mockResolvedValueOnce(json(200, { token: 'tok', user: { name: 'Sari' } }));
    await useAppStore.getState().login('sari@toko.id', 'x');
    queueSync('contact', 'c1', 'create', {});
    fetchMock.mockResolvedValue(json(200, { accepted: 2, rejected: 0, errors: [], entities: [] }));

    await syncOnce('org-1');
    const paths = fetchMock.mock.calls.map(([url]) => String(url).replace(CLOUD, ''));
    expect(paths).toEqual(['/auth/login', '/sync/push', '/sync/push', '/sync/pull']);
    expect(await pushedBody(requests('/sync/push')[0])).toMatchObject({ organization_id: 'org-1', entities: records });
    expect(bodyOf(requests('/sync/push')[1]).entities.map((r: { entity_id: string }) => r.entity_id)).toEqual(['c1']);

    await syncOnce('org-1');
    expect(bridge.argsOf('export_all_for_sync')).toEqual([{ organizationId: 'org-1' }]);
  });

  it('an offline sign-in asks for no push', async () => {
    bridge.on('export_all_for_sync', () => records);
    useAppStore.setState({ organization: testOrganization });
    fetchMock.mockRejectedValueOnce(new TypeError('Load failed'));
    localStorage.setItem('bukira-users', '[]');
    await expect(useAppStore.getState().register('Sari', 'sari@toko.id', 'rahasia-123')).resolves.toBeUndefined();
    await syncOnce('org-1');
    expect(bridge.argsOf('export_all_for_sync')).toEqual([]);
  });

  it('a failed push of the books stops the cycle and is tried again at the next', async () => {
    await signInWithToken('tok');
    bridge.on('export_all_for_sync', () => records);
    requestFullPush('org-1');
    fetchMock.mockResolvedValueOnce(json(503, {}));
    await syncOnce('org-1');
    expect(requests('/sync/pull')).toHaveLength(0);

    fetchMock.mockResolvedValue(json(200, { accepted: 2, rejected: 0, errors: [], entities: [] }));
    await syncOnce('org-1');
    expect(await Promise.all(requests('/sync/push').map(async (call) => (await pushedBody(call)).entities))).toEqual([records, records]);
    expect(requests('/sync/pull')).toHaveLength(1);
  });
});

describe('a queue kept by earlier versions', () => {
  it('is folded to one record per row when the synchronisation starts', async () => {
    await signInWithToken('tok');
    const record = (id: string, n: number) => ({ entity_type: 'journal_entry', entity_id: id, action: 'create', data: { n }, timestamp: 't' });
    localStorage.setItem('bukira-sync-queue', JSON.stringify([record('je-1', 1), record('je-2', 1), record('je-1', 2), record('je-2', 2)]));
    fetchMock.mockReturnValue(new Promise(() => undefined));
    startBackgroundSync('org-1');
    expect(getSyncQueue().map(({ entity_id, data }) => [entity_id, data])).toEqual([['je-1', { n: 2 }], ['je-2', { n: 2 }]]);
  });
});

describe('organisation registration', () => {
  it('goes to the built-in address even with an override, with the token', async () => {
    cloudAt(CLOUD, OVERRIDE);
    await signInWithToken('tok');
    fetchMock.mockRejectedValue(new TypeError('Load failed'));
    registerOrganization(testOrganization);
    await Promise.resolve();
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe(`${CLOUD}/org/create`);
    expect(init.headers.Authorization).toBe('Bearer tok');
    expect(init.body).toBe('{"id":"org-1","name":"Toko Sejahtera","business_type":"dagang"}');
  });

  it('sends nothing without a token', () => {
    registerOrganization(testOrganization);
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe('organisations sharing one queue', () => {
  it('pushes only the active organisation\'s records, without their tag, and keeps the others waiting', async () => {
    await signInWithToken('tok');
    queueSync('contact', 'old', 'create', {});  // queued before any organisation was active
    fetchMock.mockResolvedValue(json(200, { accepted: 0, rejected: 0, errors: [] }));
    startBackgroundSync('org-1');
    // The cycle the start runs has sent what was queued before it.
    await vi.waitFor(() => expect(requests('/sync/push')).toHaveLength(1));
    queueSync('contact', 'mine', 'create', { name: 'A' });
    queueSync('contact', 'theirs', 'create', {}, 'org-2');
    expect(getSyncQueue().map((r) => r.organization_id)).toEqual([undefined, 'org-1', 'org-2']);
    stopBackgroundSync();

    fetchMock.mockReset();
    fetchMock.mockResolvedValue(json(200, { accepted: 2, rejected: 0, errors: [] }));
    await pushSync('org-1');
    const sent = bodyOf(requests('/sync/push')[0]).entities;
    expect(sent.map((r: { entity_id: string }) => r.entity_id)).toEqual(['old', 'mine']);
    expect(Object.keys(sent[1])).toEqual(['entity_type', 'entity_id', 'action', 'data', 'timestamp']);
    expect(getSyncQueue().map((r) => r.entity_id)).toEqual(['theirs']);
  });

  it('refuses a token holding a line break before anything is sent', async () => {
    await signInWithToken('tok\r\nX-Other: 1');
    queueSync('contact', 'a', 'create', {});
    expect(await pushSync('org-1')).toBeNull();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(getSyncQueue()).toHaveLength(1);
  });
});
