// The window while the book works, run by `make bench`: the real window on a
// copy of the engine benchmarks' 100,000-entry book, measured through its
// page, with the stand-in cloud service.
//
// Through the page's own bridge module: the whole-book export and the cash
// ledger of three years, each timed from the page's call to its parsed answer; while each
// runs, the page asks over and over for something that needs no book (the
// application's version), and the slowest of those answers is the window's
// latency under that command.
//
// As a person does it: the settings' full push ("Sync Ulang Semua Data") on
// that book and full pull ("Tarik Data dari Cloud") into a fresh book, each
// started by a click on its button and timed to its end (the time of the
// push or pull the card stores). Meanwhile a heartbeat every 10 ms in the
// page gives its longest stall, and every second a click on a section of the
// sidebar (away from the settings, as a person leaves a long task) is timed
// until that section's heading is drawn; the same sections opened with
// nothing running tell what a click costs by itself.
//
// Beside them the runner's times of the same export and pull (bukira_bench,
// in process), the transfer alone (as many bytes sent up as the push sends,
// the pull's reply received, each as the page sends or reads them), the
// stand-in cloud's handling of the request once it has it, and the limit of
// each operation: twice the runner's time plus the transfer and the
// cloud's handling. A measurement, not a test: nothing is asserted about the
// figures.
//
//   BUKIRA_BIN=... npm --prefix app/e2e run bench:window
//   WINDOW_BOOK=DIR     a data folder holding com.bukira.app/project_kestro.db
//                       (make bench passes the book its engine benchmarks
//                       left); without it bukira_bench makes one here
//   WINDOW_RUNNER=FILE  bukira_bench's JSON output of the export and pull
//                       benchmarks on that book; without it they run here
//   WINDOW_OTHER=PATH   also measures another build of the executable
//                       ("other"), to compare two builds in one run
//   WINDOW_RUNS=N       measured runs of each command (default 1), after one
//                       unmeasured export; the medians are shown

import { execFile, spawn } from 'node:child_process';
import { createWriteStream, existsSync } from 'node:fs';
import { cp, mkdtemp, readFile, rm } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { pipeline } from 'node:stream/promises';
import { promisify } from 'node:util';
import { answerDialogs, bukiraBin, scaled, startApp, startCloud, waitForPage } from '../harness/index.js';

const runs = Math.max(1, Number(process.env.WINDOW_RUNS || 1));
const binDir = path.dirname(bukiraBin);
const builds = [{ name: 'bukira', binary: bukiraBin }];
if (process.env.WINDOW_OTHER) builds.push({ name: 'other', binary: path.resolve(process.env.WINDOW_OTHER) });

// How often a wait for the page's measurement asks again: each WebDriver
// command is bounded, and a slow build's pull takes longer than one bound.
const POLL_MS = 20000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
};

// The book and the runner's figures: as given, or made by bukira_bench.
async function bookAndRunner() {
  let book = process.env.WINDOW_BOOK ? path.resolve(process.env.WINDOW_BOOK) : null;
  let runnerFile = process.env.WINDOW_RUNNER ? path.resolve(process.env.WINDOW_RUNNER) : null;
  let made = null;
  if (!book || !existsSync(path.join(book, 'com.bukira.app', 'project_kestro.db')) || !runnerFile) {
    made = await mkdtemp(path.join(tmpdir(), 'bukira-window-bench-'));
    book = path.join(made, 'book');
    runnerFile = path.join(made, 'sync.json');
    await promisify(execFile)(
      path.join(binDir, 'bukira_bench'),
      ['--benchmark_filter=ExportAllForSync|ApplyRemoteChanges', `--benchmark_out=${runnerFile}`, '--benchmark_out_format=json'],
      { env: { ...process.env, BUKIRA_BENCH_BOOK_OUT: book }, maxBuffer: 16 * 1024 * 1024 },
    );
  }
  const figures = JSON.parse(await readFile(runnerFile, 'utf8')).benchmarks;
  const runnerMs = (name) => figures.find((b) => b.name.startsWith(name) && b.run_type === 'iteration')?.real_time;
  return {
    book,
    made,
    runner: { export: runnerMs('BM_ExportAllForSync'), pull: runnerMs('BM_ApplyRemoteChangesIntoFreshFolder') },
  };
}

