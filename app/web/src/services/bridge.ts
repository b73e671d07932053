// The page's one road to the back end: a named command with one object of
// arguments, answered with the parsed JSON reply or rejected with the error
// text exactly as the back end wrote it. Arguments and reply cross the
// bridge as JSON text and are read at the far side: a whole book
// crosses as fast as a string is copied. A text over about a megabyte crosses
// in parts, each its own small message, so that the window answers other
// calls between them: a large reply comes as its number and count of parts,
// fetched here; large arguments go ahead of their call, the page cutting the
// next part while the window reads the one before. A large array (a
// whole book's records) comes cut between its items and each part is read as
// it arrives, so the page never builds and reads the whole text at once;
// any other large reply is joined and read once. A whole book's text that
// the page only passes between the window and the cloud is never read here:
// invokeForText gives a reply as its text, invokeWithText takes arguments as
// theirs.

// A reply the window holds for the page to fetch part by part; `items` when
// its parts are an array's items, each a run of whole items without brackets.
export interface HeldReply {
  reply: number;
  parts: number;
  items?: boolean;
}

export type CallMessage = { cmd: string; args: string } | { cmd: string; argsParts: number };

interface BridgeHandler {
  postMessage(message: CallMessage): Promise<string | HeldReply>;
}

interface PartsHandler {
  postMessage(
    message: { reply: number; part: number } | { args: number; part: number; text: string; length?: number },
  ): Promise<string | number>;
}

// The window's keeper of the page's storage (public/kept-storage.js tells it
// every change, as JSON text).
interface WindowHandler {
  postMessage(text: string): Promise<unknown>;
}

// A call that public/startup-calls.js sent before this script ran: its
// arguments as JSON text, and the pending answer's JSON text.
export interface StartupCall {
  cmd: string;
  args: string;
  answer: Promise<string | HeldReply>;
}

declare global {
  interface Window {
    webkit?: {
      messageHandlers?: {
        bukira?: BridgeHandler;
        bukiraParts?: PartsHandler;
        bukiraStorage?: WindowHandler;
      };
    };
    __BUKIRA_STARTUP_CALLS__?: StartupCall[];
    __bukira_bridge?: AutomationBridge;
  }
}

export type InvokeArgs = Record<string, unknown>;

// The answer of the start-up call with this command and these arguments, taken
// so that no later call gets it again; null when there is none.
function takeStartupAnswer(cmd: string, argsText: string): Promise<string | HeldReply> | null {
  const calls = window.__BUKIRA_STARTUP_CALLS__;
  if (!calls) return null;
  const index = calls.findIndex((call) => call.cmd === cmd && call.args === argsText);
  return index === -1 ? null : calls.splice(index, 1)[0].answer;
}

// Once the page is up: a start-up call's answer nobody took would be stale by
// the time an identical call came.
export function dropStartupAnswers(): void {
  delete window.__BUKIRA_STARTUP_CALLS__;
}

// Arguments above this many UTF-16 units go ahead of their call in parts of this size.
export const PART_LENGTH = 1 << 20;

function partsHandler(): PartsHandler {
  const parts = window.webkit?.messageHandlers?.bukiraParts;
  if (!parts) throw new Error('Aplikasi desktop tidak tersedia');
  return parts;
}

// How many parts (of arguments, or asked for of a reply) may be posted and not
// yet answered: the window works on the next while the page is busy with one,
// yet any other call, posted meanwhile, waits behind no more than these.
export const PARTS_AHEAD = 4;

// Posts the messages `posts` makes, in order (taking the next posts it),
// with no more than PARTS_AHEAD posted and unanswered, and hands their
// answers to `take` in order. The first refusal, in that order, rejects, and
// no message is posted after it.
async function postAhead<T>(posts: Iterator<Promise<T>>, take: (answer: T) => void = () => undefined): Promise<void> {
  const posted: Promise<T>[] = [];
  const postNext = () => {
    const next = posts.next();
    if (next.done) return;
    // Awaited in turn below; a refusal that comes before then is not left unhandled.
    next.value.catch(() => undefined);
    posted.push(next.value);
  };
  for (let part = 0; part < PARTS_AHEAD; part++) postNext();
  while (posted.length > 0) {
    take(await (posted.shift() as Promise<T>));
    postNext();
  }
}

