// Reads a pull's reply off the page's thread: a whole book's reply takes
// seconds to parse, which would stop the page.
import { PullReplyReader } from './pullReply';

const reader = new PullReplyReader();

self.onmessage = (event: MessageEvent<Uint8Array | null>) => {
  if (event.data) reader.add(event.data);
  else self.postMessage(reader.finish());
};
