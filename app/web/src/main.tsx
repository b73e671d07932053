import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import './styles/fonts.css';
import './styles/index.css';
import App from './App';
import { loadStoredToken } from './services/cloudAccount';
import { captureStartupConfig } from './services/config';

captureStartupConfig();

// The token is in memory before anything is drawn, so the first organisation
// work already sees it. The first drawing is made at once and its effects
// run with it: when the answers of the start-up calls are already in
// (public/startup-calls.js), the first screen takes the start-up screen's
// place before the window paints again.
void loadStoredToken().finally(() => {
  const root = createRoot(document.getElementById('root')!);
  flushSync(() =>
    root.render(
      <StrictMode>
        <App />
      </StrictMode>,
    ),
  );
});
