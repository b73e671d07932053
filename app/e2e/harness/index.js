export { appUrl, bukiraBin, freePort, invoke, repoRoot, startApp, waitForPage } from './app.js';
export { scaled } from './bounds.js';
export { startCloud, startUnreachableCloud } from './cloud.js';
export { bookCompanions, callOnCopyOfBook, keptPageStorage } from './book.js';
export { findAppPid, measureStartup, processEnds } from './measure.js';
export { answerDialogs, dialogCalls, takeAlerts } from './dialogs.js';
export { cycle, cycleInPlace, detailFigure, KINDS, pay, saveDocument, shownNotifications, takeOver, twoInstallations } from './installations.js';
export {
  appsPerTest,
  buttonLabelled,
  cells,
  DASHBOARD,
  MONTH_NAMES,
  pageHelpers,
  pagePerTest,
  retryStale,
  WAIT,
  xpathText,
} from './page.js';
export {
  closeWindow,
  firstDrawnFrame,
  freshDesktopSession,
  lightFramesUntilDrawn,
  probeBin,
  startDisplay,
  watchScreen,
} from './screen.js';
