// Sample data and full synchronisation in the real window: a scenario loaded
// from the settings and read on the balance sheet and the products screen,
// the removal of the demo business beside the user's own entry, the reset of
// all transaction data, and a full push taken over on a second installation
// through the organisation gate. Every test starts the application on fresh
// folders.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, appsPerTest, DASHBOARD, pageHelpers, repoRoot } from '../harness/index.js';

const apps = appsPerTest();

// A fresh application and the page helpers on it.
async function launch(options) {
  return pageHelpers(await apps.start(options), { wait: 20000 });
}

// The sample-data section of the settings, opened.
async function openSampleSection(page) {
  await page.goTo('Pengaturan');
  await page.waitForHeading('Pengaturan');
  await (await page.findText('Data Sampel (untuk demo/testing)', 'summary')).click();
}

async function sectionResult(page, expected) {
  const line = await page.findText(expected, 'p');
  return line.getCssValue('color');
}

// A scenario file as the settings load it.
function scenarioFile(id) {
  return JSON.parse(readFileSync(path.join(repoRoot, 'app/web/public/sample-data', `${id}.json`), 'utf8'));
}

// "Rp 1.500.000", as the page writes whole rupiah.
const rupiah = (n) => `Rp ${String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.')}`;

// Rent paid in cash on a fixed day.
function postEntry(page, organization, description, amount) {
  return page.postEntry(organization, { date: '2026-03-02', description, debit: '5-1001', credit: '1-1000', amount });
}

