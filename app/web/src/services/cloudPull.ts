// The pull of records from the cloud service, the one request the organisation
// gate's take-over, the settings' full pull and the synchronisation cycle all
// send, and the application of its reply.
//
// The reply is bounded as it arrives, by the limits the engine's HTTP client
// keeps for a whole book and in its words: past 256 MB (as decoded: the web
// view hands a gzip body over expanded) it is refused at once, a server
// silent for 60 seconds ends it, and so does one still sending after 30
// minutes.
//
// Its text goes to the engine as it came, as the arguments of
// apply_remote_changes (the engine reads its `entities` and leaves the rest),
// while a worker thread reads how many records it holds and its
// `server_time`. The page keeps the reply's bytes as they arrive and turns
// them into text only part by part as they cross to the window: for a whole
// book neither reading, decoding or parsing the reply nor writing the
// arguments again stops the page. (Decoding the bytes while they arrive held
// the page for up to a second at times.)
import { invokeWithText, type TextPiece } from './bridge';
import type { ApplyRemoteResult } from './organization';
import type { PullFacts, PullFactsAnswer } from './pullReply';

const MAX_REPLY_BYTES = 256 * 1024 * 1024;
const STALL_MS = 60_000;
const DEADLINE_MS = 30 * 60_000;

export const REPLY_TOO_LARGE = 'jawaban server melebihi batas 256 MB';
export const REPLY_STALLED = 'jawaban server terhenti selama 60 detik';
export const REPLY_TOO_SLOW = 'jawaban server tidak selesai dalam 30 menit';
// The request got no answer (no network, a refused or reset connection).
export const SERVER_UNREACHABLE = 'server tidak dapat dihubungi';
// The answer broke off before its end.
export const REPLY_CUT = 'sambungan ke server terputus';

// A request's time limits, from its start until its body's last byte; the
// first limit passed aborts it and rejects `ended` with its text.
class RequestLimits {
  readonly controller = new AbortController();
  failure: Error | null = null;
  readonly ended: Promise<never>;
  private end: (failure: Error) => void = () => undefined;
  private stall: ReturnType<typeof setTimeout> | undefined;
  private readonly deadline: ReturnType<typeof setTimeout>;

  constructor() {
    this.ended = new Promise<never>((_, reject) => {
      this.end = reject;
    });
    this.ended.catch(() => undefined);
    this.deadline = setTimeout(() => this.fail(REPLY_TOO_SLOW), DEADLINE_MS);
    this.moved();
  }

  // Something arrived: the stall limit counts afresh.
  moved(): void {
    clearTimeout(this.stall);
    this.stall = setTimeout(() => this.fail(REPLY_STALLED), STALL_MS);
  }

  fail(text: string): Error {
    if (this.failure === null) {
      this.failure = new Error(text);
      this.end(this.failure);
      this.stop();
      this.controller.abort();
    }
    return this.failure;
  }

  // The body is in, or the request failed: nothing is watched any more.
  stop(): void {
    clearTimeout(this.stall);
    clearTimeout(this.deadline);
  }

  // `step`, unless a limit is passed first; a step that fails otherwise
  // fails with `otherwise`.
  async within<T>(step: Promise<T>, otherwise: string): Promise<T> {
    try {
      return await Promise.race([step, this.ended]);
    } catch {
      throw this.failure ?? new Error(otherwise);
    }
  }
}

// The reply's body in the pieces it arrives in, within the limits.
async function* bodyOf(response: Response, limits: RequestLimits): AsyncGenerator<Uint8Array> {
  const reader = response.body?.getReader();
  let done = reader === undefined;
  try {
    let bytes = 0;
    while (!done) {
      const read = await limits.within((reader as ReadableStreamDefaultReader<Uint8Array>).read(), REPLY_CUT);
      done = read.done;
      if (read.done) break;
      bytes += read.value.byteLength;
      if (bytes > MAX_REPLY_BYTES) throw limits.fail(REPLY_TOO_LARGE);
      limits.moved();
      yield read.value;
    }
  } finally {
    limits.stop();
    if (!done) reader?.cancel().catch(() => undefined);
  }
}

interface PulledText {
  // The reply's bytes, in the pieces they came in.
  bytes: Uint8Array[];
  facts: Promise<PullFacts>;
}

