// Two installations of one organisation joined by the stand-in cloud, in the
// real window: invoices and bills paid in one cycle, after their push, and in
// two steps, a contact edited, a scenario loaded, and the stock and average
// cost a sale, a count and a purchase leave, on one installation, show alike
// on both once each has run a cycle, and a settled document is refused a
// second payment on either.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, appsPerTest, buttonLabelled, DASHBOARD, pageHelpers } from '../harness/index.js';

const apps = appsPerTest();

// The first installation keeps the books and signs in to the cloud, which
// carries them up; the second takes the organisation over at the gate.
async function twoInstallations(setUp = async () => {}) {
  const cloud = await apps.cloud();
  cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
  const pulls = () => cloud.requests.filter((request) => request.path === '/sync/pull').length;

  const one = pageHelpers(await apps.start({ cloud }));
  const organization = await one.call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
  await setUp(one, organization);
  await one.reload();
  await one.signIn('sari@toko.id', 'rahasia1');
  await one.waitForHeading(DASHBOARD);
  await one.waitFor(async () => pulls() === 1, 'the first synchronisation cycle did not end');

  const two = pageHelpers(await apps.start({ cloud }));
  await two.signIn('sari@toko.id', 'rahasia1');
  await (await two.findText('Toko Uji', 'strong')).click();
  await two.waitForHeading(DASHBOARD);
  return { one, two, organization };
}

// Loads the page afresh, which runs a synchronisation cycle at once, and
// waits until that cycle has pushed, pulled and applied what it pulled.
async function cycle(on) {
  const lastSync = () => on.driver.executeScript("return localStorage.getItem('bukira-last-sync')");
  const before = await lastSync();
  await on.reload();
  await on.waitForHeading(DASHBOARD);
  await on.waitFor(async () => (await lastSync()) !== before, 'the synchronisation cycle did not end', 30000);
}

const KINDS = {
  invoice: {
    screen: 'Penjualan',
    newButton: '+ Faktur Baru',
    contact: '#invoice-customer',
    save: 'Simpan Faktur',
    paymentCard: 'Terima Pembayaran',
    payButton: 'Terima',
    paid: 'Sudah Diterima',
    remaining: 'Sisa Piutang',
    list: 'list_invoices',
    detail: (id) => ['get_invoice_detail', { invoiceId: id }],
    pay: 'record_invoice_payment',
    refusal: 'Faktur sudah lunas, tidak bisa dibayar ulang.',
  },
  bill: {
    screen: 'Pembelian',
    newButton: '+ Tagihan Baru',
    contact: '#bill-supplier',
    save: 'Simpan Tagihan',
    paymentCard: 'Tambah Pembayaran',
    payButton: 'Bayar',
    paid: 'Sudah Dibayar',
    remaining: 'Sisa',
    list: 'list_bills',
    detail: (id) => ['get_bill_detail', { billId: id }],
    pay: 'record_bill_payment',
    refusal: 'Tagihan sudah lunas, tidak bisa dibayar ulang.',
  },
};

// A document of one line saved through its screen, which then lists it
// under `number`.
async function saveDocument(on, kind, number, contact, description, price) {
  const k = KINDS[kind];
  await on.goTo(k.screen);
  await on.click(k.newButton);
  await on.choose(k.contact, contact);
  await on.typeInto('input[placeholder="Deskripsi"]', description);
  await on.typeInto('input[aria-label="Harga (Rp)"]', price);
  await on.click(k.save);
  await on.findText(number, 'td');
}

// A payment through the document's detail: the amount typed, or the rest
// with "Lunasi"; waits for the status it leaves.
async function pay(on, kind, number, amount, status) {
  const k = KINDS[kind];
  await on.goTo(k.screen);
  await on.clickInRow(number, buttonLabelled('Bayar'));
  await on.findText(k.paymentCard, 'h3');
  if (amount === 'Lunasi') await on.click('Lunasi');
  else await on.typeInto('#payment-amount', amount);
  await on.click(k.payButton);
  await on.findText(status, 'span');
  await on.click('← Kembali ke Daftar');
}

// What both installations must agree on: every document as listed and with
// its detail (payments, paid and owed), the contacts with their balances,
// and the trial balance. Documents saved at one moment (a scenario's) list
// in no stated order among themselves: they are taken by number.
async function books(on, organization) {
  const documents = {};
  for (const [kind, k] of Object.entries(KINDS)) {
    documents[kind] = [];
    for (const document of await on.call(k.list, { organizationId: organization.id })) {
      const [command, args] = k.detail(document.id);
      documents[kind].push({ listed: document, detail: await on.call(command, args) });
    }
    const number = (d) => d.listed.invoice_number ?? d.listed.bill_number;
    documents[kind].sort((a, b) => number(a).localeCompare(number(b)));
  }
  const contacts = await on.call('list_contacts', { organizationId: organization.id });
  const trial = await on.call('generate_trial_balance', {
    organizationId: organization.id,
    startDate: '2000-01-01',
    endDate: '2099-12-31',
  });
  return { documents, contacts, trial };
}

