// The command bridge: own commands reach the dispatcher, plug-in operations
// the permission table, and every answer reaches the page unchanged. Arguments
// and answers cross as JSON text.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { scaled, startApp, startCloud } from '../harness/index.js';

describe('the command bridge', { timeout: 120000 }, () => {
  let app;

  before(async () => {
    app = await startApp();
  });
  after(() => app?.stop());

  test('an own command answers with its JSON value', async () => {
    assert.deepEqual(await app.invoke('get_organization', {}), { ok: true, value: null });
    const created = await app.invoke('create_organization', {
      input: { name: 'Toko Maju Jaya', business_type: 'dagang' },
    });
    assert.equal(created.ok, true, created.error);
    assert.equal(created.value.name, 'Toko Maju Jaya');
    assert.equal(created.value.currency, 'IDR');
    const accounts = await app.invoke('list_accounts', { organizationId: created.value.id });
    assert.equal(accounts.ok, true);
    assert.equal(accounts.value.length, 20);
  });

  test('texts cross both ways unchanged: quotes, line breaks, accents and signs outside the basic plane', async () => {
    const organization = await app.invoke('get_organization', {});
    assert.equal(organization.ok, true, organization.error);
    const name = 'Warung "Bu Sri" \\ cabang\nPasar Baru — Ñandú 🍜';
    const created = await app.invoke('create_contact', {
      input: { organization_id: organization.value.id, name, contact_type: 'customer', address: 'Jl. Melati\t12' },
    });
    assert.equal(created.ok, true, created.error);
    assert.equal(created.value.name, name);
    assert.equal(created.value.address, 'Jl. Melati\t12');
    const listed = await app.invoke('list_contacts', { organizationId: organization.value.id, search: 'Ñandú' });
    assert.deepEqual(
      listed.value.map((contact) => contact.name),
      [name],
    );
  });

  test('the own commands are answered in the order the page sent them', async () => {
    const organizationId = (await app.invoke('get_organization', {})).value.id;
    const answers = await app.driver.executeAsyncScript(
      `const [organizationId, done] = arguments;
       const order = [];
       const post = (label, cmd, args) => window.webkit.messageHandlers.bukira
         .postMessage({ cmd, args: JSON.stringify(args) })
         .then((reply) => order.push([label, JSON.parse(reply)]), (error) => order.push([label, error.message]));
       const calls = [];
       for (let i = 0; i < 8; i++) {
         calls.push(post('create', 'create_contact',
           { input: { organization_id: organizationId, name: 'Pelanggan Urut ' + i, contact_type: 'customer' } }));
         calls.push(post('count', 'list_contacts', { organizationId, search: 'Pelanggan Urut' }));
       }
       Promise.all(calls).then(() => done(order));`,
      organizationId,
    );
    // Each list was read after the writes sent before it, and before those sent after it.
    assert.deepEqual(
      answers.map(([label, value]) => (label === 'create' ? value.name : value.length)),
      [0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8].map((n, i) => (i % 2 ? n : 'Pelanggan Urut ' + n)),
    );
  });

  test('failures reach the page as the error text, unchanged', async () => {
    const cases = [
      ['nosuch', {}, 'Command nosuch not found'],
      ['Get_organization', {}, 'Command Get_organization not found'],
      ['get_organization ', {}, 'Command get_organization  not found'],
      [
        'list_accounts',
        {},
        'invalid args `organizationId` for command `list_accounts`: command list_accounts missing required key organizationId',
      ],
      ['delete_organization', { organizationId: 'tidak-ada' }, 'Organisasi tidak ditemukan.'],
    ];
    for (const [cmd, args, error] of cases) {
      assert.deepEqual(await app.invoke(cmd, args), { ok: false, error }, cmd);
    }
  });

  test('a plug-in operation that the permission table does not grant is refused', async () => {
    for (const name of ['plugin:window|close', 'plugin:window|set_title', 'plugin:process|exit', 'plugin:shell|execute']) {
      assert.deepEqual(await app.invoke(name, {}), { ok: false, error: `Command ${name} not allowed by ACL` }, name);
    }
    // The window is still there and still answers.
    assert.equal(await app.driver.getTitle(), 'Bukira — Pembukuan Bisnis');
  });

  test('a message that is not a command call is refused', async () => {
    const answers = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       const post = (message) => window.webkit.messageHandlers.bukira.postMessage(message)
         .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: error.message ?? String(error) }));
       Promise.all([
         post('get_organization'), post({ args: '{}' }), post({ cmd: 42 }), post(null),
         post({ cmd: 'get_organization', args: {} }), post({ cmd: 'list_accounts', args: '{"organizationId":' }),
         post({ cmd: 'plugin:app|version', args: 'teks' }),
       ]).then(done);`,
    );
    const notACall = { ok: false, error: 'invalid command message: expected an object with a text `cmd`' };
    const notJson = { ok: false, error: 'invalid command message: expected the arguments as JSON text' };
    assert.deepEqual(answers, [notACall, notACall, notACall, notACall, notJson, notJson, notJson]);
  });

  test('calls made at the same time each get their own answer', async () => {
    const answers = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       const post = (cmd, args) => window.webkit.messageHandlers.bukira.postMessage({ cmd, args: JSON.stringify(args) })
         .then((reply) => ({ ok: true, value: JSON.parse(reply) }), (error) => ({ ok: false, error: error.message }));
       Promise.all(Array.from({ length: 20 }, (_, i) => post(i % 2 ? 'get_organization' : 'nosuch' + i, {}))).then(done);`,
    );
    answers.forEach((answer, i) => {
      if (i % 2) assert.equal(answer.ok, true);
      else assert.deepEqual(answer, { ok: false, error: `Command nosuch${i} not found` });
    });
  });
});

