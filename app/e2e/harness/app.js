// Starts the real executable under WebKitWebDriver with a fresh set of user
// folders and hands back a selenium WebDriver for its window.

import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { scaled } from './bounds.js';
import { startDisplay } from './display.js';
import { findAppPid } from './measure.js';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const bukiraBin = process.env.BUKIRA_BIN ?? path.join(repoRoot, 'build/desktop/bin/bukira');
export const appUrl = 'bukira://localhost/';

const driverBin = process.env.WEBKIT_WEBDRIVER ?? 'WebKitWebDriver';

// Variables a developer's shell may carry that would change what the tests see.
const scrubbed = ['KESTRO_API_URL', 'BUKIRA_CLOUD_URL', 'BUKIRA_UPDATE_ENDPOINT', 'BUKIRA_UPDATE_PUBKEY'];

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long one WebDriver command may take before the run counts it as hung,
// on an idle machine (each bound is scaled to this one: harness/bounds.js).
// Starting a session launches the application, which is slower than the rest.
const SESSION_LIMIT_MS = 90000;
const COMMAND_LIMIT_MS = 60000;
// How long the driver lets a script of the page run before it answers with a
// timeout (WebDriver's own default), set on every session so that it is
// scaled with the rest: an asynchronous script (a command through the bridge,
// a long send) runs as slowly as everything else on a busy machine. It stays
// below the command's bound, so the driver's own answer arrives first.
const SCRIPT_LIMIT_MS = 30000;
// Past this, stop() ends the driver and the application by signal.
const QUIT_LIMIT_MS = 15000;

// Opens the driver's and application's output where an error carries it.
const OUTPUT_HEADING = '--- driver and application output ---';

// Every driver started by this process, so that none outlives it: a test
// cancelled half-way must not leave a window and its driver running.
const running = new Set();

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}

process.on('exit', () => {
  for (const child of running) killGroup(child, 'SIGKILL');
});

// The loopback addresses never go through a proxy the machine may have set.
function withoutLoopbackProxy(env) {
  const loopback = '127.0.0.1,localhost';
  for (const name of ['no_proxy', 'NO_PROXY']) env[name] = env[name] ? `${env[name]},${loopback}` : loopback;
  return env;
}

// An executor whose commands fail with the driver's and application's output
// instead of waiting forever when the other side stops answering.
class BoundedExecutor extends Executor {
  constructor(client, logs, commandLimitMs = COMMAND_LIMIT_MS) {
    super(client);
    this.logs = logs;
    this.commandLimitMs = commandLimitMs;
  }

  execute(command) {
    const name = command.getName();
    const limit = scaled(name === 'newSession' ? SESSION_LIMIT_MS : this.commandLimitMs);
    let timer;
    const expired = new Promise((resolve, reject) => {
      timer = setTimeout(() => {
        reject(new Error(`WebDriver command ${name} got no answer within ${limit / 1000} s\n` +
          `${OUTPUT_HEADING}\n${this.logs()}`));
      }, limit);
    });
    return Promise.race([super.execute(command), expired]).finally(() => clearTimeout(timer));
  }
}

async function waitForDriver(port, child) {
  const deadline = Date.now() + scaled(20000);
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error('WebKitWebDriver did not start');
}

// Waits until the page document has loaded, the page's script has exposed
// its bridge and the page is up: it has dropped the start-up calls' answers.
export async function waitForPage(driver, timeout = 20000) {
  await driver.wait(
    () =>
      driver.executeScript(
        'return document.readyState === "complete" && !!window.__bukira_bridge && !("__BUKIRA_STARTUP_CALLS__" in window);',
      ),
    scaled(timeout),
    'the application page did not load',
  );
}

