// A stand-in for the cloud service: plain HTTP on 127.0.0.1 at a random port,
// answering the account, organisation, sync, advisor and update paths with the
// shapes the application relies on. Routes are data: a test adds or replaces
// one with cloud.on(...) and reads what arrived in cloud.requests.

import { randomUUID } from 'node:crypto';
import { once } from 'node:events';
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';

const json = (status, body) => ({ status, json: body });

const isStream = (body) => body != null && typeof body !== 'string' && !Buffer.isBuffer(body) && typeof body[Symbol.asyncIterator] === 'function';

// Writes an answer's body given as an async iterable piece by piece, as its
// pieces come, until it ends or the client goes away; a body that stops
// yielding keeps the connection open and silent.
async function writeStream(res, body) {
  const gone = once(res, 'close').then(() => true);
  for await (const piece of body) {
    if (res.destroyed) return false;
    if (!res.write(piece) && (await Promise.race([once(res, 'drain').then(() => false), gone]))) return false;
  }
  return true;
}

// Compiles "/org/:id/invite" into a matcher that yields { id }.
function compile(pattern) {
  const names = [];
  const source = pattern
    .split('/')
    .map((part) => {
      if (part.startsWith(':')) {
        names.push(part.slice(1));
        return '([^/]+)';
      }
      if (part === '*') {
        names.push('rest');
        return '(.*)';
      }
      return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    })
    .join('/');
  const regex = new RegExp(`^${source}$`);
  return (path) => {
    const match = regex.exec(path);
    if (!match) return null;
    return Object.fromEntries(names.map((name, i) => [name, decodeURIComponent(match[i + 1])]));
  };
}

function defaultRoutes(cloud) {
  const { state } = cloud;
  const signedIn = (req) => {
    const header = req.headers.authorization ?? '';
    return header.startsWith('Bearer ') ? state.tokens.get(header.slice(7)) : undefined;
  };
  const guarded = (handler) => (req) => {
    const user = signedIn(req);
    return user ? handler(req, user) : json(401, { error: 'Unauthorized' });
  };
  const session = (user) => {
    const token = `token-${randomUUID()}`;
    state.tokens.set(token, user);
    return { token, user: { id: user.id, name: user.name, email: user.email } };
  };

  return [
    ['POST', '/auth/register', (req) => {
      const { name, email, password } = req.json ?? {};
      if (!email || !password) return json(400, { error: 'Email dan password wajib diisi' });
      if (state.users.some((u) => u.email === email)) return json(409, { error: 'Email sudah terdaftar' });
      return json(200, session(cloud.addUser({ name, email, password }).user));
    }],
    ['POST', '/auth/login', (req) => {
      const { email, password } = req.json ?? {};
      const user = state.users.find((u) => u.email === email && u.password === password);
      return user ? json(200, session(user)) : json(401, { error: 'Email atau password salah' });
    }],
    ['GET', '/org/me', guarded((req, user) =>
      json(200, state.orgs.filter((o) => o.members.includes(user.email)).map(({ id, name, business_type }) => ({ id, name, business_type }))))],
    ['POST', '/org/create', guarded((req, user) => {
      const { id, name, business_type } = req.json ?? {};
      const existing = state.orgs.find((o) => o.id === id);
      if (existing) {
        if (!existing.members.includes(user.email)) existing.members.push(user.email);
      } else {
        cloud.addOrg({ id, name, business_type }, [user.email]);
      }
      return json(200, { id, name, business_type });
    })],
    ['POST', '/org/:id/invite', guarded((req) => {
      const { email, role } = req.json ?? {};
      if (!email || !['accountant', 'viewer'].includes(role)) return json(400, { error: 'Undangan tidak valid' });
      state.invites.push({ organization_id: req.params.id, email, role });
      return json(200, { message: `Undangan terkirim ke ${email}` });
    })],
    // Each record is stamped with the cloud's clock as it arrives; a pull
    // answers every record stamped at or after `since`, in the order they
    // arrived, and its own time: one pushed in the millisecond of the last
    // pull's `server_time` comes with the next.
    ['POST', '/sync/push', guarded((req) => {
      const { organization_id, device_id, entities = [] } = req.json ?? {};
      const received_at = new Date(cloud.clock()).toISOString();
      for (const entity of entities) state.records.push({ organization_id, device_id, received_at, entity });
      return json(200, { accepted: entities.length, rejected: 0, errors: [] });
    })],
    ['POST', '/sync/pull', guarded((req) => {
      const { organization_id, since = '1970-01-01T00:00:00Z' } = req.json ?? {};
      const from = Date.parse(since);
      if (Number.isNaN(from)) return json(400, { error: 'since tidak valid' });
      const entities = state.records
        .filter((r) => r.organization_id === organization_id && Date.parse(r.received_at) >= from)
        .map((r) => r.entity);
      return json(200, { entities, server_time: new Date(cloud.clock()).toISOString() });
    })],
    ['POST', '/ai/ask', guarded((req) =>
      json(200, { message: `Jawaban awan untuk: ${req.json?.question ?? ''}`, data_references: [] }))],
    ['POST', '/ai/ocr', guarded(() =>
      json(200, {
        success: true, ai_available: true, vendor: 'Toko Contoh', date: '2025-01-15', total: 150000,
        items: [{ description: 'Kertas A4', quantity: 2, unit_price: 75000, amount: 150000 }], raw_text: null,
      }))],
    // No update unless a test offers one.
    ['GET', '/update/:target/:version', () => ({ status: 204 })],
    ['GET', '/files/*', (req) => {
      const file = state.files.get(req.path);
      return file ? { status: 200, body: file.body, headers: { 'Content-Type': file.type } } : json(404, { error: 'Not found' });
    }],
  ];
}

