// The window's benchmark (make bench) runs to its end: once, on a small book
// that bukira_bench makes, its figure lines printed. Its figures are not
// looked at.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { repoRoot, scaled } from '../harness/index.js';

test('the window benchmark measures the export, the report, and the full push and pull beside the runner', { timeout: 280000 }, async () => {
  const { stdout } = await promisify(execFile)(process.execPath, [path.join(repoRoot, 'app/e2e/tools/window-bench.js')], {
    env: { ...process.env, WINDOW_RUNS: '1', BUKIRA_BENCH_QUICK: '1', WINDOW_BOOK: '', WINDOW_RUNNER: '' },
    timeout: scaled(270000),
  });
  assert.match(stdout, /^the window on a \d+-record book, 1 runs each; load average /m);
  assert.match(stdout, /^ {2}whole-book export +\d+ ms .*version answered within \d+ ms at worst .*; runner \d+ ms, ratio/m);
  assert.match(stdout, /^ {2}cash ledger of three years +\d+ ms .*version answered within \d+ ms at worst/m);
  for (const operation of ['full push \\(Sync Ulang Semua Data\\)', 'full pull \\(Tarik Data dari Cloud\\)']) {
    assert.match(stdout, new RegExp(`^ {2}${operation} +\\d+ ms .*; the page stalled \\d+ ms at worst .*; transfer \\d+ ms .*; runner \\d+ ms, ratio`, 'm'));
  }
  assert.doesNotMatch(stdout, /entries missing/);
});
