// Queues journal entries for synchronisation. Entries posted by the back end
// for invoices, bills and payments reach the page only through these.
import { invoke } from './bridge';
import type { RemoteEntity } from './organization';
import { queueSync } from './sync';

// Queues one entry with its lines; never throws.
export async function syncJournal(journalEntryId: string): Promise<void> {
  try {
    const payload = await invoke<RemoteEntity | null>('get_journal_sync_payload', { journalEntryId });
    if (payload !== null) queueSync('journal_entry', payload.entity_id, 'create', payload.data);
  } catch (error) {
    console.error('[Sync] Failed to build journal sync payload:', error);
  }
}

// Queues every entry of the organisation, one after the other; never throws.
export async function syncAllJournals(organizationId: string): Promise<void> {
  try {
    const ids = await invoke<string[]>('list_journal_ids_for_org', { organizationId });
    for (const id of ids) await syncJournal(id);
  } catch (error) {
    console.error('[Sync] Failed to sync all journals:', error);
  }
}
