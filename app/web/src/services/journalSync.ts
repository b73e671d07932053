// Queues journal entries for synchronisation. The back end posts entries for
// many writes (documents, payments, expenses, runs, counts, voids) and most
// replies do not carry them whole: each write names the entries it posted by
// their ids (in its reply, or in the record its reply leads to), and these
// build their changes from those ids. Each function asks the back end for
// nothing while changes are not queued, and never throws: a write that
// succeeded is never reported as failed because its entries could not be
// queued.
import { invoke } from './bridge';
import type { RemoteEntity } from './organization';
import { queueSync, queueSyncAll, syncQueueActive, type Change } from './sync';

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

// The reply of a run that posts entries (the depreciation run, the recurring
// run): the sentence the screen shows and the entries posted, in order.
export interface PostedRun {
  message: string;
  journal_entry_ids: string[];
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
