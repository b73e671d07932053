// The reports screen in the real window: a few entries posted through the
// page's bridge, every report read on screen, the income statement exported
// to CSV and the balance sheet to PDF through the save dialog, a month whose
// rent refund and repaid income show negative on screen and in both files,
// the cash flow of a month with a display case bought for cash exported to
// both on a book with a year of history, a month's PPh Final marked paid
// and unmarked, a month whose PPh Final has a fraction of a sen shown and
// marked to the sen, and a year of PPh Final that is the sum of its months,
// a month of returns among them.
// Every test starts on fresh folders.
//
// The native save dialog cannot be clicked through WebDriver; the harness's
// `answerDialogs` has the window answer it with a path in the test's folder.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { answerDialogs, cells, dialogCalls, MONTH_NAMES, pagePerTest, repoRoot, retryStale } from '../harness/index.js';

const page = pagePerTest();
const {
  call,
  choose,
  click,
  expectAlert,
  find,
  findText,
  goTo,
  openReport,
  reloadedBy,
  reportValue,
  signUpAndSetUp,
  typeInto,
  waitForCells,
} = page;

function pageDates() {
  return page.driver.executeScript(`
    const now = new Date();
    const month = now.getFullYear() + '-' + String(now.getMonth() + 1).padStart(2, '0');
    const before = new Date(now.getFullYear(), now.getMonth() - 1, 10);
    const previous = before.getFullYear() + '-' + String(before.getMonth() + 1).padStart(2, '0');
    return { year: now.getFullYear(), month: now.getMonth() + 1, start: month + '-01', end: month + '-31',
             previousTenth: previous + '-10' };`);
}

// Capital of 10,000,000, a cash sale of 2,500,000 and rent of 500,000, all on
// the first day of the current month.
async function postSampleEntries(organization, date) {
  const post = (description, debit, credit, amount) => page.postEntry(organization, { date, description, debit, credit, amount });
  await post('Setoran modal', '1-1000', '3-1000', 10000000);
  await post('Penjualan tunai', '1-1000', '4-1000', 2500000);
  await post('Sewa toko', '5-1001', '1-1000', 500000);
}

// Cash and bank (every asset coded 1-1xxx or 1-2xxx) on the balance sheet at
// the end of `date`.
async function balanceSheetCash(organization, date) {
  const sheet = await call('generate_balance_sheet', { organizationId: organization.id, asOfDate: date });
  return sheet.asset_lines
    .filter((line) => /^1-[12]/.test(line.account_code))
    .reduce((sum, line) => sum + line.balance, 0);
}

// The income statement file of the page's month: its account lines, then
// the revenue, expense and net totals.
function incomeStatementCsv(dates, lines, [revenue, expense, net]) {
  const head = ['Laporan Laba Rugi', `Periode: ${dates.start} s/d ${dates.end}`, '', 'Kode,Nama Akun,Tipe,Jumlah'];
  const totals = ['', `,Total Pendapatan,,${revenue}`, `,Total Beban,,${expense}`, `,Laba Bersih,,${net}`];
  return [...head, ...lines, ...totals].map((line) => `${line}\n`).join('');
}

