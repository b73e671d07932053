// Fixed assets and prepaid rent as the closing screen needs them.
import { invoke } from './bridge';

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

// Replies "{} jurnal penyusutan berhasil dibuat.".
export function runDepreciation(organizationId: string, upToDate: string): Promise<string> {
  return invoke<string>('run_depreciation', { organizationId, upToDate });
}

export function listBillsNeedingAmortization(organizationId: string, periodStart: string, periodEnd: string): Promise<BillNeedingAmortization[]> {
  return invoke<BillNeedingAmortization[]>('list_bills_needing_amortization', { organizationId, periodStart, periodEnd });
}

export function createFixedAsset(input: CreateAssetInput): Promise<FixedAsset> {
  return invoke<FixedAsset>('create_fixed_asset', { input });
}
