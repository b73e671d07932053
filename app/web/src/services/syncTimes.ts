// The times the synchronisation keeps in browser storage: of the last cycle
// that pushed, of the cloud at the last pull (and so where the next pull
// starts), since when the cycles have not pulled, and the last pull's time
// when the books were wiped after it. A storage too full to keep one of
// them fails nothing: the cycles go on, and the card says less.

const LAST_SYNC_KEY = 'bukira-last-sync';
const LAST_PULL_KEY = 'bukira-last-pull';
// When the cycles began to end without a pull; gone at the next pull.
const PULL_FAILED_KEY = 'bukira-pull-failed-since';
// The time of the last pull when the books were wiped since: the next pull
// asks from that time itself.
const WIPED_KEY = 'bukira-pull-wiped-at';

export const EPOCH = '1970-01-01T00:00:00Z';

// A pull asks for what arrived from a minute before the cloud's time of the
// last pull, not from that time. A cloud stamps each record with its clock:
// a record stamped in the millisecond of a pull's `server_time`, or behind it
// (a clock set back, a push stamped before a pull and stored after it),
// would otherwise never come to this installation. A minute is far more
// than a synchronised clock is corrected by or a push takes to be stored,
// and far less than the five minutes between cycles, so a cycle takes again
// only what arrived in the minute before the last pull; a record applied
// twice leaves the books as it left them the first time.
export const PULL_OVERLAP_MS = 60_000;

// A time in the form of RFC 3339 (the web view's reader takes many a text
// for a time).
const ISO_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$/i;

// The `since` of the next pull: the stored time of the last one less the
// overlap, never before the beginning of time; a stored text that is no
// time (a cloud's own cursor) goes as stored, and so does the time of a
// pull after which the books were wiped (`wipedAt`), so that what it
// brought stays wiped.
export function pullSince(stored: string | null, wipedAt: string | null = null): string {
  if (!stored) return EPOCH;
  if (stored === wipedAt) return stored;
  const time = ISO_TIME.test(stored) ? Date.parse(stored) : Number.NaN;
  if (Number.isNaN(time)) return stored;
  return time - PULL_OVERLAP_MS <= 0 ? EPOCH : new Date(time - PULL_OVERLAP_MS).toISOString();
}

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // Kept as it was.
  }
}

// The cloud's time at the last pull, as its reply gave it.
export const lastPull = (): string | null => read(LAST_PULL_KEY);

export const booksWipedAt = (): string | null => read(WIPED_KEY);

// A pull whose reply carried the cloud's time has applied what it brought.
// Throws when the storage cannot keep it: the same period is asked for again.
export function storeLastPull(serverTime: string): void {
  localStorage.setItem(LAST_PULL_KEY, serverTime);
  write(WIPED_KEY, null);
}

// A push went up (a cycle's, then its pull ran; or the settings' full push).
export function storeLastSync(): void {
  write(LAST_SYNC_KEY, new Date().toISOString());
}

// A cycle ended, having pulled or not: since when the cycles have not
// pulled is kept from the first that did not, until one does.
export function pullEnded(pulled: boolean): void {
  if (pulled) write(PULL_FAILED_KEY, null);
  else if (read(PULL_FAILED_KEY) === null) write(PULL_FAILED_KEY, new Date().toISOString());
}

// The books' data was wiped (a reset, a scenario loaded or the demo
// removed): what the last pull brought must not come back with the next,
// which therefore asks from that pull's time, not a minute before it.
export function booksWiped(): void {
  const last = lastPull();
  if (last) write(WIPED_KEY, last);
}

// What the settings' status lines read of the times.
export function syncTimes(): { lastSync: string | null; lastPull: string | null; pullFailedSince: string | null } {
  return { lastSync: read(LAST_SYNC_KEY), lastPull: lastPull(), pullFailedSince: read(PULL_FAILED_KEY) };
}
