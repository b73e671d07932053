// Sample data: the embedded one-year scenarios, the built-in demo business and
// the wipe of all transaction data.
import { invoke } from './bridge';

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

export function importSampleJson(jsonContent: string): Promise<string> {
  return invoke<string>('import_sample_json', { jsonContent });
}

export function removeSampleData(): Promise<string> {
  return invoke<string>('remove_sample_data');
}

export function seedSampleData(): Promise<string> {
  return invoke<string>('seed_sample_data');
}

export function resetAllData(): Promise<string> {
  return invoke<string>('reset_all_data');
}
