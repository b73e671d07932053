// Today is the calendar day of the computer's own time zone. The window runs
// in a zone whose day is not UTC's at the moment (TZ, as a user's machine
// sets it): its page sees that zone, its forms propose that day, and the books
// store it, for a date typed by no one (the form's) and for one the engine
// picks itself (a void's reversal). Time stamps stay UTC.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, appsPerTest, pageHelpers } from '../harness/index.js';

const apps = appsPerTest();
const page = pageHelpers(() => apps.app);
const { call, choose, click, clickInRow, find, findText, goTo, rowCells, typeInto } = page;

// A zone whose day differs from UTC's now and for at least an hour on,
// whenever the test runs: 14 hours east from 11:00 UTC (its day begins at
// 10:00 UTC), 12 hours west before then (its day ends at 12:00 UTC). The
// offset is what the page's Date reports for it.
function zoneWithAnotherDay(now) {
  return now.getUTCHours() >= 11
    ? { zone: 'Pacific/Kiritimati', offset: -14 * 60 }
    : { zone: 'Etc/GMT+12', offset: 12 * 60 };
}

// The calendar day in `zone` at `now`, `days` calendar days on.
function dayIn(zone, now, days = 0) {
  const [year, month, day] = new Intl.DateTimeFormat('en-CA', { timeZone: zone }).format(now).split('-').map(Number);
  return new Date(Date.UTC(year, month - 1, day + days)).toISOString().slice(0, 10);
}

async function fieldValue(css) {
  return (await find(css)).getAttribute('value');
}

const journalRow = (number) => By.css(`tr[data-entry-number="${number}"]`);

describe('today where the book is kept', { timeout: 180000 }, () => {
  test("the forms propose, and the books store, the day of the computer's time zone, not UTC's", async () => {
    const now = new Date();
    const { zone, offset } = zoneWithAnotherDay(now);
    const today = dayIn(zone, now);
    assert.notEqual(today, now.toISOString().slice(0, 10), `${zone} should be on another day than UTC`);

    await apps.start({ env: { TZ: zone } });
    const organization = await page.openMainLayout();
    // The page runs in the web process, which has the zone too.
    assert.deepEqual(
      await page.driver.executeScript('return [Intl.DateTimeFormat().resolvedOptions().timeZone, new Date().getTimezoneOffset()]'),
      [zone, offset],
    );

    // A journal entry saved as its form proposes it.
    const accounts = await call('list_accounts', { organizationId: organization.id });
    const option = (code) => {
      const account = accounts.find((a) => a.code === code);
      return `${account.code} — ${account.name}`;
    };
    await goTo('Jurnal Umum');
    await click('+ Buat Jurnal Pertama');
    assert.equal(await fieldValue('#journal-date'), today);
    await typeInto('#journal-description', 'Setoran modal');
    await choose('select[aria-label="Akun baris 1"]', option('1-1000'));
    await typeInto('[aria-label="Debit baris 1"]', '1.500.000');
    await choose('select[aria-label="Akun baris 2"]', option('3-1000'));
    await typeInto('[aria-label="Kredit baris 2"]', '1.500.000');
    await findText('✓ Seimbang');
    await click('Simpan Jurnal');
    assert.equal((await rowCells(journalRow(1)))[1], today);

    // Its void: the reversal is dated by the engine's own clock.
    await answerDialogs(page.driver, { message: true });
    await clickInRow(journalRow(1), 'button[title="Batalkan"]');
    assert.equal((await rowCells(journalRow(2)))[1], today);
    const [reversal, entry] = await call('list_journal_entries', { organizationId: organization.id });
    assert.deepEqual(
      [entry.date, entry.source_type, reversal.date, reversal.source_type],
      [today, 'voided', today, 'reversal'],
    );
    assert.match(reversal.created_at, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?\+00:00$/);
    const stamped = Date.parse(reversal.created_at);
    assert.ok(now.getTime() <= stamped && stamped <= Date.now(), `${reversal.created_at} is not the time of the void`);

    // An invoice's date and its due date thirty days on.
    await goTo('Penjualan');
    await click('+ Buat Faktur');
    assert.deepEqual([await fieldValue('#invoice-date'), await fieldValue('#invoice-due')], [today, dayIn(zone, now, 30)]);
  });
});
