// Page helpers shared by the screen tests: finding, clicking and typing in
// the real window, the menu, table rows, figure cards and report rows,
// blocking alerts, command calls, and the first start (offline registration,
// the gate, the wizard) up to the main layout.
//
//   const page = pagePerTest();            // a fresh application for every test
//   test('...', async () => {
//     const organization = await page.signUpAndSetUp();
//     await page.goTo('Notifikasi');
//     await page.findText('Tidak ada notifikasi', 'h3');
//   });
//
// or, for tests that start their applications themselves, `pageHelpers(app)`
// or `pageHelpers(() => app)`, with `appsPerTest()` to stop what they start.

import assert from 'node:assert/strict';
import { afterEach, beforeEach } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { startApp, waitForPage } from './app.js';
import { scaled } from './bounds.js';
import { startCloud, startUnreachableCloud } from './cloud.js';
import { takeAlerts } from './dialogs.js';

// The bound of every wait on an idle machine; each is scaled to this one
// (harness/bounds.js).
export const WAIT = 15000;

// The dashboard greets the organisation by name instead of a title.
export const DASHBOARD = /^Selamat datang, /;

export const MONTH_NAMES = [
  'Januari', 'Februari', 'Maret', 'April', 'Mei', 'Juni',
  'Juli', 'Agustus', 'September', 'Oktober', 'November', 'Desember',
];

// A text as an XPath string literal.
export const xpathText = (text) => (text.includes("'") ? `"${text}"` : `'${text}'`);

// A button inside an element, by its text: `row.findElement(buttonLabelled('Bayar'))`.
export const buttonLabelled = (label) => By.xpath(`.//button[normalize-space(.)=${xpathText(label)}]`);

// Runs a step once more when it met a node the screen was just drawing anew
// (a list loading again, a button replaced while its screen loads).
export async function retryStale(step, attempts = 3) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await step();
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt >= attempts) throw error;
    }
  }
}

// A wait's check for which a node the screen is drawing anew means "not yet".
function settled(check) {
  return async () => {
    try {
      return await check();
    } catch (error) {
      if (error?.name === 'StaleElementReferenceError') return false;
      throw error;
    }
  };
}

// The texts of a table row's cells (the row's own text runs them together).
export async function cells(row) {
  return Promise.all((await row.findElements(By.css('td'))).map((cell) => cell.getText()));
}

// The helpers on an application, or on a function that returns the current
// one (a file whose tests start theirs differently). The driver is read at
// every step, so a restart's new driver is used. `wait` bounds every wait.
export function pageHelpers(app, { wait = WAIT } = {}) {
  return helpersFor(typeof app === 'function' ? app : () => app, wait);
}

// A fresh application before every test of the file, stopped after it, and the
// helpers on it; `page.app` is the test's application.
export function pagePerTest(options, { wait = WAIT } = {}) {
  let app = null;
  beforeEach(async () => {
    app = await startApp(options);
  });
  afterEach(async () => {
    await app?.stop();
    app = null;
  });
  return helpersFor(() => app, wait);
}

// For tests that start their applications themselves (with a cloud, with
// options of their own, several installations): every application and
// stand-in cloud started through these is stopped after the test. `app` is
// the application started last, or null.
export function appsPerTest() {
  let apps = [];
  let clouds = [];
  afterEach(async () => {
    const [stopping, closing] = [apps, clouds];
    apps = [];
    clouds = [];
    for (const app of stopping) await app.stop();
    for (const cloud of closing) await cloud.close();
  });
  const kept = async (list, started) => {
    const thing = await started;
    list.push(thing);
    return thing;
  };
  return {
    get app() {
      return apps.at(-1) ?? null;
    },
    start: (options) => kept(apps, startApp(options)),
    cloud: () => kept(clouds, startCloud()),
    unreachableCloud: () => kept(clouds, startUnreachableCloud()),
  };
}

