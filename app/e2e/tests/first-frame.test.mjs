// The first frames of the window as they reach the screen, each start on a
// display of its own and watched by the screen probe: a signed-in start
// shows the start-up screen first, a signed-out one the sign-in card, and
// with the dark theme chosen no light frame comes before either, even when
// the window was started again at once after the change. A start under
// automation runs the page at once, so the screens a user meets first are
// watched on starts without it.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { afterEach, describe, test } from 'node:test';
import {
  appsPerTest,
  bukiraBin,
  firstDrawnFrame,
  freshDesktopSession,
  lightFramesUntilDrawn,
  pageHelpers,
  startDisplay,
  waitForPage,
  watchScreen,
} from '../harness/index.js';

const apps = appsPerTest();
let display;

// After the application: the display it draws on.
afterEach(async () => {
  await display?.stop();
  display = null;
});

// Starts the application again on its folders with the probe watching.
async function restartWatched(app, options) {
  await app.driver.quit();
  const watch = watchScreen(display.display, options);
  await app.open();
  return watch.frames;
}

// The application started as a user starts it (no automation) with `env`:
// { stop() }, which ends it as the system does (SIGTERM) and waits for that.
function startAsUser(env) {
  const child = spawn(bukiraBin, [], { env, stdio: 'ignore', detached: true });
  const ended = new Promise((resolve) => {
    child.once('exit', resolve);
    child.once('error', resolve);
  });
  return {
    stop: async () => {
      if (child.pid && child.exitCode === null && child.signalCode === null) process.kill(-child.pid, 'SIGTERM');
      await ended;
    },
  };
}

// Ends the application driven on `app` and starts it again on its folders
// as a user does, with the probe watching; once the screen has been seen,
// that start ends as well and the driven one comes back, for the checks that
// follow. Resolves with the frames.
async function restartAsUser(app, options) {
  await app.driver.quit();
  const watch = watchScreen(display.display, options);
  const user = startAsUser(app.env);
  try {
    return await watch.frames;
  } finally {
    await user.stop();
    await app.open();
  }
}

// The blue of the sign-in card's logo and button; the start-up screen has none.
const CARD_BLUE = '2563eb';

// The application started as a user starts it, on fresh folders where the
// window keeps `stored` as the page's storage: { stop() }.
async function startPlain(display, stored) {
  const { root, env } = await freshDesktopSession(display);
  const dataDir = path.join(env.XDG_DATA_HOME, 'com.bukira.app');
  await mkdir(dataDir);
  await writeFile(path.join(dataDir, 'page-storage.json'), JSON.stringify(stored));
  const user = startAsUser(env);
  return {
    stop: async () => {
      await user.stop();
      await rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}

describe('the first frames on the screen', { timeout: 180000 }, () => {
  test('started by a user who signed in, the start-up screen is the first frame and the page carries on', async () => {
    display = await startDisplay();
    // Signed in, with no books yet: the page goes on to set them up.
    const watch = watchScreen(display.display, { mark: CARD_BLUE });
    const app = await startPlain(display.display, { 'bukira-user': JSON.stringify({ name: 'Siti', email: 'siti@contoh.id' }) });
    try {
      const frames = await watch.frames;
      const drawn = firstDrawnFrame(frames);
      assert.ok(drawn, 'the window never showed the page');
      assert.equal(drawn.mark, 0, 'the first frame was not the start-up screen');
      // The page's own script ran: its next screen, with its blue button, followed.
      assert.ok(frames.at(-1).mark > 0, 'the page never went past the start-up screen');
    } finally {
      await app.stop();
    }
  });

  test('a fresh start shows the start-up screen, then the sign-in', async () => {
    display = await startDisplay();
    const watch = watchScreen(display.display);
    const app = await apps.start({ env: { DISPLAY: display.display } });
    const drawn = firstDrawnFrame(await watch.frames);
    assert.ok(drawn, 'the window never showed the page');
    await pageHelpers(app).find('#signin-email');
  });

  test('signed out, the first drawn frame is already the sign-in card, in either theme', async () => {
    display = await startDisplay();
    const watch = watchScreen(display.display, { mark: CARD_BLUE });
    const app = await apps.start({ env: { DISPLAY: display.display } });
    assert.ok(firstDrawnFrame(await watch.frames)?.mark > 0, 'the first drawn frame had no sign-in card');

    await app.driver.executeScript("localStorage.setItem('bukira-theme', 'dark')");
    const frames = await restartWatched(app, { mark: CARD_BLUE });
    assert.ok(firstDrawnFrame(frames)?.mark > 0, 'the first drawn frame had no sign-in card');
    assert.deepEqual(lightFramesUntilDrawn(frames), [], 'a light frame before the dark card');
    assert.equal(await app.driver.executeScript('return document.documentElement.dataset.theme'), 'dark');
  });

  test('with the dark theme chosen, the next start has no light frame', async () => {
    display = await startDisplay();
    const app = await apps.start({ env: { DISPLAY: display.display } });
    const page = pageHelpers(app);
    await page.signUpAndSetUp();
    await page.goTo('Pengaturan');
    await (await page.find('.theme-switch')).click();

    const frames = await restartAsUser(app, { mark: CARD_BLUE });
    const drawn = firstDrawnFrame(frames);
    assert.ok(drawn, 'the window never showed the page');
    assert.equal(drawn.mark, 0, 'a signed-in start did not show the start-up screen first');
    assert.deepEqual(lightFramesUntilDrawn(frames), [], 'a light frame before the dark page');
    assert.equal(await app.driver.executeScript('return document.documentElement.dataset.theme'), 'dark');

    // Back to light: the window follows at its next start.
    await page.goTo('Pengaturan');
    await (await page.find('.theme-switch')).click();
    const light = await restartWatched(app);
    assert.ok(firstDrawnFrame(light)?.light > 0, 'the start after going back to light was not light');
    assert.equal(await app.driver.executeScript('return document.documentElement.dataset.theme'), 'light');
  });
});

describe('the first frame\'s sign-in card before the page\'s script has it', { timeout: 180000 }, () => {
  test('"Daftar" clicked in the first frame opens the registration form once the script takes the card over', async () => {
    const app = await apps.start();
    const page = pageHelpers(app);
    // The next load holds the page's script back until the test lets it go.
    await app.driver.executeScript("sessionStorage.setItem('bukira-hold-page-script', '1')");
    await app.driver.navigate().refresh();
    await page.waitFor(
      () => app.driver.executeScript("return typeof window.__bukira_load_page_script === 'function'"),
      'the page did not hold its script back',
    );
    const tab = await page.findText('Daftar', 'button');
    await tab.click();
    // Nothing of the page's script has run: the card is the document's own.
    assert.equal(await app.driver.executeScript('return !!window.__bukira_bridge'), false);
    assert.equal(await tab.getAttribute('aria-selected'), 'false');

    await app.driver.executeScript(
      "sessionStorage.removeItem('bukira-hold-page-script'); window.__bukira_load_page_script();",
    );
    await waitForPage(app.driver);
    await page.find('#signin-name');
    // The same card, taken over as it was.
    assert.equal(await tab.getAttribute('aria-selected'), 'true');

    await page.typeInto('#signin-name', 'Ani Wijaya');
    await page.typeInto('#signin-email', 'ani@tokosejahtera.id');
    await page.typeInto('#signin-password', 'rahasia-123');
    await page.typeInto('#signin-confirmation', 'rahasia-123');
    await page.submitSignIn();
    await page.findText('Selamat Datang di Bukira! 👋', 'h1');
  });
});
