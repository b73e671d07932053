// The window "main": title, size, limits, zoom keys, and what stays inside it.

import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { appUrl, scaled, startApp, startCloud } from '../harness/index.js';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('the main window', { timeout: 120000 }, () => {
  let cloud;
  let app;
  let opened;

  before(async () => {
    cloud = await startCloud();
    cloud.on('GET', '/frame', () => ({ status: 200, body: '<p>outside</p>', headers: { 'Content-Type': 'text/html' } }));
    // A desktop whose default browser writes the address it was given into a file.
    app = await startApp({
      cloud,
      prepare: async (dirs) => {
        opened = path.join(dirs.root, 'opened-in-browser.txt');
        const applications = path.join(dirs.dataHome, 'applications');
        await mkdir(applications, { recursive: true });
        await writeFile(
          path.join(applications, 'e2e-browser.desktop'),
          `[Desktop Entry]\nType=Application\nName=Test browser\nExec=/bin/sh -c 'printf %s "$1" > ${opened}' sh %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
        );
        await writeFile(
          path.join(dirs.configHome, 'mimeapps.list'),
          '[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\nx-scheme-handler/https=e2e-browser.desktop\n',
        );
      },
    });
  });

  after(async () => {
    await app?.stop();
    await cloud?.close();
  });

  test('opens titled, centred and at 1280 x 800', async () => {
    const { driver } = app;
    assert.equal(await driver.getTitle(), 'Bukira — Pembukuan Bisnis');
    const rect = await driver.manage().window().getRect();
    assert.equal(rect.width, 1280);
    assert.equal(rect.height, 800);
    // The test display is 1920 x 1080.
    assert.equal(rect.x, (1920 - 1280) / 2);
    assert.equal(rect.y, (1080 - 800) / 2);
    assert.deepEqual(await driver.executeScript('return [innerWidth, innerHeight]'), [1280, 800]);
  });

  test('cannot be made smaller than 800 x 600 and has no largest size', async () => {
    const window = app.driver.manage().window();
    await window.setRect({ width: 500, height: 400 });
    let rect = await window.getRect();
    assert.deepEqual([rect.width, rect.height], [800, 600]);
    await window.setRect({ width: 1900, height: 1000 });
    rect = await window.getRect();
    assert.deepEqual([rect.width, rect.height], [1900, 1000]);
    await window.setRect({ width: 1280, height: 800 });
  });

  test('ignores the zoom keys', async () => {
    const { driver } = app;
    const body = await driver.findElement({ css: 'body' });
    await body.click();
    // A key after the zoom keys, which the page hears once the window has
    // handled every key before it: a zoom would have been asked for by then.
    await driver.executeScript(
      `window.__sentinel = false;
       addEventListener('keydown', function heard(event) {
         if (event.key !== 'F8') return;
         event.preventDefault();
         removeEventListener('keydown', heard, true);
         requestAnimationFrame(() => requestAnimationFrame(() => (window.__sentinel = true)));
       }, true);`,
    );
    for (const key of ['=', '+', '-', '0']) {
      await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
    }
    await driver.actions().sendKeys(Key.F8).perform();
    await driver.wait(() => driver.executeScript('return window.__sentinel'), scaled(10000), 'the page never heard the key after the zoom keys');
    assert.deepEqual(await driver.executeScript('return [innerWidth, devicePixelRatio]'), [1280, 1]);
  });

  test('keeps the application when a script navigates to another origin', async () => {
    const { driver } = app;
    await driver.executeScript('location.href = arguments[0] + "/away"', cloud.url);
    // The navigation starts on the page's next turn and asks the window
    // whether to go; a call through the bridge made after that turn is
    // answered by the window after it has decided.
    await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       setTimeout(() => setTimeout(() => window.__bukira_bridge.invoke('get_organization').then(() => done(), () => done())));`,
    );
    assert.equal(await driver.getCurrentUrl(), `${appUrl}index.html`);
    assert.equal(cloud.requests.filter((r) => r.path === '/away').length, 0);
    assert.deepEqual(await app.invoke('get_organization'), { ok: true, value: null });
  });

  test('loads no document of another origin into a frame', async () => {
    const { driver } = app;
    // The frame's load event ends its load, refused or not: a document let in
    // would have been asked of the cloud before it.
    await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const f = document.createElement("iframe");
       f.id = "outside";
       f.addEventListener("load", () => done(), { once: true });
       f.src = arguments[0] + "/frame";
       document.body.appendChild(f);`,
      cloud.url,
    );
    assert.equal(cloud.requests.filter((r) => r.path === '/frame').length, 0);
    await driver.executeScript('document.getElementById("outside").remove()');
  });

  test('a document of another origin in the window cannot reach the command bridge', async () => {
    const { driver } = app;
    // A frame with an opaque origin of its own (sandboxed), whose script notes
    // at once that it ran, then tries the bridge and notes what it got.
    await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const frame = document.createElement('iframe');
       frame.id = 'probe';
       frame.sandbox = 'allow-scripts';
       frame.addEventListener('load', () => done(), { once: true });
       frame.srcdoc = '<script>' +
         'window.probe = { ran: true, result: null };' +
         'const bridge = window.webkit?.messageHandlers?.bukira;' +
         'if (!bridge) window.probe.result = "no bridge";' +
         'else bridge.postMessage({ cmd: "create_organization", args: JSON.stringify({ input: { name: "Asing", business_type: "dagang" } }) })' +
         '  .then(() => (window.probe.result = "answered"), (error) => (window.probe.result = "refused: " + (error.message ?? error)));' +
         '</' + 'script>';
       document.body.appendChild(frame);`,
    );
    // Loaded: a script that ran has noted it, and its answer comes in time.
    await driver.switchTo().frame(await driver.findElement({ id: 'probe' }));
    let answer;
    try {
      answer = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         if (!window.probe) return done('not run');
         (function look() {
           if (window.probe.result !== null) done(window.probe.result);
           else setTimeout(look, 10);
         })();`,
      );
    } finally {
      await driver.switchTo().defaultContent();
    }
    await driver.executeScript('document.getElementById("probe").remove()');
    // Refused, without a bridge, or not even run (the page's policy allows no inline script).
    assert.notEqual(answer, 'answered');
    assert.deepEqual(await app.invoke('get_organization'), { ok: true, value: null });
  });

  test('opens a followed outside link in the default browser', async () => {
    const { driver } = app;
    await driver.executeScript(
      'const a = document.createElement("a"); a.id = "outside-link"; a.href = "https://example.com/bantuan"; a.textContent = "bantuan"; a.style = "position:fixed;top:10px;left:10px;z-index:99999;font-size:30px;background:#fff"; document.body.appendChild(a);',
    );
    await driver.findElement({ id: 'outside-link' }).click();
    // The desktop starts the browser in a process of its own: on a busy
    // machine that takes seconds.
    let address = '';
    for (const end = Date.now() + scaled(30000); !address && Date.now() < end; ) {
      await sleep(100);
      address = await readFile(opened, 'utf8').catch(() => '');
    }
    assert.equal(address, 'https://example.com/bantuan');
    assert.equal(await driver.getCurrentUrl(), `${appUrl}index.html`);
    await driver.executeScript('document.getElementById("outside-link").remove()');
  });
});
