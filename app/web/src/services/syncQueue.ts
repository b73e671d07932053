// The queue of change records in browser storage that the next push carries
// to the cloud (sync.ts), one record per row: a later change of a row
// replaces its earlier record. It is kept only while there is a cloud to
// push it to (an address and a signed-in cloud account); what changes before
// that reaches the cloud by the full push that follows a cloud sign-in. A
// queue that cannot be written never fails the write that queued, nor loses
// its change: the organisation's books then go up whole at the next cycle
// (the full push below), and the owner is told that the queue is full.
import { getToken, OFFLINE_TOKEN } from './cloudAccount';
import { cloudBaseUrl } from './config';
import type { RemoteEntity } from './organization';

const QUEUE_KEY = 'bukira-sync-queue';
// The organisation whose books the next cycle pushes whole, until a push of
// them succeeds.
const FULL_PUSH_KEY = 'bukira-full-push';
// When a change first did not fit in the queue; gone once the books that
// change belongs to went up whole.
const QUEUE_FULL_KEY = 'bukira-sync-queue-full';

export type EntityType = 'account' | 'contact' | 'product' | 'journal_entry' | 'invoice' | 'bill';
export type SyncAction = 'create' | 'update' | 'delete';

// A queued change record, tagged with the organisation it was queued for; the
// tag stays in browser storage and is never sent.
export interface QueuedRecord extends RemoteEntity {
  organization_id?: string;
}

// The organisation whose books are open: the one the synchronisation timer
// runs for (sync.ts sets it). Records queued meanwhile belong to it.
let activeOrganization: string | null = null;

export function openOrganization(): string | null {
  return activeOrganization;
}

export function setOpenOrganization(organizationId: string | null): void {
  activeOrganization = organizationId;
}

// The stored queue, oldest first. Throws when the stored text is not JSON.
export function getSyncQueue(): QueuedRecord[] {
  const raw = localStorage.getItem(QUEUE_KEY);
  if (raw === null || raw === '') return [];
  return JSON.parse(raw) as QueuedRecord[];
}

// Whether changes are queued at all: only with a cloud to push them to.
export function syncQueueActive(): boolean {
  const token = getToken();
  return cloudBaseUrl() !== null && token !== null && token !== OFFLINE_TOKEN;
}

function isRecordData(data: unknown): data is Record<string, unknown> {
  return typeof data === 'object' && data !== null && !Array.isArray(data);
}

// The queue with `record` added: it replaces the record of the same row, and
// an update of a row still queued is folded into that row's record (a new
// invoice and its payment stay one "create" carrying both). The row's record
// moves to the end, where its newest change belongs.
export function withRecord(queue: QueuedRecord[], record: QueuedRecord): QueuedRecord[] {
  const at = queue.findIndex((r) => r.entity_type === record.entity_type && r.entity_id === record.entity_id);
  if (at < 0) return [...queue, record];
  const earlier = queue[at];
  const merged =
    record.action === 'update' && earlier.action !== 'delete' && isRecordData(earlier.data) && isRecordData(record.data)
      ? { ...record, action: earlier.action, data: { ...earlier.data, ...record.data } }
      : record;
  return [...queue.slice(0, at), ...queue.slice(at + 1), merged];
}

function storeQueue(queue: QueuedRecord[]): void {
  if (queue.length === 0) localStorage.removeItem(QUEUE_KEY);
  else localStorage.setItem(QUEUE_KEY, JSON.stringify(queue));
}

// One change to queue.
export interface Change {
  entityType: EntityType;
  entityId: string;
  action: SyncAction;
  data: unknown;
}

// Queues one change record stamped with the page's clock, when there is a
// cloud to push it to. Never throws: a queue that cannot be read or written
// asks for the books to go up whole instead.
export function queueSync(
  entityType: EntityType,
  entityId: string,
  action: SyncAction,
  data: unknown,
  organizationId: string | null = activeOrganization,
): void {
  queueSyncAll([{ entityType, entityId, action, data }], organizationId);
}

// Queues many changes, in order, with one write of the queue.
export function queueSyncAll(changes: Change[], organizationId: string | null = activeOrganization): void {
  if (!syncQueueActive() || changes.length === 0) return;
  const timestamp = new Date().toISOString();
  const records = changes.map(({ entityType, entityId, action, data }) => {
    const record: QueuedRecord = { entity_type: entityType, entity_id: entityId, action, data, timestamp };
    if (organizationId) record.organization_id = organizationId;
    return record;
  });
  try {
    storeQueue(records.reduce(withRecord, getSyncQueue()));
  } catch (error) {
    console.error('[Sync] Failed to queue a change:', error);
    if (organizationId) queueOverflowed(organizationId, records);
  }
}

