// Queues journal entries for synchronisation. The back end posts entries for
// many writes (documents, payments, expenses, runs, counts, voids) and most
// replies do not carry them whole: they reach the queue only through these.
// Each function asks the back end for nothing while changes are not queued,
// and never throws: a write that succeeded is never reported as failed
// because its entries could not be queued.
import { invoke } from './bridge';
import type { JournalEntry } from './journal';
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

// Every write of a document posts one entry, numbered after all others: it
// is among the newest few whatever the size of the book.
const NEWEST_ENTRIES = 20;

// The change for the entry a write has just posted for a source whose id the
// page knows (a document, its payment, the entry a void reverses): the
// newest entry of the organisation with that source. Never throws.
export async function postedEntryChange(organizationId: string, sourceType: string, sourceId: string): Promise<Change | null> {
  if (!syncQueueActive()) return null;
  try {
    const newest = await invoke<JournalEntry[]>('list_journal_entries', { organizationId, page: 1, pageSize: NEWEST_ENTRIES });
    const posted = newest.find((entry) => entry.source_type === sourceType && entry.source_id === sourceId);
    if (posted) return journalChange(posted.id);
  } catch (error) {
    console.error('[Sync] Failed to find the posted journal entry:', error);
  }
  return null;
}

// Queues the entry a write has just posted for a source (postedEntryChange).
export async function syncPostedEntry(organizationId: string, sourceType: string, sourceId: string): Promise<void> {
  const change = await postedEntryChange(organizationId, sourceType, sourceId);
  if (change !== null) queueSyncAll([change]);
}

// Entries read per call while looking for those a run posted.
const RUN_PAGE = 50;

// The entries of the given sources numbered `from` or above, oldest first.
// A posting takes the next number of its organisation, so what a write posts
// is numbered from the next number read before it.
async function entriesFrom(organizationId: string, from: number, sourceTypes: readonly string[]): Promise<JournalEntry[]> {
  const found: JournalEntry[] = [];
  for (let page = 1; ; page += 1) {
    const entries = await invoke<JournalEntry[]>('list_journal_entries', { organizationId, page, pageSize: RUN_PAGE });
    const fresh = entries.filter((entry) => entry.entry_number >= from);
    found.push(...fresh.filter((entry) => entry.source_type !== null && sourceTypes.includes(entry.source_type)));
    if (fresh.length < entries.length || entries.length < RUN_PAGE) return found.reverse();
  }
}

// Runs a write whose reply does not name the entries it posts (the
// depreciation run, the recurring run) and queues those of the given sources.
// A run that posted nothing (the recurring run at every start, mostly) costs
// two reads of the next number. Resolves or rejects as the write does.
export async function withPostedEntries<T>(organizationId: string, sourceTypes: readonly string[], write: () => Promise<T>): Promise<T> {
  if (!syncQueueActive()) return write();
  const nextNumber = () => invoke<number>('get_next_entry_number', { organizationId });
  let from: number | null = null;
  try {
    from = await nextNumber();
  } catch (error) {
    console.error('[Sync] Failed to find the posted journal entries:', error);
  }
  const result = await write();
  if (from === null) return result;
  try {
    if ((await nextNumber()) === from) return result;
    for (const entry of await entriesFrom(organizationId, from, sourceTypes)) await syncJournal(entry.id);
  } catch (error) {
    console.error('[Sync] Failed to find the posted journal entries:', error);
  }
  return result;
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
