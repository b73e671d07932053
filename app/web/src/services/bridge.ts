// The page's one road to the back end: a named command with one object of
// arguments, answered with the parsed JSON reply or rejected with the error
// text exactly as the back end wrote it. Arguments and reply cross the
// bridge as JSON text, one string each way, and are parsed once, at the far
// side: a whole book crosses as fast as a string is copied.

interface BridgeHandler {
  postMessage(message: { cmd: string; args: string }): Promise<string>;
}

interface WindowHandler {
  postMessage(word: string): Promise<unknown>;
}

// A call that public/startup-calls.js sent before this script ran: its
// arguments as JSON text, and the pending answer's JSON text.
export interface StartupCall {
  cmd: string;
  args: string;
  answer: Promise<string>;
}

declare global {
  interface Window {
    webkit?: {
      messageHandlers?: { bukira?: BridgeHandler; bukiraTheme?: WindowHandler; bukiraFirstScreen?: WindowHandler };
    };
    __BUKIRA_STARTUP_CALLS__?: StartupCall[];
  }
}

export type InvokeArgs = Record<string, unknown>;

// The answer of the start-up call with this command and these arguments, taken
// so that no later call gets it again; null when there is none.
function takeStartupAnswer(cmd: string, argsText: string): Promise<string> | null {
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

export async function invoke<T>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  const handler = window.webkit?.messageHandlers?.bukira;
  if (!handler) {
    throw 'Aplikasi desktop tidak tersedia';
  }
  try {
    const argsText = JSON.stringify(args);
    const reply = await (takeStartupAnswer(cmd, argsText) ?? handler.postMessage({ cmd, args: argsText }));
    return JSON.parse(reply) as T;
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
