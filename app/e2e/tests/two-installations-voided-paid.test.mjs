// A document voided on one installation while the other takes its payment:
// between the same two cycles the first voids the entries of INV-0001 and
// BILL-0001 on its Jurnal Umum screen, the second pays each 50.000 on its
// detail. After the cycles both show each document voided with what was paid
// on it, the contacts' credit, and a notice saying what to do.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, appsPerTest, cycle, detailFigure, KINDS, pay, saveDocument, shownNotifications, twoInstallations } from '../harness/index.js';

const apps = appsPerTest();

const DOCUMENTS = [
  { kind: 'invoice', number: 'INV-0001', contact: 'Bu Sari', entry: 1 },
  { kind: 'bill', number: 'BILL-0001', contact: 'CV Pemasok', entry: 2 },
];

// The notice each installation shows, by whether it voided or paid.
const NOTICES = {
  voided: [
    'Faktur batal sudah dibayar: Faktur INV-0001 sudah dibatalkan, tetapi pembayaran Rp 50.000 tercatat di perangkat lain: kembalikan dananya atau buat faktur baru.',
    'Tagihan batal sudah dibayar: Tagihan BILL-0001 sudah dibatalkan, tetapi pembayaran Rp 50.000 tercatat di perangkat lain: minta pemasok mengembalikan dananya atau buat tagihan baru.',
  ],
  paid: [
    'Faktur batal sudah dibayar: Faktur INV-0001 dibatalkan di perangkat lain, tetapi pembayaran Rp 50.000 sudah tercatat: kembalikan dananya atau buat faktur baru.',
    'Tagihan batal sudah dibayar: Tagihan BILL-0001 dibatalkan di perangkat lain, tetapi pembayaran Rp 50.000 sudah tercatat: minta pemasok mengembalikan dananya atau buat tagihan baru.',
  ],
};

describe('a document voided on one installation and paid on the other', { timeout: 900000 }, () => {
  test('both show it voided with the payment, the contact\'s credit and a notice', async () => {
    const { one, two, organization } = await twoInstallations(apps, async (on, org) => {
      for (const [name, type] of [['Bu Sari', 'customer'], ['CV Pemasok', 'supplier']]) {
        await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
      }
    });
    for (const { kind, number, contact } of DOCUMENTS) await saveDocument(one, kind, number, contact, 'Servis AC', '50.000');
    await cycle(one);
    await cycle(two);

    // One voids both documents' entries; the other pays both.
    await answerDialogs(one.driver, { message: true });
    await one.goTo('Jurnal Umum');
    for (const { entry } of DOCUMENTS) {
      const row = By.css(`tr[data-entry-number="${entry}"]`);
      await one.clickInRow(row, 'button[title="Batalkan"]');
      await one.waitFor(async () => (await (await one.rowWith(row)).getText()).includes('[BATAL]'), `entry #${entry} is not voided`);
    }
    for (const { kind, number } of DOCUMENTS) await pay(two, kind, number, '50.000', 'Lunas');

    // The payments reach the cloud first; the void follows, and the payer
    // learns of it at its next cycle.
    await cycle(two);
    await cycle(one);
    await cycle(two);

    for (const [on, side] of [[one, 'voided'], [two, 'paid']]) {
      for (const { kind, number } of DOCUMENTS) {
        const k = KINDS[kind];
        await on.goTo(k.screen);
        assert.deepEqual((await on.rowCells(number)).slice(5), ['Dibatalkan Lebih bayar Rp 50.000', ''], `${side} ${number}`);
        await on.clickInRow(number, 'td');
        await on.findText('Riwayat Pembayaran', 'h3');
        assert.equal(await detailFigure(on, k.paid), 'Rp 50.000');
        assert.equal(await detailFigure(on, k.remaining), 'Rp 0');
        assert.equal(await detailFigure(on, 'Kelebihan Bayar'), 'Rp 50.000');
        await on.findText('Dibatalkan', 'span');
        await on.waitForNone(By.xpath(`//h3[normalize-space(.)='${k.paymentCard}']`), 'a voided document offers a payment');
        await on.click('← Kembali ke Daftar');
      }

      await on.goTo('Kontak');
      assert.deepEqual((await on.rowCells('Bu Sari')).slice(3, 5), ['Lebih bayar Rp 50.000', '-']);
      assert.deepEqual((await on.rowCells('CV Pemasok')).slice(3, 5), ['-', 'Lebih bayar Rp 50.000']);

      const shown = await shownNotifications(on);
      assert.deepEqual(shown.filter((text) => text.includes(' batal sudah dibayar: ')).sort(), NOTICES[side]);
    }

    // The ledgers agree: receivables and payables hold the payments as credits.
    const metrics = (on) => on.call('get_dashboard_metrics', { organizationId: organization.id });
    for (const on of [one, two]) {
      const { total_receivables: receivables, total_payables: payables } = await metrics(on);
      assert.deepEqual([receivables, payables], [-50000, -50000]);
    }
    const trial = (on) =>
      on.call('generate_trial_balance', { organizationId: organization.id, startDate: '2000-01-01', endDate: '2099-12-31' });
    assert.deepEqual(await trial(two), await trial(one));
  });
});
