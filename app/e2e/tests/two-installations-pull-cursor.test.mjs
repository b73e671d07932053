// Two installations of one organisation joined by the stand-in cloud, in the
// real window, with the cloud's clock held by the test: a contact added on
// one and pushed in the very millisecond of the other's pull, and another
// pushed after the cloud's clock stepped back, both reach the other at its
// next cycle, each listed once though pulled more than once.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { appsPerTest, cycle, twoInstallations } from '../harness/index.js';

const apps = appsPerTest();

// A contact added through the Kontak screen, which queues it.
async function addContact(on, name) {
  await on.goTo('Kontak');
  await on.click('+ Tambah Kontak');
  await on.typeInto('#contact-name', name);
  await on.click('Simpan');
  await on.findText(name, 'td');
}

const lastPull = (on) => on.driver.executeScript("return localStorage.getItem('bukira-last-pull')");
const stampOf = (cloud, name) => cloud.state.records.find((r) => r.entity.entity_type === 'contact' && r.entity.data?.name === name)?.received_at;

describe('a pull never skips a record', { timeout: 900000 }, () => {
  test('a record pushed in the millisecond of the other installation\'s pull, or after the cloud\'s clock stepped back, reaches it', async () => {
    const { one, two, organization, cloud } = await twoInstallations(apps);
    const now = Date.now();
    const at = (ms) => new Date(ms).toISOString();

    // The cloud's clock stands still: the second pulls, then the first
    // pushes, in one millisecond.
    cloud.clock = () => now;
    await cycle(two);
    assert.equal(await lastPull(two), at(now));
    await addContact(one, 'Pak Seri');
    await cycle(one);
    assert.equal(stampOf(cloud, 'Pak Seri'), at(now));

    await cycle(two);
    // The clock steps back half a minute: the first's next push is stamped
    // before the time of the second's last pull.
    cloud.clock = () => now - 30000;
    await addContact(one, 'Bu Mundur');
    await cycle(one);
    assert.equal(stampOf(cloud, 'Bu Mundur'), at(now - 30000));
    assert.equal(await lastPull(two), at(now));

    await cycle(two);
    const names = (await two.call('list_contacts', { organizationId: organization.id, search: null, contactType: null })).map((c) => c.name);
    assert.deepEqual(names.sort(), ['Bu Mundur', 'Pak Seri']);
    await two.goTo('Kontak');
    await two.findText('Bu Mundur', 'td');
    await two.findText('Pak Seri', 'td');
  });
});