// The figure under `label` in a document's detail.
async function detailFigure(on, label) {
  const value = await on.locate(
    By.xpath(`//div[normalize-space(.)='${label}']/following-sibling::div`),
    `no figure ${label}`,
  );
  return value.getText();
}

// A product's average cost, selling price and stock as the products screen
// shows them.
async function productShown(on, name) {
  await on.goTo('Produk');
  return (await on.rowCells(name)).slice(3, 6);
}

describe('two installations of one organisation', { timeout: 900000 }, () => {
  test('payments of invoices and bills and a contact edit reach the other installation, and never leave their own', async () => {
    const { one, two, organization } = await twoInstallations(async (on, org) => {
      for (const [name, type] of [['Bu Sari', 'customer'], ['CV Pemasok', 'supplier']]) {
        await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
      }
    });

    for (const kind of ['invoice', 'bill']) {
      const prefix = kind === 'invoice' ? 'INV' : 'BILL';
      const contact = kind === 'invoice' ? 'Bu Sari' : 'CV Pemasok';
      // Saved and paid in full within one cycle.
      await saveDocument(one, kind, `${prefix}-0001`, contact, 'Servis AC', '12.000');
      await pay(one, kind, `${prefix}-0001`, 'Lunasi', 'Lunas');
      // Saved now, paid after their push: one in full, one in two steps.
      await saveDocument(one, kind, `${prefix}-0002`, contact, 'Ganti freon', '24.000');
      await saveDocument(one, kind, `${prefix}-0003`, contact, 'Cuci AC', '30.000');
    }
    await cycle(one);
    for (const kind of ['invoice', 'bill']) {
      const prefix = kind === 'invoice' ? 'INV' : 'BILL';
      await pay(one, kind, `${prefix}-0002`, 'Lunasi', 'Lunas');
      await pay(one, kind, `${prefix}-0003`, '10.000', 'Sebagian');
    }
    await one.goTo('Kontak');
    await one.clickInRow('Bu Sari', 'button[title="Edit"]');
    await one.typeInto('#contact-name', 'Bu Sari Wijaya');
    await one.typeInto('#contact-phone', '0812 3456 7890');
    await one.click('Perbarui');
    await one.findText('Bu Sari Wijaya', 'td');

    // The first installation's own records come back to it in its cycle.
    await cycle(one);
    await one.goTo('Penjualan');
    assert.deepEqual((await one.rowCells('INV-0001')).slice(5), ['Lunas', '']);
    await cycle(two);
    let here = await books(one, organization);
    assert.deepEqual(await books(two, organization), here);
    const statuses = (b) => Object.values(b.documents).flat().map((d) => `${d.listed.invoice_number ?? d.listed.bill_number} ${d.listed.status}`).sort();
    assert.deepEqual(statuses(here), [
      'BILL-0001 paid', 'BILL-0002 paid', 'BILL-0003 partial', 'INV-0001 paid', 'INV-0002 paid', 'INV-0003 partial',
    ]);
    assert.deepEqual(here.contacts.find((c) => c.name === 'Bu Sari Wijaya')?.phone, '0812 3456 7890');

    // The rest of the partial ones, then a cycle on each.
    for (const kind of ['invoice', 'bill']) {
      await pay(one, kind, `${kind === 'invoice' ? 'INV' : 'BILL'}-0003`, 'Lunasi', 'Lunas');
    }
    await cycle(one);
    await cycle(two);
    here = await books(one, organization);
    assert.deepEqual(await books(two, organization), here);
    assert.ok(Object.values(here.documents).flat().every((d) => d.listed.status === 'paid' && d.detail.remaining === 0));
    assert.equal(here.trial.total_debit, here.trial.total_credit);

    // The second installation shows the payments with their amounts and dates.
    await two.goTo('Penjualan');
    assert.deepEqual((await two.rowCells('INV-0003')).slice(5), ['Lunas', '']);
    await two.clickInRow('INV-0003', 'td');
    await two.findText('Riwayat Pembayaran', 'h3');
    assert.equal(await detailFigure(two, 'Sudah Diterima'), 'Rp 30.000');
    assert.equal(await detailFigure(two, 'Sisa Piutang'), 'Rp 0');
    const [first, second] = here.documents.invoice.find((d) => d.listed.invoice_number === 'INV-0003').detail.payments;
    assert.deepEqual((await two.rowCells('Rp 10.000')), ['1', first.date, 'Rp 10.000']);
    assert.deepEqual((await two.rowCells('Rp 20.000')), ['2', second.date, 'Rp 20.000']);
    await two.waitForNone(By.xpath("//h3[normalize-space(.)='Terima Pembayaran']"), 'a settled invoice offers a payment');

    // A settled document is refused a second payment on either installation.
    for (const on of [one, two]) {
      for (const [kind, k] of Object.entries(KINDS)) {
        for (const { listed } of here.documents[kind]) {
          const refused = await on.app.invoke(k.pay, {
            input: { [`${kind}_id`]: listed.id, amount: 1000, date: listed.date, organization_id: organization.id },
          });
          assert.deepEqual(refused, { ok: false, error: k.refusal });
        }
      }
    }
  });

  test('a scenario loaded on one installation reaches the other', async () => {
    const { one, two, organization } = await twoInstallations();
    await one.goTo('Pengaturan');
    await one.waitForHeading('Pengaturan');
    await (await one.findText('Data Sampel (untuk demo/testing)', 'summary')).click();
    await one.choose('select[aria-label="Skenario"]', '🍜 Warung Bu Yelsa — Kuliner (Rp 333 jt/thn)');
    await answerDialogs(one.driver, { message: true });
    await one.click('Import Data Sampel');
    await one.findText('Berhasil import data sampel: 9 kontak, 8 produk, 193 jurnal, 25 faktur, 20 tagihan, 64 transaksi bank.', 'p');

    await cycle(one);
    await cycle(two);
    const here = await books(one, organization);
    assert.equal(here.documents.invoice.length, 25);
    assert.equal(here.documents.bill.length, 20);
    assert.deepEqual(await books(two, organization), here);
    assert.equal(
      (await two.call('list_journal_ids_for_org', { organizationId: organization.id })).length,
      (await one.call('list_journal_ids_for_org', { organizationId: organization.id })).length,
    );
  });

  test('the stock and average cost a sale, a count and a purchase leave show alike on both, and a count posts no second decrease', async () => {
    const { one, two, organization } = await twoInstallations(async (on, org) => {
      for (const [name, type] of [['Bu Sari', 'customer'], ['CV Pemasok', 'supplier']]) {
        await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
      }
      await on.call('create_product', {
        input: { organization_id: org.id, name: 'Beras 5 kg', sku: 'BRS-5', unit: 'karung', initial_cost: 60000, selling_price: 75000, initial_quantity: 10 },
      });
    });

    // A sale of 3 of the 10 on the first installation.
    await one.goTo('Penjualan');
    await one.click('+ Faktur Baru');
    await one.choose('#invoice-customer', 'Bu Sari');
    await one.choose('select[aria-label="Produk"]', 'Beras 5 kg');
    await one.typeInto('input[aria-label="Qty"]', '3');
    await one.findText('Rp 225.000', 'span');
    await one.click('Simpan Faktur');
    await one.findText('INV-0001', 'td');
    await cycle(one);
    await cycle(two);
    for (const on of [one, two]) assert.deepEqual(await productShown(on, 'Beras 5 kg'), ['Rp 60.000', 'Rp 75.000', '7']);

    // The second counts the 7 it holds: nothing to adjust, nothing posted.
    await two.click('Stock Opname');
    await two.typeInto('input[aria-label="Stok fisik Beras 5 kg"]', '7');
    await two.click('Simpan Opname');
    await two.findText('Disesuaikan: 0 produk · Tidak berubah: 1 produk', 'p');

    // The second buys 5 more at a new price: (7 × 60.000 + 5 × 66.000) / 12.
    await two.goTo('Pembelian');
    await two.click('+ Tagihan Baru');
    await two.choose('#bill-supplier', 'CV Pemasok');
    await two.choose('#bill-category', 'Persediaan / Barang Dagang');
    await two.choose('select[aria-label="Produk"]', 'Beras 5 kg');
    // The proposed price replaces what the field holds when it arrives.
    await two.driver.sleep(1000);
    await two.typeInto('input[aria-label="Harga (Rp)"]', '66.000');
    await two.typeInto('input[aria-label="Qty"]', '5');
    await two.findText('Rp 330.000', 'span');
    await two.click('Simpan Tagihan');
    await two.findText('BILL-0001', 'td');
    await cycle(two);
    await cycle(one);
    for (const on of [one, two]) assert.deepEqual(await productShown(on, 'Beras 5 kg'), ['Rp 62.500', 'Rp 75.000', '12']);

    const here = await books(one, organization);
    assert.deepEqual(await books(two, organization), here);
    for (const on of [one, two]) {
      const journal = await on.call('list_journal_entries', { organizationId: organization.id, page: 1, pageSize: 50 });
      assert.deepEqual(journal.map((entry) => entry.description).sort(), ['Faktur INV-0001', 'Pembelian BILL-0001']);
    }
  });
});
