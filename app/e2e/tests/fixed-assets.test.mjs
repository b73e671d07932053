// The fixed assets screen in the real window: an asset recorded on the
// screen and its months posted by "Hitung Bulan Ini", a salvage value above
// the cost refused on the form, a month closed on the closing screen that the run then
// defers, the deletion of an asset with its entries, and a month's
// depreciation and amortisation voided in the journal that the next run posts
// again with its own amount, the register agreeing with the trial balance
// throughout. Every test starts the application on fresh folders.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, cells, dialogCalls, MONTH_NAMES, pagePerTest, xpathText } from '../harness/index.js';

const page = pagePerTest();
const { button, call, choose, click, expectAlert, find, findText, goTo, setValue, signUpAndSetUp, typeInto } = page;

// The rows of the detail card's schedule as [period, amount, status].
async function scheduleRows() {
  const detail = await find('[data-testid="asset-detail"]');
  return Promise.all((await detail.findElements(By.css('tbody tr'))).map(cells));
}

// Months counted back from the current month of the page's local calendar
// (the assets screen's "today"): year, month (1-12), its 15th and its 28th.
async function monthsBack(count) {
  return page.driver.executeScript(
    `const back = arguments[0];
     const now = new Date();
     const two = (n) => String(n).padStart(2, '0');
     const index = now.getFullYear() * 12 + now.getMonth() - back;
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

// The closing screen on a chosen month.
async function closingMonth({ year, month }) {
  await goTo('Tutup Buku');
  await choose('#closing-month', MONTH_NAMES[month - 1]);
  await typeInto('#closing-year', String(year));
}

// An asset or prepaid rent recorded through the form, as its owner types it.
async function recordAsset({ kind, name, acquired, cost, life, salvage, monthly }) {
  await click('Tambah Aset');
  if (kind === 'prepaid') await (await findText('Sewa / Dibayar Dimuka (diamortisasi)', 'label')).click();
  await typeInto('#asset-name', name);
  await setValue('#asset-date', acquired.day15);
  await typeInto('#asset-cost', cost);
  await typeInto('#asset-life', life);
  if (salvage) await typeInto('#asset-salvage', salvage);
  await findText(`${kind === 'prepaid' ? 'Amortisasi' : 'Penyusutan'} per bulan: ${monthly}`, 'p');
  await click('Simpan Aset');
  await page.rowWith(name);
}

// The register (whole rupiah) and the trial balance (to the sen) of the
// same moment: each asset's row with what has been taken off it and its book
// value, and the trial balance's rows of the accounts that hold the same.
// The trial balance runs from before the first entry to the end of the
// current month, which holds the voids' reversals (dated today).
async function registerAndLedgerAgree({ register, ledger }) {
  await goTo('Aset');
  for (const row of register) await page.waitForCells(row[1], row);
  await goTo('Laporan');
  await setValue('#report-start', '2000-01-01');
  await page.openReport('Neraca Saldo');
  await findText('✓ Neraca Saldo seimbang');
  for (const row of ledger) await page.waitForCells(row[0], row);
}

// A run's entry of one month as the journal lists it.
const monthEntry = (description, date) =>
  By.xpath(`//tr[td[normalize-space(.)=${xpathText(date)}]][td[normalize-space(.)=${xpathText(description)}]]`);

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
    await page.waitForCells('Mobil Operasional', ['AST-0001', 'Mobil Operasional', 'Rp 12.000.000', 'Rp 208.333', 'Rp 0', 'Rp 12.000.000', 'Aktif', '']);

    await click('Hitung Bulan Ini');
    await findText('3 jurnal penyusutan berhasil dibuat.');
    await findText('Rp 625.000', 'td');

    await click('Mobil Operasional');
    await findText('Jadwal Penyusutan', 'h3');
    await page.waitFor(async () => (await scheduleRows()).length === 3, 'the schedule has no three rows');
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

  test('a salvage value above the cost is refused under its field, with no negative month, and nothing is stored', async () => {
    const organization = await signUpAndSetUp();
    await goTo('Aset');
    await click('Tambah Aset Pertama');
    await typeInto('#asset-name', 'Mesin Jahit');
    await typeInto('#asset-cost', '12.000.000');
    await typeInto('#asset-salvage', '20.000.000');
    await findText('Nilai residu melebihi nilai perolehan.');
    await findText('Penyusutan per bulan: Rp 0', 'p');
    assert.equal(await (await button('Simpan Aset')).isEnabled(), false);
    assert.deepEqual(await call('list_fixed_assets', { organizationId: organization.id }), []);

    // Mended in the same form, the asset is saved.
    await typeInto('#asset-salvage', '2.000.000');
    await click('Simpan Aset');
    await page.waitForCells('Mesin Jahit', ['AST-0001', 'Mesin Jahit', 'Rp 12.000.000', 'Rp 208.333', 'Rp 0', 'Rp 12.000.000', 'Aktif', '']);
  });

  // "24.5" months was read as 245.
  test('a useful life typed with a fraction, in either notation, is refused under its field; whole months are saved', async () => {
    const organization = await signUpAndSetUp();
    await call('seed_sample_data');
    await goTo('Aset');
    await click('Tambah Aset Pertama');
    await typeInto('#asset-name', 'Etalase Kaca');
    await typeInto('#asset-cost', '12.000.000');
    for (const fraction of ['24.5', '24,5']) await page.typeRefused('#asset-life', fraction, 'Masukkan bilangan bulat tanpa desimal.', 'Simpan Aset');
    await typeInto('#asset-life', '24');
    await findText('Penyusutan per bulan: Rp 500.000', 'p');
    await click('Simpan Aset');
    await page.waitForCells('Etalase Kaca', ['AST-0001', 'Etalase Kaca', 'Rp 12.000.000', 'Rp 500.000', 'Rp 0', 'Rp 12.000.000', 'Aktif', '']);
    const [asset] = await call('list_fixed_assets', { organizationId: organization.id });
    assert.equal(asset.asset.useful_life_months, 24);
  });

  test('a month closed on the closing screen is deferred by the depreciation run', async () => {
    const organization = await signUpAndSetUp();
    const [closed, open] = await Promise.all([2, 1].map(monthsBack));
    await page.postEntry(organization, { date: closed.day15, description: 'Modal awal', debit: '1-1000', credit: '3-1000', amount: 10000000 });
    await createAsset(organization, 'Oven Roti', closed.day15);

    await closingMonth(closed);
    await findText('1 transaksi tercatat', 'span');
    await answerDialogs(page.driver, { message: true });
    await click(`Tutup Periode ${MONTH_NAMES[closed.month - 1]} ${closed.year}`);
    await findText(`✓ Periode ${MONTH_NAMES[closed.month - 1]} ${closed.year} sudah ditutup`);

    // The following month's run posts that month and defers the closed one.
    await closingMonth(open);
    // The tool's button also carries its icon and subtitle.
    await (await page.locate(By.xpath("//button[.//span[normalize-space(.)='Hitung Penyusutan']]"), 'no button Hitung Penyusutan')).click();
    await expectAlert('1 jurnal penyusutan berhasil dibuat.');

    await goTo('Aset');
    await (await findText('Oven Roti', 'button')).click();
    await page.waitFor(async () => (await scheduleRows()).length === 2, 'the schedule has no two rows');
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
    assert.equal((await call('take_run_entries', { organizationId: organization.id, kind: 'depreciation' })).length, 2);

    await goTo('Aset');
    await answerDialogs(page.driver, { message: true });
    await page.clickInRow('Etalase Kaca', 'button[title="Hapus"]');
    await findText('Belum ada aset', 'h3');

    const [question] = (await dialogCalls(page.driver)).map((c) => c.args);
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

  // Months of a straight line differ by a sen (208.333,33, 208.333,34,
  // 208.333,33): the month posted again is posted with its own amount.
  test('a month of depreciation and of amortisation voided in the journal is posted again by the next run, to the sen, and the register follows the ledger', async () => {
    const organization = await signUpAndSetUp();
    const months = await Promise.all([3, 2, 1].map(monthsBack));
    const assets = [
      { kind: 'fixed', name: 'Etalase Kaca', acquired: months[0], cost: '12.000.000', life: '48', salvage: '2.000.000', monthly: 'Rp 208.333',
        account: '1-7000', costValue: 12000000, entry: 'Penyusutan Etalase Kaca' },
      { kind: 'prepaid', name: 'Sewa Ruko Jl. Mawar', acquired: months[1], cost: '5.000.000', life: '12', monthly: 'Rp 416.667',
        account: '1-6000', costValue: 5000000, entry: 'Amortisasi Sewa Ruko Jl. Mawar' },
    ];
    for (const asset of assets) {
      await page.postEntry(organization, { date: asset.acquired.day15, description: `Bayar ${asset.name}`, debit: asset.account, credit: '1-2000', amount: asset.costValue });
    }
    // The register's and the trial balance's rows once each asset has had
    // `taken` off it: the register's accumulated figure and book value in
    // whole rupiah, and the ledger's account holding the same to the sen.
    const agreeing = (taken) => ({
      register: [
        ['AST-0001', 'Etalase Kaca', 'Rp 12.000.000', 'Rp 208.333', ...taken.fixed.register, 'Aktif', ''],
        ['AST-0002', 'Sewa Ruko Jl. Mawar', 'Rp 5.000.000', 'Rp 416.667', ...taken.prepaid.register, 'Aktif', ''],
      ],
      ledger: [
        ['1-7000', 'Aset Tetap', 'Rp 12.000.000', ''],
        ['1-7001', 'Akumulasi Penyusutan', '', taken.fixed.ledger],
        ['1-6000', 'Aset Hak Guna', taken.prepaid.ledger, ''],
      ],
    });
    // Every month of both posted: 625.000 and 833.333,33 taken off.
    const allPosted = agreeing({
      fixed: { register: ['Rp 625.000', 'Rp 11.375.000'], ledger: 'Rp 625.000' },
      prepaid: { register: ['Rp 833.333', 'Rp 4.166.667'], ledger: 'Rp 4.166.666,67' },
    });

    await goTo('Aset');
    for (const asset of assets) await recordAsset(asset);
    await click('Hitung Bulan Ini');
    await findText('5 jurnal penyusutan berhasil dibuat.');
    await registerAndLedgerAgree(allPosted);

    // The second month of each, voided on the journal screen: 208.333,34 and
    // 416.666,66 are no longer taken off.
    await goTo('Jurnal Umum');
    await answerDialogs(page.driver, { message: true });
    for (const [asset, month] of [[assets[0], months[1]], [assets[1], months[2]]]) {
      await page.clickInRow(monthEntry(asset.entry, month.day28), 'button[title="Batalkan"]');
      await findText(`[KOREKSI] Pembatalan: ${asset.entry}`, 'td');
    }
    await registerAndLedgerAgree(agreeing({
      fixed: { register: ['Rp 416.667', 'Rp 11.583.333'], ledger: 'Rp 416.666,66' },
      prepaid: { register: ['Rp 416.667', 'Rp 4.583.333'], ledger: 'Rp 4.583.333,33' },
    }));

    await goTo('Aset');
    await click('Hitung Bulan Ini');
    await findText('2 jurnal penyusutan berhasil dibuat.');
    await registerAndLedgerAgree(allPosted);
    await goTo('Aset');
    await (await findText('Etalase Kaca', 'button')).click();
    await page.waitFor(async () => (await scheduleRows()).length === 3, 'the schedule has no three rows');
    assert.deepEqual(await scheduleRows(), months.map((m) => [m.day28, 'Rp 208.333', 'Diposting']));

    // Every month is posted once, with its own amount: a further run has
    // nothing to post.
    await click('Hitung Bulan Ini');
    await findText('0 jurnal penyusutan berhasil dibuat.');
    const entries = await call('list_journal_entries', { organizationId: organization.id, page: 1, pageSize: 50 });
    const posted = (description) =>
      entries
        .filter((e) => e.description === description && !e.is_voided)
        .map((e) => [e.date, e.lines.map((l) => [l.debit_amount, l.credit_amount])])
        .sort(([a], [b]) => a.localeCompare(b));
    const month = (m, amount) => [m.day28, [[amount, 0], [0, amount]]];
    assert.deepEqual(posted(assets[0].entry), [month(months[0], 208333.33), month(months[1], 208333.34), month(months[2], 208333.33)]);
    assert.deepEqual(posted(assets[1].entry), [month(months[1], 416666.67), month(months[2], 416666.66)]);
  });
});
