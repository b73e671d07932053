// The fixed assets screen in the real window: an asset recorded on the
// screen and its months posted by "Hitung Bulan Ini", a month closed on the
// closing screen that the run then defers, and the deletion of an asset with
// its entries. Every test starts the application on fresh folders.

import assert from 'node:assert/strict';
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

// Locating an element the screen is just drawing again can meet the old,
// detached node: the lookup is then made once more.
async function locate(locator, message) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await driver.wait(until.elementLocated(locator), WAIT, message);
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt >= 3) throw error;
    }
  }
}

function find(css) {
  return locate(By.css(css), `no element ${css}`);
}

function findText(text, tag = '*') {
  return locate(By.xpath(`//${tag}[normalize-space(.)=${xpathText(text)}]`), `no ${tag} reading "${text}"`);
}

// A screen may draw a button again while it loads (a new element for the
// same text): the click is tried again on the fresh element.
async function click(text) {
  for (let attempt = 1; ; attempt++) {
    try {
      const element = await findText(text, 'button');
      await driver.wait(until.elementIsEnabled(element), WAIT, `button "${text}" stays disabled`);
      await element.click();
      return;
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt >= 3) throw error;
    }
  }
}

async function typeInto(css, text) {
  const field = await find(css);
  await field.clear();
  await field.sendKeys(text);
}