// The queue could not take the changes (a full storage, or a stored queue
// that is no JSON): the organisation's books go up whole at the next cycle,
// which carries every row as it is then. Its created and updated rows leave
// the queue, which makes room: were one of them pushed after the books, it
// would bring back an older state of its row. Deletions stay, and the new
// ones join them, for the books' export holds no removed row.
function queueOverflowed(organizationId: string, records: QueuedRecord[]): void {
  const ours = (r: QueuedRecord) => r.organization_id === undefined || r.organization_id === organizationId;
  let queue: QueuedRecord[] = [];
  try {
    queue = getSyncQueue();
  } catch {
    // What cannot be read cannot be sent: the books' push stands for it.
  }
  const kept = [...queue, ...records].filter((r) => !ours(r) || r.action === 'delete').reduce(withRecord, [] as QueuedRecord[]);
  try {
    storeQueue(kept);
  } catch (error) {
    console.error('[Sync] Failed to keep the deletions of a full queue:', error);
  }
  requestFullPush(organizationId);
  try {
    if (localStorage.getItem(QUEUE_FULL_KEY) === null) localStorage.setItem(QUEUE_FULL_KEY, new Date().toISOString());
  } catch {
    // The full push is asked for all the same.
  }
}

// The full push: every row of the organisation sent by the next cycle,
// asked for by a cloud sign-in (nothing was queued before it) and by a
// change the queue could not take. It is kept in browser storage until a
// push of the books succeeded, so that no end of the window loses it, and in
// memory for a storage too full to take it. Each ask is counted: a push of
// books exported before the last ask does not answer it.
let fullPushFor: string | null = null;
let fullPushAsks = 0;

export function requestFullPush(organizationId: string): void {
  fullPushFor = organizationId;
  fullPushAsks += 1;
  try {
    localStorage.setItem(FULL_PUSH_KEY, organizationId);
  } catch {
    // Memory keeps it for as long as the page runs.
  }
}

// Whether the organisation's books are to go up whole: then the count of
// asks so far, which `fullPushDone` takes back; else null.
export function fullPushWanted(organizationId: string): number | null {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(FULL_PUSH_KEY);
  } catch {
    stored = null;
  }
  return fullPushFor === organizationId || stored === organizationId ? fullPushAsks : null;
}

// The books of the organisation went up whole, exported after the ask
// `asks` counted (fullPushWanted's answer): nothing is left to push whole
// unless asked for since, and the queue has room again.
export function fullPushDone(organizationId: string, asks: number): void {
  if (asks !== fullPushAsks) return;
  if (fullPushFor === organizationId) fullPushFor = null;
  try {
    if (localStorage.getItem(FULL_PUSH_KEY) === organizationId) localStorage.removeItem(FULL_PUSH_KEY);
    localStorage.removeItem(QUEUE_FULL_KEY);
  } catch {
    // Asked for again at the next cycle: the books go up once more.
  }
}

// When a change first did not fit in the queue, while its books have not
// gone up whole since; null otherwise.
export function queueFullSince(): string | null {
  try {
    return localStorage.getItem(QUEUE_FULL_KEY);
  } catch {
    return null;
  }
}

// A queue stored by earlier versions holds a record for every change, many
// for one row; it is folded to one record per row.
export function compactQueue(): void {
  try {
    const queue = getSyncQueue();
    const compact = queue.reduce(withRecord, [] as QueuedRecord[]);
    if (compact.length < queue.length) storeQueue(compact);
  } catch {
    // An unreadable queue fails the cycle, which reports it.
  }
}

// Removes from the queue as it is now each record of `sent` once. Records are
// recognised by their content, so records queued during the request, and
// records another push already removed, are left alone.
export function removeFromQueue(sent: QueuedRecord[]): void {
  const queue = getSyncQueue();
  const keys = queue.map((record) => JSON.stringify(record));
  for (const record of sent) {
    const at = keys.indexOf(JSON.stringify(record));
    if (at >= 0) {
      keys.splice(at, 1);
      queue.splice(at, 1);
    }
  }
  storeQueue(queue);
}