// Reads the reply's body: its bytes kept here and a copy of each piece handed
// on to the worker, which answers with the facts once it has them all; they
// reject with the JSON reader's text when the reply is no JSON.
async function readReply(body: AsyncIterable<Uint8Array>): Promise<PulledText> {
  const worker = new Worker(new URL('./pullReply.worker.ts', import.meta.url), { type: 'module' });
  const facts = new Promise<PullFacts>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<PullFactsAnswer>) => {
      const answer = event.data;
      if ('facts' in answer) resolve(answer.facts);
      else reject(new Error(answer.error));
    };
    worker.onerror = (event) => reject(new Error(event.message || 'Balasan cloud tidak dapat dibaca'));
  }).finally(() => worker.terminate());
  facts.catch(() => undefined);
  const bytes: Uint8Array[] = [];
  try {
    for await (const piece of body) {
      bytes.push(piece);
      worker.postMessage(piece);
    }
  } catch (error) {
    worker.terminate();
    throw error;
  }
  worker.postMessage(null);
  return { bytes, facts };
}

// Who hears that a pull put records into the books: the store, which has
// every open screen read its data again.
const appliedListeners = new Set<() => void>();

// `listener` runs after every apply that took records in; the returned
// function stops it.
export function onRecordsApplied(listener: () => void): () => void {
  appliedListeners.add(listener);
  return () => {
    appliedListeners.delete(listener);
  };
}

// Tells the listeners when an apply took records in, pulled now or waiting
// from an earlier pull; one that took nothing in changed nothing on screen.
export function announceApplied(result: ApplyRemoteResult | null): void {
  if (result === null || !(result.applied > 0 || result.resumed > 0)) return;
  for (const listener of [...appliedListeners]) {
    try {
      listener();
    } catch (error) {
      console.error('[Sync] A listener of applied records failed:', error);
    }
  }
}

export interface PullApplied {
  // The engine's reply; null when the pull's reply held no records and
  // nothing was applied.
  result: ApplyRemoteResult | null;
  serverTime: string | null;
}

// Applies the records of a pull's reply (status 2xx) to the organisation.
async function applyReply(
  body: AsyncIterable<Uint8Array>,
  organizationId: string,
  receiving: (records: number) => void,
): Promise<PullApplied> {
  const { bytes, facts } = await readReply(body);
  const hasRecords = facts.then(({ records }) => {
    if (!records) return false;
    receiving(records);
    return true;
  });
  // The text crosses to the window while the worker parses it; the call that
  // applies it goes only once the worker has found records in it.
  const argsText: TextPiece[] = ['{"organizationId":', JSON.stringify(organizationId), ',"input":', ...bytes, '}'];
  const applying = invokeWithText<ApplyRemoteResult>('apply_remote_changes', argsText, hasRecords);
  applying.catch(() => undefined);
  const { serverTime } = await facts;
  const result = await applying;
  announceApplied(result);
  return { result, serverTime };
}

// A cloud reply outside 2xx gives its status and body text.
export type CloudOutcome<T> = { ok: true; value: T } | { ok: false; status: number; text: string };

export interface PullRequest {
  // The service's address followed by "/sync/pull".
  url: string;
  authorization: string;
  organizationId: string;
  since: string;
}

// Pulls the organisation's records changed since `since` and applies them;
// `receiving` hears how many arrived, before they are applied. A reply
// outside 2xx gives its body text and applies nothing. Rejects with the
// user's words when the service cannot be reached, its reply passes a limit
// or breaks off, or is not JSON, and with the engine's text when it refuses
// the records; nothing is applied then.
export async function pullRecords(
  { url, authorization, organizationId, since }: PullRequest,
  receiving: (records: number) => void = () => undefined,
): Promise<CloudOutcome<PullApplied>> {
  const limits = new RequestLimits();
  let response: Response;
  try {
    response = await limits.within(
      fetch(url, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: authorization },
        body: JSON.stringify({ organization_id: organizationId, since }),
        signal: limits.controller.signal,
      }),
      SERVER_UNREACHABLE,
    );
  } catch (error) {
    limits.stop();
    throw error;
  }
  limits.moved();
  const body = bodyOf(response, limits);
  if (response.ok) return { ok: true, value: await applyReply(body, organizationId, receiving) };
  const decoder = new TextDecoder();
  let text = '';
  for await (const piece of body) text += decoder.decode(piece, { stream: true });
  return { ok: false, status: response.status, text: text + decoder.decode() };
}
