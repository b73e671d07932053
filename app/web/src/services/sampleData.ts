// Sample data: the embedded one-year scenarios, the built-in demo business and
// the wipe of all transaction data.
//
// What a load writes reaches the cloud as the screens queue the same rows:
// the accounts it adds, its contacts, products and journal entries, and its
// documents as they stand (status and payments). What a load removes stays
// on this installation.
import { accountCreated, accountsAddedBy } from './accounts';
import { invoke } from './bridge';
import { documentRecord } from './documents';
import { exportRecordsForSync } from './organization';
import { booksWiped } from './syncTimes';
import { queueSyncAll, syncQueueActive, type EntityType } from './syncQueue';

export interface Scenario {
  id: string;
  label: string;
}

// In the order of the settings' drop-down list.
export const SCENARIOS: Scenario[] = [
  { id: 'toko-perdagangan', label: '🏪 Toko Sejahtera — Perdagangan (Rp 394 jt/thn)' },
  { id: 'restoran-kuliner', label: '🍜 Warung Bu Yelsa — Kuliner (Rp 333 jt/thn)' },
  { id: 'jasa-konsultan', label: '💻 CV Solusi Digital — Jasa IT (Rp 409 jt/thn)' },
];

export function scenarioPath(id: string): string {
  return `/sample-data/${id}.json`;
}

// The scenario file's text, fetched anew from the page's own origin.
export async function loadScenarioText(id: string): Promise<string> {
  const response = await fetch(scenarioPath(id));
  return response.text();
}

// Runs a load and queues the rows it wrote: the accounts the chart did not
// have before, and every other row whose id `written` accepts, in one write
// of the queue. Resolves or rejects as the load does; never fails it for the
// queueing.
async function queueingWhatItWrote(
  organizationId: string | null,
  written: (id: string) => boolean,
  load: () => Promise<string>,
): Promise<string> {
  if (organizationId === null || !syncQueueActive()) return load();
  const { result, added } = await accountsAddedBy(organizationId, load);
  if (added === null) return result;
  try {
    const changes = added.map(accountCreated);
    for (const record of await exportRecordsForSync(organizationId)) {
      const entityType = record.entity_type as EntityType;
      if (entityType === 'account' || !written(record.entity_id)) continue;
      let data = record.data;
      if (entityType === 'invoice' || entityType === 'bill') {
        const document = await documentRecord(entityType, record.entity_id);
        if (document === null) continue;
        data = document.data;
      }
      changes.push({ entityType, entityId: record.entity_id, action: 'create', data });
    }
    queueSyncAll(changes, organizationId);
  } catch (error) {
    console.error('[Sync] Failed to queue the loaded data:', error);
  }
  return result;
}

// Runs a command that wipes rows of the books, and has the next pull leave
// out what the last one brought.
async function wiping(wipe: () => Promise<string>): Promise<string> {
  const result = await wipe();
  booksWiped();
  return result;
}

// Every transaction row of the books is the scenario's once it is loaded.
export function importSampleJson(jsonContent: string, organizationId: string | null = null): Promise<string> {
  return queueingWhatItWrote(organizationId, () => true, () => wiping(() => invoke<string>('import_sample_json', { jsonContent })));
}

export function removeSampleData(): Promise<string> {
  return wiping(() => invoke<string>('remove_sample_data'));
}

// Every row of the demo business has an id beginning "seed-".
export function seedSampleData(organizationId: string | null = null): Promise<string> {
  return queueingWhatItWrote(organizationId, (id) => id.startsWith('seed-'), () => invoke<string>('seed_sample_data'));
}

export function resetAllData(): Promise<string> {
  return wiping(() => invoke<string>('reset_all_data'));
}
