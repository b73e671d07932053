// Queues journal entries for synchronisation. Entries posted by the back end
// for invoices, bills and payments reach the page only through these.
import { invoke } from './bridge';
import type { JournalEntry } from './journal';
import type { RemoteEntity } from './organization';
import { queueSync, syncQueueActive } from './sync';

// Queues one entry with its lines; never throws. Nothing is asked of the
// back end while changes are not queued.
export async function syncJournal(journalEntryId: string): Promise<void> {
  if (!syncQueueActive()) return;
  try {
    const payload = await invoke<RemoteEntity | null>('get_journal_sync_payload', { journalEntryId });
    if (payload !== null) queueSync('journal_entry', payload.entity_id, 'create', payload.data);
  } catch (error) {
    console.error('[Sync] Failed to build journal sync payload:', error);
  }
}

// Every write of a document posts one entry, numbered after all others: it
// is among the newest few whatever the size of the book.
const NEWEST_ENTRIES = 20;

// Queues the entry a document's write has just posted: the newest entry of
// the organisation with that source. Never throws.
export async function syncPostedEntry(organizationId: string, sourceType: string, sourceId: string): Promise<void> {
  if (!syncQueueActive()) return;
  try {
    const newest = await invoke<JournalEntry[]>('list_journal_entries', { organizationId, page: 1, pageSize: NEWEST_ENTRIES });
    const posted = newest.find((entry) => entry.source_type === sourceType && entry.source_id === sourceId);
    if (posted) await syncJournal(posted.id);
  } catch (error) {
    console.error('[Sync] Failed to find the posted journal entry:', error);
  }
}
