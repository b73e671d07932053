// Files in the real window: the page's commands read and write only the
// files the user chose in the window's dialogs, and never the book itself.
// The dialogs are answered by the harness through the window's own dialog
// handling, so each path reaches the commands exactly as a person's choice.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { answerDialogs, pagePerTest } from '../harness/index.js';

const REFUSED = 'Akses berkas ditolak: pilih berkas melalui dialog.';
const BOOK_FOLDER = 'File tidak boleh disimpan di folder data Bukira. Pilih folder lain.';
const BOOK_UNREAD = 'Gagal baca file: folder data Bukira tidak boleh dibaca';

const page = pagePerTest();

const invoke = (cmd, args) => page.app.invoke(cmd, args);
const openDialog = () =>
  invoke('plugin:dialog|open', { filters: [{ name: 'Teks', extensions: ['txt'] }], multiple: false, directory: false });
const saveDialog = (name) => invoke('plugin:dialog|save', { defaultPath: name, filters: [{ name: 'CSV', extensions: ['csv'] }] });

describe('files the user chose', { timeout: 240000 }, () => {
  test('a file is read only after the open dialog returned it', async () => {
    const note = join(page.app.dirs.root, 'catatan.txt');
    writeFileSync(note, 'Stok gudang: 12 karung');

    for (const [cmd, args] of [
      ['read_file_text', { path: note }],
      ['read_file_bytes', { path: note }],
      ['read_file_text', { path: '/proc/self/environ' }],
    ]) {
      assert.deepEqual(await invoke(cmd, args), { ok: false, error: REFUSED }, `${cmd} ${args.path}`);
    }

    await answerDialogs(page.driver, { open: note });
    assert.deepEqual(await openDialog(), { ok: true, value: note });
    assert.deepEqual(await invoke('read_file_text', { path: note }), { ok: true, value: 'Stok gudang: 12 karung' });
    assert.deepEqual(await invoke('read_file_bytes', { path: note }), {
      ok: true,
      value: [...Buffer.from('Stok gudang: 12 karung')],
    });

    // The chosen file is not a key to its neighbours, nor to writing it.
    writeFileSync(join(page.app.dirs.root, 'rahasia.txt'), 'kunci');
    const database = join(page.app.dirs.dataHome, 'com.bukira.app', 'project_kestro.db');
    for (const path of [`${note}.bak`, `${page.app.dirs.home}/../rahasia.txt`, database]) {
      assert.deepEqual(await invoke('read_file_bytes', { path }), { ok: false, error: REFUSED }, path);
    }
    const organization = await page.call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
    const input = { organization_id: organization.id, start_date: '2026-01-01', end_date: '2026-01-31', file_path: note };
    assert.deepEqual(await invoke('export_trial_balance_csv', { input }), { ok: false, error: REFUSED });
    assert.equal(readFileSync(note, 'utf8'), 'Stok gudang: 12 karung');
  });

  test('an export is written only where the save dialog said, in either form of its input', async () => {
    const organization = await page.openMainLayout();
    const target = join(page.app.dirs.root, 'neraca.csv');
    const input = { organization_id: organization.id, as_of_date: '2026-01-31', file_path: target };

    for (const args of [{ input }, { input: [organization.id, '2026-01-31', target] }]) {
      assert.deepEqual(await invoke('export_balance_sheet_csv', args), { ok: false, error: REFUSED });
    }
    assert.equal(existsSync(target), false);

    await answerDialogs(page.driver, { save: target });
    assert.deepEqual(await saveDialog('laporan-balance.csv'), { ok: true, value: target });
    assert.deepEqual(await invoke('export_balance_sheet_csv', { input }), { ok: true, value: target });
    assert.equal(readFileSync(target, 'utf8'), 'Neraca\nPer: 2026-01-31\n\nKode,Nama Akun,Tipe,Saldo\n');
    // The path the dialog returned, not one next to it.
    const beside = { ...input, file_path: join(page.app.dirs.root, 'lain.csv') };
    assert.deepEqual(await invoke('export_balance_sheet_csv', { input: beside }), { ok: false, error: REFUSED });
  });

  test('the book itself is no export target, even when a save dialog named it', async () => {
    const organization = await page.openMainLayout();
    const database = join(page.app.dirs.dataHome, 'com.bukira.app', 'project_kestro.db');

    await answerDialogs(page.driver, { save: database });
    assert.deepEqual(await saveDialog('laporan-balance.csv'), { ok: true, value: database });
    const input = { organization_id: organization.id, as_of_date: '2026-01-31', file_path: database };
    assert.deepEqual(await invoke('export_balance_sheet_csv', { input }), { ok: false, error: BOOK_FOLDER });
    assert.deepEqual(
      await invoke('export_report_pdf', {
        input: {
          organization_id: organization.id,
          report_type: 'balance_sheet',
          start_date: '2026-01-01',
          end_date: '2026-01-31',
          file_path: database,
          organization_name: 'Toko Uji',
        },
      }),
      { ok: false, error: BOOK_FOLDER },
    );

    assert.equal(readFileSync(database).subarray(0, 16).toString('latin1'), 'SQLite format 3\0');
    await page.reload();
    assert.deepEqual(await page.call('get_organization'), organization);
  });

  test('the book itself is never read, even when an open dialog returned it', async () => {
    await page.openMainLayout();
    const database = join(page.app.dirs.dataHome, 'com.bukira.app', 'project_kestro.db');

    await answerDialogs(page.driver, { open: database });
    assert.deepEqual(await openDialog(), { ok: true, value: database });
    for (const cmd of ['read_file_bytes', 'read_file_text']) {
      assert.deepEqual(await invoke(cmd, { path: database }), { ok: false, error: BOOK_UNREAD }, cmd);
    }
  });
});
