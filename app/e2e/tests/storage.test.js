// Browsing data and the books outlive the application: a restart on the same
// user folders finds them again.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startApp } from '../harness/index.js';

describe('a restart', { timeout: 120000 }, () => {
  let app;

  before(async () => {
    app = await startApp();
  });
  after(() => app?.stop());

  test('keeps browser storage and the database', async () => {
    const { driver } = app;
    await driver.executeScript(`
      localStorage.setItem('bukira-theme', 'dark');
      localStorage.setItem('bukira-user', JSON.stringify({ name: 'Siti', email: 'siti@contoh.id' }));`);
    const created = await app.invoke('create_organization', { input: { name: 'Warung Bu Siti', business_type: 'makanan' } });
    assert.equal(created.ok, true, created.error);

    await app.restart();

    assert.deepEqual(
      await app.driver.executeScript('return [localStorage.getItem("bukira-theme"), localStorage.getItem("bukira-user")]'),
      ['dark', JSON.stringify({ name: 'Siti', email: 'siti@contoh.id' })],
    );
    const organization = await app.invoke('get_organization');
    assert.equal(organization.ok, true);
    assert.equal(organization.value.id, created.value.id);
    assert.ok(existsSync(path.join(app.dataHome, 'com.bukira.app', 'project_kestro.db')));
  });
});
