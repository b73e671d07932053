// The sign-in card the page document carries (index.html): shown when no
// user is stored (served so by the window, confirmed by
// public/first-screen.js before the page's script runs), then taken over by
// the script as it is, so nothing on the screen changes. What was done on it
// in between is not lost: typed text stays in its fields and becomes the
// card's starting values, and the clicks and keys first-screen.js kept are
// carried out once the page is up.

// What first-screen.js kept: a clicked button, or a key (Enter in a field,
// or a key with Ctrl or ⌘) with what a key event needs again.
export type KeptAction =
  | { target: HTMLElement }
  | { target: Element; key: string; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean };

declare global {
  interface Window {
    __BUKIRA_EARLY_INPUT__?: { actions: KeptAction[]; closed: boolean; ended: boolean };
  }
}

let adopted: Element | null = null;
let takenOver = false;

// The carried card, when first-screen.js chose it as the first screen.
export function carriedSignInCard(): Element | null {
  if (document.documentElement.dataset.firstScreen !== 'signin') return null;
  return document.querySelector('#startup-splash ~ *');
}

// From here on the page's script answers the card's events, and
// first-screen.js keeps no more of them but the window-wide shortcuts, which
// answer only once the page is up (App's key listener).
export function adoptCarriedCard(card: Element): void {
  adopted = card;
  takenOver = true;
  const early = window.__BUKIRA_EARLY_INPUT__;
  if (early) early.closed = true;
}

// Whether this page started on the document's card: its first drawing is
// that card, also while the books are still being opened (the drawing that
// takes a document over sees the store as it was created).
export function startedOnCarriedCard(): boolean {
  return takenOver;
}

// What was typed into a field of the adopted card before the script ran.
export function typedBefore(id: string): string {
  if (!adopted) return '';
  const field = adopted.querySelector(`#${id}`);
  return field instanceof HTMLInputElement ? field.value : '';
}

// Carries out, once and in order, what first-screen.js kept.
export function replayEarlyInput(): void {
  adopted = null;
  const early = window.__BUKIRA_EARLY_INPUT__;
  delete window.__BUKIRA_EARLY_INPUT__;
  if (early) early.ended = true;
  for (const action of early?.actions ?? []) {
    if ('key' in action) {
      const { target, ...key } = action;
      target.dispatchEvent(new KeyboardEvent('keydown', { ...key, bubbles: true, cancelable: true }));
    } else {
      action.target.click();
    }
  }
}