// Calls a command or plug-in operation through the page's own bridge module
// (services/bridge.ts), which the page exposes as window.__bukira_bridge
// under --automation only: the arguments go as JSON text, texts over a
// megabyte cross in parts, and the reply is read in the page, exactly as the
// front-end does it. Resolves with { ok: true, value } or { ok: false, error }
// (the error text as the page receives it).
export function invoke(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     const bridge = window.__bukira_bridge;
     if (!bridge) throw new Error('the page has not exposed its bridge: not started with --automation, or its script has not run yet');
     bridge.invoke(cmd, args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: error instanceof Error ? error.message : String(error) }));`,
    cmd,
    args,
  );
}

/**
 * Starts the application in its own temporary user folders.
 *
 * options.cloud    a stand-in from startCloud(); its address becomes the cloud
 *                  service (and the update feed) of the run. Without it the run
 *                  has no cloud service.
 * options.env      further environment variables for the application
 *                  (BUKIRA_UPDATE_PUBKEY, BUKIRA_UPDATE_ENDPOINT, KESTRO_API_URL, ...).
 * options.prepare  async (dirs) => {}: runs before the first start, to place
 *                  files in dirs.dataHome, dirs.configHome, dirs.cacheHome, dirs.home.
 * options.wait     false to skip waiting for the page (default true).
 * options.binary   another build of the executable (default bukiraBin), for
 *                  a benchmark comparing two builds.
 * options.commandLimitMs  the bound of every WebDriver command (default 60 s),
 *                  for a benchmark of a build whose window stops answering
 *                  for longer.
 */
export async function startApp({
  cloud,
  env = {},
  prepare,
  wait = true,
  binary = bukiraBin,
  commandLimitMs = COMMAND_LIMIT_MS,
} = {}) {
  const root = await mkdtemp(path.join(tmpdir(), 'bukira-e2e-'));
  const dirs = {
    root,
    home: path.join(root, 'home'),
    dataHome: path.join(root, 'data'),
    configHome: path.join(root, 'config'),
    cacheHome: path.join(root, 'cache'),
  };
  await Promise.all([dirs.home, dirs.dataHome, dirs.configHome, dirs.cacheHome].map((d) => mkdir(d, { recursive: true })));
  if (prepare) await prepare(dirs);
  // An X display of its own unless the test gives one: the windows of tests
  // running at once on one display take each other's focus and text
  // selection (a window selecting text clears the selection of every other,
  // as X selections do), so that keys typed over a field's selected text
  // could be added to it instead.
  const display = env.DISPLAY ? null : await startDisplay();

  const appEnv = withoutLoopbackProxy({ ...process.env });
  for (const name of scrubbed) delete appEnv[name];
  Object.assign(appEnv, {
    // The accessibility bus is not under test and slows every start.
    NO_AT_BRIDGE: '1',
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.dataHome,
    XDG_CONFIG_HOME: dirs.configHome,
    XDG_CACHE_HOME: dirs.cacheHome,
    BUKIRA_CLOUD_URL: cloud ? cloud.url : '',
    ...(display ? { DISPLAY: display.display } : {}),
    ...env,
  });

  const capabilities = new Map([
    ['webkitgtk:browserOptions', { binary, args: ['--automation'] }],
  ]);
  // The last 64 KiB of what the drivers printed, and how much they printed in all.
  let log = '';
  let printed = 0;
  let driver = null; // { process, exited, executor }

  // A driver in a process group of its own, with the application it starts,
  // so that stopping it can never leave the application behind.
  async function startDriver() {
    const port = await freePort();
    const child = spawn(driverBin, [`--port=${port}`], { env: appEnv, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    running.add(child);
    const keepLog = (chunk) => {
      const text = chunk.toString();
      printed += text.length;
      log = (log + text).slice(-64 * 1024);
    };
    child.stdout.on('data', keepLog);
    child.stderr.on('data', keepLog);
    driver = {
      process: child,
      exited: new Promise((resolve) => child.once('exit', resolve)),
      executor: new BoundedExecutor(new HttpClient(`http://127.0.0.1:${port}`), () => log, commandLimitMs),
    };
    await waitForDriver(port, child);
  }

  async function stopDriver() {
    if (!driver) return;
    const { process: child, exited } = driver;
    driver = null;
    killGroup(child, 'SIGTERM');
    if (child.exitCode === null && child.signalCode === null) await Promise.race([exited, sleep(scaled(5000))]);
    killGroup(child, 'SIGKILL');
    running.delete(child);
  }

  // The driver keeps waiting for a session when the application ends before
  // it opened its window; the application's own last words end that wait.
  // `from` counts everything printed, so the kept tail is read from there on.
  function startFailure(from) {
    let timer;
    const failed = new Promise((resolve, reject) => {
      const look = () => {
        const fresh = log.slice(Math.max(0, from - (printed - log.length)));
        const fatal = /^error while running the application: .*$/m.exec(fresh);
        if (fatal) reject(new Error(`the application did not start: ${fatal[0]}`));
        else timer = setTimeout(look, 100);
      };
      look();
    });
    return { failed, cancel: () => clearTimeout(timer) };
  }

  async function createSession() {
    const watch = startFailure(printed);
    try {
      const session = WebDriver.createSession(driver.executor, capabilities);
      await Promise.race([session.getSession(), watch.failed]);
      await session.manage().setTimeouts({ script: scaled(SCRIPT_LIMIT_MS) });
      return session;
    } finally {
      watch.cancel();
    }
  }

  const app = {
    driver: null,
    dirs,
    dataHome: dirs.dataHome,
    env: appEnv,
    // What the driver and the application wrote on their standard output and error.
    logs: () => log,
    invoke: (cmd, args) => invoke(app.driver, cmd, args),
    async open() {
      app.driver = await createSession();
      if (wait) await waitForPage(app.driver);
      return app.driver;
    },
    // Closes the application and starts it again on the same folders.
    async restart() {
      await app.driver.quit();
      return app.open();
    },
    async stop() {
      const pid = await findAppPid(app).catch(() => null);
      try {
        if (app.driver) await Promise.race([app.driver.quit(), sleep(scaled(QUIT_LIMIT_MS))]);
      } catch {
        // the application may already have ended, or stopped answering
      }
      app.driver = null;
      // The application's helper processes may still be writing into its folders.
      for (const end = Date.now() + scaled(5000); pid && existsSync(`/proc/${pid}`) && Date.now() < end; ) await sleep(100);
      await stopDriver();
      await display?.stop();
      if (!process.env.BUKIRA_E2E_KEEP) await rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };

  // A display that refuses one connection on a loaded machine is the test
  // machine's fault, not the application's: that start is tried once more.
  for (let attempt = 1; ; attempt++) {
    try {
      await startDriver();
      await app.open();
      break;
    } catch (error) {
      const displayRefused = /cannot open the display/.test(error.message);
      if (displayRefused && attempt < 2) {
        process.stderr.write('the display refused the application; starting it once more\n');
        await stopDriver();
        continue;
      }
      await app.stop();
      if (!error.message.includes(OUTPUT_HEADING)) error.message += `\n${OUTPUT_HEADING}\n${log}`;
      throw error;
    }
  }
  return app;
}
