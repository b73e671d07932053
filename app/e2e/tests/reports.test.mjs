// The reports screen in the real window: a few entries posted through the
// page's bridge, every report read on screen, the income statement exported
// to CSV and the balance sheet to PDF through the save dialog, and a month's
// PPh Final marked paid and unmarked. Every test starts on fresh folders.
//
// The native save dialog cannot be clicked through WebDriver; the harness's
// `answerDialogs` answers it in the page with a path in the test's folder.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { answerDialogs, dialogCalls, startApp } from '../harness/index.js';

const WAIT = 15000;

let app;
let driver;

beforeEach(async () => {
  app = await startApp();
  driver = app.driver;
});

afterEach(async () => {
  await app?.stop();
  app = null;
});

// --- page helpers ----------------------------------------------------------

const xpathText = (text) => (text.includes("'") ? `"${text}"` : `'${text}'`);

function find(css) {
  return driver.wait(until.elementLocated(By.css(css)), WAIT, `no element ${css}`);
}

function findText(text, tag = '*') {
  return driver.wait(
    until.elementLocated(By.xpath(`//${tag}[normalize-space(.)=${xpathText(text)}]`)),
    WAIT,
    `no ${tag} reading "${text}"`,
  );
}

async function click(text, tag = 'button') {
  const element = await findText(text, tag);
  await driver.wait(until.elementIsEnabled(element), WAIT, `"${text}" stays disabled`);
  await element.click();
}

async function typeInto(css, text) {
  const field = await find(css);
  await field.clear();
  await field.sendKeys(text);
}

async function goTo(label) {
  // The sidebar may be drawn anew between finding an item and clicking it.
  for (let attempt = 1; ; attempt++) {
    try {
      const item = await driver.wait(
        until.elementLocated(By.xpath(`//*[contains(@class,'nav-item')][normalize-space(.)=${xpathText(label)}]`)),
        WAIT,
        `no menu item ${label}`,
      );
      await item.click();
      return;
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt >= 3) throw error;
    }
  }
}

async function openReport(title) {
  const card = await driver.wait(
    until.elementLocated(By.xpath(`//div[contains(@class,'report-card')][.//h3[normalize-space(.)=${xpathText(title)}]]`)),
    WAIT,
    `no report card ${title}`,
  );
  await card.click();
}

// The value beside a label in a report view's row.
async function rowValue(label) {
  const row = await driver.wait(
    until.elementLocated(By.xpath(`//div[span[normalize-space(.)=${xpathText(label)}]]`)),
    WAIT,
    `no row "${label}"`,
  );
  return (await row.findElements(By.css('span'))).at(-1).getText();
}

async function expectAlert(text) {
  await driver.wait(until.alertIsPresent(), WAIT, `no alert "${text}"`);
  const alert = await driver.switchTo().alert();
  const shown = await alert.getText();
  await alert.accept();
  assert.equal(shown, text);
}

async function call(cmd, args = {}) {
  const reply = await app.invoke(cmd, args);
  assert.equal(reply.ok, true, `${cmd}: ${reply.error}`);
  return reply.value;
}

function pageDates() {
  return driver.executeScript(`
    const now = new Date();
    const month = now.getFullYear() + '-' + String(now.getMonth() + 1).padStart(2, '0');
    return { year: now.getFullYear(), month: now.getMonth() + 1, start: month + '-01', end: month + '-31' };`);
}

async function signUpAndSetUp() {
  await click('Daftar');
  await typeInto('#signin-name', 'Ani Wijaya');
  await typeInto('#signin-email', 'ani@tokosejahtera.id');
  await typeInto('#signin-password', 'rahasia-123');
  await typeInto('#signin-confirmation', 'rahasia-123');
  await (await driver.findElement(By.css('button.btn-primary'))).click();
  await findText('Selamat Datang di Bukira! 👋', 'h1');
  await typeInto('#onboarding-name', 'Toko Sejahtera');
  await click('Lanjut');
  await (await findText('Perdagangan', 'strong')).click();
  await click('Lanjut');
  await findText('Daftar Akun Siap!', 'h1');
  await click('Mulai Menggunakan');
  await find('.sidebar');
  return call('get_organization');
}

// Capital of 10,000,000, a cash sale of 2,500,000 and rent of 500,000, all on
// the first day of the current month.
async function postSampleEntries(organization, date) {
  const accounts = await call('list_accounts', { organizationId: organization.id });
  const id = (code) => accounts.find((a) => a.code === code).id;
  const post = (description, debitCode, creditCode, amount) =>
    call('create_journal_entry', {
      input: {
        organization_id: organization.id,
        date,
        description,
        lines: [
          { account_id: id(debitCode), debit_amount: amount, credit_amount: 0 },
          { account_id: id(creditCode), debit_amount: 0, credit_amount: amount },
        ],
      },
    });
  await post('Setoran modal', '1-1000', '3-1000', 10000000);
  await post('Penjualan tunai', '1-1000', '4-1000', 2500000);
  await post('Sewa toko', '5-1001', '1-1000', 500000);
}

// --- tests -----------------------------------------------------------------

