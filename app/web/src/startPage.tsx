// The page's start: the stored sign-in token, the books' organisation and
// accounts (their answers usually already in, public/startup-calls.js), then
// the first drawing. A signed-out start takes over the sign-in card the
// document already shows (screens/signin/carriedCard.ts) instead of drawing
// it again, and carries out what was pressed on it meanwhile; any other
// start draws over the start-up screen, with its effects run at once, so the
// first screen takes its place before the next paint. Once the first drawing
// is in, the page is up: answers of start-up calls nobody took are dropped,
// so that no later call receives them.
import { StrictMode, useEffect } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, hydrateRoot, type Root } from 'react-dom/client';
import App from './App';
import { adoptCarriedCard, carriedSignInCard, carryOutEarlyPresses, releaseCarriedCard } from './screens/signin/carriedCard';
import { dropStartupAnswers, exposeBridgeToAutomation } from './services/bridge';
import { loadStoredToken } from './services/cloudAccount';
import { exposeSyncToAutomation } from './services/sync';
import { captureStartupConfig } from './services/config';
import { useAppStore } from './store/appStore';

// After the first drawing's effects.
function PageUp() {
  useEffect(() => {
    releaseCarriedCard();
    dropStartupAnswers();
    void carryOutEarlyPresses();
  }, []);
  return null;
}

function draw(container: HTMLElement): Root {
  const card = carriedSignInCard();
  if (card && useAppStore.getState().user === null) {
    // The card stays where it is (a field keeps its focus); the rest goes.
    for (const node of [...container.childNodes]) if (node !== card) node.remove();
    adoptCarriedCard(card);
    return hydrateRoot(
      container,
      <StrictMode>
        <App />
        <PageUp />
      </StrictMode>,
    );
  }
  const root = createRoot(container);
  flushSync(() =>
    root.render(
      <StrictMode>
        <App />
        <PageUp />
      </StrictMode>,
    ),
  );
  return root;
}

export async function startPage(container: HTMLElement): Promise<Root> {
  captureStartupConfig();
  exposeBridgeToAutomation();
  exposeSyncToAutomation();
  // The token is in memory before anything is drawn, so the first
  // organisation work already sees it; without it the page still starts.
  await loadStoredToken().catch((error: unknown) => console.error('Failed to read the sign-in token:', error));
  await useAppStore.getState().initialize();
  return draw(container);
}
