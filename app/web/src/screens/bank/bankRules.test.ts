import { describe, expect, it } from 'vitest';
import {
  amountsMatch,
  balanceLine,
  chartOptions,
  dayDistance,
  differenceQuestion,
  importHeadline,
  importWarns,
  moneyText,
  rankCandidates,
  splitSkippedLines,
  unreadLines,
} from './bankRules';
import { defaultAccounts } from '../../test/bridgeFake';
import type { JournalEntry } from '../../services/journal';
import type { BankTransaction } from '../../services/bank';

function entry(number: number, date: string, debit: number): JournalEntry {
  return {
    id: `je-${number}`,
    organization_id: 'org-1',
    entry_number: number,
    date,
    description: `Jurnal ${number}`,
    source_type: 'manual',
    source_id: null,
    lines: [
      { id: 'a', account_id: 'x', account_name: null, account_code: null, debit_amount: debit / 2, credit_amount: 0, description: null },
      { id: 'b', account_id: 'y', account_name: null, account_code: null, debit_amount: debit / 2, credit_amount: 0, description: null },
      { id: 'c', account_id: 'z', account_name: null, account_code: null, debit_amount: 0, credit_amount: debit, description: null },
    ],
    is_voided: false,
    warnings: [],
    created_at: '',
  };
}

const line = (amount: number, date = '2025-03-10'): BankTransaction => ({
  id: 'bt-1',
  bank_account_id: 'ba-1',
  date,
  description: 'Transfer',
  amount,
  reconciled: false,
  import_batch_id: null,
});

describe('bank rules', () => {
  it('writes money with its sign before Rp', () => {
    expect(moneyText(500000)).toBe('+Rp 500.000');
    expect(moneyText(0)).toBe('+Rp 0');
    expect(moneyText(-250000.5)).toBe('-Rp 250.000,5');
  });

  it('offers only cash and bank accounts of the chart', () => {
    expect(chartOptions(defaultAccounts).map((a) => a.code)).toEqual(['1-1000', '1-2000']);
  });

  it('matches amounts within one rupiah of the absolute line amount', () => {
    expect(amountsMatch(250000, -250000)).toBe(true);
    expect(amountsMatch(250000.99, 250001.98)).toBe(true);
    expect(amountsMatch(250000, 250000.99)).toBe(true);
    expect(amountsMatch(250000, 250001)).toBe(false);
  });

  it('counts whole calendar days, also across months and years', () => {
    expect(dayDistance('2025-03-01', '2025-02-28')).toBe(1);
    expect(dayDistance('2024-12-31', '2025-01-01')).toBe(1);
    expect(dayDistance('2024-02-31', '2024-03-02')).toBe(0);
    expect(dayDistance('bad', '2024-03-02')).toBe(Number.POSITIVE_INFINITY);
  });

  it('ranks amount matches first, then the nearest date, keeping the list order among equals', () => {
    const entries = [
      entry(30, '2025-03-20', 100),
      entry(29, '2025-03-11', 250000),
      entry(28, '2025-03-09', 250000),
      entry(27, '2025-03-10', 999),
      entry(26, '2025-01-01', 250000.5),
    ];
    const ranked = rankCandidates(entries, line(-250000));
    expect(ranked.map((c) => [c.entry.entry_number, c.matches])).toEqual([
      [29, true],
      [28, true],
      [26, true],
      [27, false],
      [30, false],
    ]);
    expect(ranked[0].total).toBe(250000);
  });

  it('shows at most fifteen candidates', () => {
    const entries = Array.from({ length: 20 }, (_, i) => entry(20 - i, '2025-03-10', 1));
    expect(rankCandidates(entries, line(5))).toHaveLength(15);
  });

  it('never ranks a voided entry or a reversal', () => {
    const voided = { ...entry(3, '2025-03-10', 250000), is_voided: true, source_type: 'voided' };
    const reversal = { ...entry(4, '2025-03-10', 250000), source_type: 'reversal' };
    const ranked = rankCandidates([reversal, voided, entry(2, '2025-03-01', 250000), entry(1, '2025-03-10', 1)], line(-250000));
    expect(ranked.map((c) => c.entry.entry_number)).toEqual([2, 1]);
  });

  it('tells what an import stored, and warns where it left a movement out', () => {
    const result = {
      imported_count: 2,
      skipped_count: 3,
      transactions: [],
      skipped_lines: [
        { line: 1, reason: 'keterangan di atas tabel, bukan mutasi', kind: 'no_movement' as const },
        { line: 7, reason: 'tidak ada jumlah', kind: 'movement' as const },
        { line: 8, reason: 'sudah diimpor', kind: 'already_imported' as const },
      ],
      not_imported_count: 1,
      already_imported_count: 1,
      balance: { opening_balance: 0, closing_balance: -1500.5 },
    };
    // A movement left out is never a success, whatever was stored beside it.
    expect(importWarns(result)).toBe(true);
    expect(importHeadline(result)).toBe('⚠ 2 transaksi diimpor, 1 mutasi tidak diimpor');
    expect(importHeadline({ ...result, imported_count: 0 })).toBe('⚠ Tidak ada mutasi baru, 1 mutasi tidak diimpor');
    const whole = { ...result, not_imported_count: 0 };
    expect(importWarns(whole)).toBe(false);
    expect(importHeadline(whole)).toBe('✓ Berhasil impor 2 transaksi (3 baris dilewati)');
    expect(importHeadline({ ...whole, imported_count: 0, already_imported_count: 4 })).toBe('Tidak ada mutasi baru: 4 mutasi sudah diimpor sebelumnya');
    const { unread, others } = splitSkippedLines(result.skipped_lines);
    expect(unread.map((l) => l.line)).toEqual([7]);
    expect(others.map((l) => l.line)).toEqual([1, 8]);
    expect(unreadLines(1, unread)).toEqual(['Baris 7: tidak ada jumlah']);
    const more = [7, 9].map((line) => ({ line, reason: 'tidak ada jumlah', kind: 'movement' as const }));
    expect(unreadLines(5, more)).toEqual(['Baris 7: tidak ada jumlah', 'Baris 9: tidak ada jumlah', '… dan 3 baris lain']);
    expect(balanceLine(result.balance)).toBe('✓ Saldo di file cocok dengan mutasinya: saldo awal +Rp 0, saldo akhir -Rp 1.500,5');
  });

  it('asks with both amounts in Indonesian notation', () => {
    expect(differenceQuestion(250000, -249000)).toBe(
      'Jumlah jurnal (Rp 250.000) berbeda dengan transaksi bank (Rp 249.000).\n\nTetap cocokkan?',
    );
  });
});
