// Sample data and full synchronisation in the real window: a scenario loaded
// from the settings, the removal of the demo business beside the user's own
// entry, the reset of all transaction data, and a full push taken over on a
// second installation through the organisation gate. Every test starts the
// application on fresh folders.

import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { answerDialogs, startApp, startCloud, waitForPage } from '../harness/index.js';

const WAIT = 20000;

let apps = [];
let cloud = null;

afterEach(async () => {
  for (const app of apps) await app.stop();
  apps = [];
  await cloud?.close();
  cloud = null;
});

async function launch(options) {
  const app = await startApp(options);
  apps.push(app);
  return app;
}

// --- page helpers ----------------------------------------------------------

const xpathText = (text) => (text.includes("'") ? `"${text}"` : `'${text}'`);

function find(driver, css) {
  return driver.wait(until.elementLocated(By.css(css)), WAIT, `no element ${css}`);
}

function findText(driver, text, tag = '*') {
  return driver.wait(until.elementLocated(By.xpath(`//${tag}[normalize-space(.)=${xpathText(text)}]`)), WAIT, `no ${tag} reading "${text}"`);
}

async function click(driver, text) {
  const element = await findText(driver, text, 'button');
  await driver.wait(until.elementIsEnabled(element), WAIT, `button "${text}" stays disabled`);
  await element.click();
}

async function typeInto(driver, css, text) {
  const field = await find(driver, css);
  await field.clear();
  await field.sendKeys(text);
}

async function goTo(driver, label) {
  const item = await driver.wait(
    until.elementLocated(By.xpath(`//*[contains(@class,'nav-item')][normalize-space(.)=${xpathText(label)}]`)),
    WAIT,
    `no menu item ${label}`,
  );
  await item.click();
}

function pageHeading(driver) {
  return driver.executeScript('const h = document.querySelector(".content-area h1"); return h ? h.textContent : null;');
}

// The dashboard greets the organisation by name instead of a title.
const DASHBOARD = /^Selamat datang, /;

async function waitForHeading(driver, text) {
  const matches = (heading) => (text instanceof RegExp ? text.test(heading ?? '') : heading === text);
  await driver.wait(async () => matches(await pageHeading(driver)), WAIT, `the page heading never read "${text}"`);
}

async function call(app, cmd, args = {}) {
  const reply = await app.invoke(cmd, args);
  assert.equal(reply.ok, true, `${cmd}: ${reply.error}`);
  return reply.value;
}

