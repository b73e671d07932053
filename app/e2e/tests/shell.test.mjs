// The front-end shell in the real window: offline sign-in, cloud sign-in
// against the stand-in service, the keyboard shortcuts, the theme across a
// restart and the sidebar's pages. Every test starts the application on fresh
// folders; only the cloud tests give it a cloud service.

import assert from 'node:assert/strict';
import { beforeEach, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { appsPerTest, DASHBOARD, pageHelpers } from '../harness/index.js';

const apps = appsPerTest();
const page = pageHelpers(() => apps.app);
const { find, findText, submitSignIn, typeInto, waitFor, waitForHeading } = page;

const launch = (options) => apps.start(options);

function currentItem() {
  return page.driver.executeScript(
    'const item = document.querySelector(".nav-item[aria-current=page]"); return item ? item.dataset.page : null;',
  );
}

async function waitForCurrentItem(id) {
  await waitFor(async () => (await currentItem()) === id, `the sidebar never marked ${id}`);
}

async function press(...keys) {
  await page.driver.actions().keyDown(Key.CONTROL).sendKeys(...keys).keyUp(Key.CONTROL).perform();
}

function stored(key) {
  return page.driver.executeScript('return localStorage.getItem(arguments[0]);', key);
}

// --- tests -----------------------------------------------------------------

describe('offline sign-in', { timeout: 120000 }, () => {
  beforeEach(() => launch());

  test('registers without a cloud service, checks the password and keeps no password', async () => {
    const created = await apps.app.invoke('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    assert.equal(created.ok, true, created.error);
    await page.reload();

    await page.fillRegistration({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
    await submitSignIn();
    await waitForHeading(DASHBOARD);

    const [account] = JSON.parse(await stored('bukira-users'));
    assert.equal(account.email, 'sari@toko.id');
    assert.equal(account.password_verifier.algorithm, 'PBKDF2-SHA-256');
    assert.ok(!(await stored('bukira-users')).includes('rahasia1'));
    assert.deepEqual(JSON.parse(await stored('bukira-user')), { id: account.id, name: 'Sari', email: 'sari@toko.id' });
    assert.equal(await stored('bukira-token'), null);

    // Signing out from the settings brings the card back; the page id stays.
    await (await find('.nav-item[data-page=settings]')).click();
    await (await findText('Keluar', 'button')).click();
    await find('#signin-email');
    assert.equal(await stored('bukira-user'), null);

    await page.signIn('sari@toko.id', 'salah-sekali');
    const refusal = await find('[role=alert]');
    await waitFor(until.elementTextIs(refusal, 'Error: Email atau password salah.'), 'the refusal never read its text');

    await typeInto('#signin-password', 'rahasia1');
    await (await find('#signin-password')).sendKeys(Key.ENTER);
    await waitForHeading('Pengaturan');
  });

  test('refuses a second registration of the same address', async () => {
    await page.fillRegistration({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
    await submitSignIn();
    await waitFor(async () => (await stored('bukira-user')) !== null, 'the registration did not sign in');
    await page.driver.executeScript('localStorage.removeItem("bukira-user");');
    await page.reload();

    await page.fillRegistration({ name: 'Sari Lagi', email: 'sari@toko.id', password: 'lain1234' });
    await submitSignIn();
    const refusal = await find('[role=alert]');
    await waitFor(until.elementTextIs(refusal, 'Error: Email sudah terdaftar. Silakan masuk.'), 'the refusal never read its text');
  });
});

describe('keyboard shortcuts', { timeout: 120000 }, () => {
  beforeEach(() => launch());

  test('Ctrl with a digit or N opens its page, not inside a field', async () => {
    await page.openMainLayout();
    for (const [key, id, heading] of [
      ['2', 'sales', 'Penjualan'],
      ['3', 'purchases', 'Pembelian'],
      ['5', 'reports', 'Laporan'],
      ['6', 'bank', 'Bank'],
      ['7', 'contacts', 'Kontak'],
      ['8', 'products', 'Produk & Inventaris'],
      ['9', 'settings', 'Pengaturan'],
      ['1', 'dashboard', DASHBOARD],
    ]) {
      await press(key);
      await waitForHeading(heading);
      assert.equal(await currentItem(), id);
    }
    await press('n');
    await waitForCurrentItem('journal');
    await press('9');
    await waitForCurrentItem('settings');
    await press('4');
    await waitForCurrentItem('journal');
  });

  test('keys pressed before signing in take effect in the main layout', async () => {
    const created = await apps.app.invoke('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    assert.equal(created.ok, true, created.error);
    await page.reload();
    await find('#signin-email');

    await press('5');
    await page.fillRegistration({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
    // Inside a field Ctrl+N stays with the field.
    await (await find('#signin-email')).sendKeys(Key.chord(Key.CONTROL, 'n'));
    await submitSignIn();
    await waitForHeading('Laporan');
    assert.equal(await currentItem(), 'reports');
  });
});

describe('theme', { timeout: 120000 }, () => {
  beforeEach(() => launch());

  test('the dark theme survives a restart', async () => {
    await page.openMainLayout();
    const light = await page.driver.executeScript('return getComputedStyle(document.body).backgroundColor;');
    assert.equal(light, 'rgb(249, 250, 251)');

    await (await find('.nav-item[data-page=settings]')).click();
    await (await find('[role=switch]')).click();
    await findText('Aktif — tema gelap');
    assert.equal(await page.driver.executeScript('return document.documentElement.dataset.theme;'), 'dark');

    await apps.app.restart();
    await waitForHeading(DASHBOARD);
    assert.equal(await page.driver.executeScript('return document.documentElement.dataset.theme;'), 'dark');
    assert.equal(await page.driver.executeScript('return getComputedStyle(document.body).backgroundColor;'), 'rgb(17, 24, 39)');

    await (await find('.nav-item[data-page=settings]')).click();
    const toggle = await find('[role=switch]');
    assert.equal(await toggle.getAttribute('aria-checked'), 'true');
    await toggle.click();
    await findText('Nonaktif — tema terang');
    assert.equal(await stored('bukira-theme'), 'light');
  });
});

describe('sidebar', { timeout: 180000 }, () => {
  beforeEach(() => launch());

  // Pages whose screens this shell draws itself show these headings; the
  // others only need to be marked and drawn without a failure.
  const headings = {
    dashboard: DASHBOARD,
    sales: 'Penjualan',
    purchases: 'Pembelian',
    contacts: 'Kontak',
    products: 'Produk & Inventaris',
    expenses: 'Biaya & Beban',
    bank: 'Bank',
    assets: 'Aset & Sewa',
    reports: 'Laporan',
    notifications: 'Notifikasi',
    settings: 'Pengaturan',
  };

  test('reaches every page id and marks only its item', async () => {
    await page.openMainLayout();
    const pages = await page.driver.executeScript(
      'return Array.from(document.querySelectorAll(".nav-item")).map((item) => item.dataset.page);',
    );
    assert.deepEqual(pages, [
      'dashboard', 'sales', 'purchases', 'contacts', 'products', 'expenses', 'scheduled', 'bank',
      'journal', 'coa', 'assets', 'reports', 'closing', 'ocr', 'audit', 'notifications', 'settings',
    ]);

    for (const id of [...pages.slice(1), pages[0]]) {
      const item = await find(`.nav-item[data-page=${id}]`);
      await item.click();
      await waitForCurrentItem(id);
      if (headings[id]) await waitForHeading(headings[id]);
      // A failure shows once what the page loads has come back.
      await page.waitForLoaded();
      const marked = await page.driver.findElements(By.css('.nav-item.active'));
      assert.equal(marked.length, 1, `more than one item marked on ${id}`);
      assert.equal((await page.driver.findElements(By.xpath("//*[normalize-space(.)='Terjadi Kesalahan']"))).length, 0, `${id} failed`);
    }

    // Enter on a focused item opens its page.
    await page.driver.executeScript('document.querySelector(".nav-item[data-page=coa]").focus();');
    await page.driver.switchTo().activeElement().sendKeys(Key.ENTER);
    await waitForCurrentItem('coa');
  });

  test('shows icons only in a window 1023 px wide or less', async () => {
    await page.openMainLayout();
    const sidebarWidth = () => page.driver.executeScript('return document.querySelector(".sidebar").getBoundingClientRect().width;');
    const labelShown = () =>
      page.driver.executeScript('return getComputedStyle(document.querySelector(".nav-item span")).display !== "none";');
    const viewport = () => page.driver.executeScript('return window.innerWidth;');

    assert.ok((await viewport()) >= 1024);
    assert.equal(await sidebarWidth(), 250);
    assert.equal(await labelShown(), true);

    const { width, height } = await page.driver.manage().window().getRect();
    await page.driver.manage().window().setRect({ width: width - (await viewport()) + 1000, height });
    await waitFor(async () => (await viewport()) <= 1023, 'the window did not narrow');
    await waitFor(async () => (await sidebarWidth()) === 64, 'the sidebar did not collapse');
    assert.equal(await labelShown(), false);
  });
});

describe('cloud sign-in', { timeout: 120000 }, () => {
  test('a cloud that does not answer turns registration into an offline account', async () => {
    await launch({ cloud: await apps.unreachableCloud() });

    await page.fillRegistration({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
    await submitSignIn();
    await waitFor(async () => (await stored('bukira-user')) !== null, 'the registration did not sign in');
    assert.equal(JSON.parse(await stored('bukira-users')).length, 1);
    assert.equal(await stored('bukira-token'), null);
  });

  test('signs in at the cloud, registers the organisation and synchronises at once', async () => {
    const cloud = await apps.cloud();
    cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
    await launch({ cloud });
    const created = await apps.app.invoke('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    assert.equal(created.ok, true, created.error);
    await page.reload();

    await page.signIn('sari@toko.id', 'salah');
    const refusal = await find('[role=alert]');
    await waitFor(until.elementTextIs(refusal, 'Error: Email atau password salah'), 'the refusal never read its text');

    await typeInto('#signin-password', 'rahasia1');
    await submitSignIn();
    await waitForHeading(DASHBOARD);

    await page.waitForSyncCycle();
    const arrived = (path) => cloud.requests.filter((request) => request.path === path);
    const [registration] = arrived('/org/create');
    assert.deepEqual(registration.json, { id: created.value.id, name: 'Toko Uji', business_type: 'dagang' });
    assert.match(registration.headers.authorization, /^Bearer token-/);
    assert.equal(JSON.parse(await stored('bukira-user')).email, 'sari@toko.id');
    assert.equal(await stored('bukira-users'), null);
  });
});