const EPOCH = '1970-01-01T00:00:00Z';

// What bukira-call answers on a copy of the book.
async function runnerCall(copy, cmd, args, file) {
  const child = spawn(
    path.join(binDir, 'bukira-call'),
    ['--data-dir', path.join(copy, 'com.bukira.app'), cmd, JSON.stringify(args)],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  // The file is read once the child has ended and its output is all on disk:
  // the end of the child alone leaves the last chunks still being written.
  const [code] = await Promise.all([
    new Promise((resolve) => child.once('close', resolve)),
    pipeline(child.stdout, createWriteStream(file)),
  ]);
  if (code !== 0) throw new Error(`bukira-call ${cmd} ended with ${code}`);
  return readFile(file);
}

// The book's organisation, the number of its entries, and its whole-book
// export as the runner writes it, for the full pull to receive from the
// stand-in cloud service.
async function organizationAndExport(book) {
  const copy = await mkdtemp(path.join(tmpdir(), 'bukira-window-export-'));
  try {
    await cp(book, copy, { recursive: true });
    const organization = JSON.parse(await runnerCall(copy, 'get_organization', {}, path.join(copy, 'organization.json')));
    const ids = JSON.parse(await runnerCall(copy, 'list_journal_ids_for_org', { organizationId: organization.id }, path.join(copy, 'ids.json')));
    const text = await runnerCall(copy, 'export_all_for_sync', { organizationId: organization.id }, path.join(copy, 'export.json'));
    return { organization, entries: ids.length, text };
  } finally {
    await rm(copy, { recursive: true, force: true });
  }
}

// Installed in the page: `window.__benchMeasure(cmd, args)` makes one call
// through the page's own bridge module (window.__bukira_bridge, exposed under
// --automation), timed from the call to its value (a large answer's parts
// fetched and read, an array's items as they come), and meanwhile, until the
// value is there, asks for the version over and over. Writing the arguments'
// text, which stops the page before the call leaves, is timed apart: the
// call takes that text as the page's pull does.
const PAGE_SCRIPT = `
  const bridge = window.__bukira_bridge;
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  window.__benchCall = (cmd, args) => bridge.invoke(cmd, args);
  window.__benchMeasure = async (cmd, args) => {
    await bridge.invoke('plugin:app|version');
    const start = performance.now();
    const argsText = JSON.stringify(args);
    const written = performance.now();
    const answer = bridge.invokeWithText(cmd, [argsText]);
    let arrived = null;
    answer.then(() => (arrived = performance.now()), () => (arrived = performance.now()));
    const probes = [];
    while (arrived === null) {
      const asked = performance.now();
      await bridge.invoke('plugin:app|version');
      probes.push(performance.now() - asked);
      await sleep(5);
    }
    const value = await answer;
    return {
      ms: arrived - start,
      writeMs: written - start,
      worstProbeMs: Math.max(0, ...probes),
      probes: probes.length,
      records: Array.isArray(value) ? value.length : value?.applied ?? null,
      errors: value?.errors?.length ?? 0,
    };
  };
`;

// Installed in the page: `window.__benchSections(labels)` opens each section
// of the sidebar once and gives its heading; `window.__benchOperation(...)`
// clicks the button reading `button`, and until the browser storage key
// `doneKey` changes (the card stores its time at the end) keeps a heartbeat
// every 10 ms and, every `clickEveryMs`, opens the next section, timed from
// the click to the first frame drawn after its heading shows.
// The bound of one operation, scaled to the machine as the tests' bounds are.
const OPERATION_LIMIT_MS = scaled(15 * 60 * 1000);
const OPERATION_SCRIPT = `
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const heading = () => document.querySelector('.content-area h1')?.textContent ?? null;
  const navItem = (label) => {
    const item = [...document.querySelectorAll('.nav-item')].find((element) => element.textContent.trim() === label);
    if (!item) throw new Error('no section ' + label);
    return item;
  };
  async function open(label, title) {
    const start = performance.now();
    navItem(label).click();
    while (heading() !== title) await sleep(1);
    await frame();
    return performance.now() - start;
  }
  window.__benchSections = async (labels) => {
    const titles = [];
    for (const label of labels) {
      const before = heading();
      navItem(label).click();
      const limit = performance.now() + ${scaled(10000)};
      while ((heading() === before || heading() === null) && performance.now() < limit) await sleep(5);
      titles.push([label, heading()]);
    }
    return titles;
  };
  window.__benchOperation = async ({ button, doneKey, sections, clickEveryMs }) => {
    const limit = performance.now() + ${OPERATION_LIMIT_MS};
    const target = [...document.querySelectorAll('button')].find((element) => element.textContent === button);
    if (!target) throw new Error('no button ' + button);
    const before = localStorage.getItem(doneKey);
    let last = performance.now();
    let longest = 0;
    let beats = 0;
    let doneAt = null;
    const beat = setInterval(() => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      beats++;
      if (doneAt === null && localStorage.getItem(doneKey) !== before) doneAt = now;
    }, 10);
    const start = performance.now();
    target.click();
    const clicks = [];
    try {
      for (let next = 0; doneAt === null; next++) {
        if (performance.now() > limit) throw new Error(button + ' did not end within ${OPERATION_LIMIT_MS / 60000} minutes');
        await sleep(clickEveryMs);
        if (doneAt !== null) break;
        const [label, title] = sections[next % sections.length];
        clicks.push(await open(label, title));
      }
    } finally {
      clearInterval(beat);
    }
    return { ms: doneAt - start, longestStallMs: longest, beats, clicks };
  };
  // The sections opened as during an operation, with nothing else running:
  // what a click costs the page by itself.
  window.__benchIdle = async ({ sections, rounds }) => {
    let last = performance.now();
    let longest = 0;
    const beat = setInterval(() => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    }, 10);
    const clicks = [];
    try {
      for (let round = 0; round < rounds; round++) {
        for (const [label, title] of sections) {
          await sleep(200);
          clicks.push(await open(label, title));
        }
      }
    } finally {
      clearInterval(beat);
    }
    return { longestStallMs: longest, clicks };
  };
  // The transfer alone: the same number of bytes sent up as a push sends
  // them (a Blob made a megabyte at a time), and a pull's reply received
  // as the pull reads it (its bytes decoded as they come).
  window.__benchTransfer = async ({ up, down, bytes }) => {
    const megabyte = new Blob(['x'.repeat(1 << 20)]);
    const pieces = [];
    for (let left = bytes; left > 0; left -= 1 << 20) pieces.push(left >= 1 << 20 ? megabyte : new Blob(['x'.repeat(left)]));
    let start = performance.now();
    await (await fetch(up, { method: 'POST', body: new Blob(pieces) })).text();
    const upMs = performance.now() - start;
    start = performance.now();
    const reader = (await fetch(down)).body.getReader();
    const decoder = new TextDecoder();
    for (let read = await reader.read(); !read.done; read = await reader.read()) decoder.decode(read.value, { stream: true });
    return { upMs, downMs: performance.now() - start };
  };
`;

// Runs `script` in the page as the body of an async function (its arguments
// in `arguments`) and waits for its result in steps of POLL_MS.
async function inPage(driver, script, ...args) {
  await driver.executeScript(
    `window.__benchDone = undefined;
     (async () => { ${script} })()
       .then((result) => (window.__benchDone = { result }), (error) => (window.__benchDone = { error: String(error?.message ?? error) }));`,
    ...args,
  );
  for (;;) {
    const done = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const limit = Date.now() + ${POLL_MS - 2000};
       (function look() {
         if (window.__benchDone !== undefined || Date.now() > limit) done(window.__benchDone ?? null);
         else setTimeout(look, 20);
       })();`,
    );
    if (done?.error) throw new Error(done.error);
    if (done) return done.result;
  }
}

// A build whose window's thread runs the command answers no WebDriver
// command meanwhile: the bound of one is the longest such freeze measured.
const FREEZE_LIMIT_MS = 600000;

// Waits for the page's bridge module only: a build from before the page
// dropped its start-up answers is never "up" as the harness now means it.
async function startOn(binary, options) {
  const app = await startApp({ ...options, binary, commandLimitMs: FREEZE_LIMIT_MS, wait: false });
  await app.driver.wait(
    () => app.driver.executeScript('return document.readyState === "complete" && !!window.__bukira_bridge;'),
    scaled(60000),
    'the application page did not load, or it exposes no bridge module under --automation (a build from before it did)',
  );
  await app.driver.manage().setTimeouts({ script: scaled(POLL_MS) });
  await app.driver.executeScript(PAGE_SCRIPT);
  return app;
}

const progress = (text) => process.stderr.write(`${text}\n`);

// The sections a person opens while a long task runs, and how often.
const SECTIONS = ['Laporan', 'Aktivitas'];
const CLICK_EVERY_MS = 1000;

// Signs the page in to the stand-in cloud as a returning user (the token and
// the user as a sign-in stores them), with a last pull ten minutes ahead, so
// that the synchronisation cycle of the start asks for nothing (a cycle asks
// from a minute before its last pull: the book a push just carried up would
// come), and opens the settings.
async function signedInOnSettings(app, token) {
  await app.driver.executeScript(
    `localStorage.setItem('bukira-user', JSON.stringify({ id: 'u-bench', name: 'Sari', email: 'sari@toko.id' }));
     localStorage.setItem('bukira-token', arguments[0]);
     localStorage.setItem('bukira-last-pull', new Date(Date.now() + 600000).toISOString());`,
    token,
  );
  await app.driver.navigate().refresh();
  await waitForPage(app.driver, 60000);
  await app.driver.wait(() => app.driver.executeScript('return !!document.querySelector(".sidebar .nav-item");'), scaled(60000));
  await app.driver.executeScript(`{ ${PAGE_SCRIPT} } { ${OPERATION_SCRIPT} }`);
  const sections = await inPage(app.driver, 'return window.__benchSections(arguments[0]);', [...SECTIONS, 'Pengaturan']);
  await app.driver.wait(
    () => app.driver.executeScript('return [...document.querySelectorAll("button")].some((b) => b.textContent === "Tarik Data dari Cloud");'),
    scaled(60000),
    'the settings show no cloud card',
  );
  return sections.slice(0, SECTIONS.length);
}

// One full push or pull as the settings card runs it, with the stand-in
// cloud's time with its request.
async function operation(app, cloud, path, { button, doneKey, sections }) {
  const seen = cloud.requests.length;
  const measured = await inPage(app.driver, 'return window.__benchOperation(arguments[0]);', {
    button,
    doneKey,
    sections,
    clickEveryMs: CLICK_EVERY_MS,
  });
  // What the stand-in cloud spends on the request between having it whole
  // and beginning its answer.
  const request = cloud.requests.slice(seen).find((r) => r.path === path);
  return { ...measured, cloudMs: request?.timing.answering != null ? request.timing.answering - request.timing.read : null };
}

async function measureBuild(build, book, organization, cloud, token, bookEntries, wholeBookUrl, wholeBookBytes) {
  const figures = { export: [], report: [], push: [], pull: [] };
  let transfer = null;
  let idle = null;
  progress(`${build.name}: export, report and push`);
  const app = await startOn(build.binary, { cloud, prepare: (dirs) => cp(book, dirs.dataHome, { recursive: true }) });
  try {
    const accounts = await inPage(app.driver, `return window.__benchCall('list_accounts', { organizationId: arguments[0] });`, organization.id);
    const cash = accounts.find((account) => account.code === '1-1000').id;
    const exportArgs = { organizationId: organization.id };
    await inPage(app.driver, `return window.__benchMeasure('export_all_for_sync', arguments[0]);`, exportArgs);
    for (let i = 0; i < runs; i++) {
      figures.export.push(await inPage(app.driver, `return window.__benchMeasure('export_all_for_sync', arguments[0]);`, exportArgs));
      figures.report.push(
        await inPage(app.driver, `return window.__benchMeasure('generate_general_ledger', arguments[0]);`, {
          organizationId: organization.id,
          accountId: cash,
          startDate: '2022-01-01',
          endDate: '2024-12-31',
        }),
      );
    }
    const sections = await signedInOnSettings(app, token);
    idle = await inPage(app.driver, 'return window.__benchIdle(arguments[0]);', { sections, rounds: 3 });
    await inPage(app.driver, 'return window.__benchSections(["Pengaturan"]);');
    transfer = await inPage(app.driver, 'return window.__benchTransfer(arguments[0]);', {
      up: `${cloud.url}/bench/sink`,
      down: wholeBookUrl,
      bytes: wholeBookBytes,
    });
    for (let i = 0; i < runs; i++) {
      progress(`${build.name}: push ${i + 1}`);
      if (i > 0) await inPage(app.driver, 'return window.__benchSections(["Pengaturan"]);');
      const before = cloud.state.records.length;
      const pushed = await operation(app, cloud, '/sync/push', { button: 'Sync Ulang Semua Data', doneKey: 'bukira-last-sync', sections });
      figures.push.push({
        ...pushed,
        transferMs: transfer.upMs,
        idle,
        counted: `${cloud.state.records.length - before} records received by the cloud`,
      });
      progress(`  ${operationLine('push', figures.push.slice(-1), null)}`);
    }
  } finally {
    await app.stop();
  }
  for (let i = 0; i < runs; i++) {
    progress(`${build.name}: pull ${i + 1}`);
    const fresh = await startOn(build.binary, { cloud });
    try {
      const { id, name, business_type } = organization;
      await inPage(fresh.driver, `return window.__benchCall('create_organization', { input: arguments[0] });`, { id, name, business_type });
      const sections = await signedInOnSettings(fresh, token);
      await answerDialogs(fresh.driver, { message: true });
      const pulled = await operation(fresh, cloud, '/sync/pull', { button: 'Tarik Data dari Cloud', doneKey: 'bukira-last-pull', sections });
      // Every entry of the book is in the fresh one: none was refused.
      const entries = await inPage(fresh.driver, `return (await window.__benchCall('list_journal_ids_for_org', { organizationId: arguments[0] })).length;`, id);
      figures.pull.push({
        ...pulled,
        transferMs: transfer.downMs,
        idle,
        counted: `${entries} of ${bookEntries} entries in the fresh book`,
        errors: bookEntries - entries,
      });
      progress(`  ${operationLine('pull', figures.pull.slice(-1), null)}`);
    } finally {
      await fresh.stop();
    }
  }
  return figures;
}

function line(label, measured, runnerMs) {
  const ms = median(measured.map((m) => m.ms));
  const worst = Math.max(...measured.map((m) => m.worstProbeMs));
  const runsText = measured.map((m) => Math.round(m.ms)).join(', ');
  const writing = Math.round(median(measured.map((m) => m.writeMs)));
  const parts = [
    `${label.padEnd(34)} ${String(Math.round(ms)).padStart(6)} ms (runs: ${runsText}; the arguments' text written in the page ${writing} ms)`,
    `version answered within ${Math.round(worst)} ms at worst (${measured.reduce((n, m) => n + m.probes, 0)} asked)`,
  ];
  if (runnerMs) {
    parts.push(`runner ${Math.round(runnerMs)} ms, ratio ${(ms / runnerMs).toFixed(2)}, limit ${Math.round(2 * runnerMs + 500)} ms`);
  }
  return parts.join('; ');
}

// A full push or pull: its time, the page's longest stall, the slowest
// section opened meanwhile, and the limit: twice the runner's time plus the
// cloud's.
function operationLine(label, measured, runnerMs) {
  const ms = median(measured.map((m) => m.ms));
  const runsText = measured.map((m) => Math.round(m.ms)).join(', ');
  const stall = Math.max(...measured.map((m) => m.longestStallMs));
  const clicks = measured.flatMap((m) => m.clicks);
  const cloudMs = median(measured.map((m) => m.cloudMs ?? 0));
  const transferMs = median(measured.map((m) => m.transferMs));
  const parts = [
    `${label.padEnd(34)} ${String(Math.round(ms)).padStart(6)} ms (runs: ${runsText}; ${measured[0].counted})`,
    `the page stalled ${Math.round(stall)} ms at worst (heartbeat every 10 ms)`,
    clicks.length ? `a section shown within ${Math.round(Math.max(...clicks))} ms at worst (${clicks.length} opened)` : 'no section opened',
    `with nothing running ${Math.round(Math.max(...measured[0].idle.clicks))} ms and a stall of ${Math.round(measured[0].idle.longestStallMs)} ms`,
    `transfer ${Math.round(transferMs)} ms (the same bytes alone), the cloud's handling ${Math.round(cloudMs)} ms`,
  ];
  if (runnerMs) {
    const limit = 2 * runnerMs + transferMs + cloudMs;
    parts.push(`runner ${Math.round(runnerMs)} ms, ratio ${(ms / runnerMs).toFixed(2)}, limit ${Math.round(limit)} ms`);
  }
  const errors = measured.reduce((n, m) => n + (m.errors ?? 0), 0);
  if (errors) parts.push(`${errors} entries missing`);
  return parts.join('; ');
}

const load = () => loadavg().map((n) => n.toFixed(2)).join(' ');

const loadBefore = load();
const { book, made, runner } = await bookAndRunner();
const cloud = await startCloud();
try {
  const { organization, entries, text } = await organizationAndExport(book);
  const { token } = cloud.addUser({ name: 'Sari', email: 'sari@toko.id' });
  cloud.addOrg(organization, ['sari@toko.id']);
  // The full pull from the beginning receives the whole book, as the runner
  // exported it; a pull since a later time is the default route's.
  const pullSince = cloud.routes.find((r) => r.method === 'POST' && r.match('/sync/pull')).handler;
  const wholeBook = Buffer.concat([Buffer.from('{"entities":'), text, Buffer.from(`,"server_time":"${new Date().toISOString()}"}`)]);
  const wholeBookUrl = cloud.serveFile('/files/whole-book-pull.json', wholeBook, 'application/json');
  cloud.on('POST', '/bench/sink', () => ({ status: 200, json: {} }));
  cloud.on('POST', '/sync/pull', (req) =>
    req.json?.since === EPOCH && req.json?.organization_id === organization.id
      ? { status: 200, body: wholeBook, headers: { 'Content-Type': 'application/json' } }
      : pullSince(req),
  );
  const results = [];
  for (const build of builds) {
    results.push([build, await measureBuild(build, book, organization, cloud, token, entries, wholeBookUrl, wholeBook.length)]);
  }
  console.log(`the window on a ${results[0][1].export[0].records}-record book, ${runs} runs each; load average ${loadBefore}, after ${load()}`);
  for (const [build, figures] of results) {
    console.log(`${build.name} (${build.binary})`);
    console.log(`  ${line('whole-book export', figures.export, runner.export)}`);
    console.log(`  ${line('cash ledger of three years', figures.report)}`);
    console.log(`  ${operationLine('full push (Sync Ulang Semua Data)', figures.push, runner.export)}`);
    console.log(`  ${operationLine('full pull (Tarik Data dari Cloud)', figures.pull, runner.pull)}`);
  }
} finally {
  await cloud.close();
  if (made) await rm(made, { recursive: true, force: true });
}
