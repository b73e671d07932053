// Synchronisation with the cloud service: the push of the queued change
// records (syncQueue.ts) and the pull of one cycle, the five-minute timer,
// the settings' full push and pull, and the registration of the organisation.
import { getToken, isSendableToken, UNSENDABLE_TOKEN } from './cloudAccount';
import { builtInCloudUrl, cloudBaseUrl } from './config';
import type { ReplyText } from './bridge';
import { announceApplied, pullRecords, SERVER_UNREACHABLE, type CloudOutcome, type PullApplied } from './cloudPull';
import { exportAllForSync, markRecordsPushed, retryWaitingRemoteChanges, type ApplyRemoteResult, type Organization, type RemoteEntity } from './organization';
import { runEntryChanges } from './journalSync';
import {
  compactQueue,
  fullPushDone,
  fullPushWanted,
  getSyncQueue,
  openOrganization,
  queueFullSince,
  queueSyncAll,
  removeFromQueue,
  setOpenOrganization,
  type QueuedRecord,
} from './syncQueue';
import {
  booksWipedAt,
  EPOCH,
  lastPull,
  pullEnded,
  pullSince,
  storeLastPull,
  storeLastSync,
  syncTimes,
} from './syncTimes';

export { requestFullPush } from './syncQueue';
export { storeLastPull } from './syncTimes';

const DEVICE_KEY = 'bukira-device-id';
export const SYNC_INTERVAL_MS = 300_000;

export interface PushReply {
  accepted: number;
  rejected: number;
  errors: unknown[];
}

// The wire form: the five keys of a change record, without the local tag.
function wireForm({ entity_type, entity_id, action, data, timestamp }: QueuedRecord): RemoteEntity {
  return { entity_type, entity_id, action, data, timestamp };
}

// A token that could add a header line or break the request is refused
// before anything is sent.
export function authorizationHeader(token: string | null): string {
  if (token !== null && !isSendableToken(token)) throw new Error(UNSENDABLE_TOKEN);
  return `Bearer ${token}`;
}

// A storage too full to keep a new id leaves it in memory for this run.
let unstoredDeviceId: string | null = null;

export function getDeviceId(): string {
  let id = localStorage.getItem(DEVICE_KEY);
  if (!id) {
    id = unstoredDeviceId ?? crypto.randomUUID();
    unstoredDeviceId = id;
    try {
      localStorage.setItem(DEVICE_KEY, id);
    } catch {
      // Kept in memory, and stored by the first push that can.
    }
  }
  return id;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// A request that got no answer fails in the user's words, not the web view's.
async function postBody(url: string, body: BodyInit, token: string | null): Promise<Response> {
  const authorization = authorizationHeader(token);
  try {
    return await fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: authorization }, body });
  } catch {
    throw new Error(SERVER_UNREACHABLE);
  }
}

function postJson(url: string, body: unknown, token: string | null): Promise<Response> {
  return postBody(url, JSON.stringify(body), token);
}

// A push's body around the records' JSON text as the engine wrote it: the
// page never reads or writes a whole book's records itself.
function pushBody(organizationId: string, deviceId: string, entities: ReplyText): Blob {
  const head = `{"organization_id":${JSON.stringify(organizationId)},"device_id":${JSON.stringify(deviceId)},"entities":`;
  return new Blob([head, entities, '}'], { type: 'application/json' });
}

