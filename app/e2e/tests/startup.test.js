// Start-up failures end the process with a message on standard error and a
// non-zero status, before any command is served.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { bukiraBin, scaled, startApp } from '../harness/index.js';

function runApp(args, env) {
  return new Promise((resolve) => {
    const child = spawn(bukiraBin, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill('SIGKILL'), scaled(30000));
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stderr });
    });
  });
}

describe('a failed start', { timeout: 120000 }, () => {
  let root;
  let baseEnv;

  before(async () => {
    root = await mkdtemp(path.join(tmpdir(), 'bukira-e2e-start-'));
    await writeFile(path.join(root, 'not-a-folder'), 'x');
    baseEnv = {
      PATH: process.env.PATH,
      DISPLAY: process.env.DISPLAY,
      XAUTHORITY: process.env.XAUTHORITY,
      HOME: root,
      XDG_CONFIG_HOME: path.join(root, 'config'),
      XDG_CACHE_HOME: path.join(root, 'cache'),
    };
  });
  after(() => rm(root, { recursive: true, force: true }));

  test('ends with the message of its cause', async () => {
    const cases = [
      {
        name: 'the data folder cannot be created',
        args: [],
        env: { ...baseEnv, XDG_DATA_HOME: path.join(root, 'not-a-folder') },
        code: 1,
        message: /^failed to initialize database: /m,
      },
      {
        name: 'no folder can be named for the data',
        args: [],
        env: { ...baseEnv, HOME: '', XDG_DATA_HOME: '' },
        code: 1,
        message: /^failed to get app data dir: /m,
      },
      {
        name: 'an argument the application does not know',
        args: ['--bogus'],
        env: { ...baseEnv, XDG_DATA_HOME: path.join(root, 'data') },
        code: 2,
        message: /^unknown argument: --bogus$/m,
      },
      {
        name: 'no display',
        args: [],
        env: { ...baseEnv, DISPLAY: '', XDG_DATA_HOME: path.join(root, 'data') },
        code: 1,
        message: /cannot open the display/,
      },
    ];
    for (const c of cases) {
      const result = await runApp(c.args, c.env);
      assert.equal(result.code, c.code, `${c.name}: ${result.stderr}`);
      assert.match(result.stderr, c.message, c.name);
    }
  });
});

describe('a second start on the same data folder', { timeout: 120000 }, () => {
  let app;
  let other;

  before(async () => {
    app = await startApp();
    other = await startApp();
  });
  after(async () => {
    await app?.stop();
    await other?.stop();
  });

  test('hands over to the running application and ends, while another folder runs beside it', async () => {
    const second = await runApp([], app.env);
    assert.equal(second.code, 0, second.stderr);
    // Both applications still answer, each on its own book.
    const created = await app.invoke('create_organization', { input: { name: 'Toko Satu', business_type: 'dagang' } });
    assert.equal(created.ok, true, created.error);
    assert.deepEqual(await other.invoke('get_organization'), { ok: true, value: null });
  });
});