// Date fields have a native editor WebDriver cannot type into.
async function setValue(css, value) {
  const field = await find(css);
  await driver.executeScript(
    `const [field, value] = arguments;
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, value);
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    field,
    value,
  );
}

async function choose(selectCss, optionText) {
  const select = await find(selectCss);
  await (await select.findElement(By.xpath(`.//option[normalize-space(.)=${xpathText(optionText)}]`))).click();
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

async function cells(row) {
  return Promise.all((await row.findElements(By.css('td'))).map((cell) => cell.getText()));
}

// The rows of the detail card's schedule as [period, amount, status].
async function scheduleRows() {
  const detail = await find('[data-testid="asset-detail"]');
  return Promise.all((await detail.findElements(By.css('tbody tr'))).map(cells));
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

// Months counted back from the current UTC month (the assets screen's
// "today"): year, month (1-12), its 15th and its 28th.
async function monthsBack(count) {
  return driver.executeScript(
    `const back = arguments[0];
     const now = new Date();
     const two = (n) => String(n).padStart(2, '0');
     const index = now.getUTCFullYear() * 12 + now.getUTCMonth() - back;
     const year = Math.floor(index / 12);
     const month = index % 12 + 1;
     return { year, month, day15: year + '-' + two(month) + '-15', day28: year + '-' + two(month) + '-28' };`,
    count,
  );
}

async function createAsset(organization, name, acquisitionDate) {
  return call('create_fixed_asset', {
    input: {
      organization_id: organization.id,
      name,
      category: 'equipment',
      acquisition_date: acquisitionDate,
      acquisition_cost: 4800000,
      useful_life_months: 48,
      salvage_value: 0,
      asset_type: 'fixed',
    },
  });
}

const MONTHS = ['Januari', 'Februari', 'Maret', 'April', 'Mei', 'Juni', 'Juli', 'Agustus', 'September', 'Oktober', 'November', 'Desember'];

// The closing screen on a chosen month.
async function closingMonth({ year, month }) {
  await goTo('Tutup Buku');
  await choose('#closing-month', MONTHS[month - 1]);
  await typeInto('#closing-year', String(year));
}

// --- tests -----------------------------------------------------------------

describe('fixed assets screen', { timeout: 180000 }, () => {
  test('an asset bought three months ago gets three months posted to the journal and its schedule', async () => {
    const organization = await signUpAndSetUp();
    const months = await Promise.all([3, 2, 1].map(monthsBack));

    await goTo('Aset');
    await findText('Belum ada aset', 'h3');
    await click('Tambah Aset Pertama');
    await typeInto('#asset-name', 'Mobil Operasional');
    await choose('#asset-category', 'Kendaraan');
    await setValue('#asset-date', months[0].day15);
    await typeInto('#asset-cost', '12.000.000');
    await typeInto('#asset-salvage', '2000000');
    await findText('Penyusutan per bulan: Rp 208.333', 'p');
    await click('Simpan Aset');

    // The list loads again after saving: read the row once it has settled.
    const expected = ['AST-0001', 'Mobil Operasional', 'Rp 12.000.000', 'Rp 208.333', 'Rp 0', 'Rp 12.000.000', 'Aktif'];
    let shown = null;
    await driver.wait(async () => {
      try {
        const row = await (await findText('Mobil Operasional', 'button')).findElement(By.xpath('ancestor::tr'));
        shown = (await cells(row)).slice(0, 7);
        return JSON.stringify(shown) === JSON.stringify(expected);
      } catch (error) {
        if (error?.name === 'StaleElementReferenceError') return false;
        throw error;
      }
    }, WAIT).catch(() => undefined);
    assert.deepEqual(shown, expected);

    await click('Hitung Bulan Ini');
    await findText('3 jurnal penyusutan berhasil dibuat.');
    await findText('Rp 625.000', 'td');

    await click('Mobil Operasional');
    await findText('Jadwal Penyusutan', 'h3');
    await driver.wait(async () => (await scheduleRows()).length === 3, WAIT, 'the schedule has no three rows');
    assert.deepEqual(
      await scheduleRows(),
      months.map((m) => [m.day28, 'Rp 208.333', 'Diposting']),
    );

    await goTo('Jurnal Umum');
    await find('tr[data-entry-number="3"]');
    const entries = await call('list_journal_entries', { organizationId: organization.id, page: 1, pageSize: 50 });
    assert.deepEqual(entries.map((e) => [e.date, e.description]).sort(), months.map((m) => [m.day28, 'Penyusutan Mobil Operasional']));
    for (const m of months) await findText(m.day28, 'td');
  });

  test('a month closed on the closing screen is deferred by the depreciation run', async () => {
    const organization = await signUpAndSetUp();
    const [closed, open] = await Promise.all([2, 1].map(monthsBack));
    const accounts = await call('list_accounts', { organizationId: organization.id });
    const id = (code) => accounts.find((a) => a.code === code).id;
    await call('create_journal_entry', {
      input: {
        organization_id: organization.id,
        date: closed.day15,
        description: 'Modal awal',
        lines: [
          { account_id: id('1-1000'), debit_amount: 10000000, credit_amount: 0 },
          { account_id: id('3-1000'), debit_amount: 0, credit_amount: 10000000 },
        ],
      },
    });
    await createAsset(organization, 'Oven Roti', closed.day15);

    await closingMonth(closed);
    await findText('1 transaksi tercatat', 'span');
    await answerDialogs(driver, { message: true });
    await click(`Tutup Periode ${MONTHS[closed.month - 1]} ${closed.year}`);
    await findText(`✓ Periode ${MONTHS[closed.month - 1]} ${closed.year} sudah ditutup`);

    // The following month's run posts that month and defers the closed one.
    await closingMonth(open);
    // The tool's button also carries its icon and subtitle.
    await (await driver.wait(until.elementLocated(By.xpath("//button[.//span[normalize-space(.)='Hitung Penyusutan']]")), WAIT)).click();
    await expectAlert('1 jurnal penyusutan berhasil dibuat.');

    await goTo('Aset');
    await (await findText('Oven Roti', 'button')).click();
    await driver.wait(async () => (await scheduleRows()).length === 2, WAIT, 'the schedule has no two rows');
    assert.deepEqual(await scheduleRows(), [
      [closed.day28, 'Rp 0', 'Ditangguhkan (periode ditutup)'],
      [open.day28, 'Rp 100.000', 'Diposting'],
    ]);
  });

  test('deleting an asset removes its entries from an open period', async () => {
    const organization = await signUpAndSetUp();
    const start = await monthsBack(2);
    await createAsset(organization, 'Etalase Kaca', start.day15);
    assert.equal(await call('run_depreciation', { organizationId: organization.id, upToDate: (await monthsBack(0)).day15 }), '2 jurnal penyusutan berhasil dibuat.');

    await goTo('Aset');
    const row = await (await findText('Etalase Kaca', 'button')).findElement(By.xpath('ancestor::tr'));
    await answerDialogs(driver, { message: true });
    await (await row.findElement(By.css('button[title="Hapus"]'))).click();
    await findText('Belum ada aset', 'h3');

    const [question] = (await dialogCalls(driver)).map((c) => c.args);
    assert.deepEqual(question, {
      message:
        'Hapus "Etalase Kaca"?\n\nSemua jurnal penyusutan/amortisasi yang sudah dibuat untuk aset ini akan dibatalkan (reversal). Tindakan ini tidak bisa dibatalkan.',
      title: 'Hapus Aset',
      kind: 'warning',
      buttons: 'YesNo',
    });
    assert.deepEqual(await call('list_fixed_assets', { organizationId: organization.id }), []);
    assert.equal(await call('get_next_entry_number', { organizationId: organization.id }), 1);
  });
});
