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
// any other large reply is joined and read once.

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
    message: { reply: number; part: number } | { args: number; text: string; length?: number },
  ): Promise<string | number>;
}

interface WindowHandler {
  postMessage(word: string): Promise<unknown>;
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
        bukiraTheme?: WindowHandler;
        bukiraFirstScreen?: WindowHandler;
      };
    };
    __BUKIRA_STARTUP_CALLS__?: StartupCall[];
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

// Posts `count` messages in order, `post(part)` making the part-th, with no
// more than PARTS_AHEAD posted and unanswered, and hands their answers to
// `take` in order. The first refusal, in that order, rejects, and no message
// is posted after it.
async function postAhead<T>(
  count: number,
  post: (part: number) => Promise<T>,
  take: (answer: T) => void = () => undefined,
): Promise<void> {
  const posted: Promise<T>[] = [];
  const postNext = () => {
    if (posted.length >= count) return;
    const answer = post(posted.length);
    // Awaited in turn below; a refusal that comes before then is not left unhandled.
    answer.catch(() => undefined);
    posted.push(answer);
  };
  for (let part = 0; part < PARTS_AHEAD; part++) postNext();
  for (let part = 0; part < count; part++) {
    take(await posted[part]);
    postNext();
  }
}

// Sends a call whose arguments' text is too long for one message: the text
// goes ahead in parts. The first tells the whole length, so that the window
// makes room once, and is answered with the text's number, which the other
// parts and then the call name. Messages reach the window in the order they
// are posted, so the other parts are not each waited for.
async function postInParts(handler: BridgeHandler, cmd: string, argsText: string): Promise<string | HeldReply> {
  const parts = partsHandler();
  // Where the part beginning at `start` ends. A character outside the basic
  // plane stays whole: its two halves alone are no text.
  const partEnd = (start: number) => {
    const end = Math.min(start + PART_LENGTH, argsText.length);
    const last = argsText.charCodeAt(end - 1);
    return end < argsText.length && last >= 0xd800 && last <= 0xdbff ? end - 1 : end;
  };
  const first = partEnd(0);
  const id = (await parts.postMessage({ args: 0, text: argsText.slice(0, first), length: argsText.length })) as number;
  const starts: number[] = [];
  for (let start = first; start < argsText.length; start = partEnd(start)) starts.push(start);
  await postAhead(starts.length, (part) =>
    parts.postMessage({ args: id, text: argsText.slice(starts[part], partEnd(starts[part])) }),
  );
  return handler.postMessage({ cmd, argsParts: id });
}

// The reply's value: read from its text as it came, from its items part by
// part, or from its parts joined. The parts are asked for a few ahead of the
// one in hand, so the window prepares and sends them while the page reads.
async function replyValue(answer: string | HeldReply): Promise<unknown> {
  if (typeof answer === 'string') return JSON.parse(answer);
  const parts = partsHandler();
  const texts: string[] = [];
  const items: unknown[] = [];
  await postAhead(
    answer.parts,
    (part) => parts.postMessage({ reply: answer.reply, part }) as Promise<string>,
    (text) => {
      if (!answer.items) texts.push(text);
      else for (const item of JSON.parse(`[${text}]`) as unknown[]) items.push(item);
    },
  );
  return answer.items ? items : JSON.parse(texts.join(''));
}

export async function invoke<T>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  const handler = window.webkit?.messageHandlers?.bukira;
  if (!handler) {
    throw 'Aplikasi desktop tidak tersedia';
  }
  try {
    const argsText = JSON.stringify(args);
    // A call that fits in one message is posted at once, before this function returns.
    const answer = await (takeStartupAnswer(cmd, argsText) ??
      (argsText.length <= PART_LENGTH ? handler.postMessage({ cmd, args: argsText }) : postInParts(handler, cmd, argsText)));
    return (await replyValue(answer)) as T;
  } catch (error) {
    // WebKit rejects with an Error carrying the text; callers expect the text itself.
    throw error instanceof Error ? error.message : String(error);
  }
}

// Tells the desktop window the page's theme, so that its next start opens in
// that colour before the page has run. Outside the desktop window, nothing.
export function reportWindowTheme(theme: string): void {
  window.webkit?.messageHandlers?.bukiraTheme?.postMessage(theme).catch(() => undefined);
}

// Tells the desktop window which first screen the page's next start shows:
// the sign-in card while nobody is signed in, the start-up screen otherwise.
export function reportWindowFirstScreen(signedIn: boolean): void {
  window.webkit?.messageHandlers?.bukiraFirstScreen?.postMessage(signedIn ? 'startup' : 'signin').catch(() => undefined);
}
