import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';
import { PullReplyReader, type PullFactsAnswer } from '../services/pullReply';

// Screens are fetched on demand, and a busy machine compiles a module the
// first time a test run fetches it: waits for what a screen shows get time
// for that.
configure({ asyncUtilTimeout: 5000 });

// The page has workers, jsdom none: the worker that reads a pull's reply
// runs on the test's thread here, reading as the real one does.
class PullReplyWorker {
  onmessage: ((event: MessageEvent<PullFactsAnswer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  private readonly reader = new PullReplyReader();
  constructor(url: URL | string) {
    if (!String(url).includes('pullReply.worker')) throw new Error(`no stand-in for the worker ${String(url)}`);
  }
  postMessage(bytes: Uint8Array | null): void {
    if (bytes) this.reader.add(bytes);
    else setTimeout(() => this.onmessage?.({ data: this.reader.finish() } as MessageEvent<PullFactsAnswer>));
  }
  terminate(): void {}
}
globalThis.Worker ??= PullReplyWorker as unknown as typeof Worker;