// An organisation and a signed-in offline user, then a reload into the main layout.
async function openMainLayout(app) {
  const organization = await call(app, 'create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
  await app.driver.executeScript(
    'localStorage.setItem("bukira-user", JSON.stringify({ id: "u-1", name: "Sari", email: "sari@toko.id" }));',
  );
  await app.driver.navigate().refresh();
  await waitForPage(app.driver);
  await waitForHeading(app.driver, DASHBOARD);
  return organization;
}

// The sample-data section of the settings, opened.
async function openSampleSection(driver) {
  await goTo(driver, 'Pengaturan');
  await waitForHeading(driver, 'Pengaturan');
  await (await findText(driver, 'Data Sampel (untuk demo/testing)', 'summary')).click();
}

async function sectionResult(driver, expected) {
  const line = await findText(driver, expected, 'p');
  return line.getCssValue('color');
}

async function postEntry(app, organization, description, amount) {
  const accounts = await call(app, 'list_accounts', { organizationId: organization.id });
  const id = (code) => accounts.find((a) => a.code === code).id;
  return call(app, 'create_journal_entry', {
    input: {
      organization_id: organization.id,
      date: '2026-03-02',
      description,
      lines: [
        { account_id: id('5-1001'), debit_amount: amount, credit_amount: 0 },
        { account_id: id('1-1000'), debit_amount: 0, credit_amount: amount },
      ],
    },
  });
}

// Debit minus credit per account code, from the full export.
async function trialBalance(app, organizationId) {
  const records = await call(app, 'export_all_for_sync', { organizationId });
  const codes = new Map(records.filter((r) => r.entity_type === 'account').map((r) => [r.entity_id, r.data.code]));
  const balances = {};
  for (const r of records.filter((r) => r.entity_type === 'journal_entry')) {
    for (const line of r.data.lines) {
      const code = codes.get(line.account_id);
      balances[code] = (balances[code] ?? 0) + line.debit_amount - line.credit_amount;
    }
  }
  return balances;
}

// --- tests -----------------------------------------------------------------

describe('sample data in the settings', { timeout: 240000 }, () => {
  test('loads the retail scenario and shows its documents', async () => {
    const app = await launch();
    const { driver } = app;
    const organization = await openMainLayout(app);
    await openSampleSection(driver);

    const importButton = await findText(driver, 'Import Data Sampel', 'button');
    assert.equal(await importButton.isEnabled(), false);
    const select = await find(driver, 'select[aria-label="Skenario"]');
    await (await select.findElement(By.css('option[value="toko-perdagangan"]'))).click();
    await answerDialogs(driver, { message: true });
    await click(driver, 'Import Data Sampel');

    const color = await sectionResult(
      driver,
      'Berhasil import data sampel: 9 kontak, 7 produk, 67 jurnal, 28 faktur, 13 tagihan, 38 transaksi bank.',
    );
    assert.notEqual(color, '');
    const records = await call(app, 'export_all_for_sync', { organizationId: organization.id });
    assert.equal(records.filter((r) => r.entity_type === 'invoice').length, 28);
    assert.equal(records.filter((r) => r.entity_type === 'journal_entry').length, 67);

    // The scenario's documents on the sales screen.
    const invoices = await call(app, 'list_invoices', { organizationId: organization.id });
    assert.equal(invoices.length, 28);
    await goTo(driver, 'Penjualan');
    const number = await driver.wait(
      until.elementLocated(By.xpath("//table//td[starts-with(normalize-space(.),'INV-00')]")),
      WAIT,
      'no invoice of the scenario on the sales screen',
    );
    assert.match(await number.getText(), /^INV-00(0[1-9]|1\d|2[0-8])$/);
  });

  test('removes the demo business and keeps the user\'s own entry', async () => {
    const app = await launch();
    const { driver } = app;
    const organization = await openMainLayout(app);
    await openSampleSection(driver);
    await click(driver, 'Buat Data Demo');
    await sectionResult(driver, 'Data sampel berhasil dibuat! 5 kontak, 8 produk, 12 jurnal, 2 faktur, 2 tagihan, 5 transaksi bank.');
    const own = await postEntry(app, organization, 'Bayar sewa gudang', 1500000);

    await answerDialogs(driver, { message: true });
    await click(driver, 'Hapus Data Sampel');
    await sectionResult(driver, 'Data sampel berhasil dihapus. Data yang Anda buat sendiri tetap aman.');

    const ids = await call(app, 'list_journal_ids_for_org', { organizationId: organization.id });
    assert.deepEqual(ids, [own.id]);
    const records = await call(app, 'export_all_for_sync', { organizationId: organization.id });
    assert.equal(records.filter((r) => r.entity_type === 'contact').length, 0);
  });

  test('resets all transaction data and numbers the next entry 1', async () => {
    const app = await launch();
    const { driver } = app;
    const organization = await openMainLayout(app);
    await postEntry(app, organization, 'Entri lama satu', 1000);
    await postEntry(app, organization, 'Entri lama dua', 2000);
    await openSampleSection(driver);

    await answerDialogs(driver, { message: true });
    await click(driver, 'Reset Semua Data');
    await sectionResult(driver, 'Semua data transaksi berhasil dihapus. Organisasi dan daftar akun tetap tersimpan.');

    assert.deepEqual(await call(app, 'list_journal_ids_for_org', { organizationId: organization.id }), []);
    const next = await postEntry(app, organization, 'Entri baru', 500);
    assert.equal(next.entry_number, 1);
    assert.equal((await call(app, 'list_accounts', { organizationId: organization.id })).length >= 20, true);
  });
});

describe('full synchronisation between two installations', { timeout: 300000 }, () => {
  test('pushes everything and takes the organisation over on a fresh data folder', async () => {
    cloud = await startCloud();
    cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });

    // First installation: its books, signed in to the cloud, pushed in full.
    const first = await launch({ cloud });
    const organization = await call(first, 'create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    await call(first, 'seed_sample_data');
    await postEntry(first, organization, 'Bayar sewa gudang', 1500000);
    await first.driver.navigate().refresh();
    await waitForPage(first.driver);
    await typeInto(first.driver, '#signin-email', 'sari@toko.id');
    await typeInto(first.driver, '#signin-password', 'rahasia1');
    await first.driver.findElement(By.css('.btn-primary')).click();
    await waitForHeading(first.driver, DASHBOARD);
    await first.driver.wait(
      async () => cloud.requests.some((r) => r.path === '/org/create'),
      WAIT,
      'the organisation was not registered',
    );
    await goTo(first.driver, 'Pengaturan');
    await findText(first.driver, 'Sinkronisasi Cloud', 'h2');
    await click(first.driver, 'Sync Ulang Semua Data');
    const exported = await call(first, 'export_all_for_sync', { organizationId: organization.id });
    await findText(first.driver, `Berhasil sync ${exported.length} data ke cloud.`, 'p');

    // Second installation: nothing local; the gate offers the organisation.
    const second = await launch({ cloud });
    await typeInto(second.driver, '#signin-email', 'sari@toko.id');
    await typeInto(second.driver, '#signin-password', 'rahasia1');
    await second.driver.findElement(By.css('.btn-primary')).click();
    await findText(second.driver, 'Data Anda Ditemukan', 'h2');
    await (await second.driver.findElement(By.xpath("//button[contains(., 'Toko Uji')]"))).click();
    await waitForHeading(second.driver, DASHBOARD);

    const taken = await call(second, 'get_organization');
    assert.equal(taken.id, organization.id);
    assert.deepEqual(await trialBalance(second, organization.id), await trialBalance(first, organization.id));
    const copied = await call(second, 'export_all_for_sync', { organizationId: organization.id });
    assert.equal(copied.length, exported.length);
  });
});