describe('texts of more than a megabyte', { timeout: 300000 }, () => {
  let from;
  let to;

  before(async () => {
    [from, to] = await Promise.all([startApp(), startApp()]);
  });
  after(() => Promise.all([from?.stop(), to?.stop()]));

  test('a large reply and large arguments cross whole: a book exported, pulled into another and read back', async () => {
    const organization = (await from.invoke('create_organization', { input: { name: 'Toko Besar', business_type: 'dagang' } }))
      .value;
    // Characters of one to four bytes, so that part borders fall inside every kind.
    const names = Array.from({ length: 1500 }, (_, i) => `Pelanggan ${i} ${'Kafé 🍜 €5 — '.repeat(60 + (i % 7))}`);
    const created = await from.driver.executeAsyncScript(
      `const [organizationId, names, done] = arguments;
       (async () => {
         for (const name of names) {
           await window.__bukira_bridge.invoke('create_contact', { input: { organization_id: organizationId, name, contact_type: 'customer' } });
         }
       })().then(() => done('ok'), (error) => done(String(error?.message ?? error)));`,
      organization.id,
      names,
    );
    assert.equal(created, 'ok');

    const listed = await from.invoke('list_contacts', { organizationId: organization.id });
    assert.equal(listed.ok, true, listed.error);
    assert.deepEqual(listed.value.map((contact) => contact.name).sort(), [...names].sort());
    // Well over the megabyte above which the window hands a text over in parts.
    assert.ok(Buffer.byteLength(JSON.stringify(listed.value)) > 1.5 * 1024 * 1024);

    const exported = await from.invoke('export_all_for_sync', { organizationId: organization.id });
    assert.equal(exported.ok, true, exported.error);

    const { id, name, business_type } = organization;
    assert.equal((await to.invoke('create_organization', { input: { id, name, business_type } })).ok, true);
    // Pulled as the page pulls: the cloud's reply as the bytes it came in,
    // in pieces whose borders fall inside characters, between texts of its own.
    const pulled = await to.driver.executeAsyncScript(
      `const [organizationId, entities, done] = arguments;
       const bytes = new TextEncoder().encode(JSON.stringify({ entities, server_time: '2026-01-01T00:00:00Z' }));
       const pieces = [];
       for (let start = 0; start < bytes.length; start += 100003) pieces.push(bytes.subarray(start, start + 100003));
       window.__bukira_bridge
         .invokeWithText('apply_remote_changes', ['{"organizationId":', JSON.stringify(organizationId), ',"input":', ...pieces, '}'])
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      id,
      exported.value,
    );
    assert.equal(pulled.ok, true, pulled.error);
    assert.deepEqual(pulled.value.errors, []);
    assert.deepEqual(await to.invoke('list_contacts', { organizationId: organization.id }), listed);

    // The window held the list and gave it in parts; once all are taken it holds nothing more.
    const held = await from.driver.executeAsyncScript(
      `const [organizationId, done] = arguments;
       const handlers = window.webkit.messageHandlers;
       (async () => {
         const answer = await handlers.bukira.postMessage({ cmd: 'list_contacts', args: JSON.stringify({ organizationId }) });
         for (let part = 0; part < answer.parts; part++) await handlers.bukiraParts.postMessage({ reply: answer.reply, part });
         const again = await handlers.bukiraParts.postMessage({ reply: answer.reply, part: 0 }).then(() => 'answered', (error) => error.message);
         return { parts: answer.parts, items: answer.items, again };
       })().then(done, (error) => done(String(error)));`,
      organization.id,
    );
    // A list is an array: the page reads its items part by part.
    assert.ok(held.parts >= 2 && held.items === true, JSON.stringify(held));
    assert.equal(held.again, 'Bagian jawaban tidak dikenal atau sudah diambil.');
  });

  test('parts of no held reply or arguments are refused', async () => {
    const answers = await from.driver.executeAsyncScript(
      `const done = arguments[0];
       const parts = window.webkit.messageHandlers.bukiraParts;
       const post = (handler, message) => handler.postMessage(message).then(() => 'answered', (error) => error.message);
       Promise.all([
         post(parts, { reply: 987654, part: 0 }),
         post(window.webkit.messageHandlers.bukira, { cmd: 'get_organization', argsParts: 987654 }),
         post(parts, { args: 987654, part: 1, text: '{}' }),
         post(parts, { args: 0, text: '{}' }),
       ]).then(done);`,
    );
    assert.deepEqual(answers, [
      'Bagian jawaban tidak dikenal atau sudah diambil.',
      'Bagian argumen tidak dikenal atau sudah dipakai.',
      'Bagian argumen tidak dikenal atau sudah dipakai.',
      // An argument part names its place in its text.
      'invalid part message: expected {reply, part} or {args, part, text}',
    ]);
  });
});

describe('arguments sent ahead in parts', { timeout: 300000 }, () => {
  let app;

  before(async () => {
    app = await startApp();
  });
  after(() => app?.stop());

  // Posts the parts [index, text] of one text as a faulty page might, in
  // this order (the first begins the text, with `length` when given), then
  // the call naming it; the answers, a refusal as its text. Stops at the
  // first refused part.
  const sendParts = (parts, length) =>
    app.driver.executeAsyncScript(
      `const [parts, length, done] = arguments;
       const handlers = window.webkit.messageHandlers;
       const post = (handler, message) => handler.postMessage(message).then((value) => ({ value }), (error) => ({ error: error.message }));
       (async () => {
         const answers = [];
         let id = 0;
         for (const [part, text] of parts) {
           const answer = await post(handlers.bukiraParts, id === 0 ? { args: 0, part, text, length } : { args: id, part, text });
           answers.push(answer.error ?? 'taken');
           if (answer.error) break;
           id = answer.value;
         }
         const call = id === 0 ? null : await post(handlers.bukira, { cmd: 'list_contacts', argsParts: id });
         return { answers, call: call && (call.error ?? JSON.parse(call.value)) };
       })().then(done, (error) => done(String(error)));`,
      parts,
      length,
    );

  test('parts out of their place or sent twice are refused, and the text with them', async () => {
    const organizationId = (await app.invoke('create_organization', { input: { name: 'Toko Urut', business_type: 'dagang' } })).value.id;
    const text = JSON.stringify({ organizationId, search: 'tidak ada' });
    const [a, b, c] = [text.slice(0, 10), text.slice(10, 20), text.slice(20)];
    const outOfPlace = 'Bagian argumen tidak pada urutannya.';
    const unknown = 'Bagian argumen tidak dikenal atau sudah dipakai.';
    const cases = [
      // In their places, the call reads the text whole.
      [[[0, a], [1, b], [2, c]], ['taken', 'taken', 'taken'], []],
      // Swapped parts that still join into JSON would change the search.
      [[[0, a], [2, c], [1, b]], ['taken', outOfPlace], unknown],
      [[[0, a], [1, b], [1, b], [2, c]], ['taken', 'taken', outOfPlace], unknown],
      [[[1, a]], [outOfPlace], null],
    ];
    for (const [parts, answers, call] of cases) {
      assert.deepEqual(await sendParts(parts), { answers, call }, JSON.stringify(parts.map(([part]) => part)));
    }
  });

  test('a text past the largest a page sends is refused, said at once or grown to', async () => {
    const tooLong = 'Argumen perintah melebihi batas 256 MB.';
    // Told by its first part.
    assert.deepEqual(await sendParts([[0, '{"organizationId":']], 300 * 2 ** 20), { answers: [tooLong], call: null });
    // Grown to, a megabyte at a time, by a page that told no length: the
    // window holds no more than the bound and lets the text go.
    const grown = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       const parts = window.webkit.messageHandlers.bukiraParts;
       const megabyte = 'x'.repeat(2 ** 20);
       (async () => {
         const id = await parts.postMessage({ args: 0, part: 0, text: '["' });
         for (let part = 1; part < 300; part++) {
           try {
             await parts.postMessage({ args: id, part, text: megabyte });
           } catch (error) {
             const after = await parts.postMessage({ args: id, part: part + 1, text: '"]' }).then(() => 'taken', (e) => e.message);
             return { part, refusal: error.message, after };
           }
         }
         return { part: null };
       })().then(done, (error) => done(String(error)));`,
    );
    assert.deepEqual(grown, { part: 257, refusal: tooLong, after: 'Bagian argumen tidak dikenal atau sudah dipakai.' });
    // The window still answers.
    assert.equal((await app.invoke('get_organization', {})).ok, true);
  });
});

