// What the page needs of a pull's reply, read from its bytes on a worker
// (pullReply.worker.ts): how many records it holds and its `server_time`.
// The text itself goes to the engine unread.

export interface PullFacts {
  // The length of `entities`; null when the reply is no object or its
  // `entities` no list.
  records: number | null;
  // Null when absent, empty or no text.
  serverTime: string | null;
}

// Throws when the text is not JSON.
export function readPullFacts(text: string): PullFacts {
  const reply: unknown = JSON.parse(text);
  if (typeof reply !== 'object' || reply === null || Array.isArray(reply)) return { records: null, serverTime: null };
  const { entities, server_time: serverTime } = reply as Record<string, unknown>;
  return {
    records: Array.isArray(entities) ? entities.length : null,
    serverTime: typeof serverTime === 'string' && serverTime !== '' ? serverTime : null,
  };
}

// What the worker answers: the facts, or why the reply could not be read.
export type PullFactsAnswer = { facts: PullFacts } | { error: string };

// The worker's side: the reply's bytes as they arrive (a message each), then
// null for its end, answered with the facts of the whole.
export class PullReplyReader {
  private readonly decoder = new TextDecoder();
  private readonly texts: string[] = [];

  add(bytes: Uint8Array): void {
    this.texts.push(this.decoder.decode(bytes, { stream: true }));
  }

  finish(): PullFactsAnswer {
    this.texts.push(this.decoder.decode());
    try {
      return { facts: readPullFacts(this.texts.join('')) };
    } catch (error) {
      return { error: error instanceof Error ? error.message : String(error) };
    }
  }
}
