// The queue of changes waiting for the cloud, in the real window signed in to
// the stand-in cloud: a cloud sign-in carries the books kept so far up, and
// after a restart when the cloud refused them before it (the settings saying
// meanwhile since when the cycles have not pulled), a save queues only what
// it changed, a page whose storage is full still saves, a change that a full
// queue cannot take goes up with the whole books after a restart (the
// settings saying since when the queue is full), the settings tell of cycles
// whose pull the cloud refuses while their pushes go up, and the entries of
// writes outside invoices and bills reach a second installation.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { answerDialogs, appsPerTest, cycle, DASHBOARD, pageHelpers, retryStale, takeAlerts } from '../harness/index.js';

const apps = appsPerTest();
let cloud;

const page = pageHelpers(() => apps.app);
const { call, choose, click, findText, goTo, typeInto } = page;

const pushes = () => cloud.requests.filter((request) => request.path === '/sync/push');

// Change records by what they change, in one order.
const keys = (records) => records.map((r) => `${r.entity_type}:${r.entity_id}`).sort();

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
  await page.waitForSyncCycle();
  return organization;
}

// Has the cloud refuse a route with 503 while `refusing` of the returned
// switch is true (at first), and answer as before once it is false.
function refusable(method, path) {
  const answering = cloud.routes.find((r) => r.method === method && r.match(path)).handler;
  const route = { refusing: true };
  cloud.on(method, path, (req) => (route.refusing ? { status: 503, json: { error: 'Layanan sibuk' } } : answering(req)));
  return route;
}

// The settings' sync card as it reads once the settings are shown: its
// state, its status lines, and among them those of what goes wrong.
async function syncCard() {
  await goTo('Pengaturan');
  await page.waitForHeading('Pengaturan');
  const texts = async (css) => Promise.all((await page.driver.findElements({ css })).map((line) => line.getText()));
  return retryStale(async () => ({
    state: await (await page.find('[data-testid="sync-state"]')).getText(),
    status: await texts('[data-testid="sync-status"] p'),
    trouble: await texts('[data-testid="sync-trouble"]'),
  }));
}

// The settings shown afresh, as the card reads after what went before.
async function syncCardAfresh() {
  await goTo('Kontak');
  await page.waitForHeading('Kontak');
  return syncCard();
}

// The time a card line names ("18/12/2026, 11.17.44", as the card writes
// times), read in the local zone the application shares with this process;
// null for a line of another kind.
function lineTime(line, pattern) {
  const match = pattern.exec(line);
  if (!match) return null;
  const [, day, month, year, hours, minutes, seconds] = /^(\d{2})\/(\d{2})\/(\d{4}),? (\d{2})\.(\d{2})\.(\d{2})$/.exec(match[1]) ?? [];
  assert.ok(day, `the line "${line}" names no time`);
  return new Date(year, month - 1, day, hours, minutes, seconds).getTime();
}

const PULL_FAILED = /^Pull gagal sejak (.+): perubahan dari perangkat lain belum diterima\.$/;
const QUEUE_FULL =
  /^Antrian penuh sejak (.+): perubahan baru tidak muat di antrian, jadi seluruh data organisasi ini dikirim ulang ke cloud pada sinkronisasi berikutnya\.$/;

// A moment of this process's clock to the second the card's times keep.
const wholeSecond = (ms) => Math.floor(ms / 1000) * 1000;

function storedQueue(on = page) {
  return on.driver.executeScript("const q = localStorage.getItem('bukira-sync-queue'); return q === null ? [] : JSON.parse(q);");
}

// The journal as one installation lists it, with each line's account by code.
async function journalOf(on, organization) {
  const entries = await on.call('list_journal_entries', { organizationId: organization.id, page: 1, pageSize: 100 });
  return entries.map((e) => ({
    id: e.id,
    number: e.entry_number,
    date: e.date,
    description: e.description,
    source: e.source_type,
    lines: e.lines.map((l) => [l.account_code, l.debit_amount, l.credit_amount]),
  }));
}

