// Every ordinary end of the application closes the book: what was written
// just before the end is in project_kestro.db itself, whose log and index
// are gone, so that a copy of that one file (an owner's backup) holds it.
// An end during which no call wrote asks for no push of the whole books.
// The updater's end is checked in updater.test.mjs.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { appsPerTest, bookCompanions, callOnCopyOfBook, closeWindow, keptPageStorage, findAppPid, pageHelpers, processEnds } from '../harness/index.js';

const apps = appsPerTest();

// Each ordinary end, asked of the running application (on a display of its own).
const ENDS = [
  ['the window is closed from its frame', (app) => closeWindow(app.env.DISPLAY)],
  ['the process is sent SIGTERM', (app, pid) => process.kill(pid, 'SIGTERM')],
  ['the process is sent SIGINT', (app, pid) => process.kill(pid, 'SIGINT')],
  ['the process is sent SIGHUP', (app, pid) => process.kill(pid, 'SIGHUP')],
  ['the driver ends its session', (app) => app.driver.quit()],
];

describe('the end of the application', { timeout: 300000 }, () => {
  test('each ordinary end leaves what was written in the book file alone', async () => {
    const app = await apps.start();
    const page = pageHelpers(app);
    const organization = await page.call('create_organization', {
      input: { name: 'Toko Buku Tutup', business_type: 'jasa' },
    });
    // What each end left: the book's companions, whether a copy of the file
    // alone holds the contact written just before it, and whether the kept
    // page storage asks for the books to go up whole.
    const left = [];
    for (const [end, ask] of ENDS) {
      const name = `Pelanggan sebelum ${end}`;
      await page.call('create_contact', { input: { organization_id: organization.id, name, contact_type: 'customer' } });
      const pid = await findAppPid(app);
      await ask(app, pid);
      assert.equal(await processEnds(pid), true, `the application did not end when ${end}`);
      await app.driver.quit().catch(() => {});

      const companions = bookCompanions(app);
      const contacts = await callOnCopyOfBook(app, 'list_contacts', { organizationId: organization.id });
      const fullPush = (await keptPageStorage(app))['bukira-full-push'] ?? null;
      left.push({ end, companions, written: contacts.some((contact) => contact.name === name), fullPush });
      await app.open();
    }
    assert.deepEqual(
      left,
      ENDS.map(([end]) => ({ end, companions: [], written: true, fullPush: null })),
    );
  });
});