function* counted<T>(count: number, post: (part: number) => Promise<T>): Generator<Promise<T>> {
  for (let part = 0; part < count; part++) yield post(part);
}

// A piece of an argument text: a string, or UTF-8 bytes as they came from
// the network, turned into text only as its part is sent.
export type TextPiece = string | Uint8Array;

function pieceLength(piece: TextPiece): number {
  return typeof piece === 'string' ? piece.length : piece.byteLength;
}

// The pieces as strings, the bytes decoded as they are reached.
function* textsOf(pieces: readonly TextPiece[]): Generator<string> {
  let decoder: TextDecoder | null = null;
  for (const piece of pieces) {
    if (typeof piece !== 'string') {
      decoder ??= new TextDecoder();
      yield decoder.decode(piece, { stream: true });
      continue;
    }
    if (decoder) yield decoder.decode();
    decoder = null;
    yield piece;
  }
  if (decoder) yield decoder.decode();
}

// The parts of the text that `pieces` joined make, each at most PART_LENGTH
// long, cut across pieces where they are short, and made only as they are
// asked for. A character outside the basic plane stays whole: its two halves
// alone are no text.
function* partsOf(pieces: readonly TextPiece[]): Generator<string> {
  let part = '';
  for (const piece of textsOf(pieces)) {
    let start = 0;
    while (start < piece.length) {
      let end = Math.min(start + PART_LENGTH - part.length, piece.length);
      const last = piece.charCodeAt(end - 1);
      if (end < piece.length && last >= 0xd800 && last <= 0xdbff) end--;
      part += piece.slice(start, end);
      start = end;
      // The piece goes on past a full part.
      if (start < piece.length) {
        yield part;
        part = '';
      }
    }
  }
  if (part) yield part;
}

// Sends a call whose arguments' text is too long for one message: the text
// goes ahead in parts, each with its place in the text, which the window
// checks. The first tells the whole length, so that the window makes room
// once (or refuses a text past its bound at once), and is answered with the
// text's number, which the other parts and then the call name. Messages
// reach the window in the order they are posted, so the other parts are not
// each waited for. The call goes once `go` says so; null when it says not.
async function postInParts(
  handler: BridgeHandler,
  cmd: string,
  pieces: readonly TextPiece[],
  length: number,
  go: Promise<boolean>,
): Promise<string | HeldReply | null> {
  const parts = partsHandler();
  const cut = partsOf(pieces);
  const first = cut.next().value ?? '';
  const id = (await parts.postMessage({ args: 0, part: 0, text: first, length })) as number;
  function* rest() {
    let part = 1;
    for (const text of cut) yield parts.postMessage({ args: id, part: part++, text });
  }
  await postAhead(rest());
  return (await go) ? handler.postMessage({ cmd, argsParts: id }) : null;
}

// Posts the call whose arguments' JSON text is `pieces` joined, once `go`
// says so; null when it says not.
function post(cmd: string, pieces: readonly TextPiece[]): Promise<string | HeldReply>;
function post(cmd: string, pieces: readonly TextPiece[], go: Promise<boolean> | true): Promise<string | HeldReply | null>;
async function post(
  cmd: string,
  pieces: readonly TextPiece[],
  go: Promise<boolean> | true = true,
): Promise<string | HeldReply | null> {
  const handler = window.webkit?.messageHandlers?.bukira;
  if (!handler) throw 'Aplikasi desktop tidak tersedia';
  // UTF-16 units of the strings and bytes of the rest: at most the text's bytes.
  const length = pieces.reduce((sum, piece) => sum + pieceLength(piece), 0);
  if (length > PART_LENGTH) return postInParts(handler, cmd, pieces, length, Promise.resolve(go));
  const argsText = [...textsOf(pieces)].join('');
  if (go !== true && !(await go)) return null;
  // A call that fits in one message is posted at once, before this function returns.
  return takeStartupAnswer(cmd, argsText) ?? handler.postMessage({ cmd, args: argsText });
}

