// The sign-in card the page document carries (index.html): shown when no
// user is stored (served so by the window, confirmed by
// public/first-screen.js before the page's script runs), then taken over by
// the script as it is, so nothing on the screen changes. Text typed into its
// fields in between becomes the card's starting values; its buttons do
// nothing until the script has taken it over.

let adopted: Element | null = null;
let takenOver = false;

// The carried card, when first-screen.js chose it as the first screen.
export function carriedSignInCard(): Element | null {
  if (document.documentElement.dataset.firstScreen !== 'signin') return null;
  return document.querySelector('#startup-splash ~ *');
}

export function adoptCarriedCard(card: Element): void {
  adopted = card;
  takenOver = true;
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
