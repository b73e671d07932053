// Period locks, the closing checklist, adjustment entries and the annual closing.
import { invoke } from './bridge';
import { syncEntryOf } from './journalSync';

export interface ChecklistItem {
  item_type: string;
  description: string;
  resolved: boolean;
}

export interface ClosingChecklist {
  period_start: string;
  period_end: string;
  items: ChecklistItem[];
  all_resolved: boolean;
}

export interface AdjustmentLineInput {
  account_id: string;
  debit_amount: number;
  credit_amount: number;
  description: string | null;
}

export interface CreateAdjustmentInput {
  organization_id: string;
  date: string;
  description: string;
  lines: AdjustmentLineInput[];
}

export interface AdjustmentLine {
  account_code: string;
  account_name: string;
  debit_amount: number;
  credit_amount: number;
  description: string | null;
}

export interface AdjustmentEntry {
  id: string;
  entry_number: number;
  date: string;
  description: string;
  source_type: string;
  total: number;
  lines: AdjustmentLine[];
}

export type PeriodType = 'monthly' | 'annual';

export function isPeriodClosed(organizationId: string, date: string): Promise<boolean> {
  return invoke<boolean>('is_period_closed', { organizationId, date });
}

// Replies the id of the new closed period.
export function finalizeClosing(organizationId: string, periodStart: string, periodEnd: string, periodType: PeriodType): Promise<string> {
  return invoke<string>('finalize_closing', { organizationId, periodStart, periodEnd, periodType });
}

export function unlockPeriod(organizationId: string, periodStart: string, periodEnd: string): Promise<string> {
  return invoke<string>('unlock_period', { organizationId, periodStart, periodEnd });
}

export function getClosingChecklist(organizationId: string, periodStart: string, periodEnd: string): Promise<ClosingChecklist> {
  return invoke<ClosingChecklist>('get_closing_checklist', { organizationId, periodStart, periodEnd });
}

// Replies the id of the new entry, which is queued for synchronisation
// before the promise resolves.
export async function createAdjustmentEntry(input: CreateAdjustmentInput): Promise<string> {
  const id = await invoke<string>('create_adjustment_entry', { input });
  await syncEntryOf(id);
  return id;
}

export function listAdjustmentEntries(organizationId: string, periodStart: string, periodEnd: string): Promise<AdjustmentEntry[]> {
  return invoke<AdjustmentEntry[]>('list_adjustment_entries', { organizationId, periodStart, periodEnd });
}

// Replies the id of the closing entry, which is queued for synchronisation
// before the promise resolves.
export async function generateAnnualClosingEntry(organizationId: string, fiscalYear: number): Promise<string> {
  const id = await invoke<string>('generate_annual_closing_entry', { organizationId, fiscalYear });
  await syncEntryOf(id);
  return id;
}
