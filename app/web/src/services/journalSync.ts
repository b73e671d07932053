// Queues journal entries for synchronisation. The back end posts entries for
// many writes (documents, payments, expenses, runs, counts, voids) and most
// replies do not carry them whole: each write names the entries it posted by
// their ids (in its reply, or in the record its reply leads to), and these
// build their changes from those ids (a run records them for the page to
// take). Each function but the take of a run's entries asks the back end
// for nothing while changes are not queued, and none throws: a write that
// succeeded is never reported as failed because its entries could not be
// queued.
import { invoke } from './bridge';
import type { RemoteEntity } from './organization';
import { queueSync, queueSyncAll, syncQueueActive, type Change } from './syncQueue';

// The change that queues one entry with its lines; null when the entry is
// gone or nothing is queued. Never throws.
export async function journalChange(journalEntryId: string): Promise<Change | null> {
  if (!syncQueueActive()) return null;
  try {
    const payload = await invoke<RemoteEntity | null>('get_journal_sync_payload', { journalEntryId });
    if (payload !== null) return { entityType: 'journal_entry', entityId: payload.entity_id, action: 'create', data: payload.data };
  } catch (error) {
    console.error('[Sync] Failed to build journal sync payload:', error);
  }
  return null;
}

// Queues one entry with its lines.
export async function syncJournal(journalEntryId: string): Promise<void> {
  const change = await journalChange(journalEntryId);
  if (change !== null) queueSyncAll([change]);
}

// The change for the entry a write named in its reply, when it posted one.
export async function entryChangeOf(journalEntryId: string | null | undefined): Promise<Change | null> {
  return journalEntryId ? journalChange(journalEntryId) : null;
}

// Queues the entry a write named in its reply, when it posted one.
export async function syncEntryOf(journalEntryId: string | null | undefined): Promise<void> {
  if (journalEntryId) await syncJournal(journalEntryId);
}

// The changes for the entries a write named, in the order named; an entry
// that cannot be read is left out. Never throws.
export async function entryChangesOf(journalEntryIds: readonly string[]): Promise<Change[]> {
  const changes: Change[] = [];
  for (const id of journalEntryIds) {
    const change = await journalChange(id);
    if (change !== null) changes.push(change);
  }
  return changes;
}

// The runs whose reply is their sentence alone (the recurring run, the
// depreciation run): each records the entries it posted, for the page to
// take by their kind. The stock corrections that writes and pulls post are
// recorded alike, and taken by every synchronisation cycle.
export type RunKind = 'scheduled' | 'depreciation' | 'correction';

// The changes for the entries runs of `kind` posted since the last take, in
// posting order: the run just made, and any whose reply never reached the
// page. They are taken whether or not changes are queued (and then dropped),
// so that they never pile up. Never throws.
export async function runEntryChanges(organizationId: string, kind: RunKind): Promise<Change[]> {
  try {
    const taken = await invoke<string[]>('take_run_entries', { organizationId, kind });
    return syncQueueActive() ? await entryChangesOf(taken) : [];
  } catch (error) {
    console.error('[Sync] Failed to take the entries of the run:', error);
    return [];
  }
}

// Runs a write that removes entries without naming them (deleting a fixed
// asset with its depreciation) and queues a delete for every entry of the
// organisation that is gone after it. Resolves or rejects as the write does.
export async function withRemovedEntries<T>(organizationId: string, write: () => Promise<T>): Promise<T> {
  if (!syncQueueActive()) return write();
  const entryIds = () => invoke<string[]>('list_journal_ids_for_org', { organizationId });
  let before: string[] | null = null;
  try {
    before = await entryIds();
  } catch (error) {
    console.error('[Sync] Failed to find the removed journal entries:', error);
  }
  const result = await write();
  if (before === null) return result;
  try {
    const after = new Set(await entryIds());
    for (const id of before) if (!after.has(id)) queueSync('journal_entry', id, 'delete', {});
  } catch (error) {
    console.error('[Sync] Failed to find the removed journal entries:', error);
  }
  return result;
}
