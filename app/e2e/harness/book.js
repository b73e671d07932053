// The book as an owner's backup copy holds it. Once the application has
// ended, its data folder holds project_kestro.db without the log (-wal) and
// its index (-shm), and a copy of that one file, alone in a folder of its
// own, is the whole book: read through bukira-call (built beside the
// executable), which opens a data folder as the application does.

import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { copyFile, mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { bukiraBin } from './app.js';
import { scaled } from './bounds.js';

const BOOK = 'project_kestro.db';
const bookFolder = (app) => path.join(app.dataHome, 'com.bukira.app');

// The book's companions that are beside it in the application's data folder.
export function bookCompanions(app) {
  return [`${BOOK}-wal`, `${BOOK}-shm`].filter((name) => existsSync(path.join(bookFolder(app), name)));
}

// What the window kept of the page's storage (page-storage.json), as an
// object of key to value; empty when nothing was kept.
export async function keptPageStorage(app) {
  const file = path.join(bookFolder(app), 'page-storage.json');
  return existsSync(file) ? JSON.parse(await readFile(file, 'utf8')) : {};
}

// The value command `cmd` answers on a copy of the book's one file.
export async function callOnCopyOfBook(app, cmd, args = {}) {
  const root = await mkdtemp(path.join(tmpdir(), 'bukira-book-copy-'));
  try {
    const folder = path.join(root, 'com.bukira.app');
    await mkdir(folder);
    await copyFile(path.join(bookFolder(app), BOOK), path.join(folder, BOOK));
    const call = path.join(path.dirname(bukiraBin), 'bukira-call');
    const { stdout } = await promisify(execFile)(call, ['--data-dir', folder, cmd, JSON.stringify(args)], {
      timeout: scaled(30000),
      maxBuffer: 64 * 1024 * 1024,
    });
    return JSON.parse(stdout);
  } finally {
    await rm(root, { recursive: true, force: true });
  }
}
