// What reaches the screen: a private X display for one application, and the
// screen probe (bukira-screen-probe) that reports what that display shows of
// the window, frame by frame. A page's paint event says when the page drew,
// not when its pixels were on the screen; these say the latter.

import { spawn } from 'node:child_process';
import { mkdir, mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { bukiraBin } from './app.js';
import { scaled } from './bounds.js';
import { ahead } from './display.js';

export { startDisplay } from './display.js';

// For a start without the driver, as a user starts the application: fresh
// user folders and the environment of a desktop session on `display`, with
// no accessibility bridge in the window process and none of the developer's
// own Bukira settings. Resolves with { root (the folders' parent, removed by
// the caller), env }.
export async function freshDesktopSession(display) {
  const root = await mkdtemp(path.join(tmpdir(), 'bukira-session-'));
  const [home, data, config, cache] = ['home', 'data', 'config', 'cache'].map((name) => path.join(root, name));
  await Promise.all([home, data, config, cache].map((dir) => mkdir(dir)));
  const env = { ...process.env };
  for (const name of Object.keys(env)) if (name.startsWith('BUKIRA_') || name === 'KESTRO_API_URL') delete env[name];
  Object.assign(env, {
    DISPLAY: display,
    NO_AT_BRIDGE: '1',
    HOME: home,
    XDG_DATA_HOME: data,
    XDG_CONFIG_HOME: config,
    XDG_CACHE_HOME: cache,
  });
  return { root, env };
}

// Beside the executable under test, unless BUKIRA_SCREEN_PROBE names it.
export function probeBin() {
  return process.env.BUKIRA_SCREEN_PROBE ?? path.join(path.dirname(bukiraBin), 'bukira-screen-probe');
}

// Asks the largest window on `display` to close, as a window manager's close
// button (or its menu's "Close") does; resolves once it has been asked.
export function closeWindow(display) {
  return new Promise((resolve, reject) => {
    const probe = spawn(probeBin(), ['--close'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
    probe.once('error', reject);
    probe.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`no window to close on ${display}`))));
  });
}

/**
 * Watches `display` until the largest window there shows content (and, with
 * `mark` (RRGGBB), pixels of that colour), or the time is up. Resolves with
 * the frames that differed from the one before: { t (epoch ms), width,
 * height, content (pixels unlike the background), light (pixels light in
 * every channel), mark (pixels of the mark's colour) }.
 */
export function watchScreen(display, { timeoutMs = 30000, intervalMs = 250, mark } = {}) {
  const options = ['--timeout-ms', String(scaled(timeoutMs)), '--interval-ms', String(intervalMs)];
  if (mark) options.push('--mark', mark);
  const probe = spawn(probeBin(), options, {
    env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  ahead(probe);
  let out = '';
  let errors = '';
  probe.stdout.on('data', (chunk) => {
    out += chunk;
  });
  probe.stderr.on('data', (chunk) => {
    errors += chunk;
  });
  const frames = new Promise((resolve, reject) => {
    probe.once('error', reject);
    probe.once('exit', (code) => {
      if (code === 2) return reject(new Error(`the screen probe could not watch ${display}: ${errors.trim()}`));
      resolve(
        out
          .split('\n')
          .filter((line) => line.trim())
          .map((line) => JSON.parse(line)),
      );
    });
  });
  return { frames, stop: () => probe.kill('SIGTERM') };
}

// The first frame showing a drawn screen (at least `pixels` pixels unlike
// the background), or null.
export function firstDrawnFrame(frames, pixels = 400) {
  return frames.find((frame) => frame.content >= pixels) ?? null;
}

// The frames up to and including the first drawn one in which most of the
// window was light: a light flash, when the theme is dark.
export function lightFramesUntilDrawn(frames, pixels = 400) {
  const drawn = frames.findIndex((frame) => frame.content >= pixels);
  const before = drawn === -1 ? frames : frames.slice(0, drawn + 1);
  return before.filter((frame) => frame.light > (frame.width * frame.height) / 2);
}
