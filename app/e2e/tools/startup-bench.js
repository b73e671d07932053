// The first screen against its floor, run by `make bench`: the executable
// started directly, as a user starts it, on fresh folders, and the floor
// program bukira-screen-floor (a bare GTK window with a web view and a tiny
// page), started in turn, each on an X display of its own watched by the
// screen probe. Reports both medians and their ratio, from this one run.
// A measurement, not a test: nothing is asserted about the figures. One
// start varies by tens of milliseconds, so the medians take 21 starts each.
//
//   BUKIRA_BIN=... STARTUP_RUNS=21 dbus-run-session -- node app/e2e/tools/startup-bench.js
//   STARTUP_FRAMES=1 ...   also prints every start's frames
//   STARTUP_BOOK=DIR ...   starts on a copy of DIR as the data folder
//                          (XDG_DATA_HOME, holding com.bukira.app/) instead
//                          of an empty one, e.g. a large book
//   STARTUP_OTHER=PATH ... also starts another build of the executable in
//                          turn ("other"), to compare two builds in one run
//
// "Complete" is the last change on the screen: the probe waits until the
// window shows the blue mark (the sign-in card's logo and button, the floor
// page's square) and then until nothing has changed for SETTLE_MS; the time
// of the last changed frame is the figure, so a late font or a second layout
// counts. Times run from just before the process is started; each program
// is started once before the measured runs, so neither pays alone for what a
// first start on the machine sets up (the accessibility bus, disk caches).

import { spawn } from 'node:child_process';
import { cp, rm } from 'node:fs/promises';
import { loadavg } from 'node:os';
import path from 'node:path';
import { bukiraBin } from '../harness/app.js';
import { scaled } from '../harness/bounds.js';
import { firstDrawnFrame, freshDesktopSession, probeBin, startDisplay } from '../harness/screen.js';

const runs = Math.max(1, Number(process.env.STARTUP_RUNS ?? 21));
const showFrames = Boolean(process.env.STARTUP_FRAMES);
const book = process.env.STARTUP_BOOK ? path.resolve(process.env.STARTUP_BOOK) : null;
const INTERVAL_MS = 8;
const SETTLE_MS = 1500;
// The bound of one start, scaled to the machine as the tests' bounds are.
const TIMEOUT_MS = scaled(30000);
// The colour of the sign-in card's logo and button, and of the floor page's square.
const MARK = '2563eb';

const programs = [
  { name: 'floor', binary: path.join(path.dirname(bukiraBin), 'bukira-screen-floor') },
  { name: 'bukira', binary: bukiraBin },
];
if (process.env.STARTUP_OTHER) programs.push({ name: 'other', binary: path.resolve(process.env.STARTUP_OTHER) });

// Fresh user folders and the environment of a desktop session, the same for
// both programs, holding a copy of the book when one is named.
async function freshEnvironment(display) {
  const session = await freshDesktopSession(display);
  if (book) await cp(book, session.env.XDG_DATA_HOME, { recursive: true });
  return session;
}

function output(child, limit = 64 * 1024) {
  let text = '';
  const keep = (chunk) => {
    text = (text + chunk).slice(-limit);
  };
  child.stdout?.on('data', keep);
  child.stderr?.on('data', keep);
  return () => text;
}

function exited(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve(child.exitCode);
    child.once('exit', (code) => resolve(code));
  });
}

// One start of one program: milliseconds from the start to the first drawn
// frame and to the complete screen, and the frames seen.
async function startOnce(program) {
  const display = await startDisplay();
  const { root, env } = await freshEnvironment(display.display);
  let app = null;
  try {
    const probe = spawn(
      probeBin(),
      ['--interval-ms', String(INTERVAL_MS), '--timeout-ms', String(TIMEOUT_MS), '--mark', MARK, '--settle-ms', String(SETTLE_MS)],
      { env: { ...process.env, DISPLAY: display.display }, stdio: ['ignore', 'pipe', 'pipe'] },
    );
    const probeOutput = output(probe, Infinity);
    const probeEnded = new Promise((resolve, reject) => {
      probe.once('error', reject);
      probe.once('exit', resolve);
    });
    const started = Date.now();
    // A process group of its own, so that its web processes end with it.
    app = spawn(program.binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    const appOutput = output(app);
    const code = await probeEnded;
    if (code !== 0) {
      throw new Error(
        `${program.name}: the screen was not complete within ${TIMEOUT_MS} ms (probe exit ${code})\n` +
          `${probeOutput().slice(-2000)}\n--- ${program.name} ---\n${appOutput()}`,
      );
    }
    const frames = probeOutput()
      .split('\n')
      .filter((line) => line.startsWith('{'))
      .map((line) => JSON.parse(line))
      .map((frame) => ({ ...frame, ms: frame.t - started }));
    return { drawnMs: firstDrawnFrame(frames).ms, completeMs: frames[frames.length - 1].ms, frames };
  } finally {
    if (app && app.exitCode === null && app.signalCode === null) {
      try {
        process.kill(-app.pid, 'SIGTERM');
      } catch {
        // already gone
      }
      await exited(app);
    }
    await display.stop();
    await rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : Math.round((sorted[middle - 1] + sorted[middle]) / 2);
};
const loads = (values) => values.map((value) => value.toFixed(2)).join(' ');

for (const program of programs) await startOnce(program);

const results = Object.fromEntries(programs.map((program) => [program.name, []]));
const loadBefore = loadavg();
for (let i = 0; i < runs; i++) {
  // In turn, and in the opposite order every second round, so that none
  // always starts on the heels of the same one.
  const order = i % 2 === 0 ? programs : [...programs].reverse();
  for (const program of order) {
    const result = await startOnce(program);
    results[program.name].push(result);
    if (showFrames) {
      for (const frame of result.frames) {
        console.log(`${program.name} run ${i + 1}: ${frame.ms} ms content ${frame.content} mark ${frame.mark}`);
      }
    }
  }
}
const loadAfter = loadavg();

const figures = (name) => {
  const complete = results[name].map((result) => result.completeMs);
  const drawn = results[name].map((result) => result.drawnMs);
  return { complete, drawn, median: median(complete) };
};
const floor = figures('floor');
const bukira = figures('bukira');
const ratio = (name, { median: middle }) =>
  `ratio  ${(middle / floor.median).toFixed(2)} (${name} ${middle} ms / floor ${floor.median} ms)`;
const line = (name, { complete, drawn, median: middle }) =>
  `${name.padEnd(6)} complete ${middle} ms (runs: ${complete.join(', ')}); ` +
  `first drawn ${median(drawn)} ms (runs: ${drawn.join(', ')})`;

const folders = book ? `a copy of ${book}` : 'fresh folders';
console.log(`first screen, ${folders}, ${runs} starts each; load average ${loads(loadBefore)} before, ${loads(loadAfter)} after`);
console.log(line('floor', floor));
console.log(line('bukira', bukira));
if (results.other) console.log(line('other', figures('other')));
console.log(ratio('bukira', bukira));
if (results.other) console.log(ratio('other', figures('other')));
