// The updater against the stand-in feed: no update (204 or the same version),
// an unreadable answer, a tampered package and a genuine one made for another
// processor that are refused, and a newer, correctly signed version that
// replaces the executable and ends the application. Packages are signed here,
// in minisign's format.

import assert from 'node:assert/strict';
import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { chmod, copyFile, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

// An installation replaces the running executable, so every application of
// this file runs from a copy of the built one, with bukira-call beside it,
// which reads the book the updater's end leaves.
const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const builtBin = process.env.BUKIRA_BIN ?? path.join(repoRoot, 'build/desktop/bin/bukira');
const binDir = await mkdtemp(path.join(tmpdir(), 'bukira-updater-bin-'));
const appCopy = path.join(binDir, 'bukira');
await copyFile(builtBin, appCopy);
await chmod(appCopy, 0o755);
await copyFile(path.join(path.dirname(builtBin), 'bukira-call'), path.join(binDir, 'bukira-call'));
process.env.BUKIRA_BIN = appCopy;
const { bookCompanions, callOnCopyOfBook, findAppPid, processEnds, startApp, startCloud } = await import(
  '../harness/index.js'
);

// The target this build asks the feed for, and one it must never install.
const target = `linux-${{ x64: 'x86_64', arm64: 'aarch64', ia32: 'i686', arm: 'armv7' }[process.arch]}`;
const otherTarget = target === 'linux-x86_64' ? 'linux-aarch64' : 'linux-x86_64';
const sha256 = async (file) => createHash('sha256').update(await readFile(file)).digest('hex');

// A minisign key pair: the updater's setting is Base64 of the two-line key text.
function makeKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
  const keyId = randomBytes(8);
  const keyLine = Buffer.concat([Buffer.from('Ed'), keyId, raw]).toString('base64');
  const text = `untrusted comment: minisign public key ${keyId.toString('hex').toUpperCase()}\n${keyLine}\n`;
  return { privateKey, keyId, setting: Buffer.from(text).toString('base64') };
}

// A prehashed ("ED") minisign signature of `data`, as the feed carries it: Base64 of the signature text.
// The trusted comment names the package's file, and with it its version and its target.
function signPackage(key, data, version = '0.3.0', forTarget = target) {
  const signature = sign(null, createHash('blake2b512').update(data).digest(), key.privateKey);
  const comment = `timestamp:${Math.floor(Date.now() / 1000)}\tfile:bukira-${version}-${forTarget}`;
  const global = sign(null, Buffer.concat([signature, Buffer.from(comment)]), key.privateKey);
  const text =
    'untrusted comment: signature from minisign secret key\n' +
    `${Buffer.concat([Buffer.from('ED'), key.keyId, signature]).toString('base64')}\n` +
    `trusted comment: ${comment}\n${global.toString('base64')}\n`;
  return Buffer.from(text).toString('base64');
}