describe('reports screen', { timeout: 240000 }, () => {
  test('every report shows its totals; the income statement goes to CSV and the balance sheet to PDF', async () => {
    const organization = await signUpAndSetUp();
    const dates = await pageDates();
    await postSampleEntries(organization, dates.start);
    await goTo('Laporan');
    await findText('Laporan keuangan sesuai standar SAK EMKM', 'p');

    await openReport('Laba Rugi');
    await findText('Laporan Laba Rugi');
    assert.equal(await rowValue('Total Pendapatan'), 'Rp 2.500.000');
    assert.equal(await rowValue('Total Beban'), 'Rp 500.000');
    assert.equal(await rowValue('Laba Bersih'), 'Rp 2.000.000');

    const csvPath = path.join(app.dirs.root, 'laporan-laba.csv');
    await answerDialogs(driver, { save: csvPath });
    await click('Export CSV');
    await expectAlert('Berhasil disimpan!');
    const [csvDialog] = await dialogCalls(driver);
    assert.equal(csvDialog.kind, 'save');
    assert.equal(csvDialog.args.defaultPath, 'laporan-income.csv');
    assert.deepEqual(csvDialog.args.filters, [{ name: 'CSV', extensions: ['csv'] }]);
    assert.equal(
      readFileSync(csvPath, 'utf8'),
      'Laporan Laba Rugi\n' +
        `Periode: ${dates.start} s/d ${dates.end}\n` +
        '\n' +
        'Kode,Nama Akun,Tipe,Jumlah\n' +
        '4-1000,Pendapatan Usaha,revenue,2500000.00\n' +
        '5-1001,Beban Sewa,expense,500000.00\n' +
        '\n' +
        ',Total Pendapatan,,2500000.00\n' +
        ',Total Beban,,500000.00\n' +
        ',Laba Bersih,,2000000.00\n',
    );

    await openReport('Neraca');
    await findText(`Per ${dates.end}`);
    assert.equal(await rowValue('Total Aset'), 'Rp 12.000.000');
    assert.equal(await rowValue('Total L + E'), 'Rp 12.000.000');
    await findText('Laba Berjalan', 'span');

    const pdfPath = path.join(app.dirs.root, 'neraca.pdf');
    await answerDialogs(driver, { save: pdfPath });
    await click('Export PDF');
    await expectAlert('Berhasil disimpan!');
    const [pdfDialog] = await dialogCalls(driver);
    assert.equal(pdfDialog.args.defaultPath, 'laporan-balance.pdf');
    const text = execFileSync('pdftotext', ['-layout', pdfPath, '-'], { encoding: 'utf8' }).replace(/[ \t]+/g, ' ');
    for (const expected of [
      'Toko Sejahtera',
      'Neraca',
      `Periode: ${dates.start} s/d ${dates.end}`,
      '1-1000 Kas 12.000.000',
      'Total Aset 12.000.000',
      '3-1000 Modal Pemilik 10.000.000',
      'Laba Berjalan : 2.000.000',
      'TOTAL ASET 12.000.000',
      'TOTAL LIABILITAS + EKUITAS 12.000.000',
    ]) {
      assert.ok(text.includes(expected), `PDF lacks "${expected}":\n${text}`);
    }

    await openReport('Arus Kas');
    await findText('Laporan Arus Kas');
    assert.equal(await rowValue('Kas Akhir Periode'), 'Rp 12.000.000');
    await findText('Setoran modal', 'span');

    await openReport('Neraca Saldo');
    await findText('✓ Neraca Saldo seimbang');
    const totals = await find('tr.totals-row');
    const cells = await Promise.all((await totals.findElements(By.css('td'))).map((cell) => cell.getText()));
    assert.deepEqual(cells, ['TOTAL', 'Rp 12.500.000', 'Rp 12.500.000']);
  });

  test("a month's PPh Final is marked paid and unmarked", async () => {
    const organization = await signUpAndSetUp();
    const dates = await pageDates();
    await postSampleEntries(organization, dates.start);
    await goTo('Laporan');
    await openReport('Estimasi Pajak');
    await findText(`Tahun ${dates.year} — Tarif 0,5% dari omzet bruto (PP 55/2022)`);
    await findText('Belum Setor', 'span');
    await click('Tandai Setor');
    await findText('Jumlah: Rp 12.500', 'p');
    await typeInto('#tax-billing-code', '123456789012345');
    await click('Konfirmasi Setor');

    // The whole front-end reloads and starts again on its default page.
    await find('.sidebar');
    await goTo('Laporan');
    await openReport('Estimasi Pajak');
    const paid = await findText('Sudah Setor', 'span');
    assert.equal(await paid.getAttribute('title'), 'Kode billing: 123456789012345');
    const estimate = await call('generate_tax_estimation', { organizationId: organization.id, year: dates.year });
    const month = estimate.months[dates.month - 1];
    assert.equal(month.is_paid, true);
    assert.equal(month.billing_code, '123456789012345');
    assert.equal(month.tax_amount, 12500);

    await call('unmark_tax_paid', { organizationId: organization.id, year: dates.year, month: dates.month });
    await openReport('Estimasi Pajak');
    await findText('Belum Setor', 'span');
    await findText('Tandai Setor');
  });
});
