import { describe, expect, it } from 'vitest';
import { DAY_OPTIONS, canSave, firstOfMonth } from './scheduledRules';

describe('recurring form rules', () => {
  it('offers the days 1 to 28 only', () => {
    expect(DAY_OPTIONS[0]).toBe(1);
    expect(DAY_OPTIONS.at(-1)).toBe(28);
    expect(DAY_OPTIONS).toHaveLength(28);
  });

  it.each([
    { now: new Date(2025, 2, 15, 10), start: '2025-03-01' },
    { now: new Date(2024, 11, 31, 23, 59), start: '2024-12-01' },
    { now: new Date(2025, 0, 1, 0, 5), start: '2025-01-01' },
  ])('starts on the first of the local month: $start', ({ now, start }) => {
    expect(firstOfMonth(now)).toBe(start);
  });

  it.each([
    { description: 'Listrik', amount: 1, saving: false, ok: true },
    { description: '   ', amount: 1, saving: false, ok: true },
    { description: '', amount: 1, saving: false, ok: false },
    { description: 'Listrik', amount: 0, saving: false, ok: false },
    { description: 'Listrik', amount: -5, saving: false, ok: false },
    { description: 'Listrik', amount: 1, saving: true, ok: false },
  ])('saving "$description" with $amount allowed: $ok', ({ description, amount, saving, ok }) => {
    expect(canSave(description, amount, saving)).toBe(ok);
  });
});