// Sends the organisation's queued records (and untagged ones of older
// queues); records of other organisations wait for theirs. The engine first
// hears which rows go up (markRecordsPushed). Null when there is no token, no
// cloud service, the engine could not be told, or the push failed; the queue
// then stays as it was.
export async function pushSync(organizationId: string): Promise<PushReply | null> {
  const token = getToken();
  if (!token) return null;
  const sent = getSyncQueue().filter((r) => r.organization_id === undefined || r.organization_id === organizationId);
  if (sent.length === 0) return { accepted: 0, rejected: 0, errors: [] };
  const base = cloudBaseUrl();
  if (base === null) return null;

  let reply: unknown;
  try {
    // Before the request: a push whose reply is lost may have reached the cloud.
    await markRecordsPushed(organizationId, sent);
    const response = await postJson(
      `${base}/sync/push`,
      { organization_id: organizationId, device_id: getDeviceId(), entities: sent.map(wireForm) },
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

// Fetches the changes since shortly before the last pull and hands them to
// the back end. Resolves with null once what came is applied, else with why
// not; the same period is asked for again next time.
export async function pullSync(organizationId: string): Promise<string | null> {
  const token = getToken();
  const base = cloudBaseUrl();
  if (!token || base === null) return 'tidak ada layanan cloud';
  try {
    const since = pullSince(lastPull(), booksWipedAt());
    const pulled = await pullRecords({ url: `${base}/sync/pull`, authorization: authorizationHeader(token), organizationId, since });
    if (!pulled.ok) return `HTTP ${pulled.status}`;
    const { serverTime } = pulled.value;
    // Records refused at an earlier pull wait in the book: a pull that brings
    // nothing still gives them their next try.
    let result = pulled.value.result;
    if (result === null) {
      result = await retryWaitingRemoteChanges(organizationId);
      announceApplied(result);
    }
    if (result) {
      console.info(`[Sync] Pulled ${receivedCount(result)} → applied ${result.applied}, skipped ${result.skipped}`);
      if (result.errors.length > 0) console.warn('[Sync] Pull errors:', result.errors);
    }
    if (serverTime) storeLastPull(serverTime);
    return null;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}

// Sends every record of the organisation in one push; false when there is no
// token or no cloud service, or the push failed.
async function pushEverything(organizationId: string): Promise<boolean> {
  const token = getToken();
  const base = cloudBaseUrl();
  if (!token || base === null) return false;
  try {
    const entities = await exportAllForSync(organizationId);
    if (entities === null) return true;
    const response = await postBody(`${base}/sync/push`, pushBody(organizationId, getDeviceId(), entities), token);
    return response.ok;
  } catch (error) {
    console.error('[Sync] Failed to push the books:', error);
    return false;
  }
}

// The push of the books under way, if one is: a cycle that overlaps it
// waits for the next, since records it pushed before the books' request
// could be overtaken by an older state of their rows.
let pushingEverything = false;

// The full push asked for (by a sign-in, or a queue that could not take a
// change), when one is; false when it failed, and the next cycle tries again.
async function pushEverythingAsked(organizationId: string): Promise<boolean> {
  const asks = fullPushWanted(organizationId);
  if (asks === null) return true;
  pushingEverything = true;
  try {
    if (!(await pushEverything(organizationId))) return false;
  } finally {
    pushingEverything = false;
  }
  fullPushDone(organizationId, asks);
  return true;
}

// What the cycles since the page loaded did: how many ran (with a signed-in
// cloud account), how many of them pulled and applied what came, and why
// the last one that did not, did not. The settings card follows them.
const cycles = { ended: 0, pulled: 0, failure: null as string | null };
const cycleListeners = new Set<() => void>();

// `listener` runs after every cycle that ran; the returned function stops it.
export function onSyncCycle(listener: () => void): () => void {
  cycleListeners.add(listener);
  return () => {
    cycleListeners.delete(listener);
  };
}

// A cycle ended, with `failure` why it did not pull, or null when it pulled.
function cycleEnded(failure: string | null): void {
  cycles.ended += 1;
  cycles.failure = failure;
  if (failure === null) cycles.pulled += 1;
  else console.warn('[Sync] The cycle did not pull:', failure);
  pullEnded(failure === null);
  for (const listener of [...cycleListeners]) listener();
}

// One cycle: the full push asked for, the queue's push, and only after both
// succeeded, the pull. The stock corrections that writes and pulls posted
// since the last cycle go up with this one: every installation keeps the
// first the cloud carries of each. A cycle that did not pull (a push or the
// pull failed) is remembered from its first, until one pulls.
export async function syncOnce(organizationId: string): Promise<void> {
  queueSyncAll(await runEntryChanges(organizationId, 'correction'), organizationId);
  if (!getToken() || cloudBaseUrl() === null || pushingEverything) return;
  if (!(await pushEverythingAsked(organizationId))) {
    cycleEnded('push seluruh data gagal');
    return;
  }
  const pushed = await pushSync(organizationId);
  if (pushed === null) {
    cycleEnded('push gagal');
    return;
  }
  const failure = await pullSync(organizationId);
  storeLastSync();
  cycleEnded(failure);
}

let timer: ReturnType<typeof setInterval> | null = null;

declare global {
  interface Window {
    __bukira_sync?: {
      runCycle: () => Promise<boolean>;
      cycles: () => { ended: number; pulled: number; failure: string | null };
    };
  }
}

// Under --automation only (as the bridge is), the end-to-end harness runs
// the timer's next cycle now, for the organisation the timer runs for, and
// hears when it has ended (false: no timer runs); the screens follow it as
// they follow the timer's. It reads what the cycles since the page loaded
// did, to wait for one that pulled and applied. A normal start exposes
// nothing.
export function exposeSyncToAutomation(): void {
  if (window.__BUKIRA_CONFIG__?.automation !== true) return;
  window.__bukira_sync = {
    runCycle: async () => {
      const organizationId = openOrganization();
      if (timer === null || organizationId === null) return false;
      await syncOnce(organizationId);
      return true;
    },
    cycles: () => ({ ...cycles }),
  };
}

function runCycle(organizationId: string): void {
  syncOnce(organizationId).catch((error) => console.error('[Sync] Cycle failed:', error));
}

// Runs a cycle now and then every five minutes; a running timer keeps its
// organisation and is left alone.
export function startBackgroundSync(organizationId: string): void {
  if (timer !== null) return;
  setOpenOrganization(organizationId);
  compactQueue();
  timer = setInterval(() => runCycle(organizationId), SYNC_INTERVAL_MS);
  runCycle(organizationId);
}

// Stops the timer; a cycle under way runs to its end.
export function stopBackgroundSync(): void {
  setOpenOrganization(null);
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

// ---------------------------------------------------------------------------
// The settings' full push and pull, and team invitations: always the service's
// own address.

function cloudAddress(): string {
  const base = builtInCloudUrl();
  if (base === null) throw new Error('Layanan cloud tidak tersedia.');
  return base;
}

// Sends the records of an export (its JSON text, as exportAllForSync gives
// it) in one push; a reply outside 2xx gives its body text.
export async function pushAllRecords(
  organizationId: string,
  entities: ReplyText,
): Promise<CloudOutcome<{ accepted: number; rejected: number }>> {
  const deviceId = localStorage.getItem(DEVICE_KEY) || crypto.randomUUID();
  const response = await postBody(`${cloudAddress()}/sync/push`, pushBody(organizationId, deviceId, entities), getToken());
  if (!response.ok) return { ok: false, status: response.status, text: await response.text() };
  const reply = (await response.json()) as { accepted?: unknown; rejected?: unknown };
  const accepted = typeof reply.accepted === 'number' ? reply.accepted : 0;
  const rejected = typeof reply.rejected === 'number' ? reply.rejected : 0;
  storeLastSync();
  return { ok: true, value: { accepted, rejected } };
}

// Pulls every record the cloud holds for the organisation, from the
// beginning of time, and applies them (the settings' full pull and the
// organisation gate's take-over); `receiving` hears how many arrived before
// they are applied. A reply outside 2xx gives its body text; see pullRecords
// for the limits of the reply.
export async function pullAllRecords(
  organizationId: string,
  receiving?: (records: number) => void,
): Promise<CloudOutcome<PullApplied>> {
  const url = `${cloudAddress()}/sync/pull`;
  return pullRecords({ url, authorization: authorizationHeader(getToken()), organizationId, since: EPOCH }, receiving);
}

// How many records a pull's reply held: the engine counts each once, as
// applied, skipped or refused.
export function receivedCount(result: ApplyRemoteResult): number {
  return result.applied + result.skipped + result.errors.length;
}

export interface SyncStatus {
  queued: number;
  lastSync: string | null;
  lastPull: string | null;
  // When the cycles began to end without a pull, while they still do.
  pullFailedSince: string | null;
  // When a change first did not fit in the queue, until the books went up whole.
  queueFullSince: string | null;
}

// What the settings' status lines read.
export function syncStatus(): SyncStatus {
  let queued = 0;
  try {
    queued = getSyncQueue().length;
  } catch {
    queued = 0;
  }
  return { queued, ...syncTimes(), queueFullSince: queueFullSince() };
}

export type InviteRole = 'accountant' | 'viewer';

// Asks the cloud to invite a person; rejects when the request is not sent or
// the reply is not JSON.
export async function inviteMember(
  organizationId: string | null,
  email: string,
  role: InviteRole,
): Promise<{ ok: boolean; message?: string; error?: string }> {
  const response = await postJson(`${cloudAddress()}/org/${organizationId ?? 'default'}/invite`, { email, role }, getToken());
  const reply: unknown = await response.json();
  const text = (key: string) => (isObject(reply) && typeof reply[key] === 'string' ? (reply[key] as string) : undefined);
  return { ok: response.ok, message: text('message'), error: text('error') };
}
