import { afterAll, describe, expect, it, vi } from 'vitest';

// Results depend on the zone; the whole file runs in Jakarta time.
vi.stubEnv('TZ', 'Asia/Jakarta');
afterAll(() => {
  vi.unstubAllEnvs();
});
const { formatDateTime } = await import('./formatDateTime');

describe('formatDateTime', () => {
  it.each([
    ['2025-01-05T07:05:00+00:00', '05 Jan 2025 14.05'],
    ['2025-01-05T07:05:00.123456+00:00', '05 Jan 2025 14.05'],
    ['2024-12-31T17:30:00Z', '01 Jan 2025 00.30'],
    ['2025-08-17T23:59:00+07:00', '17 Agu 2025 23.59'],
  ])('%s reads %s in Jakarta', (stamp, expected) => {
    expect(formatDateTime(stamp)).toBe(expected);
  });

  it.each(['', 'bukan tanggal', '2025-13-45'])('returns %j unchanged', (text) => {
    expect(formatDateTime(text)).toBe(text);
  });
});
