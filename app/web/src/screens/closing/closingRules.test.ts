import { describe, expect, it } from 'vitest';
import {
  adjustmentTotals,
  depreciationUpTo,
  isBalanced,
  monthlyEstimate,
  nextLineId,
  notClosableYet,
  periodBounds,
  setLineAmount,
  usableAdjustmentLines,
  type AdjustmentFormLine,
} from './closingRules';

describe('period of a month', () => {
  it.each([
    { year: 2025, month: 3, start: '2025-03-01', end: '2025-03-31' },
    { year: 2024, month: 2, start: '2024-02-01', end: '2024-02-29' },
    { year: 2025, month: 2, start: '2025-02-01', end: '2025-02-28' },
    { year: 2000, month: 2, start: '2000-02-01', end: '2000-02-29' },
    { year: 1900, month: 2, start: '1900-02-01', end: '1900-02-28' },
    { year: 2025, month: 4, start: '2025-04-01', end: '2025-04-30' },
    { year: 2025, month: 12, start: '2025-12-01', end: '2025-12-31' },
    { year: 0, month: 1, start: '0-01-01', end: '0-01-31' },
  ])('$month/$year runs $start to $end', ({ year, month, start, end }) => {
    expect(periodBounds(year, month)).toEqual({ start, end });
  });

  it('never lets consecutive months share a day', () => {
    for (const year of [2023, 2024]) {
      for (let month = 1; month < 12; month++) {
        const last = new Date(`${periodBounds(year, month).end}T00:00:00Z`);
        const next = new Date(`${periodBounds(year, month + 1).start}T00:00:00Z`);
        expect(next.getTime() - last.getTime()).toBe(86_400_000);
      }
    }
  });

  it.each([
    { year: 2025, month: 3, upTo: '2025-04-01' },
    { year: 2025, month: 11, upTo: '2025-12-01' },
    { year: 2025, month: 12, upTo: '2026-01-01' },
  ])('runs the depreciation of $month/$year up to $upTo', ({ year, month, upTo }) => {
    expect(depreciationUpTo(year, month)).toBe(upTo);
  });

  it.each([
    { name: 'a month that ended yesterday', end: '2025-03-31', today: '2025-04-01', text: null },
    { name: 'a month ending today', end: '2025-03-31', today: '2025-03-31', text: 'Periode ini baru dapat ditutup mulai 1 April 2025.' },
    { name: 'the running month', end: '2025-03-31', today: '2025-03-15', text: 'Periode ini baru dapat ditutup mulai 1 April 2025.' },
    { name: 'December', end: '2026-12-31', today: '2026-12-01', text: 'Periode ini baru dapat ditutup mulai 1 Januari 2027.' },
    { name: 'a leap February', end: '2028-02-29', today: '2027-06-10', text: 'Periode ini baru dapat ditutup mulai 1 Maret 2028.' },
  ])('closes $name only after it ends', ({ end, today, text }) => {
    expect(notClosableYet(end, today)).toBe(text);
  });
});

const line = (id: number, accountId: string, debit: number, credit: number): AdjustmentFormLine => ({ id, accountId, debit, credit });

describe('adjustment lines', () => {
  it.each([
    { name: 'a debit above 0 clears the credit', side: 'debit', value: 500, after: { debit: 500, credit: 0 } },
    { name: 'a debit of 0 leaves the credit', side: 'debit', value: 0, after: { debit: 0, credit: 300 } },
    { name: 'a credit above 0 keeps a zero debit', side: 'credit', value: 700, after: { debit: 0, credit: 700 } },
  ] as const)('$name', ({ side, value, after }) => {
    expect(setLineAmount(line(1, 'a', 0, 300), side, value)).toMatchObject(after);
  });

  it('counts lines without an account in the totals but does not send them', () => {
    const lines = [line(1, 'a', 100, 0), line(2, '', 0, 100), line(3, 'b', 0, 0)];
    expect(adjustmentTotals(lines)).toEqual({ debit: 100, credit: 100 });
    expect(isBalanced(adjustmentTotals(lines))).toBe(true);
    expect(usableAdjustmentLines(lines).map((l) => l.id)).toEqual([1]);
  });

  it.each([
    { debit: 100, credit: 100, balanced: true },
    { debit: 100, credit: 100.02, balanced: false },
    { debit: 100, credit: 100.01, balanced: false },
    { debit: 0.1 + 0.2, credit: 0.3, balanced: true },
    { debit: 0, credit: 0, balanced: false },
  ])('debit $debit against credit $credit balanced: $balanced', ({ debit, credit, balanced }) => {
    expect(isBalanced({ debit, credit })).toBe(balanced);
  });

  it('numbers a new line one above the largest', () => {
    expect(nextLineId([line(1, '', 0, 0), line(7, '', 0, 0), line(3, '', 0, 0)])).toBe(8);
  });
});

describe('monthly estimate of a purchase', () => {
  it.each([
    { total: 24_000_000, months: 24, estimate: 1_000_000 },
    { total: 100_000_000, months: 24, estimate: 4_166_667 },
    { total: 5_000, months: 0, estimate: 0 },
    { total: 5_000, months: -2, estimate: 0 },
  ])('$total over $months months', ({ total, months, estimate }) => {
    expect(monthlyEstimate(total, months)).toBe(estimate);
  });
});
