import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles/fonts.css';
import './styles/index.css';
import App from './App';
import { loadStoredToken } from './services/cloudAccount';
import { captureStartupConfig } from './services/config';

captureStartupConfig();

// The token is in memory before anything is drawn, so the first organisation
// work already sees it.
void loadStoredToken().finally(() => {
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
});