function helpersFor(currentApp, wait) {
  const driver = () => currentApp().driver;
  // Alerts taken from the window but not yet expected, oldest first.
  const shownAlerts = [];

  // `bound` replaces the helpers' bound for a wait known to take longer;
  // either is written for an idle machine and scaled to this one.
  // A check written as a function may meet a node the screen is drawing anew:
  // that counts as "not yet", not as a failure.
  const waitFor = (condition, message, bound = wait) =>
    driver().wait(typeof condition === 'function' ? settled(condition) : condition, scaled(bound), message);

  const locate = (locator, message) => retryStale(() => waitFor(until.elementLocated(locator), message));

  const find = (css) => locate(By.css(css), `no element ${css}`);

  const findText = (text, tag = '*') =>
    locate(By.xpath(`//${tag}[normalize-space(.)=${xpathText(text)}]`), `no ${tag} reading "${text}"`);

  const button = (text) => findText(text, 'button');

  // Waits until nothing on the page matches `locator`; a node the screen is
  // drawing anew meanwhile counts as still there.
  const waitForNone = (locator, message) =>
    waitFor(async () => (await driver().findElements(locator)).length === 0, message);

  // A screen may draw a button again while it loads (a new element for the
  // same text): the click is tried again on the fresh element.
  const click = (text) =>
    retryStale(async () => {
      const element = await button(text);
      await waitFor(until.elementIsEnabled(element), `button "${text}" stays disabled`);
      await element.click();
    });

  // Replaces a field's text by typing over it, as a user does: its whole
  // text is selected and the first key replaces it. WebDriver's clear() is
  // not used: it writes through the field's `value`, which React records as
  // its own write, and sends only a change event, so React sees no change and
  // keeps the old text in its state; a screen drawn again before the first
  // key (a reply arriving meanwhile) puts the old text back and the keys are
  // added to it. Nor is the field emptied first: a field the page refills
  // when emptied (a year reading 0) would keep what it put there.
  async function typeInto(css, text) {
    const field = await find(css);
    await driver().executeScript('const [field] = arguments; field.focus(); field.select();', field);
    await field.sendKeys(text);
  }

  // Types a text that the field refuses: its `message` shows and the button
  // reading `save` stays disabled.
  async function typeRefused(css, text, message, save) {
    await typeInto(css, text);
    await findText(message);
    assert.equal(await (await button(save)).isEnabled(), false, `"${save}" is enabled with "${text}" in ${css}`);
  }

  // Sets a field the way a user's input does, for fields whose native editor
  // WebDriver cannot type into (dates).
  async function setValue(css, value) {
    const field = await find(css);
    await driver().executeScript(
      `const [field, value] = arguments;
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, value);
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
      field,
      value,
    );
  }

  // Picks the option reading `optionText`, once the page has put it in the
  // select (a list of contacts, products or accounts arrives after the form
  // is drawn), and waits until the select holds it: a choice the screen
  // undid while drawing itself again is made once more.
  async function choose(selectCss, optionText) {
    const wanted = By.xpath(`.//option[normalize-space(.)=${xpathText(optionText)}]`);
    let seen = 'the select is not there';
    await waitFor(
      async () => {
        const [select] = await driver().findElements(By.css(selectCss));
        if (!select) return false;
        const [option] = await select.findElements(wanted);
        if (!option) {
          const options = await select.findElements(By.css('option'));
          seen = `its options: ${JSON.stringify(await Promise.all(options.map((o) => o.getText())))}`;
          return false;
        }
        if (!(await option.isSelected())) await option.click();
        seen = 'the option is there but the select did not keep it';
        return option.isSelected();
      },
      () => `no option "${optionText}" chosen in ${selectCss} (${seen})`,
    );
  }

  // Waits until the page has had no command call unanswered for a moment:
  // what a screen loads when it opens has arrived and been drawn, and no
  // load that drawing started is under way. For a look at the whole screen
  // (an accessibility check) where no one text tells that it has loaded.
  const waitForLoaded = () =>
    waitFor(
      () =>
        driver().executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           const unanswered = () => window.__bukira_bridge?.unanswered?.() ?? 0;
           if (unanswered() > 0) return done(false);
           setTimeout(() => done(unanswered() === 0), arguments[0]);`,
          scaled(50),
        ),
      'the page kept loading',
    );

  // The sidebar may be drawn anew between finding an item and clicking it.
  const goTo = (label) =>
    retryStale(async () => {
      const item = await locate(
        By.xpath(`//*[contains(@class,'nav-item')][normalize-space(.)=${xpathText(label)}]`),
        `no menu item ${label}`,
      );
      await item.click();
    });

  // The heading of the page in the main layout, or null.
  const pageHeading = () =>
    driver().executeScript('const h = document.querySelector(".content-area h1"); return h ? h.textContent : null;');

  // `text` is the heading's text or a pattern for it (DASHBOARD).
  async function waitForHeading(text) {
    const matches = (heading) => (text instanceof RegExp ? text.test(heading ?? '') : heading?.trim() === text);
    await waitFor(async () => matches(await pageHeading()), `the page heading never read "${text}"`);
  }

  // The page's next alert, which the window closed as a person would: its
  // text, and the application's own title and button.
  async function expectAlert(text) {
    await waitFor(async () => {
      if (shownAlerts.length === 0) shownAlerts.push(...(await takeAlerts(driver())));
      return shownAlerts.length > 0;
    }, `no alert "${text}"`);
    const alert = shownAlerts.shift();
    assert.equal(alert.message, text);
    assert.equal(alert.title, 'Bukira');
    assert.deepEqual(alert.labels, ['Tutup']);
  }

  // --- tables ----------------------------------------------------------------

  // A table row: `row` is the text of one of its cells, or a locator of the
  // row itself (`By.css('tr[data-entry-number="2"]')`).
  const rowLocator = (row) => (typeof row === 'string' ? By.xpath(`//tr[td[normalize-space(.)=${xpathText(row)}]]`) : row);
  const rowName = (row) => (typeof row === 'string' ? `row with "${row}"` : `row ${row}`);
  const rowWith = (row) => locate(rowLocator(row), `no ${rowName(row)}`);

  // The cells' texts of that row, read again when the list is drawn anew meanwhile.
  const rowCells = (row) => retryStale(async () => cells(await rowWith(row)));

  async function waitForCells(row, expected) {
    let seen = null;
    await waitFor(
      async () => {
        try {
          seen = await cells(await rowWith(row));
          return JSON.stringify(seen) === JSON.stringify(expected);
        } catch {
          return false;
        }
      },
      () => `row ${JSON.stringify(String(row))} never read ${JSON.stringify(expected)} (last read ${JSON.stringify(seen)})`,
    );
  }

  // Clicks an element of that row once the row holds it: `css` is a
  // selector or a locator (`buttonLabelled(...)`). A row drawn before what
  // it offers has loaded (a status, and with it a button) is waited on.
  const clickInRow = (row, css) => {
    const inner = typeof css === 'string' ? By.css(css) : css;
    return retryStale(async () => {
      const element = await waitFor(async () => {
        const [found] = await driver().findElements(rowLocator(row));
        return (found && (await found.findElements(inner))[0]) ?? false;
      }, `no ${inner} in the ${rowName(row)}`);
      await element.click();
    });
  };

  // --- figures and reports -----------------------------------------------------

  // The value of the figure card (`metric-card`) labelled `label`, once the
  // card shows one (a loading card shows a placeholder instead), read again
  // when the cards are drawn anew meanwhile.
  const figure = (label) =>
    retryStale(async () => {
      const value = await locate(
        By.xpath(
          `//div[contains(@class,'metric-card')][div[normalize-space(.)=${xpathText(label)}]]` +
            "//*[contains(concat(' ', normalize-space(@class), ' '), ' metric-card-value ')]",
        ),
        `no value in the figure ${label}`,
      );
      return value.getText();
    });

  const waitForFigure = (label, value) =>
    waitFor(async () => (await figure(label)) === value, `figure ${label} never reads ${value}`);

  // Opens a report of the reports page by its card's title.
  const openReport = (title) =>
    retryStale(async () => {
      const card = await locate(
        By.xpath(`//div[contains(@class,'report-card')][.//h3[normalize-space(.)=${xpathText(title)}]]`),
        `no report card ${title}`,
      );
      await card.click();
    });

  // The value beside a label in a report's row (its last text), inside the
  // card titled `card` when given, read again when the report is drawn anew
  // meanwhile.
  function reportValue(label, { card } = {}) {
    const within = card ? `//div[div[@class='card-title'][normalize-space(.)=${xpathText(card)}]]` : '';
    return retryStale(async () => {
      const row = await locate(By.xpath(`${within}//div[span[normalize-space(.)=${xpathText(label)}]]`), `no report row "${label}"`);
      return (await row.findElements(By.css('span'))).at(-1).getText();
    });
  }

  // --- the back end ----------------------------------------------------------

  // A command through the page's bridge; fails the test when it fails.
  async function call(cmd, args = {}) {
    const reply = await currentApp().invoke(cmd, args);
    assert.ok(reply.ok, `${cmd} failed: ${reply.error}`);
    return reply.value;
  }

  // Today as the page and the engine have it, the calendar day of the
  // window's own time zone, moved `days` calendar days on (back when negative).
  const pageToday = (days = 0) =>
    driver().executeScript(
      `const now = new Date();
       const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + arguments[0]);
       const two = (n) => String(n).padStart(2, '0');
       return day.getFullYear() + '-' + two(day.getMonth() + 1) + '-' + two(day.getDate());`,
      days,
    );

  // A two-line journal entry between two account codes.
  async function postEntry(organization, { date, description, debit, credit, amount }) {
    const accounts = await call('list_accounts', { organizationId: organization.id });
    const id = (code) => accounts.find((a) => a.code === code).id;
    return call('create_journal_entry', {
      input: {
        organization_id: organization.id,
        date,
        description,
        lines: [
          { account_id: id(debit), debit_amount: amount, credit_amount: 0 },
          { account_id: id(credit), debit_amount: 0, credit_amount: amount },
        ],
      },
    });
  }

  // Loads the page afresh: the front end starts again on the same data.
  async function reload() {
    await driver().navigate().refresh();
    await waitForPage(driver());
  }

  // Runs a step after which the front end loads itself afresh, and waits for
  // the new document: until then the old page may still answer, and a look
  // during the unload finds no frame, both meaning "not yet".
  async function reloadedBy(step) {
    await driver().executeScript('window.bukiraPageBeforeStep = true;');
    await step();
    await waitFor(async () => {
      try {
        return await driver().executeScript('return window.bukiraPageBeforeStep !== true;');
      } catch (error) {
        if (error?.name === 'NoSuchFrameError' || error?.name === 'JavascriptError') return false;
        throw error;
      }
    }, 'the page did not load afresh');
    await waitForPage(driver());
  }

  // --- synchronisation ----------------------------------------------------------

  // What the page's synchronisation cycles did since it loaded (exposed under
  // --automation): `ended` counts the cycles run with a cloud account,
  // `pulled` those that pulled from the cloud and applied what came, and
  // `failure` says why the last that did not pull, did not.
  const syncCycles = () =>
    driver().executeScript(
      `const sync = window.__bukira_sync;
       if (!sync) throw new Error('the page has not exposed its synchronisation: not started with --automation');
       return sync.cycles();`,
    );

  // Waits for a synchronisation cycle after `before` (what syncCycles gave
  // earlier; by default the first since the page loaded) that pulled and
  // applied what it pulled, within `bound`. A cycle that ended without
  // pulling meanwhile fails the wait with its reason: a push time or a pull
  // request that arrived is no proof that anything was applied.
  async function waitForSyncCycle(before = { ended: 0, pulled: 0 }, bound = 30000) {
    await waitFor(async () => {
      const now = await syncCycles();
      if (now.pulled > before.pulled) return true;
      if (now.ended > before.ended) throw new Error(`the synchronisation cycle ended without a pull: ${now.failure}`);
      return false;
    }, 'no synchronisation cycle pulled and applied', bound);
  }

  // Runs the background timer's next cycle now, on the screen shown (no
  // reload: the screen stays as the user left it, and follows the cycle as
  // it follows the timer's), and resolves once the cycle has ended, pulled or
  // not, with what syncCycles gives then. The page exposes the cycle under
  // --automation only.
  async function runSyncCycle() {
    const ran = await driver().executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__bukira_sync.runCycle().then(done, (error) => done(String(error)));`,
    );
    if (ran !== true) throw new Error(`the synchronisation cycle did not run: ${ran === false ? 'no timer runs' : ran}`);
    return syncCycles();
  }

  // --- signing in --------------------------------------------------------------

  // The sign-in card's registration form, filled but not sent.
  async function fillRegistration({ name, email, password }) {
    await click('Daftar');
    await typeInto('#signin-name', name);
    await typeInto('#signin-email', email);
    await typeInto('#signin-password', password);
    await typeInto('#signin-confirmation', password);
  }

  // Sends the sign-in card (signing in or registering).
  const submitSignIn = async () => (await find('button.btn-primary')).click();

  async function signIn(email, password) {
    await typeInto('#signin-email', email);
    await typeInto('#signin-password', password);
    await submitSignIn();
  }

  // First start: offline registration (no cloud service), the gate, the
  // wizard, and the main layout. Resolves with the organisation.
  async function signUpAndSetUp({ name = 'Toko Sejahtera' } = {}) {
    await fillRegistration({ name: 'Ani Wijaya', email: 'ani@tokosejahtera.id', password: 'rahasia-123' });
    await submitSignIn();

    await findText('Selamat Datang di Bukira! 👋', 'h1');
    await typeInto('#onboarding-name', name);
    await click('Lanjut');
    await (await findText('Perdagangan', 'strong')).click();
    await click('Lanjut');
    await findText('Daftar Akun Siap!', 'h1');
    await click('Mulai Menggunakan');
    await find('.sidebar');
    return call('get_organization');
  }

  // An organisation made through the bridge and a signed-in offline user,
  // then a reload: the page starts in the main layout on the dashboard.
  // Resolves with the organisation.
  async function openMainLayout({ name = 'Toko Uji' } = {}) {
    const organization = await call('create_organization', { input: { name, business_type: 'dagang' } });
    await driver().executeScript(
      'localStorage.setItem("bukira-user", JSON.stringify({ id: "u-1", name: "Sari", email: "sari@toko.id" }));',
    );
    await reload();
    await find('.sidebar');
    await waitForHeading(DASHBOARD);
    return organization;
  }

  return {
    get app() {
      return currentApp();
    },
    get driver() {
      return driver();
    },
    waitFor,
    waitForNone,
    waitForLoaded,
    locate,
    find,
    findText,
    button,
    click,
    typeInto,
    typeRefused,
    setValue,
    choose,
    goTo,
    reload,
    reloadedBy,
    pageHeading,
    waitForHeading,
    expectAlert,
    rowWith,
    rowCells,
    waitForCells,
    clickInRow,
    figure,
    waitForFigure,
    openReport,
    reportValue,
    call,
    pageToday,
    postEntry,
    syncCycles,
    waitForSyncCycle,
    runSyncCycle,
    fillRegistration,
    submitSignIn,
    signIn,
    signUpAndSetUp,
    openMainLayout,
  };
}
