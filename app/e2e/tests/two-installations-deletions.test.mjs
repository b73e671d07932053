// Two installations of one organisation that both write between the same two
// cycles, in the real window: one deletes a contact who has no documents yet
// while the other invoices him. After the cycles both list the contact and
// the invoice, their ledgers agree, the one that deleted him tells on its
// Notifikasi screen why he is back, and the settings say nothing waits.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, appsPerTest, cycle, saveDocument, twoInstallations } from '../harness/index.js';

const apps = appsPerTest();

const TOLD = 'Kontak Pak Budi dipulihkan karena faktur INV-0001 untuk kontak ini dibuat di perangkat lain.';

describe('a row deleted on one installation while the other uses it', { timeout: 900000 }, () => {
  test('a contact deleted while the other installation invoices him comes back on both with the invoice', async () => {
    const { one, two, organization } = await twoInstallations(apps, async (on, org) => {
      await on.call('create_contact', { input: { organization_id: org.id, name: 'Pak Budi', contact_type: 'customer' } });
    });

    await one.goTo('Kontak');
    await answerDialogs(one.driver, { message: true });
    await one.clickInRow('Pak Budi', 'button[title="Hapus"]');
    await one.waitForNone(By.xpath("//td[normalize-space(.)='Pak Budi']"), 'Pak Budi stays listed');
    await saveDocument(two, 'invoice', 'INV-0001', 'Pak Budi', 'Servis AC', '80.000');

    for (let round = 0; round < 2; round += 1) {
      await cycle(one);
      await cycle(two);
    }

    const trial = (on) =>
      on.call('generate_trial_balance', { organizationId: organization.id, startDate: '2000-01-01', endDate: '2099-12-31' });
    const here = await trial(one);
    assert.deepEqual(await trial(two), here);
    const receivable = here.lines.find((line) => line.account_code === '1-3000');
    assert.equal(receivable.debit_balance, 80000);
    for (const on of [one, two]) {
      await on.goTo('Kontak');
      await on.findText('Pak Budi', 'td');
      await on.goTo('Penjualan');
      assert.deepEqual((await on.rowCells('INV-0001')).slice(1, 2), ['Pak Budi']);
      assert.deepEqual(await on.call('get_waiting_remote_changes', { organizationId: organization.id }), {
        count: 0,
        first_reason: null,
      });
      await on.goTo('Pengaturan');
      await on.waitForHeading('Pengaturan');
      await on.find('[data-testid="sync-status"]');
      assert.equal((await on.driver.findElements(By.css('[data-testid="sync-waiting"]'))).length, 0);
    }

    // Only the installation whose owner deleted him is told why he is back.
    await one.goTo('Notifikasi');
    const notice = await one.findText(TOLD, 'p');
    assert.equal(await notice.findElement(By.xpath('preceding-sibling::strong')).getText(), 'Kontak dipulihkan');
    await two.goTo('Notifikasi');
    await two.waitForHeading('Notifikasi');
    await two.waitForNone(By.xpath("//p[normalize-space(.)='Memuat...']"), 'the notifications never loaded');
    assert.equal((await two.driver.findElements(By.xpath(`//p[normalize-space(.)='${TOLD}']`))).length, 0);
  });
});
