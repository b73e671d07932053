import { describe, expect, it } from 'vitest';
import { todayUtc } from './todayUtc';

describe('today', () => {
  it.each([
    { at: '2025-03-10T23:30:00Z', today: '2025-03-10' },
    { at: '2025-03-31T23:30:00-07:00', today: '2025-04-01' },
    { at: '2025-04-01T05:00:00+07:00', today: '2025-03-31' },
    { at: '2025-03-31T18:00:00-07:00', today: '2025-04-01' },
    { at: '2025-04-01T01:00:00+07:00', today: '2025-03-31' },
  ])('is the UTC calendar day, not the local one: $at is $today', ({ at, today }) => {
    expect(todayUtc(new Date(at))).toBe(today);
  });
});
