// Synchronisation with the cloud service: the queue of change records in
// browser storage, the push and pull of one cycle, the five-minute timer and
// the registration of the organisation.
import { getToken } from './cloudAccount';
import { builtInCloudUrl, cloudBaseUrl } from './config';
import { applyRemoteChanges, type Organization, type RemoteEntity } from './organization';

const QUEUE_KEY = 'bukira-sync-queue';
const LAST_SYNC_KEY = 'bukira-last-sync';
const LAST_PULL_KEY = 'bukira-last-pull';
const DEVICE_KEY = 'bukira-device-id';
const EPOCH = '1970-01-01T00:00:00Z';
export const SYNC_INTERVAL_MS = 300_000;

export type EntityType = 'account' | 'contact' | 'product' | 'journal_entry' | 'invoice' | 'bill';
export type SyncAction = 'create' | 'update' | 'delete';

export interface PushReply {
  accepted: number;
  rejected: number;
  errors: unknown[];
}

// The stored queue, oldest first. Throws when the stored text is not JSON.
export function getSyncQueue(): RemoteEntity[] {
  const raw = localStorage.getItem(QUEUE_KEY);
  if (raw === null || raw === '') return [];
  return JSON.parse(raw) as RemoteEntity[];
}

// Appends one change record stamped with the page's clock; throws when the
// stored queue is unreadable or the storage refuses the write.
export function queueSync(entityType: EntityType, entityId: string, action: SyncAction, data: unknown): void {
  const queue = getSyncQueue();
  queue.push({ entity_type: entityType, entity_id: entityId, action, data, timestamp: new Date().toISOString() });
  localStorage.setItem(QUEUE_KEY, JSON.stringify(queue));
}

export function getDeviceId(): string {
  let id = localStorage.getItem(DEVICE_KEY);
  if (!id) {
    id = crypto.randomUUID();
    localStorage.setItem(DEVICE_KEY, id);
  }
  return id;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function postJson(url: string, body: unknown, token: string): Promise<Response> {
  return fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify(body),
  });
}

// Removes from the queue as it is now each record of `sent` once. Records are
// recognised by their content, so records queued during the request, and
// records another push already removed, are left alone.
function removeFromQueue(sent: RemoteEntity[]): void {
  const queue = getSyncQueue();
  const keys = queue.map((record) => JSON.stringify(record));
  for (const record of sent) {
    const at = keys.indexOf(JSON.stringify(record));
    if (at >= 0) {
      keys.splice(at, 1);
      queue.splice(at, 1);
    }
  }
  if (queue.length === 0) localStorage.removeItem(QUEUE_KEY);
  else localStorage.setItem(QUEUE_KEY, JSON.stringify(queue));
}

// Sends the queue. Null when there is no token, no cloud service, or the push
// failed; the queue then stays as it was.
export async function pushSync(organizationId: string): Promise<PushReply | null> {
  const token = getToken();
  if (!token) return null;
  const sent = getSyncQueue();
  if (sent.length === 0) return { accepted: 0, rejected: 0, errors: [] };
  const base = cloudBaseUrl();
  if (base === null) return null;

  let reply: unknown;
  try {
    const response = await postJson(
      `${base}/sync/push`,
      { organization_id: organizationId, device_id: getDeviceId(), entities: sent },
      token,
    );
    if (!response.ok) return null;
    reply = await response.json();
  } catch {
    return null;
  }
  if (!isObject(reply)) return null;

  const accepted = typeof reply.accepted === 'number' ? reply.accepted : 0;
  const rejected = typeof reply.rejected === 'number' ? reply.rejected : 0;
  if (accepted > 0) removeFromQueue(rejected === 0 ? sent : sent.slice(0, accepted));
  return reply as unknown as PushReply;
}

// Fetches the changes since the last pull and hands them to the back end.
// Every failure is swallowed; the same period is asked for again next time.
export async function pullSync(organizationId: string): Promise<void> {
  const token = getToken();
  const base = cloudBaseUrl();
  if (!token || base === null) return;
  try {
    const since = localStorage.getItem(LAST_PULL_KEY) || EPOCH;
    const response = await postJson(`${base}/sync/pull`, { organization_id: organizationId, since }, token);
    if (!response.ok) return;
    const reply: unknown = await response.json();
    if (!isObject(reply)) return;
    const entities = reply.entities;
    if (Array.isArray(entities) && entities.length > 0) {
      const result = await applyRemoteChanges(entities as RemoteEntity[]);
      console.info(`[Sync] Pulled ${entities.length} → applied ${result.applied}, skipped ${result.skipped}`);
      if (result.errors.length > 0) console.warn('[Sync] Pull errors:', result.errors);
    }
    if (typeof reply.server_time === 'string' && reply.server_time !== '') {
      localStorage.setItem(LAST_PULL_KEY, reply.server_time);
    }
  } catch {
    // The next cycle asks for the same period again.
  }
}

// One cycle: push, and only after a successful push, pull.
export async function syncOnce(organizationId: string): Promise<void> {
  const pushed = await pushSync(organizationId);
  if (pushed === null) return;
  await pullSync(organizationId);
  localStorage.setItem(LAST_SYNC_KEY, new Date().toISOString());
}

let timer: ReturnType<typeof setInterval> | null = null;

function runCycle(organizationId: string): void {
  syncOnce(organizationId).catch((error) => console.error('[Sync] Cycle failed:', error));
}

// Runs a cycle now and then every five minutes; a running timer keeps its
// organisation and is left alone.
export function startBackgroundSync(organizationId: string): void {
  if (timer !== null) return;
  timer = setInterval(() => runCycle(organizationId), SYNC_INTERVAL_MS);
  runCycle(organizationId);
}

// Stops the timer; a cycle under way runs to its end.
export function stopBackgroundSync(): void {
  if (timer === null) return;
  clearInterval(timer);
  timer = null;
}

// Registers the organisation with the signed-in user's cloud account. Always
// the service's own address; the reply and every failure are ignored.
export function registerOrganization(organization: Organization): void {
  const token = getToken();
  const base = builtInCloudUrl();
  if (!token || base === null) return;
  const { id, name, business_type } = organization;
  postJson(`${base}/org/create`, { id, name, business_type }, token).catch(() => undefined);
}
