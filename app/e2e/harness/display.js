// An X display of its own for one application: the harness starts one for
// every application whose test gives none, and the screen tests watch theirs.

import { spawn } from 'node:child_process';
import { setPriority } from 'node:os';

// The display and the probe are the instruments: on a busy machine they run
// ahead of the application (where the system allows it), so that the
// display draws each frame as it comes and the probe sees it before the next
// one replaces it.
export function ahead(child) {
  if (!child.pid) return; // not started: its error says why
  try {
    setPriority(child.pid, -10);
  } catch {
    // not allowed here: they run as the rest do
  }
}

// Every display server started here, so that none outlives the test process.
const servers = new Set();
process.on('exit', () => {
  for (const server of servers) server.kill('SIGKILL');
});

// A display of its own, so that no other test's window covers this one's.
// Resolves with { display: ':N', stop() }.
export function startDisplay() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    servers.add(server);
    server.once('exit', () => servers.delete(server));
    ahead(server);
    let number = '';
    let errors = '';
    server.stderr.on('data', (chunk) => {
      errors = (errors + chunk).slice(-4096);
    });
    server.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (!number.includes('\n')) return;
      resolve({
        display: `:${number.trim()}`,
        stop: () =>
          new Promise((done) => {
            if (server.exitCode !== null) return done();
            server.once('exit', () => done());
            server.kill('SIGTERM');
          }),
      });
    });
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error(`Xvfb ended with ${code} before it named its display\n${errors}`)));
  });
}
