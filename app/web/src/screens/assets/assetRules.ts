// Rules of the fixed assets screen: its money text, the form's preview and
// checks, and the texts of a status and of the delete question.
import { formatRupiah } from '../../components/money';

export type AssetKind = 'fixed' | 'prepaid';

export const ASSET_CATEGORIES: { value: string; label: string }[] = [
  { value: 'equipment', label: 'Peralatan' },
  { value: 'vehicle', label: 'Kendaraan' },
  { value: 'building', label: 'Bangunan' },
  { value: 'furniture', label: 'Furnitur' },
  { value: 'other', label: 'Lainnya' },
];

// Prepaid rent always carries this category.
export const RENT_CATEGORY = 'rent';

// "Rp 208.333": whole rupiah, halves rounded upwards; a negative amount keeps
// its sign after "Rp ".
export function assetMoney(amount: number): string {
  const whole = Math.round(amount);
  return formatRupiah(whole === 0 ? 0 : whole);
}

// The straight-line amount the form previews: prepaid rent is used up whole,
// a fixed asset down to its salvage value. A salvage value above the cost,
// refused under its field, previews nothing rather than a negative month.
export function monthlyPreview(kind: AssetKind, cost: number, salvage: number, lifeMonths: number): number {
  if (!(lifeMonths > 0)) return 0;
  return (kind === 'prepaid' ? cost : Math.max(cost - salvage, 0)) / lifeMonths;
}

export const SALVAGE_ABOVE_COST_MESSAGE = 'Nilai residu melebihi nilai perolehan.';

// Why a fixed asset's salvage value cannot be saved: above the cost the asset
// would depreciate upwards, which the books refuse too. Prepaid rent has none.
export function salvageRefusal(kind: AssetKind, cost: number, salvage: number): string | null {
  return kind === 'fixed' && salvage > cost ? SALVAGE_ABOVE_COST_MESSAGE : null;
}

export function canSaveAsset(name: string, cost: number, lifeMonths: number, saving: boolean): boolean {
  return !saving && name.trim() !== '' && cost > 0 && lifeMonths >= 1;
}

export function statusLabel(status: string): string {
  if (status === 'active') return 'Aktif';
  if (status === 'fully_depreciated') return 'Selesai';
  return status;
}

export function deleteQuestion(name: string): string {
  return `Hapus "${name}"?\n\nSemua jurnal penyusutan/amortisasi yang sudah dibuat untuk aset ini akan dibatalkan (reversal). Tindakan ini tidak bisa dibatalkan.`;
}
