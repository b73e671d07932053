// The queue of changes waiting for the cloud, in the real window signed in to
// the stand-in cloud: a cloud sign-in carries the books kept so far up, a save
// queues only what it changed, and a page whose storage is full still saves.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { appsPerTest, DASHBOARD, pageHelpers, takeAlerts } from '../harness/index.js';

const apps = appsPerTest();
let cloud;

const page = pageHelpers(() => apps.app);
const { call, choose, click, findText, goTo, typeInto } = page;

const pushes = () => cloud.requests.filter((request) => request.path === '/sync/push');
const pulls = () => cloud.requests.filter((request) => request.path === '/sync/pull');

// Books kept offline, then a sign-in at the cloud; resolves once the first
// synchronisation cycle has ended, with the organisation.
async function booksSignedInToCloud() {
  cloud = await apps.cloud();
  cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
  await apps.start({ cloud });
  const organization = await call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
  await call('create_contact', { input: { organization_id: organization.id, name: 'Bu Sari', contact_type: 'customer' } });
  await page.reload();
  await page.signIn('sari@toko.id', 'rahasia1');
  await page.waitForHeading(DASHBOARD);
  await page.waitFor(async () => pulls().length === 1, 'the first synchronisation cycle did not end');
  return organization;
}

function storedQueue() {
  return page.driver.executeScript("const q = localStorage.getItem('bukira-sync-queue'); return q === null ? [] : JSON.parse(q);");
}

async function saveInvoice(price) {
  await goTo('Penjualan');
  await click('+ Buat Faktur');
  await choose('#invoice-customer', 'Bu Sari');
  await typeInto('input[placeholder="Deskripsi"]', 'Jasa servis');
  await typeInto('input[aria-label="Harga (Rp)"]', price);
  await click('Simpan Faktur');
  await findText('INV-0001', 'td');
}

async function alertShown() {
  const alerts = await takeAlerts(page.driver);
  return alerts.length > 0 ? alerts.map((alert) => alert.message).join('\n') : null;
}

describe('the queue of changes for the cloud', { timeout: 180000 }, () => {
  test('a cloud sign-in pushes the books kept offline; an invoice then queues itself and its own entry', async () => {
    const organization = await booksSignedInToCloud();
    const books = await call('export_all_for_sync', { organizationId: organization.id });
    const [first] = pushes();
    assert.deepEqual(
      first.json.entities.map((r) => `${r.entity_type}:${r.entity_id}`).sort(),
      books.map((r) => `${r.entity_type}:${r.entity_id}`).sort(),
    );
    assert.equal(first.json.organization_id, organization.id);

    for (const description of ['Modal awal', 'Bayar listrik', 'Bayar sewa']) {
      await page.postEntry(organization, { date: '2025-01-10', description, debit: '1-1000', credit: '3-1000', amount: 100000 });
    }
    await saveInvoice('1.500.000');

    const [invoice] = await call('list_invoices', { organizationId: organization.id });
    const entries = await call('list_journal_entries', { organizationId: organization.id });
    const posted = entries.find((entry) => entry.source_id === invoice.id);
    assert.deepEqual(
      (await storedQueue()).map((r) => [r.entity_type, r.entity_id, r.action]),
      [
        ['invoice', invoice.id, 'create'],
        ['journal_entry', posted.id, 'create'],
      ],
    );
  });

  test('with the page\'s storage full, a contact and an invoice are saved once, without a failure', async () => {
    const organization = await booksSignedInToCloud();
    const full = await page.driver.executeScript(`
      for (let size = 1 << 20, i = 0; size >= 1; size >>= 1) {
        try { for (;;) localStorage.setItem('isi-' + i++, 'x'.repeat(size)); } catch {}
      }
      try { localStorage.setItem('coba', 'x'); return false; } catch { return true; }`);
    assert.equal(full, true, 'the page storage could not be filled');

    await goTo('Kontak');
    await click('+ Tambah Kontak');
    await typeInto('#contact-name', 'Pak Budi');
    await click('Simpan');
    await findText('Pak Budi', 'td');
    assert.equal(await alertShown(), null);
    const names = (await call('list_contacts', { organizationId: organization.id })).map((c) => c.name);
    assert.deepEqual(names.filter((name) => name === 'Pak Budi'), ['Pak Budi']);

    await saveInvoice('6.000');
    assert.equal(await alertShown(), null);
    assert.equal((await call('list_invoices', { organizationId: organization.id })).length, 1);
  });
});
