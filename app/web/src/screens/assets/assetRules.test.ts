import { describe, expect, it } from 'vitest';
import { assetMoney, canSaveAsset, deleteQuestion, monthlyPreview, salvageRefusal, statusLabel } from './assetRules';

describe('asset money text', () => {
  it.each([
    [208333.333, 'Rp 208.333'],
    [0.5, 'Rp 1'],
    [1234.5, 'Rp 1.235'],
    [-1500000, 'Rp -1.500.000'],
    [-0.4, 'Rp 0'],
    [0, 'Rp 0'],
  ])('%s reads %s', (amount, text) => {
    expect(assetMoney(amount)).toBe(text);
  });
});

describe('form rules', () => {
  it('previews the straight-line month: salvage for fixed assets only, nothing without a life', () => {
    expect(assetMoney(monthlyPreview('fixed', 12000000, 2000000, 48))).toBe('Rp 208.333');
    expect(monthlyPreview('prepaid', 12000000, 2000000, 48)).toBe(250000);
    expect(monthlyPreview('fixed', 12000000, 0, 0)).toBe(0);
    expect(monthlyPreview('fixed', 12000000, 0, -3)).toBe(0);
    expect(monthlyPreview('fixed', 12000000, 12000000, 48)).toBe(0);
    expect(monthlyPreview('fixed', 12000000, 20000000, 48)).toBe(0);
  });

  it.each([
    ['below the cost', 'fixed', 12000000, 2000000, null],
    ['equal to the cost', 'fixed', 12000000, 12000000, null],
    ['above the cost', 'fixed', 12000000, 20000000, 'Nilai residu melebihi nilai perolehan.'],
    ['above a cost not yet typed', 'fixed', 0, 1, 'Nilai residu melebihi nilai perolehan.'],
    ['above the cost of prepaid rent, which keeps none', 'prepaid', 12000000, 20000000, null],
  ])('a salvage value %s: %s', (_what, kind, cost, salvage, refusal) => {
    expect(salvageRefusal(kind as 'fixed' | 'prepaid', cost as number, salvage as number)).toBe(refusal);
  });

  it.each([
    ['a name, a cost and a life', 'Mobil', 1000, 1, false, true],
    ['a blank name', '   ', 1000, 12, false, false],
    ['a cost of 0', 'Mobil', 0, 12, false, false],
    ['a negative cost', 'Mobil', -5, 12, false, false],
    ['a life below 1', 'Mobil', 1000, 0, false, false],
    ['a fractional life (the back end refuses it)', 'Mobil', 1000, 1.5, false, true],
    ['while saving', 'Mobil', 1000, 12, true, false],
  ])('saving with %s: %s', (_what, name, cost, life, saving, allowed) => {
    expect(canSaveAsset(name as string, cost as number, life as number, saving as boolean)).toBe(allowed);
  });

  it('names statuses and asks before deleting', () => {
    expect(statusLabel('active')).toBe('Aktif');
    expect(statusLabel('fully_depreciated')).toBe('Selesai');
    expect(statusLabel('disposed')).toBe('disposed');
    expect(deleteQuestion('Mobil')).toBe(
      'Hapus "Mobil"?\n\nSemua jurnal penyusutan/amortisasi yang sudah dibuat untuk aset ini akan dibatalkan (reversal). Tindakan ini tidak bisa dibatalkan.',
    );
  });
});
