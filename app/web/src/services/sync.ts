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
  getSyncQueue,
  openOrganization,
  queueSyncAll,
  removeFromQueue,
  setOpenOrganization,
  type QueuedRecord,
} from './syncQueue';

const LAST_SYNC_KEY = 'bukira-last-sync';
const LAST_PULL_KEY = 'bukira-last-pull';
const DEVICE_KEY = 'bukira-device-id';
const EPOCH = '1970-01-01T00:00:00Z';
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

// Fetches the changes since the last pull and hands them to the back end.
// Every failure is swallowed; the same period is asked for again next time.
export async function pullSync(organizationId: string): Promise<void> {
  const token = getToken();
  const base = cloudBaseUrl();
  if (!token || base === null) return;
  try {
    const since = localStorage.getItem(LAST_PULL_KEY) || EPOCH;
    const pulled = await pullRecords({ url: `${base}/sync/pull`, authorization: authorizationHeader(token), organizationId, since });
    if (!pulled.ok) return;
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
    if (serverTime) localStorage.setItem(LAST_PULL_KEY, serverTime);
  } catch {
    // The next cycle asks for the same period again.
  }
}

// The organisation whose books the next cycle carries up in full: set by a
// cloud sign-in, since nothing was queued before it.
let fullPushFor: string | null = null;

export function requestFullPush(organizationId: string): void {
  fullPushFor = organizationId;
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

// One cycle: the full push a sign-in asked for, the queue's push, and only
// after both succeeded, the pull. The stock corrections that writes and
// pulls posted since the last cycle go up with this one: every installation
// keeps the first the cloud carries of each.
export async function syncOnce(organizationId: string): Promise<void> {
  queueSyncAll(await runEntryChanges(organizationId, 'correction'), organizationId);
  if (fullPushFor === organizationId) {
    // Taken before the request, so that an overlapping cycle does not send
    // the books a second time; a failed push leaves it for the next cycle.
    fullPushFor = null;
    if (!(await pushEverything(organizationId))) {
      fullPushFor ??= organizationId;
      return;
    }
  }
  const pushed = await pushSync(organizationId);
  if (pushed === null) return;
  await pullSync(organizationId);
  localStorage.setItem(LAST_SYNC_KEY, new Date().toISOString());
}

let timer: ReturnType<typeof setInterval> | null = null;

declare global {
  interface Window {
    __bukira_sync?: { runCycle: () => Promise<boolean> };
  }
}

// Under --automation only (as the bridge is), the end-to-end harness runs
// the timer's next cycle now, for the organisation the timer runs for, and
// hears when it has ended (false: no timer runs); the screens follow it as
// they follow the timer's. A normal start exposes nothing.
export function exposeSyncToAutomation(): void {
  if (window.__BUKIRA_CONFIG__?.automation !== true) return;
  window.__bukira_sync = {
    runCycle: async () => {
      const organizationId = openOrganization();
      if (timer === null || organizationId === null) return false;
      await syncOnce(organizationId);
      return true;
    },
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
  localStorage.setItem(LAST_SYNC_KEY, new Date().toISOString());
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

export function storeLastPull(serverTime: string): void {
  localStorage.setItem(LAST_PULL_KEY, serverTime);
}

// What the settings' status lines read.
export function syncStatus(): { queued: number; lastSync: string | null; lastPull: string | null } {
  let queued = 0;
  try {
    queued = getSyncQueue().length;
  } catch {
    queued = 0;
  }
  return { queued, lastSync: localStorage.getItem(LAST_SYNC_KEY), lastPull: localStorage.getItem(LAST_PULL_KEY) };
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