// An amount as the PDF prints it: whole rupiah grouped by ".", negatives in parentheses.
function pdfAmount(value) {
  if (value === 0) return '-';
  const digits = String(Math.trunc(Math.abs(value))).replace(/\B(?=(\d{3})+$)/g, '.');
  return value < 0 ? `(${digits})` : digits;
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
    assert.equal(await reportValue('Total Pendapatan'), 'Rp 2.500.000');
    assert.equal(await reportValue('Total Beban'), 'Rp 500.000');
    assert.equal(await reportValue('Laba Bersih'), 'Rp 2.000.000');

    const csvPath = path.join(page.app.dirs.root, 'laporan-laba.csv');
    await answerDialogs(page.driver, { save: csvPath });
    await click('Export CSV');
    await expectAlert('Berhasil disimpan!');
    const [csvDialog] = await dialogCalls(page.driver);
    assert.equal(csvDialog.kind, 'save');
    assert.equal(csvDialog.args.defaultPath, 'laporan-income.csv');
    assert.deepEqual(csvDialog.args.filters, [{ name: 'CSV', extensions: ['csv'] }]);
    assert.equal(
      readFileSync(csvPath, 'utf8'),
      incomeStatementCsv(
        dates,
        ['4-1000,Pendapatan Usaha,revenue,2500000.00', '5-1001,Beban Sewa,expense,500000.00'],
        ['2500000.00', '500000.00', '2000000.00'],
      ),
    );

    await openReport('Neraca');
    await findText(`Per ${dates.end}`);
    assert.equal(await reportValue('Total Aset'), 'Rp 12.000.000');
    assert.equal(await reportValue('Total L + E'), 'Rp 12.000.000');
    await findText('Laba Berjalan', 'span');

    const pdfPath = path.join(page.app.dirs.root, 'neraca.pdf');
    await answerDialogs(page.driver, { save: pdfPath });
    await click('Export PDF');
    await expectAlert('Berhasil disimpan!');
    const [pdfDialog] = await dialogCalls(page.driver);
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
    assert.equal(await reportValue('Kas Akhir Periode'), 'Rp 12.000.000');
    await findText('Setoran modal', 'span');

    await openReport('Neraca Saldo');
    await findText('✓ Neraca Saldo seimbang');
    assert.deepEqual(await cells(await find('tr.totals-row')), ['TOTAL', 'Rp 12.500.000', 'Rp 12.500.000']);
  });

  test("a month that gets back part of last month's rent and pays back other income: every surface signs each account on its own side", async () => {
    const organization = await signUpAndSetUp();
    const dates = await pageDates();
    const post = (date, description, debit, credit, amount) =>
      page.postEntry(organization, { date, description, debit, credit, amount });
    await post(dates.previousTenth, 'Sewa ruko', '5-1001', '1-1000', 1000000);
    await post(dates.start, 'Penjualan tunai', '1-1000', '4-1000', 5000000);
    await post(dates.start, 'Pengembalian sebagian sewa', '1-1000', '5-1001', 200000);
    await post(dates.start, 'Pengembalian komisi', '4-2000', '1-1000', 300000);
    await goTo('Laporan');

    await openReport('Laba Rugi');
    await findText('Laporan Laba Rugi');
    assert.equal(await reportValue('4-1000 — Pendapatan Usaha'), 'Rp 5.000.000');
    assert.equal(await reportValue('4-2000 — Pendapatan Lainnya'), '(Rp 300.000)');
    assert.equal(await reportValue('Total Pendapatan'), 'Rp 4.700.000');
    assert.equal(await reportValue('5-1001 — Beban Sewa'), '(Rp 200.000)');
    assert.equal(await reportValue('Total Beban'), '(Rp 200.000)');
    assert.equal(await reportValue('Laba Bersih'), 'Rp 4.900.000');
    // The same figure as the balance sheet's current earnings gained over the month.
    const dayBefore = new Date(Date.parse(`${dates.start}T00:00:00Z`) - 86400000).toISOString().slice(0, 10);
    const earnings = async (date) => {
      const sheet = await call('generate_balance_sheet', { organizationId: organization.id, asOfDate: date });
      return sheet.equity_lines.find((line) => line.account_code === '').balance;
    };
    assert.equal((await earnings(dates.end)) - (await earnings(dayBefore)), 4900000);

    const csvPath = path.join(page.app.dirs.root, 'laba-rugi.csv');
    await answerDialogs(page.driver, { save: csvPath });
    await click('Export CSV');
    await expectAlert('Berhasil disimpan!');
    assert.equal(
      readFileSync(csvPath, 'utf8'),
      incomeStatementCsv(
        dates,
        [
          '4-1000,Pendapatan Usaha,revenue,5000000.00',
          '4-2000,Pendapatan Lainnya,revenue,-300000.00',
          '5-1001,Beban Sewa,expense,-200000.00',
        ],
        ['4700000.00', '-200000.00', '4900000.00'],
      ),
    );

    const pdfPath = path.join(page.app.dirs.root, 'laba-rugi.pdf');
    await answerDialogs(page.driver, { save: pdfPath });
    await click('Export PDF');
    await expectAlert('Berhasil disimpan!');
    assert.equal((await dialogCalls(page.driver))[0].args.defaultPath, 'laporan-income.pdf');
    const text = execFileSync('pdftotext', ['-layout', pdfPath, '-'], { encoding: 'utf8' }).replace(/[ \t]+/g, ' ');
    for (const expected of [
      '4-1000 Pendapatan Usaha 5.000.000',
      '4-2000 Pendapatan Lainnya (300.000)',
      'Total Pendapatan 4.700.000',
      '5-1001 Beban Sewa (200.000)',
      'Total Beban (200.000)',
      'LABA BERSIH 4.900.000',
    ]) {
      assert.ok(text.includes(expected), `PDF lacks "${expected}":\n${text}`);
    }

    // The dashboard's month, the same local month, shows the same profit.
    await goTo('Dashboard');
    await findText('Penjualan tunai');
    await findText('Rp 4.900.000', 'div');
  });

  test("a month with a display case bought for cash: both cash-flow files open and close on the balance sheet's cash and bank", async () => {
    const organization = await signUpAndSetUp();
    // A year of a shop's books, a savings account of its own among them.
    const scenario = readFileSync(path.join(repoRoot, 'app/web/public/sample-data/toko-perdagangan.json'), 'utf8');
    await call('import_sample_json', { jsonContent: scenario });
    const dates = await pageDates();
    const dayBefore = new Date(Date.parse(`${dates.start}T00:00:00Z`) - 86400000).toISOString().slice(0, 10);

    await goTo('Pembelian');
    await click('+ Tagihan Baru');
    await choose('#bill-supplier', 'PT Sentra Grosir Priangan');
    await choose('#bill-category', 'Aset Tetap (Bangunan, Peralatan)');
    await (await find('input[type="checkbox"]')).click();
    await typeInto('input[placeholder="Deskripsi"]', 'Etalase kaca');
    await typeInto('input[aria-label="Qty"]', '1');
    await typeInto('input[aria-label="Harga (Rp)"]', '10.800.000');
    await findText('Rp 10.800.000', 'span');
    await click('Simpan Tagihan');
    await page.button('+ Tagihan Baru');
    const bills = await call('list_bills', { organizationId: organization.id });
    assert.ok(bills.some((bill) => bill.total_amount === 10800000 && bill.status === 'paid'));

    await goTo('Laporan');
    await openReport('Arus Kas');
    await findText('Laporan Arus Kas');
    // The screen still follows the cash box alone.
    await findText('Pembelian aset tetap', 'span');

    const opening = await balanceSheetCash(organization, dayBefore);
    const closing = await balanceSheetCash(organization, dates.end);
    assert.ok(opening > 10800000, `the sample's cash and bank before the month: ${opening}`);

    const csvPath = path.join(page.app.dirs.root, 'arus-kas.csv');
    await answerDialogs(page.driver, { save: csvPath });
    await click('Export CSV');
    await expectAlert('Berhasil disimpan!');
    assert.equal((await dialogCalls(page.driver))[0].args.defaultPath, 'laporan-cashflow.csv');
    const csv = readFileSync(csvPath, 'utf8');
    const line = (label) => {
      const found = csv.split('\n').find((l) => l.split(',')[1] === label);
      assert.ok(found, `the CSV lacks "${label}":\n${csv}`);
      return Number(found.split(',')[2]);
    };
    assert.ok(csv.includes('\nInvestasi,Perubahan aset tetap,-10800000.00\n,Total Investasi,-10800000.00\n'), csv);
    assert.equal(line('Kas Awal Periode').toFixed(2), opening.toFixed(2));
    assert.equal(line('Kas Akhir Periode').toFixed(2), closing.toFixed(2));
    const sections = line('Total Operasional') + line('Total Investasi') + line('Total Pendanaan');
    assert.ok(Math.abs(line('Kas Awal Periode') + sections - line('Kas Akhir Periode')) < 0.02, csv);

    const pdfPath = path.join(page.app.dirs.root, 'arus-kas.pdf');
    await answerDialogs(page.driver, { save: pdfPath });
    await click('Export PDF');
    await expectAlert('Berhasil disimpan!');
    const text = execFileSync('pdftotext', ['-layout', pdfPath, '-'], { encoding: 'utf8' }).replace(/[ \t]+/g, ' ');
    for (const expected of [
      'ARUS KAS INVESTASI',
      'Perubahan aset tetap (10.800.000)',
      'Total Arus Kas Investasi (10.800.000)',
      `Kas Awal Periode ${pdfAmount(opening)}`,
      `Kas Akhir Periode ${pdfAmount(closing)}`,
    ]) {
      assert.ok(text.includes(expected), `PDF lacks "${expected}":\n${text}`);
    }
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
    // The whole front-end reloads and starts again on its default page.
    await reloadedBy(() => click('Konfirmasi Setor'));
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

  // 0,5 % of 20.372.360,40 is 101.861,802: the estimate shows the sen it
  // rounds to, and "Tandai Setor" marks what it shows.
  test("a month whose PPh Final has a fraction of a sen shows it and marks it to the sen", async () => {
    const organization = await signUpAndSetUp();
    const dates = await pageDates();
    await page.postEntry(organization, {
      date: dates.start,
      description: 'Penjualan tunai',
      debit: '1-1000',
      credit: '4-1000',
      amount: 20372360.4,
    });
    await goTo('Laporan');
    await openReport('Estimasi Pajak');
    const month = MONTH_NAMES[dates.month - 1];
    await waitForCells(month, [month, 'Rp 20.372.360,4', 'Rp 101.861,8', 'Belum Setor', 'Tandai Setor']);
    await waitForCells('TOTAL', ['TOTAL', 'Rp 20.372.360,4', 'Rp 101.861,8', '', '']);
    // What the page sends is kept where the reload after the mark leaves it.
    await page.driver.executeScript(`
      const handler = window.webkit.messageHandlers.bukira;
      const post = handler.postMessage.bind(handler);
      handler.postMessage = (message) => {
        if (message.cmd === 'mark_tax_paid') sessionStorage.setItem('marked-tax', message.args);
        return post(message);
      };`);
    await click('Tandai Setor');
    await findText('Jumlah: Rp 101.861,8', 'p');
    await reloadedBy(() => click('Konfirmasi Setor'));
    await find('.sidebar');
    const sent = JSON.parse(await page.driver.executeScript("return sessionStorage.getItem('marked-tax');"));
    assert.equal(sent.input.amount, 101861.8);
    assert.equal(sent.input.month, dates.month);
    const estimate = await call('generate_tax_estimation', { organizationId: organization.id, year: dates.year });
    assert.equal(estimate.months[dates.month - 1].tax_amount, 101861.8);
    assert.equal(estimate.months[dates.month - 1].is_paid, true);
    assert.equal(estimate.total_tax, 101861.8);
  });

  // Each month's 0,5 % of 2.000.001 is 10.000,005, shown as the 10.000,01
  // it rounds to; the year's 0,5 % of its revenue would read 28.500,02 (and
  // 30.000,02 without the returns). A month whose returns exceed its sales
  // owes nothing and takes nothing off the year.
  test("the PPh Final year is the sum of the months shown, and a month of returns above its sales shows no tax", async () => {
    const organization = await signUpAndSetUp();
    const { year } = await pageDates();
    const months = [1, 2, 3];
    for (const month of months) {
      await page.postEntry(organization, { date: `${year}-0${month}-10`, description: 'Penjualan tunai', debit: '1-1000', credit: '4-1000', amount: 2000001 });
    }
    await page.postEntry(organization, { date: `${year}-04-10`, description: 'Penjualan tunai', debit: '1-1000', credit: '4-1000', amount: 500000 });
    await page.postEntry(organization, { date: `${year}-04-20`, description: 'Retur penjualan', debit: '4-1000', credit: '1-1000', amount: 800000 });

    await goTo('Laporan');
    await openReport('Estimasi Pajak');
    await waitForCells('TOTAL', ['TOTAL', 'Rp 5.700.003', 'Rp 30.000,03', '', '']);
    const shown = await retryStale(async () => Promise.all((await page.driver.findElements({ css: '.data-table tbody tr' })).map(cells)));
    assert.deepEqual(shown, [
      ...months.map((month) => [MONTH_NAMES[month - 1], 'Rp 2.000.001', 'Rp 10.000,01', 'Belum Setor', 'Tandai Setor']),
      ['TOTAL', 'Rp 5.700.003', 'Rp 30.000,03', '', ''],
    ]);
    const april = (await call('generate_tax_estimation', { organizationId: organization.id, year })).months[3];
    assert.deepEqual([april.gross_revenue, april.tax_amount], [-300000, 0]);
  });
});
