// Loaded before every test file (`node --import`, tools/run-tests.js): the
// timeouts that tests and suites give themselves are scaled as every other
// bound of the run is (harness/bounds.js), so that a test file keeps writing
// `describe('...', { timeout: 180000 }, ...)` for an idle machine and
// `import { describe, test } from 'node:test'` as usual.

import { createRequire, syncBuiltinESMExports } from 'node:module';
import { scaled } from './bounds.js';

const testing = createRequire(import.meta.url)('node:test');

// The same function with the `timeout` of its options scaled; its own
// members (`skip`, `todo`, `only`) are kept.
function scaling(original) {
  const wrapped = function (...args) {
    const at = args.findIndex((arg) => arg !== null && typeof arg === 'object');
    if (at !== -1 && Number.isFinite(args[at].timeout)) args[at] = { ...args[at], timeout: scaled(args[at].timeout) };
    return original.apply(this, args);
  };
  return Object.assign(wrapped, original);
}

for (const name of ['describe', 'suite', 'it', 'test']) testing[name] = scaling(testing[name]);
// `import { test } from 'node:test'` reads these members from now on.
syncBuiltinESMExports();
