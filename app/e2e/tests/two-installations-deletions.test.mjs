// Two installations of one organisation that both write between the same two
// cycles, in the real window: one deletes a contact who has no documents yet
// while the other invoices him. After the cycles both list the contact and
// the invoice, their ledgers agree, the one that deleted him tells on its
// Notifikasi screen why he is back, and the settings say nothing waits; so
// too when the first added him and deleted him before his own record came
// back to it. One removes a product while the other sells it: after the
// cycles neither lists it, both hold the sale and the stock it left, and the
// one that removed it tells on its Notifikasi screen that it was sold
// meanwhile.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, appsPerTest, cycle, saveDocument, twoInstallations } from '../harness/index.js';
import { sellGoods } from '../harness/installations.js';

const apps = appsPerTest();

// The Notifikasi screen of `told` shows the notice under its title; that of
// `other`, once loaded, does not.
async function toldOnlyOn(told, other, title, message) {
  await told.goTo('Notifikasi');
  const notice = await told.findText(message, 'p');
  assert.equal(await notice.findElement(By.xpath('preceding-sibling::strong')).getText(), title);
  await other.goTo('Notifikasi');
  await other.waitForHeading('Notifikasi');
  await other.waitForNone(By.xpath("//p[normalize-space(.)='Memuat...']"), 'the notifications never loaded');
  assert.equal((await other.driver.findElements(By.xpath(`//p[normalize-space(.)='${message}']`))).length, 0);
}

// The first deletes the contact on its Kontak screen while the second
// invoices him; after the cycles both list him with the invoice, their
// ledgers agree, nothing waits, and only the first tells why he is back.
async function deletedWhileInvoiced({ one, two, organization }, name) {
  await one.goTo('Kontak');
  await answerDialogs(one.driver, { message: true });
  await one.clickInRow(name, 'button[title="Hapus"]');
  await one.waitForNone(By.xpath(`//td[normalize-space(.)='${name}']`), `${name} stays listed`);
  await saveDocument(two, 'invoice', 'INV-0001', name, 'Servis AC', '80.000');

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
    await on.findText(name, 'td');
    await on.goTo('Penjualan');
    assert.deepEqual((await on.rowCells('INV-0001')).slice(1, 2), [name]);
    assert.deepEqual(await on.call('get_waiting_remote_changes', { organizationId: organization.id }), {
      count: 0,
      first_reason: null,
    });
    await on.goTo('Pengaturan');
    await on.waitForHeading('Pengaturan');
    await on.find('[data-testid="sync-status"]');
    assert.equal((await on.driver.findElements(By.css('[data-testid="sync-waiting"]'))).length, 0);
  }

  const told = `Kontak ${name} dipulihkan karena faktur INV-0001 untuk kontak ini dibuat di perangkat lain.`;
  await toldOnlyOn(one, two, 'Kontak dipulihkan', told);
}

describe('a row deleted on one installation while the other uses it', { timeout: 900000 }, () => {
  test('a contact deleted while the other installation invoices him comes back on both with the invoice', async () => {
    const installations = await twoInstallations(apps, async (on, org) => {
      await on.call('create_contact', { input: { organization_id: org.id, name: 'Pak Budi', contact_type: 'customer' } });
    });
    await deletedWhileInvoiced(installations, 'Pak Budi');
  });

  test('a contact added and deleted before its own record came back comes back on both with the invoice', async () => {
    const installations = await twoInstallations(apps);
    const { one, two, cloud } = installations;
    // One pull of the first is answered before the cloud shows what it has just
    // pushed: its new contact goes up and never comes back to it.
    const pull = cloud.routes.find((r) => r.method === 'POST' && r.match('/sync/pull')).handler;
    let answerEarly = false;
    cloud.on('POST', '/sync/pull', (req) =>
      answerEarly ? { status: 200, json: { entities: [], server_time: new Date().toISOString() } } : pull(req),
    );

    await one.goTo('Kontak');
    await one.click('+ Tambah Kontak');
    await one.typeInto('#contact-name', 'Pak Joko');
    await one.click('Simpan');
    await one.findText('Pak Joko', 'td');
    answerEarly = true;
    await cycle(one);
    answerEarly = false;
    await cycle(two);

    await deletedWhileInvoiced(installations, 'Pak Joko');
  });

  test('a product removed while the other installation sells it stays removed on both, with the sale', async () => {
    const { one, two, organization } = await twoInstallations(apps, async (on, org) => {
      await on.call('create_contact', { input: { organization_id: org.id, name: 'Bu Sari', contact_type: 'customer' } });
      await on.call('create_product', {
        input: { organization_id: org.id, name: 'Gula 1 kg', unit: 'pcs', initial_cost: 15000, selling_price: 18000, initial_quantity: 10 },
      });
    });
    const [gula] = await one.call('list_products', { organizationId: organization.id });

    await one.goTo('Produk');
    await answerDialogs(one.driver, { message: true });
    await one.clickInRow('Gula 1 kg', 'button[title="Hapus"]');
    await one.findText('Belum ada produk', 'h3');
    await sellGoods(two, { customer: 'Bu Sari', product: 'Gula 1 kg', quantity: '2', total: 'Rp 36.000', number: 'INV-0001' });

    for (let round = 0; round < 2; round += 1) {
      await cycle(one);
      await cycle(two);
    }

    const trial = (on) =>
      on.call('generate_trial_balance', { organizationId: organization.id, startDate: '2000-01-01', endDate: '2099-12-31' });
    assert.deepEqual(await trial(two), await trial(one));
    for (const on of [one, two]) {
      await on.goTo('Produk');
      await on.findText('Belum ada produk', 'h3');
      const stored = await on.call('get_product_sync_payload', { productId: gula.id });
      assert.deepEqual([stored.data.is_active, stored.data.quantity_on_hand], [0, 8]);
      await on.goTo('Penjualan');
      assert.deepEqual((await on.rowCells('INV-0001')).slice(1, 2), ['Bu Sari']);
      assert.deepEqual(await on.call('get_waiting_remote_changes', { organizationId: organization.id }), {
        count: 0,
        first_reason: null,
      });
    }

    // Only the installation whose owner removed it is told it was sold meanwhile.
    const sold =
      'Produk Gula 1 kg sudah dihapus di perangkat ini, tetapi jurnal #1 (Faktur INV-0001) yang memakainya dibuat di ' +
      'perangkat lain. Produk tetap terhapus; stoknya kini 8 pcs.';
    await toldOnlyOn(one, two, 'Produk terhapus masih dipakai', sold);
  });
});
