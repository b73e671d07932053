// Every page of the main layout in both themes, checked by axe-core in the
// real window against WCAG 2.2 A and AA: any violation fails, except too
// little contrast between two of the style sheet's own colour tokens, whose
// colours the design fixes.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';
import { pagePerTest } from '../harness/index.js';

const page = pagePerTest();
const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa'];
const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Runs axe over the document; resolves with its violations, each with the
// nodes it found and, for contrast, the two colours it measured.
async function violations() {
  if (!(await page.driver.executeScript('return !!window.axe'))) await page.driver.executeScript(axeSource);
  return page.driver.executeAsyncScript(
    `const [WCAG, done] = arguments;
     window.axe
       .run(document, { resultTypes: ['violations'], runOnly: { type: 'tag', values: WCAG } })
       .then((result) => done(result.violations.map((v) => ({
         id: v.id,
         help: v.help,
         nodes: v.nodes.map((n) => ({ target: n.target.join(' '), colors: (n.any[0] && n.any[0].data) || null })),
       }))))
       .catch((error) => done([{ id: 'axe-failed', help: String(error), nodes: [{ target: 'document' }] }]));`,
    WCAG_TAGS,
  );
}

// The colours of the style sheet's tokens in the theme shown, as axe writes
// colours ("#2563eb"), with the white and black of text on coloured buttons.
function tokenColours() {
  return page.driver.executeScript(`
    const probe = document.createElement('span');
    document.body.append(probe);
    const hex = (value) => {
      probe.style.color = value;
      const [r, g, b] = getComputedStyle(probe).color.match(/\\d+/g).map(Number);
      return '#' + [r, g, b].map((n) => n.toString(16).padStart(2, '0')).join('');
    };
    const names = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
      .flatMap((rule) => (rule.style ? [...rule.style] : []))
      .filter((name) => name.startsWith('--color-'));
    const root = getComputedStyle(document.documentElement);
    const colours = [...new Set(names)].map((name) => hex(root.getPropertyValue(name).trim()));
    probe.remove();
    return [...colours, '#ffffff', '#000000'];`);
}

function unexcused(found, tokens) {
  const isToken = (colour) => tokens.includes(String(colour).toLowerCase());
  return found
    .map((violation) =>
      violation.id !== 'color-contrast'
        ? violation
        : { ...violation, nodes: violation.nodes.filter(({ colors }) => !(colors && isToken(colors.fgColor) && isToken(colors.bgColor))) },
    )
    .filter((violation) => violation.nodes.length > 0)
    .map((violation) => `${violation.id} (${violation.help}): ${violation.nodes.map((n) => n.target).join(', ')}`);
}

async function pageLabels() {
  return page.driver.executeScript("return [...document.querySelectorAll('.nav-item')].map((item) => item.getAttribute('aria-label') || item.textContent.trim());");
}

describe('accessibility', { timeout: 600000 }, () => {
  test('every page in both themes has no violation but the contrast of the colour tokens', async () => {
    await page.signUpAndSetUp();
    const labels = await pageLabels();
    assert.equal(labels.length, 17);
    const found = [];
    for (const theme of ['light', 'dark']) {
      await page.driver.executeScript(
        'if (document.documentElement.dataset.theme !== arguments[0]) localStorage.setItem("bukira-theme", arguments[0]);',
        theme,
      );
      await page.reload();
      await page.find('.sidebar');
      assert.equal(await page.driver.executeScript('return document.documentElement.dataset.theme'), theme);
      const tokens = await tokenColours();
      for (const label of labels) {
        await page.goTo(label);
        await page.waitFor(async () => (await page.pageHeading()) !== null, `the page ${label} shows no heading`);
        // Screens load their lists after their first drawing.
        await page.waitForLoaded();
        for (const problem of unexcused(await violations(), tokens)) found.push(`${theme} · ${label}: ${problem}`);
      }
    }
    assert.deepEqual(found, []);
  });
});