// The 15th of the month `back` months before the current month, in the
// local calendar the application shares with this process (its TZ).
function fifteenthMonthsBack(back) {
  const now = new Date();
  const day = new Date(now.getFullYear(), now.getMonth() - back, 15);
  return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-15`;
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
    assert.deepEqual(keys(first.json.entities), keys(books));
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

  test('the books a cloud sign-in pushes go up after a restart when the push failed before it, and the settings tell of the failed cycles until then', async () => {
    cloud = await apps.cloud();
    cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
    await apps.start({ cloud });
    const organization = await call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    await call('create_contact', { input: { organization_id: organization.id, name: 'Bu Sari', contact_type: 'customer' } });
    const pushRoute = refusable('POST', '/sync/push');

    await page.reload();
    await page.signIn('sari@toko.id', 'rahasia1');
    await page.waitForHeading(DASHBOARD);
    await page.waitFor(async () => (await page.syncCycles()).ended > 0, 'the first synchronisation cycle did not end');
    const refused = pushes().length;
    assert.equal(await page.driver.executeScript("return localStorage.getItem('bukira-full-push')"), organization.id);
    const failing = await syncCard();
    assert.equal(failing.state, 'Sync Gagal');
    assert.equal(failing.trouble.length, 1, `the card's lines: ${failing.trouble}`);
    assert.match(failing.trouble[0], PULL_FAILED);

    pushRoute.refusing = false;
    await page.app.restart();
    await page.waitForSyncCycle();
    const books = await call('export_all_for_sync', { organizationId: organization.id });
    const carried = pushes()[refused];
    assert.deepEqual(keys(carried.json.entities), keys(books));
    assert.equal(await page.driver.executeScript("return localStorage.getItem('bukira-full-push')"), null);
    const { state, trouble } = await syncCard();
    assert.deepEqual({ state, trouble }, { state: 'Sync Aktif', trouble: [] });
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

  test('a change the full queue cannot take is saved, the settings say since when the queue is full, and after a restart it goes up with the whole books', async () => {
    const organization = await booksSignedInToCloud();
    // The shop is offline meanwhile: no cycle empties the queue before the save.
    const pushRoute = refusable('POST', '/sync/push');
    // Changes made offline fill the page's storage with the queue, until too
    // little is left for one more record.
    const queued = await page.driver.executeScript(
      `const [organization] = arguments;
       const timestamp = new Date().toISOString();
       const queue = [];
       for (let size = 1 << 20; size >= 1; size >>= 1) {
         for (;;) {
           const record = { entity_type: 'contact', entity_id: 'kontak-' + queue.length, action: 'update', data: { notes: 'x'.repeat(size) }, timestamp, organization_id: organization };
           try { localStorage.setItem('bukira-sync-queue', JSON.stringify([...queue, record])); } catch { break; }
           queue.push(record);
         }
       }
       return queue.length;`,
      organization.id,
    );
    assert.ok(queued > 0, 'the queue could not be filled');

    const saved = wholeSecond(Date.now());
    await goTo('Kontak');
    await click('+ Tambah Kontak');
    await typeInto('#contact-name', 'Pak Budi');
    await click('Simpan');
    await findText('Pak Budi', 'td');
    const afterSave = Date.now();
    assert.equal(await alertShown(), null);
    // The books' push stands for every created or updated row of the queue.
    assert.deepEqual(await storedQueue(), []);

    const card = await syncCard();
    const [full] = card.trouble.map((line) => lineTime(line, QUEUE_FULL)).filter((time) => time !== null);
    assert.ok(full >= saved && full <= afterSave, `the queue is full since ${new Date(full)}, not since the save: ${card.trouble}`);
    assert.ok(card.status.includes('Antrian: 0 item menunggu push'), `the card's lines: ${card.status}`);

    // The window ends before any cycle could push; the next start's first
    // cycle carries the books up whole, the new contact with them.
    const refused = pushes().length;
    pushRoute.refusing = false;
    await page.app.restart();
    await page.waitForSyncCycle();
    const books = await call('export_all_for_sync', { organizationId: organization.id });
    assert.ok(pushes().length > refused, 'nothing went up after the restart');
    const carried = pushes()[refused].json.entities;
    assert.deepEqual(keys(carried), keys(books));
    assert.ok(carried.some((r) => r.entity_type === 'contact' && r.data.name === 'Pak Budi'), 'the new contact did not go up');
    const { state, trouble } = await syncCard();
    assert.deepEqual({ state, trouble }, { state: 'Sync Aktif', trouble: [] });
  });

  test('while the cloud refuses every pull the settings say since when, though pushes go up; the next cycle that pulls clears it', async () => {
    const organization = await booksSignedInToCloud();
    const { state, trouble } = await syncCard();
    assert.deepEqual({ state, trouble }, { state: 'Sync Aktif', trouble: [] });
    const pullRoute = refusable('POST', '/sync/pull');

    await goTo('Kontak');
    await click('+ Tambah Kontak');
    await typeInto('#contact-name', 'Pak Budi');
    await click('Simpan');
    await findText('Pak Budi', 'td');
    await goTo('Pengaturan');
    await page.waitForHeading('Pengaturan');

    // Two cycles on the settings: each pushes and fails to pull.
    const pulledBefore = (await page.syncCycles()).pulled;
    const failedFrom = wholeSecond(Date.now());
    const first = await page.runSyncCycle();
    const failedBy = Date.now();
    assert.deepEqual([first.pulled, first.failure], [pulledBefore, 'HTTP 503']);
    const [contact] = (await call('list_contacts', { organizationId: organization.id })).filter((c) => c.name === 'Pak Budi');
    assert.ok(
      pushes().some((push) => push.json.entities.some((r) => r.entity_type === 'contact' && r.entity_id === contact.id)),
      'the new contact did not go up',
    );
    let card = null;
    await page.waitFor(async () => {
      card = await syncCard();
      return card.state === 'Sync Gagal';
    }, 'the card does not say that the cycles fail');
    const since = card.trouble.map((line) => lineTime(line, PULL_FAILED));
    assert.equal(since.length, 1, `the card's lines: ${card.trouble}`);
    assert.ok(since[0] >= failedFrom && since[0] <= failedBy, `pulls failing since ${new Date(since[0])}, not since the first cycle: ${card.trouble}`);
    assert.ok(card.status.includes('Antrian: 0 item menunggu push'), `the card's lines: ${card.status}`);

    const second = await page.runSyncCycle();
    assert.deepEqual([second.pulled, second.failure], [pulledBefore, 'HTTP 503']);
    assert.deepEqual((await syncCardAfresh()).trouble, card.trouble, 'the failing pulls are said to fail since another time');

    pullRoute.refusing = false;
    const before = await page.syncCycles();
    await page.runSyncCycle();
    await page.waitForSyncCycle(before);
    await page.waitFor(async () => {
      card = await syncCard();
      return card.state === 'Sync Aktif' && card.trouble.length === 0;
    }, () => `the card still tells of failing pulls: ${JSON.stringify(card)}`);
  });

  test('an expense, recurring runs, a depreciation run and a void made on one installation reach a second one at its next cycle', async () => {
    cloud = await apps.cloud();
    cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
    const one = pageHelpers(await apps.start({ cloud }));
    // Kept before the sign-in: its full push carries them up.
    const organization = await one.call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    await one.postEntry(organization, { date: '2025-01-10', description: 'Bayar listrik', debit: '5-1002', credit: '1-1000', amount: 250000 });
    await one.call('create_fixed_asset', {
      input: {
        organization_id: organization.id,
        name: 'Etalase Kaca',
        category: 'equipment',
        acquisition_date: fifteenthMonthsBack(2),
        acquisition_cost: 4800000,
        useful_life_months: 48,
        salvage_value: 0,
        asset_type: 'fixed',
      },
    });
    await one.reload();
    await one.signIn('sari@toko.id', 'rahasia1');
    await one.waitForHeading(DASHBOARD);
    await one.waitForSyncCycle();

    // The second installation takes the organisation over at the gate.
    const two = pageHelpers(await apps.start({ cloud }));
    await two.signIn('sari@toko.id', 'rahasia1');
    await (await two.findText('Toko Uji', 'strong')).click();
    await two.waitForHeading(DASHBOARD);
    await two.waitFor(async () => (await journalOf(two, organization)).length === 1, 'the take-over brought no journal');

    await one.goTo('Biaya');
    await one.click('+ Catat Biaya Pertama');
    await one.typeInto('#expense-description', 'Bayar air Maret');
    await one.typeInto('#expense-amount', '175.000');
    await one.click('Simpan Biaya');
    await one.findText('1 transaksi biaya tercatat', 'p');

    // A recurring run whose reply never reached the page (called past it)
    // leaves its entry for the next run's take, which queues both.
    const yearly = (description) =>
      one.call('create_scheduled_transaction', {
        input: { organization_id: organization.id, description, account_code: '5-1002', amount: 90000, frequency: 'yearly', day_of_month: 15, start_date: fifteenthMonthsBack(1) },
      });
    await yearly('Iuran kebersihan');
    assert.equal(await one.call('run_scheduled_transactions', { organizationId: organization.id }), '1 transaksi berulang berhasil diproses.');
    await yearly('Sewa gudang');
    await one.goTo('Berulang');
    await one.click('Proses Jatuh Tempo');
    await one.findText('1 transaksi berulang berhasil diproses.');

    await one.goTo('Aset');
    await one.click('Hitung Bulan Ini');
    await one.findText('2 jurnal penyusutan berhasil dibuat.');

    await one.goTo('Jurnal Umum');
    await answerDialogs(one.driver, { message: true });
    await one.clickInRow('Bayar listrik', 'button[title="Batalkan"]');
    await one.findText('[KOREKSI] Pembatalan: Bayar listrik', 'td');

    const written = await journalOf(one, organization);
    assert.deepEqual(written.map((e) => e.source), ['reversal', 'depreciation', 'depreciation', 'scheduled', 'scheduled', 'expense', 'voided']);
    await cycle(one);
    assert.deepEqual(await storedQueue(one), []);

    await cycle(two);
    assert.deepEqual(await journalOf(two, organization), written);
    await two.goTo('Jurnal Umum');
    await two.findText('[BATAL] Bayar listrik', 'td');
    await two.findText('Bayar air Maret', 'td');
    await two.findText('Penyusutan Etalase Kaca', 'td');
    await two.findText('Iuran kebersihan', 'td');
    await two.findText('Sewa gudang', 'td');
  });
});
