// Fixed assets and prepaid rent: the register, the depreciation run and its
// schedule, and the bills that still wait for an asset record.
import { accountCreated, accountsAddedBy } from './accounts';
import { invoke } from './bridge';
import { runEntryChanges, withRemovedEntries } from './journalSync';
import { queueSyncAll, syncQueueActive } from './syncQueue';

export interface BillNeedingAmortization {
  bill_id: string;
  bill_number: string;
  date: string;
  category: string;
  total_amount: number;
}

export interface CreateAssetInput {
  organization_id: string;
  name: string;
  category: string;
  acquisition_date: string;
  acquisition_cost: number;
  useful_life_months: number;
  depreciation_method?: string | null;
  salvage_value?: number | null;
  asset_type?: string | null;
  source_bill_id?: string | null;
  notes?: string | null;
}

export interface FixedAsset {
  id: string;
  organization_id: string;
  name: string;
  asset_code: string;
  category: string;
  acquisition_date: string;
  acquisition_cost: number;
  useful_life_months: number;
  depreciation_method: string;
  salvage_value: number;
  status: string;
  asset_type: string;
  source_bill_id: string | null;
  notes: string | null;
  created_at: string;
}

// Resolves with its sentence, "{} jurnal penyusutan berhasil dibuat.". The
// accounts the run added and then the entries it posted, taken after it, are
// queued for synchronisation, in one write, before the promise resolves.
export async function runDepreciation(organizationId: string, upToDate: string): Promise<string> {
  const depreciate = () => invoke<string>('run_depreciation', { organizationId, upToDate });
  const { result: message, added } = syncQueueActive()
    ? await accountsAddedBy(organizationId, depreciate)
    : { result: await depreciate(), added: [] };
  queueSyncAll([...(added ?? []).map(accountCreated), ...(await runEntryChanges(organizationId, 'depreciation'))]);
  return message;
}

export function listBillsNeedingAmortization(organizationId: string, periodStart: string, periodEnd: string): Promise<BillNeedingAmortization[]> {
  return invoke<BillNeedingAmortization[]>('list_bills_needing_amortization', { organizationId, periodStart, periodEnd });
}

export function createFixedAsset(input: CreateAssetInput): Promise<FixedAsset> {
  return invoke<FixedAsset>('create_fixed_asset', { input });
}

export interface FixedAssetSummary {
  asset: FixedAsset;
  total_depreciation: number;
  book_value: number;
  monthly_depreciation: number;
}

export interface UpdateAssetInput {
  id: string;
  name: string;
  category: string;
  useful_life_months: number;
  salvage_value?: number | null;
  notes?: string | null;
}

export interface AssetDepreciationEntry {
  period_date: string;
  amount: number;
  // false for a month whose period was closed when the run reached it.
  posted: boolean;
}

export function listFixedAssets(organizationId: string): Promise<FixedAssetSummary[]> {
  return invoke<FixedAssetSummary[]>('list_fixed_assets', { organizationId });
}

export function updateFixedAsset(input: UpdateAssetInput): Promise<null> {
  return invoke<null>('update_fixed_asset', { input });
}

// Removes the asset with its depreciation or amortisation entries and
// schedule; the removed entries are queued as deletions before the promise
// resolves. Only an asset with a posted month has entries to remove, and
// finding them reads the whole journal's ids twice.
export async function deleteFixedAsset(assetId: string, organizationId: string): Promise<null> {
  const remove = () => invoke<null>('delete_fixed_asset', { assetId });
  if (!syncQueueActive()) return remove();
  const posted = await listAssetDepreciation(assetId).then(
    (months) => months.some((month) => month.posted),
    () => true,
  );
  return posted ? withRemovedEntries(organizationId, remove) : remove();
}

export function listAssetDepreciation(assetId: string): Promise<AssetDepreciationEntry[]> {
  return invoke<AssetDepreciationEntry[]>('list_asset_depreciation', { assetId });
}
