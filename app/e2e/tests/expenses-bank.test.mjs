// Expenses and the bank in the real window: paid and unpaid expenses with
// their badges; a bank account on 1-2000, a semicolon statement imported
// through the file dialog, the summary, and a line matched to a journal entry
// and unmatched. Every test starts the application on fresh folders.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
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

const xpathText = (text) => (text.includes("'") ? `"${text}"` : `'${text}'`);

function find(css) {
  return driver.wait(until.elementLocated(By.css(css)), WAIT, `no element ${css}`);
}

function findText(text, tag = '*') {
  return driver.wait(until.elementLocated(By.xpath(`//${tag}[normalize-space(.)=${xpathText(text)}]`)), WAIT, `no ${tag} reading "${text}"`);
}

async function click(text) {
  const element = await findText(text, 'button');
  await driver.wait(until.elementIsEnabled(element), WAIT, `button "${text}" stays disabled`);
  await element.click();
}

async function typeInto(css, text) {
  const field = await find(css);
  await field.clear();
  await field.sendKeys(text);
}

async function choose(selectCss, optionText) {
  const select = await find(selectCss);
  const option = await select.findElement(By.xpath(`.//option[normalize-space(.)=${xpathText(optionText)}]`));
  await option.click();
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

async function call(cmd, args = {}) {
  const reply = await app.invoke(cmd, args);
  assert.equal(reply.ok, true, `${cmd}: ${reply.error}`);
  return reply.value;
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
  await click('Mulai Menggunakan');
  await find('.sidebar');
  return call('get_organization');
}

// The row of a table whose cells include the text.
function rowWith(text) {
  return driver.wait(
    until.elementLocated(By.xpath(`//tr[td[normalize-space(.)=${xpathText(text)}]]`)),
    WAIT,
    `no row with "${text}"`,
  );
}

async function cells(row) {
  return Promise.all((await row.findElements(By.css('td'))).map((cell) => cell.getText()));
}

async function waitForCells(text, expected) {
  await driver.wait(async () => {
    try {
      return JSON.stringify(await cells(await rowWith(text))) === JSON.stringify(expected);
    } catch {
      return false;
    }
  }, WAIT, `row "${text}" never read ${JSON.stringify(expected)}`);
}

describe('expenses and the bank', { timeout: 180000 }, () => {
  test('a paid and an unpaid expense are listed with their badges and total', async () => {
    await signUpAndSetUp();
    const today = await driver.executeScript('return new Date().toISOString().slice(0, 10)');
    await goTo('Biaya');
    await findText('Belum ada biaya tercatat', 'h3');

    await click('+ Catat Biaya Pertama');
    await typeInto('#expense-description', 'Bayar listrik Maret');
    await typeInto('#expense-amount', '750.000');
    await click('Simpan Biaya');
    await findText('1 transaksi biaya tercatat', 'p');

    await click('+ Catat Biaya');
    await choose('#expense-account', 'Beban Gaji');
    await typeInto('#expense-description', 'Gaji kasir');
    await typeInto('#expense-amount', '2500000');
    await (await find('input[type="checkbox"]')).click();
    await click('Simpan Biaya');
    await findText('2 transaksi biaya tercatat', 'p');

    assert.deepEqual(await cells(await rowWith('Bayar listrik Maret')), [today, 'Beban Listrik', 'Bayar listrik Maret', 'Rp 750.000', 'Dibayar']);
    assert.deepEqual(await cells(await rowWith('Gaji kasir')), [today, 'Beban Gaji', 'Gaji kasir', 'Rp 2.500.000', 'Belum Bayar']);
    assert.match(await (await rowWith('Gaji kasir')).findElement(By.css('.badge-liability')).getText(), /Belum Bayar/);
    assert.equal(await (await find('[data-testid="expense-total"]')).getText(), 'Rp 3.250.000');

    const organization = await call('get_organization');
    const listed = await call('list_expenses', { organizationId: organization.id });
    assert.deepEqual(
      listed.map((e) => [e.account_code, e.amount, e.is_paid]),
      [
        ['5-1000', 2500000, false],
        ['5-1002', 750000, true],
      ],
    );
  });

  test('a statement imported through the dialog is summarised, and a line is matched and unmatched', async () => {
    const organization = await signUpAndSetUp();
    const accounts = await call('list_accounts', { organizationId: organization.id });
    const id = (code) => accounts.find((a) => a.code === code).id;
    const statement = path.join(app.dirs.root, 'mutasi.CSV');
    await writeFile(
      statement,
      'Tanggal;Keterangan;Debit;Kredit;Saldo\r\n' +
        '02/01/2024;Biaya admin;15.000;;985.000\r\n' +
        '03/01/2024;Transfer masuk;;500.000;1.485.000\r\n' +
        'Saldo akhir;;;;1.485.000\r\n',
    );
    const deposit = await call('create_journal_entry', {
      input: {
        organization_id: organization.id,
        date: '2024-01-03',
        description: 'Setoran pelanggan',
        lines: [
          { account_id: id('1-2000'), debit_amount: 500000, credit_amount: 0 },
          { account_id: id('4-1000'), debit_amount: 0, credit_amount: 500000 },
        ],
      },
    });

    await goTo('Bank');
    await findText('Belum ada rekening bank', 'h3');
    await click('+ Tambah Rekening');
    await typeInto('#bank-name', 'Rekening Operasional');
    await typeInto('#bank-bank-name', 'Bank Nusantara');
    await choose('#bank-chart', '1-2000 — Bank');
    await click('Simpan');
    await findText('Belum ada transaksi', 'h3');
    await findText('Bank Nusantara');

    await answerDialogs(driver, { open: statement });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 2 transaksi (1 baris dilewati)');
    const [dialog] = await dialogCalls(driver);
    assert.equal(dialog.kind, 'open');
    assert.deepEqual(dialog.args.filters, [{ name: 'CSV', extensions: ['csv'] }]);

    await waitForCells('Transfer masuk', ['2024-01-03', 'Transfer masuk', '+Rp 500.000', 'Belum', 'Cocokkan']);
    await waitForCells('Biaya admin', ['2024-01-02', 'Biaya admin', '-Rp 15.000', 'Belum', 'Cocokkan']);
    const summary = await find('[data-testid="bank-summary"]');
    const summaryText = await summary.getText();
    assert.match(summaryText, /Saldo Buku \(Ledger\)\s*\+Rp 500\.000/);
    assert.match(summaryText, /Saldo Rekening Koran\s*\+Rp 485\.000/);
    assert.match(summaryText, /Selisih\s*\+Rp 15\.000/);
    assert.match(summaryText, /Belum Cocok\s*2 transaksi/);

    await (await (await rowWith('Transfer masuk')).findElement(By.xpath(".//button[normalize-space(.)='Cocokkan']"))).click();
    const panel = await find('[role="dialog"]');
    await findText('2024-01-03 — Transfer masuk — +Rp 500.000');
    const candidate = await driver.wait(
      until.elementLocated(By.css('[role="dialog"] tr[data-match="yes"]')),
      WAIT,
      'no matching candidate',
    );
    assert.deepEqual((await cells(candidate)).slice(0, 4), ['JE-1', '2024-01-03', 'Setoran pelanggan', 'Rp 500.000']);
    await (await candidate.findElement(By.xpath(".//button[normalize-space(.)='Pilih']"))).click();
    await driver.wait(until.stalenessOf(panel), WAIT, 'the match panel stays open');
    await waitForCells('Transfer masuk', ['2024-01-03', 'Transfer masuk', '+Rp 500.000', 'Cocok', 'Batal']);
    await driver.wait(async () => /Belum Cocok\s*1 transaksi/.test(await (await find('[data-testid="bank-summary"]')).getText()), WAIT);
    const [line] = (await call('list_bank_transactions', { bankAccountId: (await call('list_bank_accounts', { organizationId: organization.id }))[0].id }))
      .filter((t) => t.description === 'Transfer masuk');
    assert.equal(line.reconciled, true);
    assert.ok(deposit.id);

    await (await (await rowWith('Transfer masuk')).findElement(By.xpath(".//button[normalize-space(.)='Batal']"))).click();
    await waitForCells('Transfer masuk', ['2024-01-03', 'Transfer masuk', '+Rp 500.000', 'Belum', 'Cocokkan']);
    await driver.wait(async () => /Belum Cocok\s*2 transaksi/.test(await (await find('[data-testid="bank-summary"]')).getText()), WAIT);
  });
});
