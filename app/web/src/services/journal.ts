// Commands of the general journal.
import { invoke } from './bridge';
import { documentChange, type DocumentKind } from './documents';
import { journalChange, syncJournal } from './journalSync';
import { queueSyncAll, syncQueueActive, type Change } from './syncQueue';

export interface JournalLine {
  id: string;
  account_id: string;
  account_name: string | null;
  account_code: string | null;
  debit_amount: number;
  credit_amount: number;
  description: string | null;
}

export interface JournalEntry {
  id: string;
  organization_id: string;
  entry_number: number;
  date: string;
  description: string;
  source_type: string | null;
  source_id: string | null;
  lines: JournalLine[];
  is_voided: boolean;
  warnings: string[];
  created_at: string;
}

export interface CreateJournalLineInput {
  account_id: string;
  debit_amount: number;
  credit_amount: number;
  description?: string | null;
}

export interface CreateJournalEntryInput {
  organization_id: string;
  date: string;
  description: string;
  lines: CreateJournalLineInput[];
}

// The new entry is queued for synchronisation before the promise resolves.
export async function createJournalEntry(input: CreateJournalEntryInput): Promise<JournalEntry> {
  const entry = await invoke<JournalEntry>('create_journal_entry', { input });
  await syncJournal(entry.id);
  return entry;
}

// A page or page size that is missing or 0 is sent as null: the back end then
// takes the first page and its own page size.
export function listJournalEntries(organizationId: string, page?: number | null, pageSize?: number | null): Promise<JournalEntry[]> {
  return invoke<JournalEntry[]>('list_journal_entries', {
    organizationId,
    page: page || null,
    pageSize: pageSize || null,
  });
}

// What a void wrote: its reversal, and the invoice or bill whose state it
// changed (a payment's document, or the document voided with its entry).
export interface VoidedEntry {
  reversal_entry_id: string;
  document_type: DocumentKind | null;
  document_id: string | null;
}

// Voids the entry by reversal; nothing is removed. The voided entry, marked
// as such, its reversal and the document the void changed are queued, in one
// write of the queue, before the promise resolves.
export async function deleteJournalEntry(journalEntryId: string): Promise<VoidedEntry> {
  const voided = await invoke<VoidedEntry>('delete_journal_entry', { journalEntryId });
  if (!syncQueueActive()) return voided;
  const changes: (Change | null)[] = [await journalChange(journalEntryId), await journalChange(voided.reversal_entry_id)];
  if (voided.document_type !== null && voided.document_id !== null) {
    changes.push(await documentChange(voided.document_type, voided.document_id));
  }
  queueSyncAll(changes.filter((change): change is Change => change !== null));
  return voided;
}
