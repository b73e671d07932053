// The embedded front-end as the page sees it: every answer comes from the
// files of app/dist that were built into the executable.

import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { repoRoot, startApp } from '../harness/index.js';

const dist = path.join(repoRoot, 'app/dist');

// Fetches a path of the page's own origin: status, content type and the body's SHA-256.
function fetchFromPage(driver, requestPath) {
  return driver.executeAsyncScript(
    `const [path, done] = arguments;
     fetch(path).then(async (response) => {
       const bytes = await response.arrayBuffer();
       const digest = await crypto.subtle.digest('SHA-256', bytes);
       done({
         status: response.status,
         type: response.headers.get('content-type'),
         length: bytes.byteLength,
         sha256: Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join(''),
       });
     }, (error) => done({ error: String(error) }));`,
    requestPath,
  );
}

async function sha256(text) {
  const { createHash } = await import('node:crypto');
  return createHash('sha256').update(text).digest('hex');
}

// The built page document as the window serves it on a fresh data folder:
// the light theme and the sign-in card written into its root element.
async function servedPageDocument() {
  const built = await readFile(path.join(dist, 'index.html'), 'utf8');
  assert.ok(built.includes('<html lang="id">'), 'the built document starts with <html lang="id">');
  return built.replace(
    '<html lang="id">',
    '<html lang="id" data-theme="light" style="background: #f9fafb" data-first-screen="signin">',
  );
}

describe('the embedded files', { timeout: 120000 }, () => {
  let app;
  let page;

  before(async () => {
    app = await startApp();
    page = { sha256: await sha256(await servedPageDocument()) };
  });
  after(() => app?.stop());

  test('"/" and an empty path serve the page document', async () => {
    for (const requestPath of ['/', '/index.html']) {
      const answer = await fetchFromPage(app.driver, requestPath);
      assert.equal(answer.status, 200, requestPath);
      assert.match(answer.type, /^text\/html/, requestPath);
      assert.equal(answer.sha256, page.sha256, requestPath);
    }
  });

  test('an unknown path serves the page document', async () => {
    for (const requestPath of ['/no/such/file', '/sample-data/toko-perdagangan', '/favicon.ico', '/Index.html']) {
      const answer = await fetchFromPage(app.driver, requestPath);
      assert.equal(answer.status, 200, requestPath);
      assert.equal(answer.sha256, page.sha256, requestPath);
    }
  });

  test('the module script, the stylesheet, the fonts and the icons come unpacked with their types', async () => {
    const assets = await readdir(path.join(dist, 'assets'));
    const pick = (pattern) => {
      const name = assets.find((n) => pattern.test(n));
      assert.ok(name, `app/dist/assets has a file matching ${pattern}`);
      return `/assets/${name}`;
    };
    const moduleScript = await app.driver.executeScript(
      'return new URL(document.querySelector("script[type=module]").src).pathname',
    );
    const cases = [
      [moduleScript, /^text\/javascript/],
      [pick(/\.css$/), /^text\/css/],
      [pick(/\.woff2$/), /^font\/woff2/],
      ['/favicon.svg', /^image\/svg\+xml/],
      ['/icons/icon.png', /^image\/png/],
    ];
    for (const [requestPath, type] of cases) {
      const answer = await fetchFromPage(app.driver, requestPath);
      assert.equal(answer.status, 200, requestPath);
      assert.match(answer.type, type, requestPath);
      assert.equal(answer.sha256, await sha256(await readFile(path.join(dist, requestPath))), requestPath);
    }
  });

  test('the page is complete offline: its stylesheet and fonts load from the executable', async () => {
    const state = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       document.fonts.load('16px Inter').then(() => done({
         sheets: document.styleSheets.length,
         inter: document.fonts.check('16px Inter'),
         failed: performance.getEntriesByType('resource').filter((r) => !r.name.startsWith('bukira:')).map((r) => r.name),
       }));`,
    );
    assert.ok(state.sheets >= 1);
    assert.equal(state.inter, true);
    assert.deepEqual(state.failed, []);
  });
});