/**
 * Starts a stand-in cloud service. Returns:
 *   url                     "http://127.0.0.1:<port>"
 *   requests                every request: { method, path, query, headers, text, json, timing }; timing holds
 *                           the performance.now() of its arrival, of its body read whole, of its answer
 *                           begun and of its answer handed to the system whole
 *                           ({ arrived, read, answering, answered })
 *   state                   { users, tokens, orgs, records, invites, files }: the data behind the default routes
 *   clock                   () => milliseconds: the cloud's clock, stamping each pushed record (`received_at`)
 *                           and giving each pull its server_time; a test replaces it to stop it or set it back
 *   on(method, pattern, handler)
 *                           adds a route that wins over earlier ones; pattern parts ":name" and a final "*"
 *                           become req.params; handler(req) returns (or resolves to)
 *                           { status, json } or { status, body, headers }; a body that is an
 *                           async iterable (a generator, a stream) is sent piece by piece as it yields
 *   close()                 stops the server and ends the connections still open
 *   addUser({ name, email, password }) -> { user, token }
 *   addOrg({ id, name, business_type }, memberEmails)
 *   serveFile(path, body, type)   serves bytes at "/files/..." (update packages, signatures)
 */
export async function startCloud() {
  const cloud = {
    url: '',
    requests: [],
    state: { users: [], tokens: new Map(), orgs: [], records: [], invites: [], files: new Map() },
    routes: [],
    // The cloud's clock in milliseconds, which stamps pushed records and
    // gives a pull's server_time; a test may stop it or set it back.
    clock: () => Date.now(),
    on(method, pattern, handler) {
      cloud.routes.unshift({ method, match: compile(pattern), handler });
      return cloud;
    },
    addUser({ name = 'Pengguna Uji', email, password = 'rahasia' }) {
      const user = { id: randomUUID(), name, email, password };
      cloud.state.users.push(user);
      const token = `token-${randomUUID()}`;
      cloud.state.tokens.set(token, user);
      return { user, token };
    },
    addOrg({ id = randomUUID(), name, business_type = 'dagang' }, memberEmails = []) {
      const org = { id, name, business_type, members: [...memberEmails] };
      cloud.state.orgs.push(org);
      return org;
    },
    serveFile(path, body, type = 'application/octet-stream') {
      if (!path.startsWith('/files/')) throw new Error('files are served under /files/');
      cloud.state.files.set(path, { body: Buffer.from(body), type });
      return `${cloud.url}${path}`;
    },
    // Ends the connections still open (an answer kept silent among them).
    close: () =>
      new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
  for (const [method, pattern, handler] of defaultRoutes(cloud).reverse()) cloud.on(method, pattern, handler);

  const server = createServer(async (req, res) => {
    const timing = { arrived: performance.now(), read: null, answering: null, answered: null };
    const url = new URL(req.url, 'http://127.0.0.1');
    const chunks = [];
    for await (const chunk of req) chunks.push(chunk);
    const text = Buffer.concat(chunks).toString('utf8');
    timing.read = performance.now();
    let body;
    try {
      body = text ? JSON.parse(text) : undefined;
    } catch {
      body = undefined;
    }
    const request = {
      method: req.method, path: url.pathname, query: Object.fromEntries(url.searchParams), headers: req.headers, text, json: body, timing,
    };
    // The page's requests come from the application's own origin.
    const cors = {
      'Access-Control-Allow-Origin': '*',
      'Access-Control-Allow-Headers': 'Content-Type, Authorization',
      'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE, OPTIONS',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors).end();
      return;
    }
    cloud.requests.push(request);
    let answer = json(404, { error: 'Not found' });
    for (const route of cloud.routes) {
      if (route.method !== req.method) continue;
      const params = route.match(url.pathname);
      if (!params) continue;
      try {
        answer = await route.handler({ ...request, params });
      } catch (error) {
        answer = json(500, { error: String(error) });
      }
      break;
    }
    const headers = { ...cors, ...(answer.headers ?? {}) };
    let payload = answer.body;
    if (answer.json !== undefined) {
      payload = JSON.stringify(answer.json);
      headers['Content-Type'] ??= 'application/json';
    }
    timing.answering = performance.now();
    res.writeHead(answer.status ?? 200, headers);
    if (isStream(payload)) {
      if (await writeStream(res, payload)) res.end(() => (timing.answered = performance.now()));
      return;
    }
    res.end(payload, () => (timing.answered = performance.now()));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  cloud.url = `http://127.0.0.1:${server.address().port}`;
  return cloud;
}

/**
 * A cloud service that cannot be reached: it holds its port (so no other
 * server of a parallel test can take it over) and resets every connection,
 * which the page sees as a request that never got an answer.
 * Returns { url, close() }.
 */
export async function startUnreachableCloud() {
  const server = createTcpServer((socket) => socket.resetAndDestroy());
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
