// The one pull request of the gate, the settings and the cycle: its reply
// bounded as it arrives, each limit in the user's words, nothing applied
// after a refusal.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../test/bridgeFake';
import { pullRecords } from './cloudPull';

let bridge: FakeBridge;
let fetchMock: ReturnType<typeof vi.fn>;

const request = { url: 'https://cloud.bukira.test/sync/pull', authorization: 'Bearer tok', organizationId: 'org-1', since: 'T0' };
const records = { entities: [{ entity_type: 'contact', entity_id: 'c1', action: 'create', data: {}, timestamp: 't' }], server_time: 'T1' };
const bytes = (text: string) => new TextEncoder().encode(text);

const never = () => new Promise<never>(() => undefined);

// A body fed piece by piece, each after the one before by `every` ms: bytes,
// an error that breaks the connection, or silence from then on. `fed` tells
// how many pieces were asked for, `cancelled` whether the reader gave up.
type Piece = Uint8Array | Error | 'silence';
function feed(pieces: Piece[], every = 0) {
  const state = { fed: 0, cancelled: false };
  const body = new ReadableStream<Uint8Array>({
    async pull(controller) {
      const index = state.fed++;
      if (index > 0 && every > 0) await new Promise((resolve) => setTimeout(resolve, every));
      const piece = pieces[index];
      if (piece === undefined) controller.close();
      else if (piece === 'silence') await never();
      else if (piece instanceof Error) controller.error(piece);
      else controller.enqueue(piece);
    },
    cancel() {
      state.cancelled = true;
    },
  });
  return { state, response: new Response(body, { status: 200 }) };
}

beforeEach(() => {
  bridge = installFakeBridge({ apply_remote_changes: () => ({ applied: 1, skipped: 0, errors: [] }) });
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('a pull within its limits', () => {
  it('sends the request and applies the reply as it came', async () => {
    fetchMock.mockResolvedValue(feed([bytes('{"entities":'), bytes(`${JSON.stringify(records.entities)},"server_time":"T1"}`)]).response);
    const outcome = await pullRecords(request);
    expect(outcome).toEqual({ ok: true, value: { result: { applied: 1, skipped: 0, errors: [] }, serverTime: 'T1' } });
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe(request.url);
    expect(init).toMatchObject({ method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok' } });
    expect(JSON.parse(init.body)).toEqual({ organization_id: 'org-1', since: 'T0' });
    expect(bridge.argsOf('apply_remote_changes')).toEqual([{ organizationId: 'org-1', input: records }]);
  });

  it('gives a reply outside 2xx as its status and text', async () => {
    fetchMock.mockResolvedValue(new Response('token kedaluwarsa', { status: 401 }));
    expect(await pullRecords(request)).toEqual({ ok: false, status: 401, text: 'token kedaluwarsa' });
    expect(bridge.argsOf('apply_remote_changes')).toEqual([]);
  });

  // The limits watch the server only: a whole book takes the engine longer
  // than the stall limit to apply.
  it('keeps no limit once the reply is in, however long the apply takes', async () => {
    vi.useFakeTimers();
    bridge.on('apply_remote_changes', () => new Promise((resolve) => setTimeout(() => resolve({ applied: 1, skipped: 0, errors: [] }), 40 * 60_000)));
    fetchMock.mockResolvedValue(new Response(JSON.stringify(records), { status: 200 }));
    const outcome = pullRecords(request);
    await vi.advanceTimersByTimeAsync(40 * 60_000);
    await expect(outcome).resolves.toMatchObject({ ok: true, value: { serverTime: 'T1' } });
  });
});

describe('a pull past its limits', () => {
  it('refuses a reply at 256 MB as its pieces arrive, not once it is all in', async () => {
    // The worker would read a copy of every piece; this one reads nothing.
    vi.stubGlobal('Worker', class { onmessage = null; onerror = null; postMessage() {} terminate() {} });
    const piece = new Uint8Array(64 * 1024 * 1024);
    const { state, response } = feed(Array.from({ length: 8 }, () => piece));
    fetchMock.mockResolvedValue(response);
    await expect(pullRecords(request)).rejects.toThrow(/^jawaban server melebihi batas 256 MB$/);
    expect(state.fed).toBeLessThanOrEqual(6);
    expect(state.cancelled).toBe(true);
    expect(bridge.argsOf('apply_remote_changes')).toEqual([]);
  });

  it.each([
    { name: 'a server silent before it answers', reply: never, waits: [59_999, 1], text: 'jawaban server terhenti selama 60 detik' },
    {
      // Each piece starts the stall limit afresh: the second comes 59 s
      // after the first, and 60 s of silence after it end the pull.
      name: 'a server that stops in the middle of its reply',
      reply: async () => feed([bytes('{"entities":['), bytes('{}'), 'silence'], 59_000).response,
      waits: [59_000, 59_999, 1],
      text: 'jawaban server terhenti selama 60 detik',
    },
    {
      name: 'a server still sending at the deadline',
      reply: async () => feed(Array.from({ length: 100 }, () => bytes(' ')), 30_000).response,
      waits: [30 * 60_000 - 1, 1],
      text: 'jawaban server tidak selesai dalam 30 menit',
    },
  ])('ends $name in the user\'s words, and applies nothing', async ({ reply, waits, text }) => {
    vi.useFakeTimers();
    fetchMock.mockImplementation(reply);
    const outcome = pullRecords(request);
    const settled = vi.fn();
    outcome.then(settled, settled);
    for (const ms of waits) {
      expect(settled).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(ms);
    }
    await expect(outcome).rejects.toThrow(new RegExp(`^${text}$`));
    expect((fetchMock.mock.calls[0][1] as RequestInit).signal?.aborted).toBe(true);
    expect(bridge.argsOf('apply_remote_changes')).toEqual([]);
  });

  it.each([
    { name: 'a connection that cannot be made or is reset', reply: () => Promise.reject(new TypeError('Load failed')), text: 'server tidak dapat dihubungi' },
    {
      name: 'a reply broken off in the middle',
      reply: async () => feed([bytes('{"entities":['), new TypeError('Load failed')]).response,
      text: 'sambungan ke server terputus',
    },
  ])('fails $name in the user\'s words, and applies nothing', async ({ reply, text }) => {
    fetchMock.mockImplementation(reply);
    await expect(pullRecords(request)).rejects.toThrow(new RegExp(`^${text}$`));
    expect(bridge.argsOf('apply_remote_changes')).toEqual([]);
  });
});
