// The start-up benchmark (make bench) runs to its end: one start of each
// program, its three figure lines printed. Its figures are not looked at.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { repoRoot, scaled } from '../harness/index.js';

test('the start-up benchmark measures both programs and their ratio', { timeout: 180000 }, async () => {
  const { stdout } = await promisify(execFile)(process.execPath, [path.join(repoRoot, 'app/e2e/tools/startup-bench.js')], {
    env: { ...process.env, STARTUP_RUNS: '1' },
    timeout: scaled(170000),
  });
  assert.match(stdout, /^first screen, fresh folders, 1 starts each; load average /m);
  assert.match(stdout, /^floor {2}complete \d+ ms \(runs: \d+\); first drawn \d+ ms/m);
  assert.match(stdout, /^bukira complete \d+ ms \(runs: \d+\); first drawn \d+ ms/m);
  assert.match(stdout, /^ratio {2}\d+\.\d\d \(bukira \d+ ms \/ floor \d+ ms\)$/m);
});
