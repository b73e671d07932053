// Start-up figures of the real executable (npm run measure): executable size,
// embedded asset size, process start to the window's first frame, to the
// page's first paint and to the first frame showing the page on the screen
// (each start on a display of its own, watched by the screen probe), and
// resident memory after start. A measurement, not a test: it asserts nothing.
//
//   BUKIRA_BIN=... MEASURE_RUNS=5 npm --prefix app/e2e run measure

import { execFileSync } from 'node:child_process';
import { readdir, readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { bukiraBin, measureStartup, repoRoot, startApp, startDisplay, watchScreen } from '../harness/index.js';

const runs = Number(process.env.MEASURE_RUNS ?? 5);

async function filesUnder(dir) {
  const out = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...(await filesUnder(full)));
    else out.push(full);
  }
  return out;
}

// The same compression as the build's embedder: brotli quality 11, 22-bit window.
async function embeddedSize() {
  let packed = 0;
  let unpacked = 0;
  for (const file of await filesUnder(path.join(repoRoot, 'app/dist'))) {
    const bytes = await readFile(file);
    unpacked += bytes.length;
    packed += brotliCompressSync(bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
    }).length;
  }
  return { packed, unpacked };
}

function loadedSize(binary) {
  try {
    const [, line] = execFileSync('size', [binary], { encoding: 'utf8' }).trim().split('\n');
    const [text, data, bss] = line.trim().split(/\s+/).map(Number);
    return text + data + bss;
  } catch {
    return null;
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MiB`;

// Each run has a display of its own, watched from before the start.
const cold = [];
const warm = [];
for (let i = 0; i < runs; i++) {
  const display = await startDisplay();
  let app = null;
  try {
    let watch = watchScreen(display.display);
    app = await startApp({ env: { DISPLAY: display.display } });
    cold.push(await measureStartup(app, watch.frames));
    await app.driver.quit();
    watch = watchScreen(display.display);
    await app.open();
    warm.push(await measureStartup(app, watch.frames));
  } finally {
    if (app) await app.stop();
    await display.stop();
  }
}

const executable = (await stat(bukiraBin)).size;
const loaded = loadedSize(bukiraBin);
const assets = await embeddedSize();
const figure = (samples, key) =>
  `${median(samples.map((s) => s[key]))} ms (runs: ${samples.map((s) => s[key]).join(', ')})`;
const report = (label, samples) =>
  `${label}: window on the screen ${figure(samples, 'windowMs')}, ` +
  `first paint ${figure(samples, 'firstPaintMs')}, ` +
  `first screen on the screen ${figure(samples, 'screenMs')}, ` +
  `resident ${mib(median(samples.map((s) => s.rssKiB)) * 1024)} in the application process, ` +
  `${mib(median(samples.map((s) => s.webRssKiB)) * 1024)} in its WebKit helper processes`;

console.log(`executable: ${bukiraBin}: ${mib(executable)} on disk${loaded ? `, ${mib(loaded)} loaded (text + data + bss)` : ''}`);
console.log(`embedded front-end: ${assets.packed} compressed bytes for ${assets.unpacked} bytes of files`);
console.log(report('fresh folders', cold));
console.log(report('second start', warm));
