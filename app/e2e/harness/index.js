export { appUrl, bukiraBin, freePort, invoke, repoRoot, startApp, waitForPage } from './app.js';
export { startCloud, startUnreachableCloud } from './cloud.js';
export { findAppPid, measureStartup } from './measure.js';
export { answerDialogs, dialogCalls } from './dialogs.js';
export { pageHelpers, WAIT } from './page.js';
export { firstDrawnFrame, lightFramesUntilDrawn, probeBin, startDisplay, watchScreen } from './screen.js';
