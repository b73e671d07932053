export { appUrl, bukiraBin, freePort, invoke, repoRoot, startApp, waitForPage } from './app.js';
export { startCloud } from './cloud.js';
export { findAppPid, measureStartup } from './measure.js';
