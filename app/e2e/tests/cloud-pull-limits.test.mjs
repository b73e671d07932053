// A pull from the cloud bounded as it arrives, in the real window against the
// stand-in cloud: the gate's take-over says so when the cloud stops answering
// instead of downloading for ever, and the settings' full pull refuses a
// reply that expands past the whole-book cap while it arrives.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Readable } from 'node:stream';
import { createGzip } from 'node:zlib';
import { By, until } from 'selenium-webdriver';
import { answerDialogs, appsPerTest, DASHBOARD, pageHelpers, xpathText } from '../harness/index.js';

const apps = appsPerTest();
const page = pageHelpers(() => apps.app);

const MB = 1024 * 1024;

// Waits for a `tag` reading `text` longer than the limits take to be
// reached: a busy machine reads 256 MB through the page in minutes.
const shownWithin = (tag, text, message) =>
  page.waitFor(until.elementLocated(By.xpath(`//${tag}[normalize-space(.)=${xpathText(text)}]`)), message, 300000);

async function cloudWithSari() {
  const cloud = await apps.cloud();
  cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
  return cloud;
}

// A reply that begins and then says nothing more.
async function* silentAfterItsStart() {
  yield '{"entities":[';
  await new Promise(() => undefined);
}

// A pull's reply of `size` bytes of records and more, gzip on the wire,
// where it takes a small part of that.
function oversizedRecords(size) {
  const record = JSON.stringify({ entity_type: 'contact', entity_id: 'c-1', action: 'create', data: { name: 'Pelanggan' }, timestamp: 't' });
  const block = Buffer.from(`${Array(2000).fill(record).join(',')},`);
  function* records() {
    yield Buffer.from('{"entities":[');
    for (let made = 0; made < size; made += block.length) yield block;
    yield Buffer.from(`${record}],"server_time":"2030-01-01T00:00:00Z"}`);
  }
  return Readable.from(records()).pipe(createGzip({ level: 1 }));
}

describe('a pull bounded as it arrives', { timeout: 480000 }, () => {
  test('the gate names a cloud that stops answering its download, and leaves no organisation behind', async () => {
    const cloud = await cloudWithSari();
    cloud.addOrg({ name: 'Toko Uji' }, ['sari@toko.id']);
    cloud.on('POST', '/sync/pull', () => ({ status: 200, headers: { 'Content-Type': 'application/json' }, body: silentAfterItsStart() }));
    await apps.start({ cloud });
    await page.signIn('sari@toko.id', 'rahasia1');
    await (await page.findText('Toko Uji', 'strong')).click();
    await page.findText('Mengunduh data dari cloud...', 'div');
    const started = Date.now();

    await shownWithin('div', 'Gagal: jawaban server terhenti selama 60 detik', 'the gate never said that the cloud stopped answering');
    assert.ok(Date.now() - started >= 55000, 'the download ended before the stall limit');
    await page.findText('Selamat Datang di Bukira! 👋');
    assert.equal(await page.call('get_organization'), null);
  });

  test('the settings\' full pull refuses a reply that expands past 256 MB, and applies nothing', async () => {
    const cloud = await cloudWithSari();
    await apps.start({ cloud });
    const organization = await page.call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    await page.reload();
    await page.signIn('sari@toko.id', 'rahasia1');
    await page.waitForHeading(DASHBOARD);
    await page.waitForSyncCycle();
    const lastPull = () => page.driver.executeScript("return localStorage.getItem('bukira-last-pull')");
    const pulledBefore = await lastPull();

    cloud.on('POST', '/sync/pull', () => ({
      status: 200,
      headers: { 'Content-Type': 'application/json', 'Content-Encoding': 'gzip' },
      body: oversizedRecords(300 * MB),
    }));
    await page.goTo('Pengaturan');
    await page.waitForHeading('Pengaturan');
    await answerDialogs(page.driver, { message: true });
    await page.click('Tarik Data dari Cloud');
    await shownWithin('p', 'Gagal: jawaban server melebihi batas 256 MB', 'the pull was not refused at the cap');
    await page.button('Tarik Data dari Cloud');
    assert.deepEqual(await page.call('list_contacts', { organizationId: organization.id, search: null, contactType: null }), []);
    assert.equal(await lastPull(), pulledBefore);
  });
});
