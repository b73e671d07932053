// Installations of one shop that each save an invoice between the same
// synchronisation cycles, all numbered INV-0001 from their own books, in the
// real window: after the cycles each invoice has one number on every
// installation, the one the cloud took first keeping its own, and the
// entries name those numbers; the installation whose invoice moved tells
// its user on the Notifikasi screen. Three installations cycling in another
// order than they saved end alike. A journal entry typed on each, both #1,
// ends the same way: one number on both, and a notice where it moved.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { appsPerTest, cycle, saveDocument, takeOver, twoInstallations } from '../harness/index.js';

const apps = appsPerTest();

// The journal's row of an entry number.
const journalRow = (number) => By.css(`tr[data-entry-number="${number}"]`);

// An entry typed in the Jurnal Umum form, from one account to the other.
async function typeEntry(on, organization, { description, debit, credit, amount }) {
  const accounts = await on.call('list_accounts', { organizationId: organization.id });
  const option = (code) => {
    const account = accounts.find((a) => a.code === code);
    return `${account.code} — ${account.name}`;
  };
  await on.goTo('Jurnal Umum');
  await on.click('+ Buat Jurnal Pertama');
  await on.typeInto('#journal-description', description);
  await on.choose('select[aria-label="Akun baris 1"]', option(debit));
  await on.typeInto('#debit-1', amount);
  await on.choose('select[aria-label="Akun baris 2"]', option(credit));
  await on.typeInto('#credit-2', amount);
  await on.findText('✓ Seimbang');
  await on.click('Simpan Jurnal');
  await on.rowWith(journalRow(1));
}

const addCustomer = async (on, org) => {
  await on.call('create_contact', { input: { organization_id: org.id, name: 'Pak Budi', contact_type: 'customer' } });
};

// What every installation must agree on: each invoice's number and total by
// id, and each entry's number and descriptions (its own and its lines') by id.
async function numbers(on, organization) {
  const invoices = {};
  for (const invoice of await on.call('list_invoices', { organizationId: organization.id })) {
    invoices[invoice.id] = `${invoice.invoice_number} ${invoice.total_amount}`;
  }
  const entries = {};
  const journal = await on.call('list_journal_entries', { organizationId: organization.id, page: 1, pageSize: 100 });
  for (const entry of journal) {
    entries[entry.id] = { number: entry.entry_number, description: entry.description, lines: entry.lines.map((l) => l.description) };
  }
  return { invoices, entries };
}

// The entries of invoices only: each names one invoice, its lines the same
// one. Their descriptions, in order, and how many numbers they hold.
function invoiceEntries(entries) {
  for (const { description, lines } of Object.values(entries)) {
    const number = description.replace('Faktur ', '');
    assert.ok(lines.every((line) => line.endsWith(` ${number}`)), JSON.stringify({ description, lines }));
  }
  return {
    descriptions: Object.values(entries).map((entry) => entry.description).sort(),
    numbers: new Set(Object.values(entries).map((entry) => entry.number)).size,
  };
}

// The renumbering notices the Notifikasi screen shows, as "title|message".
async function renumberNotices(on) {
  await on.goTo('Notifikasi');
  await on.waitForHeading('Notifikasi');
  await on.waitForNone(By.xpath("//p[normalize-space(.)='Memuat...']"), 'the notifications did not load');
  const shown = [];
  for (const item of await on.driver.findElements(By.css('.notification-content'))) {
    const title = await item.findElement(By.css('strong')).getText();
    if (title.startsWith('Nomor ')) shown.push(`${title}|${await item.findElement(By.css('p')).getText()}`);
  }
  return shown;
}