// Debit minus credit per account code, from the full export.
async function trialBalance(page, organizationId) {
  const records = await page.call('export_all_for_sync', { organizationId });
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

// Loads the retail scenario from the opened sample section, answering Yes,
// and waits for its result line; resolves with the line's colour.
async function importRetailScenario(page, file) {
  const select = await page.find('select[aria-label="Skenario"]');
  await (await select.findElement(By.css('option[value="toko-perdagangan"]'))).click();
  await answerDialogs(page.driver, { message: true });
  await page.click('Import Data Sampel');
  return sectionResult(
    page,
    `Berhasil import data sampel: 9 kontak, 7 produk, ${file.journals.length} jurnal, 28 faktur, 13 tagihan, ` +
      `${file.bank_transactions.length} transaksi bank.`,
  );
}

// --- tests -----------------------------------------------------------------

describe('sample data in the settings', { timeout: 240000 }, () => {
  test('loads the retail scenario: its documents, and a balance sheet with no negative cash, bank or stock', async () => {
    const file = scenarioFile('toko-perdagangan');
    const page = await launch();
    const organization = await page.openMainLayout();
    await openSampleSection(page);

    const importButton = await page.button('Import Data Sampel');
    assert.equal(await importButton.isEnabled(), false);
    const color = await importRetailScenario(page, file);
    assert.notEqual(color, '');
    const records = await page.call('export_all_for_sync', { organizationId: organization.id });
    assert.equal(records.filter((r) => r.entity_type === 'invoice').length, 28);
    assert.equal(records.filter((r) => r.entity_type === 'journal_entry').length, file.journals.length);

    // The scenario's documents on the sales screen.
    const invoices = await page.call('list_invoices', { organizationId: organization.id });
    assert.equal(invoices.length, 28);
    await page.goTo('Penjualan');
    const number = await page.locate(
      By.xpath("//table//td[starts-with(normalize-space(.),'INV-00')]"),
      'no invoice of the scenario on the sales screen',
    );
    assert.match(await number.getText(), /^INV-00(0[1-9]|1\d|2[0-8])$/);

    // The balance sheet at the end of the year: the file's own balances,
    // none below zero, receivables the open invoices.
    const balance = {};
    for (const j of file.journals) for (const l of j.lines) balance[l.account] = (balance[l.account] ?? 0) + l.debit - l.credit;
    const open = invoices.filter((i) => i.status !== 'paid').reduce((sum, i) => sum + i.total_amount, 0);
    assert.equal(balance['1-3000'], open);
    await page.goTo('Laporan');
    await page.setValue('#report-end', '2026-07-31');
    await page.openReport('Neraca');
    await page.findText('Per 2026-07-31');
    for (const [label, code] of [['Kas', '1-1000'], ['Bank', '1-2000'], ['Persediaan', '1-4000'], ['Piutang Usaha', '1-3000']]) {
      assert.ok(balance[code] > 0, `${label} ${balance[code]}`);
      assert.equal(await page.reportValue(label, { card: 'Neraca' }), rupiah(balance[code]), label);
    }

    // The products screen values the stock at the inventory account.
    await page.goTo('Produk');
    await page.waitForFigure('Nilai Persediaan', rupiah(balance['1-4000']));

    // The fault this pins: the void of an open sample invoice's entry was
    // accepted while the invoice stayed "Belum Dibayar", reminded and payable,
    // and the dashboard's receivables disagreed with the open invoices.
    const target = invoices.find((i) => i.invoice_number === 'INV-0028');
    await page.goTo('Penjualan');
    await page.waitFor(async () => (await page.rowCells('INV-0028'))[5] === 'Belum Dibayar', 'INV-0028 is not open');
    assert.equal((await page.rowCells('INV-0028'))[6], 'Bayar');

    await page.goTo('Jurnal Umum');
    await page.waitForHeading('Jurnal');
    await answerDialogs(page.driver, { message: true });
    const entries = await page.call('list_journal_entries', { organizationId: organization.id, page: 1, pageSize: 500 });
    const entry = entries.find((e) => e.id === target.journal_entry_id);
    assert.equal(entry.description, 'Faktur INV-0028');
    const row = By.css(`tr[data-entry-number="${entry.entry_number}"]`);
    await page.clickInRow(row, 'button[title="Batalkan"]');
    await page.waitFor(async () => (await (await page.rowWith(row)).getText()).includes('[BATAL] Faktur INV-0028'), 'the entry is not voided');

    await page.goTo('Penjualan');
    await page.waitFor(async () => (await page.rowCells('INV-0028'))[5] === 'Dibatalkan', 'INV-0028 never reads Dibatalkan');
    assert.equal((await page.rowCells('INV-0028'))[6], '');
    const notifications = await page.call('get_notifications', { organizationId: organization.id });
    assert.equal(notifications.some((n) => n.message.startsWith('INV-0028 ')), false);
    const paid = await page.app.invoke('record_invoice_payment', {
      input: { invoice_id: target.id, amount: target.total_amount, date: '2026-07-31', organization_id: organization.id },
    });
    assert.deepEqual(paid, { ok: false, error: 'Faktur sudah dibatalkan, tidak bisa dibayar.' });

    // Receivables: the ledger's, the open invoices' and the dashboard's agree.
    let rests = 0;
    for (const i of invoices) rests += (await page.call('get_invoice_detail', { invoiceId: i.id })).remaining;
    assert.equal(rests, balance['1-3000'] - target.total_amount);
    assert.equal((await trialBalance(page, organization.id))['1-3000'], rests);
    await page.goTo('Dashboard');
    await page.findText(`Piutang belum dibayar: ${rupiah(rests)}`, 'li');
  });

  test('creates the demo business, whose stock is its inventory account, then removes it and keeps the user\'s own entry', async () => {
    const page = await launch();
    const organization = await page.openMainLayout();
    await openSampleSection(page);
    await page.click('Buat Data Demo');
    await sectionResult(page, 'Data sampel berhasil dibuat! 5 kontak, 8 produk, 13 jurnal, 2 faktur, 2 tagihan, 5 transaksi bank.');

    // The fault this pins: the products held 13.900.000 of stock and the
    // ledger 17.750.000 of inventory.
    await page.goTo('Produk');
    await page.waitForFigure('Nilai Persediaan', 'Rp 16.330.000');
    await page.goTo('Laporan');
    await page.setValue('#report-end', '2025-07-31');
    await page.openReport('Neraca');
    await page.findText('Per 2025-07-31');
    assert.equal(await page.reportValue('Persediaan', { card: 'Neraca' }), 'Rp 16.330.000');

    await openSampleSection(page);
    const own = await postEntry(page, organization, 'Bayar sewa gudang', 1500000);

    await answerDialogs(page.driver, { message: true });
    await page.click('Hapus Data Sampel');
    await sectionResult(page, 'Data sampel berhasil dihapus. Data yang Anda buat sendiri tetap aman.');

    const ids = await page.call('list_journal_ids_for_org', { organizationId: organization.id });
    assert.deepEqual(ids, [own.id]);
    const records = await page.call('export_all_for_sync', { organizationId: organization.id });
    assert.equal(records.filter((r) => r.entity_type === 'contact').length, 0);
  });

  test('resets all transaction data and numbers the next entry 1', async () => {
    const page = await launch();
    const organization = await page.openMainLayout();
    await postEntry(page, organization, 'Entri lama satu', 1000);
    await postEntry(page, organization, 'Entri lama dua', 2000);
    await openSampleSection(page);

    await answerDialogs(page.driver, { message: true });
    await page.click('Reset Semua Data');
    await sectionResult(page, 'Semua data transaksi berhasil dihapus. Organisasi dan daftar akun tetap tersimpan.');

    assert.deepEqual(await page.call('list_journal_ids_for_org', { organizationId: organization.id }), []);
    const next = await postEntry(page, organization, 'Entri baru', 500);
    assert.equal(next.entry_number, 1);
    assert.equal((await page.call('list_accounts', { organizationId: organization.id })).length >= 20, true);
  });
});

describe('full synchronisation between two installations', { timeout: 300000 }, () => {
  test('pushes everything and takes the organisation over on a fresh data folder', async () => {
    const cloud = await apps.cloud();
    cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });

    // First installation: its books, signed in to the cloud, pushed in full.
    const first = await launch({ cloud });
    const organization = await first.call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    await first.call('seed_sample_data');
    await postEntry(first, organization, 'Bayar sewa gudang', 1500000);
    await first.reload();
    await first.signIn('sari@toko.id', 'rahasia1');
    await first.waitForHeading(DASHBOARD);
    await first.waitFor(async () => cloud.requests.some((r) => r.path === '/org/create'), 'the organisation was not registered');
    await first.goTo('Pengaturan');
    await first.findText('Sinkronisasi Cloud', 'h2');
    await first.click('Sync Ulang Semua Data');
    const exported = await first.call('export_all_for_sync', { organizationId: organization.id });
    await first.findText(`Berhasil sync ${exported.length} data ke cloud.`, 'p');

    // Second installation: nothing local; the gate offers the organisation.
    const second = await launch({ cloud });
    await second.signIn('sari@toko.id', 'rahasia1');
    await second.findText('Data Anda Ditemukan', 'h2');
    await (await second.locate(By.xpath("//button[contains(., 'Toko Uji')]"), 'the gate offers no Toko Uji')).click();
    await second.waitForHeading(DASHBOARD);

    const taken = await second.call('get_organization');
    assert.equal(taken.id, organization.id);
    assert.deepEqual(await trialBalance(second, organization.id), await trialBalance(first, organization.id));
    const copied = await second.call('export_all_for_sync', { organizationId: organization.id });
    assert.equal(copied.length, exported.length);
  });
});
