// The sign-in card the page document carries (index.html): shown when no
// user is stored (served so by the window, confirmed by
// public/first-screen.js before the page's script runs), then taken over by
// the script as it is, so nothing on the screen changes. What was done on it
// in between is not lost: typed text stays in its fields and becomes the
// card's starting values, and a button clicked or Enter pressed in a field,
// which first-screen.js kept, is carried out once the page is up.

// What first-screen.js kept: a clicked button, or Enter pressed in a field.
export interface EarlyPress {
  target: Element;
  key?: 'Enter';
}

declare global {
  interface Window {
    __BUKIRA_EARLY_PRESSES__?: { presses: EarlyPress[]; closed: boolean };
  }
}

let adopted: Element | null = null;
let takenOver = false;

// The carried card, when first-screen.js chose it as the first screen.
export function carriedSignInCard(): Element | null {
  if (document.documentElement.dataset.firstScreen !== 'signin') return null;
  return document.querySelector('#startup-splash ~ *');
}

// From here on the page's script answers the card's clicks and keys itself,
// and first-screen.js keeps no more of them.
export function adoptCarriedCard(card: Element): void {
  adopted = card;
  takenOver = true;
  const early = window.__BUKIRA_EARLY_PRESSES__;
  if (early) early.closed = true;
}

// Once the first drawing has read the card's fields: a sign-in card drawn
// later starts empty.
export function releaseCarriedCard(): void {
  adopted = null;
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

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// Carries out, once and in order, what first-screen.js kept; each press once
// the one before has been drawn, so that a tab chosen first has changed the
// card before its button is pressed. A press on what the page no longer
// shows is left.
export async function carryOutEarlyPresses(): Promise<void> {
  const early = window.__BUKIRA_EARLY_PRESSES__;
  delete window.__BUKIRA_EARLY_PRESSES__;
  for (const press of early?.presses ?? []) {
    await nextTask();
    if (!press.target.isConnected) continue;
    if (press.key) press.target.dispatchEvent(new KeyboardEvent('keydown', { key: press.key, bubbles: true, cancelable: true }));
    else if (press.target instanceof HTMLElement) press.target.click();
  }
}