describe('one number for one invoice or journal entry on every installation', { timeout: 900000 }, () => {
  test('two installations save an invoice between two cycles; each ends under one number on both, and the moved one is noticed', async () => {
    const { one, two, organization } = await twoInstallations(apps, addCustomer);
    await saveDocument(one, 'invoice', 'INV-0001', 'Pak Budi', 'Servis AC', '5.000');
    await saveDocument(two, 'invoice', 'INV-0001', 'Pak Budi', 'Cuci AC', '7.000');

    await cycle(one);
    await cycle(two);
    await cycle(one);

    const here = await numbers(one, organization);
    assert.deepEqual(await numbers(two, organization), here);
    assert.deepEqual(Object.values(here.invoices).sort(), ['INV-0001 5000', 'INV-0002 7000']);
    assert.deepEqual(invoiceEntries(here.entries), { descriptions: ['Faktur INV-0001', 'Faktur INV-0002'], numbers: 2 });

    for (const on of [one, two]) {
      await on.goTo('Penjualan');
      assert.ok((await on.rowCells('INV-0001')).includes('Rp 5.000'));
      assert.ok((await on.rowCells('INV-0002')).includes('Rp 7.000'));
    }
    assert.deepEqual(await renumberNotices(two), [
      'Nomor faktur berubah|Faktur INV-0001 untuk Pak Budi (Rp 7000) kini bernomor INV-0002 karena nomor INV-0001 sudah dipakai di perangkat lain.',
    ]);
    assert.deepEqual(await renumberNotices(one), []);
  });

  test('three installations that cycle in another order than they saved end with the same numbers', async () => {
    const { one, two, organization, cloud } = await twoInstallations(apps, addCustomer);
    const three = await takeOver(apps, cloud);
    await saveDocument(one, 'invoice', 'INV-0001', 'Pak Budi', 'Servis AC', '5.000');
    await saveDocument(two, 'invoice', 'INV-0001', 'Pak Budi', 'Cuci AC', '7.000');
    await saveDocument(three, 'invoice', 'INV-0001', 'Pak Budi', 'Ganti freon', '9.000');

    for (const on of [three, one, two, three, one]) await cycle(on);

    const here = await numbers(three, organization);
    assert.deepEqual(await numbers(one, organization), here);
    assert.deepEqual(await numbers(two, organization), here);
    assert.deepEqual(Object.values(here.invoices).sort(), ['INV-0001 9000', 'INV-0002 5000', 'INV-0003 7000']);
    assert.deepEqual(invoiceEntries(here.entries), {
      descriptions: ['Faktur INV-0001', 'Faktur INV-0002', 'Faktur INV-0003'],
      numbers: 3,
    });
    assert.deepEqual(await renumberNotices(three), []);
    assert.deepEqual(await renumberNotices(one), [
      'Nomor faktur berubah|Faktur INV-0001 untuk Pak Budi (Rp 5000) kini bernomor INV-0002 karena nomor INV-0001 sudah dipakai di perangkat lain.',
    ]);
    assert.deepEqual(await renumberNotices(two), [
      'Nomor faktur berubah|Faktur INV-0001 untuk Pak Budi (Rp 7000) kini bernomor INV-0003 karena nomor INV-0001 sudah dipakai di perangkat lain.',
    ]);
  });

  test('two installations type a journal entry between two cycles; each ends under one number on both, and the moved one is noticed', async () => {
    const { one, two, organization } = await twoInstallations(apps);
    await typeEntry(one, organization, { description: 'Tambahan kas', debit: '1-1000', credit: '3-1000', amount: '300.000' });
    await typeEntry(two, organization, { description: 'Setoran modal', debit: '1-1000', credit: '3-1000', amount: '500.000' });

    await cycle(one);
    await cycle(two);
    await cycle(one);

    assert.deepEqual(await numbers(two, organization), await numbers(one, organization));
    for (const on of [one, two]) {
      await on.goTo('Jurnal Umum');
      assert.deepEqual((await on.rowCells(journalRow(1))).slice(2, 4), ['Tambahan kas', '300.000']);
      assert.deepEqual((await on.rowCells(journalRow(2))).slice(2, 4), ['Setoran modal', '500.000']);
    }
    assert.deepEqual(await renumberNotices(two), [
      'Nomor jurnal berubah|Jurnal #1 (Setoran modal, Rp 500000) kini bernomor #2 karena nomor #1 sudah dipakai di perangkat lain.',
    ]);
    assert.deepEqual(await renumberNotices(one), []);
  });
});