describe('the asynchronous command', { timeout: 120000 }, () => {
  let cloud;
  let app;

  before(async () => {
    cloud = await startCloud();
    app = await startApp({ cloud });
  });
  after(async () => {
    await app?.stop();
    await cloud?.close();
  });

  test('fetch_cloud_orgs answers from its worker while other commands are served', async () => {
    const { token } = cloud.addUser({ email: 'andi@contoh.id' });
    cloud.addOrg({ id: 'org-1', name: 'Toko Andi', business_type: 'dagang' }, ['andi@contoh.id']);
    // The cloud holds its answer until the page has had the answer of a later own command.
    let release;
    const held = new Promise((resolve) => (release = resolve));
    const listOrgs = cloud.routes.find((r) => r.method === 'GET' && r.match('/org/me')).handler;
    cloud.on('GET', '/org/me', async (req) => {
      await Promise.race([held, new Promise((resolve) => setTimeout(resolve, scaled(10000)))]);
      return listOrgs(req);
    });
    cloud.on('GET', '/release', () => {
      release();
      return { status: 204 };
    });

    const answers = await app.driver.executeAsyncScript(
      `const [token, cloudUrl, done] = arguments;
       const order = [];
       const post = (cmd, args) => window.webkit.messageHandlers.bukira.postMessage({ cmd, args: JSON.stringify(args) })
         .then((reply) => ({ ok: true, value: JSON.parse(reply) }), (error) => ({ ok: false, error: error.message }));
       const orgs = post('fetch_cloud_orgs', { token }).then((answer) => { order.push('fetch_cloud_orgs'); return answer; });
       const own = post('get_organization', {}).then((answer) => { order.push('get_organization'); return answer; });
       own.then(() => fetch(cloudUrl + '/release'));
       Promise.all([orgs, own]).then(([orgsAnswer, ownAnswer]) => done({ orgsAnswer, ownAnswer, order }));`,
      token,
      cloud.url,
    );
    assert.deepEqual(answers.order, ['get_organization', 'fetch_cloud_orgs']);
    assert.deepEqual(answers.ownAnswer, { ok: true, value: null });
    assert.deepEqual(answers.orgsAnswer, {
      ok: true,
      value: [{ id: 'org-1', name: 'Toko Andi', business_type: 'dagang' }],
    });
    assert.equal(cloud.requests.find((r) => r.path === '/org/me').headers.authorization, `Bearer ${token}`);
  });

  test('fetch_cloud_orgs reports the argument error from its worker', async () => {
    assert.deepEqual(await app.invoke('fetch_cloud_orgs', {}), {
      ok: false,
      error: 'invalid args `token` for command `fetch_cloud_orgs`: command fetch_cloud_orgs missing required key token',
    });
  });
});

