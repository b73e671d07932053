// Voiding the entries of invoices, bills and their payments on the Jurnal
// screen, in the real window: a payment's void gives the document its rest
// back, on its own screen and in the contact's balance; the document's own
// entry is refused while a payment of it counts and, once none does, voids
// the document, which then shows as voided and takes no payment. A payment
// of 0 is refused.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, buttonLabelled, pagePerTest } from '../harness/index.js';

const page = pagePerTest();
const { call, click, expectAlert, find, findText, goTo, rowCells } = page;

const journalRow = (number) => By.css(`tr[data-entry-number="${number}"]`);

// The two kinds of document, as their screens and the journal name them.
const KINDS = [
  {
    kind: 'invoice',
    screen: 'Penjualan',
    contactType: 'customer',
    number: 'INV-0001',
    paymentCard: 'Terima Pembayaran',
    payButton: 'Terima',
    remaining: 'Sisa Piutang',
    balanceColumn: 3,
    partial: 'Terima sebagian INV-0001 (Rp 400000)',
    refusal:
      'Gagal: Faktur INV-0001 masih memiliki pembayaran. Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu batalkan jurnal faktur ini.',
    voidedPayment: 'Faktur sudah dibatalkan, tidak bisa dibayar.',
  },
  {
    kind: 'bill',
    screen: 'Pembelian',
    contactType: 'supplier',
    number: 'BILL-0001',
    paymentCard: 'Tambah Pembayaran',
    payButton: 'Bayar',
    remaining: 'Sisa',
    balanceColumn: 4,
    partial: 'Bayar sebagian BILL-0001 (Rp 400000)',
    refusal:
      'Gagal: Tagihan BILL-0001 masih memiliki pembayaran. Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu batalkan jurnal tagihan ini.',
    voidedPayment: 'Tagihan sudah dibatalkan, tidak bisa dibayar.',
  },
];

// The figure under `label` in a document's detail.
async function detailFigure(label) {
  const value = await page.locate(
    By.xpath(`//div[normalize-space(.)='${label}']/following-sibling::div`),
    `no figure ${label}`,
  );
  return value.getText();
}

// Voids the entry numbered `number` on the Jurnal screen, answering Yes.
async function voidEntry(number) {
  await goTo('Jurnal Umum');
  await page.waitForHeading('Jurnal');
  await page.clickInRow(journalRow(number), 'button[title="Batalkan"]');
}

// The document's list row, its status and rest in its detail, and its
// contact's balance, once they read as expected.
async function expectShown(k, { status, payable, rest, balance }) {
  await goTo(k.screen);
  await page.waitForHeading(k.screen);
  await page.waitFor(async () => (await rowCells(k.number))[5] === status, `${k.number} never reads ${status}`);
  assert.equal((await rowCells(k.number))[6], payable ? 'Bayar' : '');
  await page.clickInRow(k.number, 'td');
  await page.waitForHeading(k.number);
  assert.equal(await detailFigure(k.remaining), rest);
  assert.equal((await page.driver.findElements(By.xpath(`//h3[normalize-space(.)='${k.paymentCard}']`))).length, payable ? 1 : 0);
  await click('← Kembali ke Daftar');
  await goTo('Kontak');
  await page.waitFor(async () => (await rowCells('Pak Budi'))[k.balanceColumn] === balance, `the contact never owes ${balance}`);
}

describe('voiding the entries of documents and payments', { timeout: 300000 }, () => {
  for (const k of KINDS) {
    test(`${k.screen}: a payment's void gives the rest back; the document's own waits for its payments, then voids it`, async () => {
      const organization = await page.openMainLayout();
      const contact = await call('create_contact', {
        input: { organization_id: organization.id, name: 'Pak Budi', contact_type: k.contactType },
      });
      const today = await page.pageToday();
      const document = await call(`create_${k.kind}`, {
        input: {
          organization_id: organization.id,
          contact_id: contact.id,
          date: today,
          due_date: today,
          lines: [{ description: 'Jasa servis', quantity: 1, unit_price: 1000000 }],
        },
      });
      const pay = (amount) =>
        page.app.invoke(`record_${k.kind}_payment`, {
          input: { [`${k.kind}_id`]: document.id, amount, date: today, organization_id: organization.id },
        });
      assert.deepEqual(await pay(400000), { ok: true, value: 'partial' });
      await answerDialogs(page.driver, { message: true });

      // The payment's entry (#2) voided: the whole total is owed again and can be paid.
      await voidEntry(2);
      const voided = await page.rowWith(journalRow(2));
      await page.waitFor(async () => (await voided.getText()).includes(`[BATAL] ${k.partial}`), 'the payment entry is not voided');
      await expectShown(k, { status: 'Belum Dibayar', payable: true, rest: 'Rp 1.000.000', balance: 'Rp 1.000.000' });

      // A payment of 0 is refused on the form and by the engine; 100.000 goes through the screen.
      await goTo(k.screen);
      await page.clickInRow(k.number, buttonLabelled('Bayar'));
      await findText(k.paymentCard, 'h3');
      await page.typeInto('#payment-amount', '0');
      assert.equal(await (await page.button(k.payButton)).isEnabled(), false);
      assert.deepEqual(await pay(0), { ok: false, error: 'Jumlah pembayaran harus lebih dari 0' });
      await page.typeInto('#payment-amount', '100.000');
      await click(k.payButton);
      await findText('Sebagian', 'span');
      await click('← Kembali ke Daftar');

      // The document's own entry (#1) waits while the payment of 100.000 (#4) counts.
      await voidEntry(1);
      await expectAlert(k.refusal);
      assert.equal((await rowCells(journalRow(1)))[5], '');
      await voidEntry(4);
      await page.waitFor(async () => (await (await page.rowWith(journalRow(4))).getText()).includes('[BATAL]'), 'the payment entry is not voided');
      await voidEntry(1);
      await page.waitFor(async () => (await (await page.rowWith(journalRow(1))).getText()).includes('[BATAL]'), `the ${k.kind} entry is not voided`);

      await expectShown(k, { status: 'Dibatalkan', payable: false, rest: 'Rp 0', balance: '-' });
      assert.deepEqual(await pay(1000), { ok: false, error: k.voidedPayment });
      const metrics = await call('get_dashboard_metrics', { organizationId: organization.id });
      assert.equal(k.kind === 'invoice' ? metrics.total_receivables : metrics.total_payables, 0);
    });
  }
});
