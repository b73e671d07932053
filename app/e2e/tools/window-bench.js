// The window while the book works, run by `make bench`: the real window on a
// copy of the engine benchmarks' 100,000-entry book, measured through its
// page. The whole-book export (the full push and the first cloud sign-in),
// the cash ledger of three years, and the whole-book pull into a fresh book
// (as the first sign-in on a second device does), each timed from the page's
// call to its parsed answer; while each runs, the page asks over and over
// for something that needs no book (the application's version), and the
// slowest of those answers is the window's latency under that command.
// Beside them the runner's times of the same export and pull (bukira_bench,
// in process) and the window's ratio to them. A measurement, not a test:
// nothing is asserted about the figures.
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
import { promisify } from 'node:util';
import { bukiraBin, PAGE_CALL, startApp, startCloud } from '../harness/index.js';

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

// What bukira-call answers on a copy of the book.
async function runnerCall(copy, cmd, args, file) {
  const child = spawn(
    path.join(binDir, 'bukira-call'),
    ['--data-dir', path.join(copy, 'com.bukira.app'), cmd, JSON.stringify(args)],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  child.stdout.pipe(createWriteStream(file));
  const code = await new Promise((resolve) => child.once('close', resolve));
  if (code !== 0) throw new Error(`bukira-call ${cmd} ended with ${code}`);
  return readFile(file);
}

// The book's organisation, and its whole-book export as the runner writes it,
// for the pull to receive from the stand-in cloud service as a first sign-in does.
async function organizationAndExport(book) {
  const copy = await mkdtemp(path.join(tmpdir(), 'bukira-window-export-'));
  try {
    await cp(book, copy, { recursive: true });
    const organization = JSON.parse(await runnerCall(copy, 'get_organization', {}, path.join(copy, 'organization.json')));
    const text = await runnerCall(copy, 'export_all_for_sync', { organizationId: organization.id }, path.join(copy, 'export.json'));
    return { organization, text };
  } finally {
    await rm(copy, { recursive: true, force: true });
  }
}

// Installed in the page: `window.__benchMeasure(cmd, args)` makes one call
// through the bridge as services/bridge.ts does, timed from the call to its
// value (a large answer's parts fetched and read, an array's items as they
// come), and meanwhile, until the value is there, asks for the version over
// and over. Writing the arguments' text, which stops the page before the call
// leaves, is timed apart. A build from before arguments and answers crossed
// as JSON text took and gave values; the first answer tells which kind of
// build this is.
const PAGE_SCRIPT = `
  const bridge = window.webkit.messageHandlers.bukira;
  const pageCall = ${PAGE_CALL};
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  let asText = null;
  // The answer's value; arguments as their text, or as a value to a build before.
  async function call(cmd, args, argsText) {
    if (asText === null) asText = typeof (await bridge.postMessage({ cmd: 'get_organization', args: '{}' })) === 'string';
    return asText ? pageCall(cmd, argsText ?? JSON.stringify(args)) : bridge.postMessage({ cmd, args });
  }
  window.__benchCall = (cmd, args) => call(cmd, args);
  window.__benchMeasure = async (cmd, args) => {
    await call('plugin:app|version', {});
    const start = performance.now();
    const argsText = asText ? JSON.stringify(args) : undefined;
    const written = performance.now();
    const answer = call(cmd, args, argsText);
    let arrived = null;
    answer.then(() => (arrived = performance.now()), () => (arrived = performance.now()));
    const probes = [];
    while (arrived === null) {
      const asked = performance.now();
      await call('plugin:app|version', {});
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

// Waits for the page's bridge only: a build from before the page dropped its
// start-up answers is never "up" as the harness now means it.
async function startOn(binary, options) {
  const app = await startApp({ ...options, binary, commandLimitMs: FREEZE_LIMIT_MS, wait: false });
  await app.driver.wait(
    () => app.driver.executeScript('return document.readyState === "complete" && !!window.webkit?.messageHandlers?.bukira;'),
    60000,
    'the application page did not load',
  );
  await app.driver.manage().setTimeouts({ script: POLL_MS });
  await app.driver.executeScript(PAGE_SCRIPT);
  return app;
}

const progress = (text) => process.stderr.write(`${text}\n`);

async function measureBuild(build, book, organization, url, cloud) {
  const figures = { export: [], report: [], pull: [] };
  progress(`${build.name}: export and report`);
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
  } finally {
    await app.stop();
  }
  for (let i = 0; i < runs; i++) {
    progress(`${build.name}: pull ${i + 1}`);
    const fresh = await startOn(build.binary, { cloud });
    try {
      const { id, name, business_type } = organization;
      await inPage(fresh.driver, `return window.__benchCall('create_organization', { input: arguments[0] });`, { id, name, business_type });
      // Received and read as the first sign-in does, before the call.
      await inPage(fresh.driver, `window.__benchBook = await (await fetch(arguments[0])).json(); return window.__benchBook.length;`, url);
      figures.pull.push(
        // The arguments as the page's sync sends them: the records, then the organisation.
        await inPage(
          fresh.driver,
          `return window.__benchMeasure('apply_remote_changes', { input: { entities: window.__benchBook, organization_id: arguments[0] } });`,
          id,
        ),
      );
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
    `${label.padEnd(30)} ${String(Math.round(ms)).padStart(6)} ms (runs: ${runsText}; the arguments' text written in the page ${writing} ms)`,
    `version answered within ${Math.round(worst)} ms at worst (${measured.reduce((n, m) => n + m.probes, 0)} asked)`,
  ];
  if (runnerMs) {
    parts.push(`runner ${Math.round(runnerMs)} ms, ratio ${(ms / runnerMs).toFixed(2)}, limit ${Math.round(2 * runnerMs + 500)} ms`);
  }
  const errors = measured.reduce((n, m) => n + m.errors, 0);
  if (errors) parts.push(`${errors} records refused`);
  return parts.join('; ');
}

const load = () => loadavg().map((n) => n.toFixed(2)).join(' ');

const loadBefore = load();
const { book, made, runner } = await bookAndRunner();
const cloud = await startCloud();
try {
  const { organization, text } = await organizationAndExport(book);
  const url = cloud.serveFile('/files/window-bench-book.json', text, 'application/json');
  const results = [];
  for (const build of builds) results.push([build, await measureBuild(build, book, organization, url, cloud)]);
  console.log(`the window on a ${results[0][1].export[0].records}-record book, ${runs} runs each; load average ${loadBefore}, after ${load()}`);
  for (const [build, figures] of results) {
    console.log(`${build.name} (${build.binary})`);
    console.log(`  ${line('whole-book export', figures.export, runner.export)}`);
    console.log(`  ${line('cash ledger of three years', figures.report)}`);
    console.log(`  ${line('whole-book pull, fresh book', figures.pull, runner.pull)}`);
  }
} finally {
  await cloud.close();
  if (made) await rm(made, { recursive: true, force: true });
}
