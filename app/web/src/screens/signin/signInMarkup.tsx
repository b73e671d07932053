// The page document with the sign-in card in it, as the build writes it
// (vite.config.ts): the card as it first renders, with nobody signed in, in
// the place index.html keeps for it.
import { renderToString } from 'react-dom/server';
import LoginScreen from './LoginScreen';

export const CARD_PLACE = '<!--signin-card-->';

export function withSignInCard(html: string): string {
  if (!html.includes(CARD_PLACE)) throw new Error(`the page document has no ${CARD_PLACE}`);
  return html.replace(CARD_PLACE, () => renderToString(<LoginScreen />));
}
