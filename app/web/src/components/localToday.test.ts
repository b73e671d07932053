import { afterEach, describe, expect, it, vi } from 'vitest';
import { localToday } from './localToday';

afterEach(() => vi.unstubAllEnvs());

describe('localToday', () => {
  it.each([
    // Before 07:00 in Jakarta the UTC day is still yesterday.
    { zone: 'Asia/Jakarta', at: '2026-12-17T18:44:00Z', ahead: 0, today: '2026-12-18' },
    { zone: 'Asia/Jakarta', at: '2025-03-31T23:30:00Z', ahead: 0, today: '2025-04-01' },
    { zone: 'Asia/Jakarta', at: '2025-12-31T17:00:00Z', ahead: 0, today: '2026-01-01' },
    { zone: 'Asia/Jakarta', at: '2025-03-31T16:59:59Z', ahead: 0, today: '2025-03-31' },
    { zone: 'UTC', at: '2026-12-17T18:44:00Z', ahead: 0, today: '2026-12-17' },
    // West of UTC the local day ends later.
    { zone: 'America/Los_Angeles', at: '2025-04-01T05:00:00Z', ahead: 0, today: '2025-03-31' },
    // Days ahead are calendar days, across a month, a year and a leap day.
    { zone: 'Asia/Jakarta', at: '2025-03-14T23:30:00Z', ahead: 30, today: '2025-04-14' },
    { zone: 'Asia/Jakarta', at: '2025-12-15T18:00:00Z', ahead: 30, today: '2026-01-15' },
    { zone: 'Asia/Jakarta', at: '2024-01-31T03:00:00Z', ahead: 29, today: '2024-02-29' },
    // The day summer time begins has 23 hours and is still one day: 23:30 on
    // 8 March and 24 hours on is already 10 March.
    { zone: 'America/Los_Angeles', at: '2025-03-09T07:30:00Z', ahead: 1, today: '2025-03-09' },
  ])('in $zone at $at, $ahead days on is $today', ({ zone, at, ahead, today }) => {
    vi.stubEnv('TZ', zone);
    expect(localToday(ahead, new Date(at))).toBe(today);
  });

  it('reads the clock when no instant is given', () => {
    vi.stubEnv('TZ', 'Pacific/Kiritimati');
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      vi.setSystemTime(new Date('2025-06-30T11:00:00Z'));
      expect(localToday()).toBe('2025-07-01');
      expect(localToday(30)).toBe('2025-07-31');
    } finally {
      vi.useRealTimers();
    }
  });
});
