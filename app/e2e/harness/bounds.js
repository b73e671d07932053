// How long the run's bounds are. A bound is there to stop a run that hangs,
// never to measure speed (the benchmarks do that): on a machine with fewer
// cores than the run keeps busy, or one busy with other work, everything
// takes longer, and every bound grows with it by one factor. The bounds of
// the helpers' waits, of each WebDriver command, of the tests and suites
// (harness/scaled-timeouts.js) and of the whole run (tools/run-tests.js) are
// all written for an idle machine and scaled here.
//
// BUKIRA_E2E_TIME_SCALE gives the factor; by default it is the run's busy
// processes over the cores it may use, and never below 1.

import { availableParallelism } from 'node:os';

// Four test files at a time, each with a window (its user interface and web
// processes busy at once) and a driver: about eight processes at work.
const BUSY_PROCESSES = 8;

function timeScale() {
  const given = Number.parseFloat(process.env.BUKIRA_E2E_TIME_SCALE ?? '');
  if (Number.isFinite(given) && given > 0) return given;
  // The cores this process may run on: `taskset` narrows them.
  return Math.max(1, BUSY_PROCESSES / availableParallelism());
}

export const TIME_SCALE = timeScale();

// A bound written for an idle machine, in milliseconds, as this machine needs it.
export const scaled = (ms) => Math.round(ms * TIME_SCALE);
