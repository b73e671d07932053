// `npm test`: the end-to-end tests on an X display and a D-Bus session of
// their own, four files at a time. The test files given (`npm test --
// tests/bridge.test.js`) are passed on; without any, every one runs.
//
// Every bound is scaled to the machine (harness/bounds.js): the default
// timeout of a test and of a test file (5 minutes on an idle machine), the
// timeouts that tests and suites give themselves (harness/scaled-timeouts.js,
// loaded into every test file) and the whole run's (20 minutes), past which
// `timeout` ends it (and kills it 30 s later).

import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { scaled, TIME_SCALE } from '../harness/bounds.js';

const preload = fileURLToPath(new URL('../harness/scaled-timeouts.js', import.meta.url));
const runSeconds = Math.ceil(scaled(20 * 60 * 1000) / 1000);
const graceSeconds = Math.ceil(scaled(30 * 1000) / 1000);

const command = [
  'timeout', `--kill-after=${graceSeconds}s`, `${runSeconds}s`,
  'dbus-run-session', '--',
  'xvfb-run', '-a', '-s', '-screen 0 1920x1080x24 -noreset',
  process.execPath, '--import', preload,
  '--test', '--test-concurrency=4', '--test-force-exit', `--test-timeout=${scaled(5 * 60 * 1000)}`,
  ...process.argv.slice(2),
];

if (TIME_SCALE !== 1) process.stdout.write(`# bounds scaled by ${TIME_SCALE.toFixed(2)} for this machine\n`);
// The test files read the same factor, whatever cores they find.
const run = spawn(command[0], command.slice(1), {
  stdio: 'inherit',
  env: { ...process.env, BUKIRA_E2E_TIME_SCALE: String(TIME_SCALE) },
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => run.kill(signal));
run.on('exit', (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
