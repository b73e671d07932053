// Start-up measurements of a running application (Linux /proc): used by
// tools/measure.js, never as a timed test.

import { readFile, readdir, readlink, realpath } from 'node:fs/promises';
import { bukiraBin } from './app.js';
import { scaled } from './bounds.js';
import { firstDrawnFrame } from './screen.js';

const CLOCK_TICKS = 100; // USER_HZ on Linux

async function readOr(path, fallback = '') {
  try {
    return await readFile(path, 'utf8');
  } catch {
    return fallback;
  }
}

// The pid of the executable started for these user folders.
export async function findAppPid(app) {
  const binary = await realpath(bukiraBin);
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if ((await readlink(`/proc/${entry}/exe`)) !== binary) continue;
    } catch {
      continue;
    }
    const environ = await readOr(`/proc/${entry}/environ`);
    if (environ.split('\0').includes(`XDG_DATA_HOME=${app.dataHome}`)) return Number(entry);
  }
  throw new Error('the application process was not found');
}

// Whether process `pid` ends within `bound` ms (scaled): an ended child
// waiting as a zombie for its parent to reap it counts as ended.
export async function processEnds(pid, bound = 20000) {
  const running = async () => {
    const stat = await readOr(`/proc/${pid}/stat`);
    return stat !== '' && stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  };
  for (const end = Date.now() + scaled(bound); Date.now() < end; ) {
    if (!(await running())) return true;
    await new Promise((resolve) => setTimeout(resolve, scaled(50)));
  }
  return !(await running());
}

// The process's start as milliseconds since the epoch: its age from the boot
// clock (/proc/uptime, 10 ms steps) taken from the wall clock read alongside.
async function processStartEpochMs(pid) {
  const stat = await readOr(`/proc/${pid}/stat`);
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const startSeconds = Number(fields[19]) / CLOCK_TICKS;
  const now = Date.now();
  const uptime = Number((await readOr('/proc/uptime')).split(' ')[0]);
  return now - (uptime - startSeconds) * 1000;
}

async function rssKiB(pid) {
  const status = await readOr(`/proc/${pid}/status`);
  const match = /VmRSS:\s+(\d+) kB/.exec(status);
  return match ? Number(match[1]) : 0;
}

async function childPids(pid) {
  const children = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const status = await readOr(`/proc/${entry}/status`);
    if (new RegExp(`^PPid:\\s+${pid}$`, 'm').test(status)) children.push(Number(entry));
  }
  return children;
}

/**
 * Measures a freshly started application:
 *   firstPaintMs   process start to the page's first contentful paint
 *   windowMs       process start to the window's first frame on the screen
 *   screenMs       process start to the first frame on the screen that shows
 *                  the page's content (logo and text)
 *   rssKiB         resident memory of the application process
 *   webRssKiB      resident memory of its WebKit helper processes (web page, network)
 * windowMs and screenMs need the frames of watchScreen() (harness/screen.js)
 * watched from before the start; without them they are null.
 */
export async function measureStartup(app, frames = null) {
  const pid = await findAppPid(app);
  const paint = await app.driver.wait(
    () =>
      app.driver.executeScript(`
        const paint = performance.getEntriesByName('first-contentful-paint')[0];
        return paint ? performance.timeOrigin + paint.startTime : null;`),
    scaled(10000),
    'the page reported no first contentful paint',
  );
  const started = await processStartEpochMs(pid);
  let webRss = 0;
  for (const child of await childPids(pid)) webRss += await rssKiB(child);
  const seen = frames ? await frames : [];
  const shown = seen.find((frame) => frame.content > 0 || frame.light > 0);
  const drawn = firstDrawnFrame(seen);
  const since = (frame) => (frame ? Math.round(frame.t - started) : null);
  return {
    pid,
    firstPaintMs: Math.round(paint - started),
    windowMs: since(shown),
    screenMs: since(drawn),
    rssKiB: await rssKiB(pid),
    webRssKiB: webRss,
  };
}