describe('the updater against the stand-in feed', { timeout: 240000 }, () => {
  let cloud;
  let app;
  const key = makeKey();
  // Any executable file will do as the new version's package.
  let newPackage;
  let feed = () => ({ status: 204 });
  const feedRequests = () => cloud.requests.filter((r) => r.path.startsWith('/update/'));
  const offer = (version, url, signature) => (req) => ({
    status: 200,
    json: {
      version,
      notes: 'Perbaikan laporan dan sinkronisasi',
      pub_date: '2026-01-15T08:00:00Z',
      platforms: { [req.params.target]: { url, signature } },
    },
  });

  before(async () => {
    newPackage = await readFile('/bin/true');
    cloud = await startCloud();
    cloud.on('GET', '/update/:target/:version', (req) => feed(req));
    app = await startApp({ cloud, env: { BUKIRA_UPDATE_PUBKEY: key.setting } });
  });
  after(async () => {
    await app?.stop();
    await cloud?.close();
    await rm(binDir, { recursive: true, force: true });
  });

  test('204 is no update; the feed is asked for this target and version as JSON', async () => {
    feed = () => ({ status: 204 });
    assert.deepEqual(await app.invoke('plugin:updater|check', {}), { ok: true, value: null });
    const request = feedRequests().at(-1);
    assert.equal(request.path, `/update/${target}/0.2.9`);
    assert.equal(request.headers.accept, 'application/json');
  });

  test('the running version offered again is no update', async () => {
    const url = cloud.serveFile('/files/bukira-0.2.9', newPackage, 'application/octet-stream');
    feed = offer('0.2.9', url, signPackage(key, newPackage));
    assert.deepEqual(await app.invoke('plugin:updater|check', {}), { ok: true, value: null });
    feed = offer('0.2.8', url, signPackage(key, newPackage));
    assert.deepEqual(await app.invoke('plugin:updater|check', {}), { ok: true, value: null });
  });

  test('an unreadable answer or an error status fails the check', async () => {
    for (const answer of [
      { status: 200, body: '{"version":', headers: { 'Content-Type': 'application/json' } },
      { status: 200, json: { version: '0.3.0' } },
      { status: 500, json: { error: 'down' } },
    ]) {
      feed = () => answer;
      const check = await app.invoke('plugin:updater|check', {});
      assert.equal(check.ok, false, JSON.stringify(answer));
      assert.ok(check.error.length > 0);
    }
  });

  test('a tampered package is refused and the application runs on unchanged', async () => {
    const before = await sha256(appCopy);
    const tampered = Buffer.from(newPackage);
    tampered[tampered.length - 1] ^= 0xff;
    const url = cloud.serveFile('/files/bukira-0.3.0-tampered', tampered, 'application/octet-stream');
    feed = offer('0.3.0', url, signPackage(key, newPackage));

    const check = await app.invoke('plugin:updater|check', {});
    assert.deepEqual(check, {
      ok: true,
      value: {
        version: '0.3.0',
        currentVersion: '0.2.9',
        notes: 'Perbaikan laporan dan sinkronisasi',
        date: '2026-01-15T08:00:00Z',
        available: true,
      },
    });
    const install = await app.invoke('plugin:updater|download_and_install', {});
    assert.equal(install.ok, false);
    assert.match(install.error, /^Paket pembaruan ditolak/);
    const download = cloud.requests.filter((r) => r.path === '/files/bukira-0.3.0-tampered').at(-1);
    assert.equal(download.headers.accept, 'application/octet-stream');

    assert.equal(await sha256(appCopy), before);
    assert.deepEqual(await app.invoke('plugin:app|version', {}), { ok: true, value: '0.2.9' });
  });

  test('a genuine package made for another processor is refused before it is downloaded', async () => {
    const before = await sha256(appCopy);
    const url = cloud.serveFile('/files/bukira-0.3.0-other', newPackage, 'application/octet-stream');
    feed = offer('0.3.0', url, signPackage(key, newPackage, '0.3.0', otherTarget));
    const install = await app.invoke('plugin:updater|download_and_install', {});
    assert.deepEqual(install, {
      ok: false,
      error: `Paket pembaruan ditolak: tanda tangan tidak menyebut versi 0.3.0 untuk ${target}`,
    });
    assert.equal(cloud.requests.filter((r) => r.path === '/files/bukira-0.3.0-other').length, 0);
    assert.equal(await sha256(appCopy), before);
  });

  test('a newer version signed with the configured key replaces the executable and ends the application, keeping what the page stored and the book whole in its file', async () => {
    const url = cloud.serveFile('/files/bukira-0.3.0', newPackage, 'application/octet-stream');
    feed = offer('0.3.0', url, signPackage(key, newPackage));
    const written = await app.invoke('create_organization', { input: { name: 'Toko Sebelum Pembaruan', business_type: 'jasa' } });
    assert.equal(written.ok, true, written.error);
    const pid = await findAppPid(app);
    try {
      // The application ends right after answering, so the answer is not awaited.
      await app.driver.executeScript(
        `localStorage.setItem('bukira-theme', 'dark');
         window.__bukira_bridge.invoke('plugin:updater|download_and_install').catch(() => {});`,
      );
      assert.equal(await processEnds(pid), true, 'the application has ended');
      assert.equal(await sha256(appCopy), createHash('sha256').update(newPackage).digest('hex'));
      assert.deepEqual(bookCompanions(app), [], "the book's log stays beside it");
      assert.equal((await callOnCopyOfBook(app, 'get_organization')).name, 'Toko Sebelum Pembaruan');
    } finally {
      await copyFile(builtBin, appCopy);
    }
    // Started again with no update on offer, which it would install at once.
    feed = () => ({ status: 204 });
    await app.driver.quit().catch(() => {});
    await app.open();
    assert.equal(await app.driver.executeScript("return localStorage.getItem('bukira-theme')"), 'dark');
  });
});
