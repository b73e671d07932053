import { describe, expect, it } from 'vitest';
import { balanceState, entryLines, sideHints, suggestionTarget, type FormLine } from './journalRules';

const line = (id: number, accountId: string, debit = 0, credit = 0): FormLine => ({ id, accountId, description: '', debit, credit });

describe('balance line', () => {
  it.each([
    { debit: 100000, credit: 100000, kind: 'balanced', text: '✓ Seimbang' },
    { debit: 100000, credit: 99999, kind: 'unbalanced', text: '✕ Selisih: Rp 1' },
    { debit: 1500000, credit: 250000, kind: 'unbalanced', text: '✕ Selisih: Rp 1.250.000' },
    { debit: 0, credit: 50, kind: 'unbalanced', text: '✕ Selisih: Rp 50' },
    { debit: 0, credit: 0, kind: 'empty', text: 'Masukkan nilai debit dan kredit' },
    { debit: 0.1 + 0.2, credit: 0.3, kind: 'balanced', text: '✓ Seimbang' },
    { debit: 100.01, credit: 100, kind: 'unbalanced', text: '✕ Selisih: Rp 0,01' },
    { debit: 1000000, credit: 999999.99, kind: 'unbalanced', text: '✕ Selisih: Rp 0,01' },
  ])('debit $debit, credit $credit: $text', ({ debit, credit, kind, text }) => {
    expect(balanceState({ debit, credit })).toEqual({ kind, text });
  });
});

describe('side hints', () => {
  it.each([
    { code: '4-1000', debit: 5, credit: 0, hints: { debit: 'Saran: isi di Kredit', credit: null } },
    { code: '2-1000', debit: 5, credit: 0, hints: { debit: 'Saran: isi di Kredit', credit: null } },
    { code: '3-1000', debit: 5, credit: 0, hints: { debit: 'Saran: isi di Kredit', credit: null } },
    { code: '1-1000', debit: 0, credit: 5, hints: { debit: null, credit: 'Saran: isi di Debit' } },
    { code: '5-1002', debit: 0, credit: 5, hints: { debit: null, credit: 'Saran: isi di Debit' } },
    { code: '1-1000', debit: 5, credit: 0, hints: { debit: null, credit: null } },
    { code: '4-1000', debit: 0, credit: 5, hints: { debit: null, credit: null } },
    { code: undefined, debit: 5, credit: 5, hints: { debit: null, credit: null } },
  ])('$code with debit $debit and credit $credit', ({ code, debit, credit, hints }) => {
    expect(sideHints(code, debit, credit)).toEqual(hints);
  });
});

describe('lines sent on saving', () => {
  it('keeps the lines with an account and an amount, in form order', () => {
    const lines = [line(1, 'a', 100), line(2, '', 0, 100), line(3, 'b', 0, 100), line(4, 'c')];
    expect(entryLines(lines)).toEqual([
      { account_id: 'a', debit_amount: 100, credit_amount: 0 },
      { account_id: 'b', debit_amount: 0, credit_amount: 100 },
    ]);
  });
});

describe('line chosen for an account suggestion', () => {
  it.each([
    { name: 'debit takes the first open line without a credit', lines: [line(1, '', 0, 5), line(2, '')], position: 'debit', index: 1 },
    { name: 'debit falls back to the first open line', lines: [line(1, '', 0, 5), line(2, 'x')], position: 'debit', index: 0 },
    { name: 'kredit skips the first line', lines: [line(1, ''), line(2, '')], position: 'kredit', index: 1 },
    { name: 'kredit skips lines with a debit', lines: [line(1, 'x'), line(2, '', 9), line(3, '')], position: 'kredit', index: 2 },
    { name: 'kredit falls back to the first open line', lines: [line(1, ''), line(2, 'x')], position: 'kredit', index: 0 },
    { name: 'no position takes the first open line', lines: [line(1, 'x'), line(2, '')], position: null, index: 1 },
    { name: 'nothing when every line has an account', lines: [line(1, 'x'), line(2, 'y')], position: 'debit', index: -1 },
  ])('$name', ({ lines, position, index }) => {
    expect(suggestionTarget(lines, position)).toBe(index);
  });
});
