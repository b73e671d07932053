// Two installations of one organisation joined by a cloud whose clock the
// test sets: a record pushed in the millisecond of the other's pull, or after
// the cloud's clock stepped back, still reaches the other installation.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installCycleBridge, signInToCloud, signOutOfCloud, TEST_CLOUD } from '../test/cloudSignIn';
import { syncOnce } from './sync';
import { pullSince } from './syncTimes';
import { resetAllData } from './sampleData';
import { queueSync } from './syncQueue';
import type { RemoteEntity } from './organization';

const ORG = 'org-1';
const T = Date.parse('2026-03-02T08:00:00.000Z');

// A cloud that stamps each pushed record with its clock (`now`) and answers a
// pull with what it stamped after `since`, or at or after it.
function clockedCloud(answers: 'after' | 'at or after') {
  const cloud = { now: T, records: [] as { at: number; entity: RemoteEntity }[], sinces: [] as string[] };
  const handle = async (url: string, init: RequestInit) => {
    const body = JSON.parse(init.body as string);
    if (url === `${TEST_CLOUD}/sync/push`) {
      for (const entity of body.entities) cloud.records.push({ at: cloud.now, entity });
      return new Response(JSON.stringify({ accepted: body.entities.length, rejected: 0, errors: [] }));
    }
    cloud.sinces.push(body.since);
    const since = Date.parse(body.since);
    const entities = cloud.records.filter(({ at }) => (answers === 'after' ? at > since : at >= since)).map((r) => r.entity);
    return new Response(JSON.stringify({ entities, server_time: new Date(cloud.now).toISOString() }));
  };
  vi.stubGlobal('fetch', vi.fn(handle));
  return cloud;
}

// An installation: its browser storage and its books (each row's last
// applied record, by type and id). One page runs as each in turn.
interface Installation {
  storage: Record<string, string>;
  books: Map<string, unknown>;
}
const installation = (): Installation => ({ storage: {}, books: new Map() });
let current: Installation | null = null;

async function as(place: Installation, step: () => Promise<void> | void): Promise<void> {
  current = place;
  localStorage.clear();
  for (const [key, value] of Object.entries(place.storage)) localStorage.setItem(key, value);
  try {
    await step();
  } finally {
    place.storage = Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key) as string]));
    current = null;
  }
}

beforeEach(async () => {
  localStorage.clear();
  const bridge = installCycleBridge({
    apply_remote_changes: ({ input }) => {
      const { entities } = input as { entities: RemoteEntity[] };
      for (const r of entities) current!.books.set(`${r.entity_type}/${r.entity_id}`, r.data);
      return { applied: entities.length, skipped: 0, errors: [], resumed: 0, waiting: 0, waiting_reason: null };
    },
    reset_all_data: () => 'Semua data transaksi berhasil dihapus.',
  });
  await signInToCloud(bridge);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});

afterEach(() => {
  signOutOfCloud();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('a pull never skips a record', () => {
  it.each([
    { name: 'pushed in the millisecond of the other installation\'s pull, to a cloud that answers what came after since', answers: 'after', step: 0 },
    { name: 'pushed after the cloud\'s clock stepped back half a minute', answers: 'at or after', step: -30_000 },
  ] as const)('a record $name reaches it at its next cycle', async ({ answers, step }) => {
    const cloud = clockedCloud(answers);
    const one = installation();
    const two = installation();

    await as(two, () => syncOnce(ORG));
    expect(two.storage['bukira-last-pull']).toBe(new Date(T).toISOString());

    cloud.now = T + step;
    await as(one, async () => {
      queueSync('contact', 'c-1', 'create', { name: 'Bu Sari' }, ORG);
      await syncOnce(ORG);
    });
    expect(cloud.records.map((r) => r.at)).toEqual([T + step]);

    cloud.now = T + 300_000;
    await as(two, () => syncOnce(ORG));
    expect(cloud.sinces.at(-1)).toBe(new Date(T - 60_000).toISOString());
    expect(two.books.get('contact/c-1')).toEqual({ name: 'Bu Sari' });
  });
});

describe('the since of a pull', () => {
  it.each([
    ['nothing stored', null, null, '1970-01-01T00:00:00Z'],
    ['a cloud time', '2026-03-02T08:00:00Z', null, '2026-03-02T07:59:00.000Z'],
    ['a time within the first minute', '1970-01-01T00:00:30Z', null, '1970-01-01T00:00:00Z'],
    ['a cursor that is no time', 'kursor-42', null, 'kursor-42'],
    ['the time of a pull the books were wiped after', '2026-03-02T08:00:00Z', '2026-03-02T08:00:00Z', '2026-03-02T08:00:00Z'],
    ['a later pull', '2026-03-02T08:05:00Z', '2026-03-02T08:00:00Z', '2026-03-02T08:04:00.000Z'],
  ])('%s', (_, stored, wipedAt, since) => {
    expect(pullSince(stored, wipedAt)).toBe(since);
  });

  it('after the books were wiped, the next pull leaves out what the last one brought, and the one after asks a minute early again', async () => {
    const cloud = clockedCloud('at or after');
    const one = installation();
    await as(one, async () => {
      await syncOnce(ORG);
      await resetAllData();
    });
    await as(one, () => syncOnce(ORG));
    cloud.now = T + 300_000;
    await as(one, () => syncOnce(ORG));
    expect(cloud.sinces).toEqual(['1970-01-01T00:00:00Z', new Date(T).toISOString(), new Date(T - 60_000).toISOString()]);
  });
});
