// The reply of a pull from the cloud service, applied. Its text goes to the
// engine as it came, as the arguments of apply_remote_changes (the engine
// reads its `entities` and leaves the rest), while a worker thread reads how
// many records it holds and its `server_time`. The page keeps the reply's
// bytes as they arrive and turns them into text only part by part as they
// cross to the window: for a whole book neither reading, decoding or parsing
// the reply nor writing the arguments again stops the page. (Decoding the
// bytes while they arrive held the page for up to a second at times.)
import { invokeWithText, type TextPiece } from './bridge';
import type { ApplyRemoteResult } from './organization';
import type { PullFacts, PullFactsAnswer } from './pullReply';

interface PulledText {
  // The reply's bytes, in the pieces they came in.
  bytes: Uint8Array[];
  facts: Promise<PullFacts>;
}

// Reads the reply's body: its bytes kept here and a copy of each piece handed
// on to the worker, which answers with the facts once it has them all; they
// reject with the JSON reader's text when the reply is no JSON.
async function readReply(response: Response): Promise<PulledText> {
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
    const reader = response.body?.getReader();
    for (let read = await reader?.read(); read && !read.done; read = await reader?.read()) {
      bytes.push(read.value);
      worker.postMessage(read.value);
    }
  } catch (error) {
    worker.terminate();
    throw error;
  }
  worker.postMessage(null);
  return { bytes, facts };
}

export interface PullApplied {
  // The engine's reply; null when the pull's reply held no records and
  // nothing was applied.
  result: ApplyRemoteResult | null;
  serverTime: string | null;
}

// Applies the records of a pull's reply (status 2xx) to the organisation.
// `receiving` hears how many records arrived, before they are applied.
// Rejects when the reply cannot be read or is not JSON, or the engine
// refuses the call.
export async function applyPullReply(
  response: Response,
  organizationId: string,
  receiving: (records: number) => void = () => undefined,
): Promise<PullApplied> {
  const { bytes, facts } = await readReply(response);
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
  return { result: await applying, serverTime };
}