// The held reply's parts in order, asked for a few ahead of the one in hand,
// so that the window prepares and sends them while the page reads.
async function takeParts(answer: HeldReply, take: (text: string) => void): Promise<void> {
  const parts = partsHandler();
  await postAhead(
    counted(answer.parts, (part) => parts.postMessage({ reply: answer.reply, part }) as Promise<string>),
    take,
  );
}

// The reply's value: read from its text as it came, from its items part by
// part, or from its parts joined.
async function replyValue(answer: string | HeldReply): Promise<unknown> {
  if (typeof answer === 'string') return JSON.parse(answer);
  const texts: string[] = [];
  const items: unknown[] = [];
  await takeParts(answer, (text) => {
    if (!answer.items) texts.push(text);
    else for (const item of JSON.parse(`[${text}]`) as unknown[]) items.push(item);
  });
  return answer.items ? items : JSON.parse(texts.join(''));
}

// A reply's JSON text for the page to send on unread: as it came when it
// came in one message (at most about a megabyte), else as a Blob made of its
// parts as they arrive (an array's items between their brackets and
// commas). The page neither holds a whole book's text as one string nor
// makes its bytes at once, which would stop it for seconds.
export type ReplyText = string | Blob;

async function replyText(answer: string | HeldReply): Promise<ReplyText> {
  if (typeof answer === 'string') return answer;
  const parts: Blob[] = [];
  await takeParts(answer, (text) => parts.push(new Blob([answer.items && parts.length > 0 ? `,${text}` : text])));
  return new Blob(answer.items ? ['[', ...parts, ']'] : parts, { type: 'application/json' });
}

// Calls made and not yet answered or refused.
let unanswered = 0;

export function unansweredCalls(): number {
  return unanswered;
}

// WebKit rejects with an Error carrying the text; callers expect the text
// itself. The call counts as unanswered until it settles.
async function withPlainRefusal<T>(call: () => Promise<T>): Promise<T> {
  unanswered++;
  try {
    return await call();
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  } finally {
    unanswered--;
  }
}

export function invoke<T>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  return withPlainRefusal(async () => (await replyValue(await post(cmd, [JSON.stringify(args)]))) as T);
}

// Whole-book texts pass between the window and the cloud as they are: the
// page neither builds nor reads a hundred thousand records on its own thread.

// A call whose arguments are given as their JSON text, in pieces that joined
// make it (a pulled reply's bytes among them), read as invoke's reply. The
// text crosses at once; the call itself goes once `go` says so, and without
// it nothing is called and the answer is null.
export function invokeWithText<T>(cmd: string, argsText: readonly TextPiece[], go: Promise<boolean> | true = true): Promise<T | null> {
  return withPlainRefusal(async () => {
    const answer = await post(cmd, argsText, go);
    return answer === null ? null : ((await replyValue(answer)) as T);
  });
}

// A call whose reply comes back as its JSON text, for the page to send on
// unread (see ReplyText).
export function invokeForText(cmd: string, args: InvokeArgs = {}): Promise<ReplyText> {
  return withPlainRefusal(async () => replyText(await post(cmd, [JSON.stringify(args)])));
}

// The calls the end-to-end harness makes through this module, as the page
// makes them, and the count of the page's calls still unanswered, which the
// harness waits to see at none before it looks at what a screen loaded.
export interface AutomationBridge {
  invoke: typeof invoke;
  invokeWithText: typeof invokeWithText;
  invokeForText: typeof invokeForText;
  unanswered: typeof unansweredCalls;
}

// Under --automation only (the window says so in the page's configuration),
// the harness drives the back end through this very module rather than a
// copy of it, so every test and window benchmark crosses the bridge as the
// page does. A normal start exposes nothing.
export function exposeBridgeToAutomation(): void {
  if (window.__BUKIRA_CONFIG__?.automation !== true) return;
  window.__bukira_bridge = { invoke, invokeWithText, invokeForText, unanswered: unansweredCalls };
}
