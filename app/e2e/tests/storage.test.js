// What the page stores and the books outlive the application however it
// ends, even when it is started again at once after a change: the sign-in
// and the theme are found again, and the next start opens on them.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, test } from 'node:test';
import { appsPerTest, closeWindow, findAppPid, pageHelpers, processEnds, startDisplay } from '../harness/index.js';

const apps = appsPerTest();
let display;

afterEach(async () => {
  await display?.stop();
  display = null;
});

// The application (process `pid`) ends by itself after `ask`; then the
// driver's session, whose window is gone, is ended too.
async function endedBy(app, pid, ask) {
  await ask();
  assert.equal(await processEnds(pid), true, 'the application did not end');
  await app.driver.quit().catch(() => {});
}

// Each way the application ends.
const ENDS = [
  ['the driver ends its session', (app) => app.driver.quit()],
  ['the window is closed from its frame', (app, pid) => endedBy(app, pid, () => closeWindow(display.display))],
  ['the process is sent SIGTERM', (app, pid) => endedBy(app, pid, () => process.kill(pid, 'SIGTERM'))],
];

const QUEUE_MANY_CHANGES = `localStorage.setItem('bukira-sync-queue', JSON.stringify(Array.from({ length: 20000 },
  (_, i) => ({ entity_type: 'contact', entity_id: 'c-' + i, action: 'update', data: { name: 'Pelanggan ' + i, phone: '0812' + i } }))));`;

const stored = (app, key) => app.driver.executeScript('return localStorage.getItem(arguments[0])', key);

describe('what the page stores', { timeout: 240000 }, () => {
  for (const [end, endApp] of ENDS) {
    test(`survives a restart at once after a change when ${end}`, async () => {
      display = await startDisplay();
      const app = await apps.start({ env: { DISPLAY: display.display } });
      const page = pageHelpers(app);
      // `change`, then at once the end and a new start on the same folders.
      const restartRightAfter = async (change) => {
        const pid = await findAppPid(app);
        await change();
        await endApp(app, pid);
        await app.open();
      };

      await page.fillRegistration({ name: 'Siti Rahayu', email: 'siti@contoh.id', password: 'rahasia-123' });
      await restartRightAfter(async () => {
        await page.submitSignIn();
        await page.findText('Selamat Datang di Bukira! 👋', 'h1');
      });
      assert.equal(JSON.parse(await stored(app, 'bukira-user')).email, 'siti@contoh.id');
      await page.findText('Selamat Datang di Bukira! 👋', 'h1');

      const organization = await page.call('create_organization', {
        input: { name: 'Warung Bu Siti', business_type: 'makanan' },
      });
      await page.reload();
      await page.goTo('Pengaturan');
      const themeSwitch = await page.find('.theme-switch');
      // A long queue of changes waiting for the cloud, stored just before.
      await restartRightAfter(async () => {
        await app.driver.executeScript(QUEUE_MANY_CHANGES);
        await themeSwitch.click();
      });
      assert.equal(await stored(app, 'bukira-theme'), 'dark');
      assert.equal(JSON.parse(await stored(app, 'bukira-sync-queue')).length, 20000);
      assert.equal(JSON.parse(await stored(app, 'bukira-user')).email, 'siti@contoh.id');
      assert.equal(await app.driver.executeScript('return document.documentElement.dataset.theme'), 'dark');
      assert.equal((await page.call('get_organization')).id, organization.id);
      await page.find('.sidebar');
      assert.ok(existsSync(path.join(app.dataHome, 'com.bukira.app', 'project_kestro.db')));
    });
  }
});
