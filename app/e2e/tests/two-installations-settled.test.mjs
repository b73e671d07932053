// One document settled on both installations: between the same two cycles
// each presses "Lunasi" on the invoice INV-0001 of 30.000 and on the bill
// BILL-0001 of 40.000. Each then holds both payments of each, and every screen
// of both says so: the lists and details show what was paid beyond the
// total (the details reading "Lebih bayar" with nothing remaining), the
// notifications name both documents with their excess, and the contacts'
// balances show the credit.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { appsPerTest, cycle, detailFigure, KINDS, pay, saveDocument, shownNotifications, twoInstallations } from '../harness/index.js';

const apps = appsPerTest();

const SETTLED = [
  { kind: 'invoice', number: 'INV-0001', contact: 'Bu Sari', total: '30.000', paid: 'Rp 60.000', excess: 'Rp 30.000' },
  { kind: 'bill', number: 'BILL-0001', contact: 'CV Pemasok', total: '40.000', paid: 'Rp 80.000', excess: 'Rp 40.000' },
];

describe('one document settled on both installations', { timeout: 900000 }, () => {
  test('both press "Lunasi" on an invoice and a bill between the same two cycles, and both show what was paid beyond each total', async () => {
    const { one, two, organization } = await twoInstallations(apps, async (on, org) => {
      for (const [name, type] of [['Bu Sari', 'customer'], ['CV Pemasok', 'supplier']]) {
        await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
      }
    });
    for (const { kind, number, contact, total } of SETTLED) await saveDocument(one, kind, number, contact, 'Servis AC', total);
    await cycle(one);
    await cycle(two);

    for (const on of [one, two]) {
      for (const { kind, number } of SETTLED) await pay(on, kind, number, 'Lunasi', 'Lunas');
    }
    for (let round = 0; round < 2; round += 1) {
      await cycle(one);
      await cycle(two);
    }

    for (const on of [one, two]) {
      for (const { kind, number, paid, excess } of SETTLED) {
        const k = KINDS[kind];
        await on.goTo(k.screen);
        assert.deepEqual((await on.rowCells(number)).slice(5), [`Lebih bayar ${excess}`, '']);
        await on.clickInRow(number, 'td');
        await on.findText('Riwayat Pembayaran', 'h3');
        assert.equal(await detailFigure(on, k.paid), paid);
        assert.equal(await detailFigure(on, 'Kelebihan Bayar'), excess);
        // Nothing remains of it, and it reads as paid beyond its total, not as
        // settled: it read "Lunas" with a rest of minus the excess.
        assert.equal(await detailFigure(on, k.remaining), 'Rp 0');
        const status = await on.locate(By.xpath("//div[normalize-space(.)='Status']/following-sibling::span"), 'no status badge');
        assert.equal(await status.getText(), 'Lebih bayar');
        await on.waitForNone(By.xpath(`//h3[normalize-space(.)='${k.paymentCard}']`), 'a settled document offers a payment');
        await on.click('← Kembali ke Daftar');
      }

      const shown = await shownNotifications(on);
      assert.ok(
        shown.includes('Faktur lebih bayar: INV-0001 untuk Bu Sari (Rp 30000) dibayar Rp 60000: kelebihan bayar Rp 30000'),
        JSON.stringify(shown),
      );
      assert.ok(
        shown.includes('Tagihan lebih bayar: BILL-0001 dari CV Pemasok (Rp 40000) dibayar Rp 80000: kelebihan bayar Rp 40000'),
        JSON.stringify(shown),
      );

      await on.goTo('Kontak');
      assert.deepEqual((await on.rowCells('Bu Sari')).slice(3, 5), ['Lebih bayar Rp 30.000', '-']);
      assert.deepEqual((await on.rowCells('CV Pemasok')).slice(3, 5), ['-', 'Lebih bayar Rp 40.000']);
    }

    // Both ledgers hold all four payments alike.
    const trial = (on) =>
      on.call('generate_trial_balance', { organizationId: organization.id, startDate: '2000-01-01', endDate: '2099-12-31' });
    assert.deepEqual(await trial(two), await trial(one));
    for (const on of [one, two]) {
      assert.deepEqual(await on.call('get_waiting_remote_changes', { organizationId: organization.id }), { count: 0, first_reason: null });
    }
  });
});
