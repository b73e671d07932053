// The screens of the core and the general journal in the real window: set-up
// from the first start, journal entries, voids, month closing, recurring
// expenses, the activity log and the deletion of the organisation. Every test
// starts the application on fresh folders.
//
// The native Yes/No box of the dialog plug-in cannot be clicked through
// WebDriver; the harness's `answerDialogs` has the window answer it instead
// and records each question. The page's alerts are closed by the window and
// read by `expectAlert`.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, cells, dialogCalls, MONTH_NAMES, pagePerTest, retryStale } from '../harness/index.js';

const page = pagePerTest();
const { button, call, choose, click, clickInRow, expectAlert, find, findText, goTo, rowCells, rowWith, setValue, signUpAndSetUp, typeInto } = page;

const answerQuestions = (answer) => answerDialogs(page.driver, { message: answer });

const questions = async () => (await dialogCalls(page.driver)).map((call) => call.args);

// The first day of the current month and today as the page's local calendar
// has them (the closing screen's and recurring form's defaults, and the back
// end's "today").
function pageDates() {
  return page.driver.executeScript(`
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return {
      year: now.getFullYear(),
      month: now.getMonth() + 1,
      monthStart: now.getFullYear() + '-' + two(now.getMonth() + 1) + '-01',
      today: now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate()),
    };`);
}

const accountOption = (accounts, code) => {
  const account = accounts.find((a) => a.code === code);
  return `${account.code} — ${account.name}`;
};

// The journal's row of an entry number.
const journalRow = (number) => By.css(`tr[data-entry-number="${number}"]`);

// --- tests -----------------------------------------------------------------

describe('screens of the core and the journal', { timeout: 180000 }, () => {
  test('first start leads through offline sign-in, the gate and the wizard to the dashboard', async () => {
    await findText('Masuk', 'button');
    await page.fillRegistration({ name: 'Ani Wijaya', email: 'ani@tokosejahtera.id', password: 'rahasia-123' });
    await page.submitSignIn();

    // No organisation and no cloud service: the gate hands over to the wizard.
    await findText('Selamat Datang di Bukira! 👋', 'h1');
    assert.equal(await (await button('Lanjut')).isEnabled(), false);
    await typeInto('#onboarding-name', 'Toko "Sejahtera"');
    await click('Lanjut');
    assert.equal(await (await button('Lanjut')).isEnabled(), false);
    await (await findText('Perdagangan', 'strong')).click();
    await click('Lanjut');
    await findText('📁 Aset (Kas, Bank, Piutang, Persediaan)');
    await findText('Toko "Sejahtera"', 'strong');
    await click('Mulai Menggunakan');

    const active = await find('.nav-item[aria-current="page"]');
    assert.equal(await active.getText(), 'Dashboard');
    const organization = await call('get_organization');
    assert.equal(organization.name, 'Toko "Sejahtera"');
    assert.equal(organization.business_type, 'dagang');

    await goTo('Daftar Akun');
    await findText('Struktur akun keuangan usaha Anda (20 akun)', 'p');
    await goTo('Pengaturan');
    await findText('dagang · IDR');
  });

  test('a balanced entry is posted and listed; an unbalanced one is refused', async () => {
    await signUpAndSetUp();
    const organization = await call('get_organization');
    const accounts = await call('list_accounts', { organizationId: organization.id });
    await goTo('Jurnal Umum');
    await click('+ Buat Jurnal Pertama');

    await typeInto('#journal-description', 'Beli perlengkapan <kantor>');
    await choose('select[aria-label="Akun baris 1"]', accountOption(accounts, '5-1003'));
    await typeInto('#debit-1', '100.000');
    await choose('select[aria-label="Akun baris 2"]', accountOption(accounts, '1-1000'));
    await typeInto('#credit-2', '99000');
    await findText('✕ Selisih: Rp 1.000');
    assert.equal(await (await button('Simpan Jurnal')).isEnabled(), false);
    await typeInto('#credit-2', '100000');
    await findText('✓ Seimbang');
    await click('Simpan Jurnal');

    // Cash had nothing, so the back end warns; the entry is kept.
    await expectAlert('⚠️ Peringatan:\nSaldo Kas (1-1000) menjadi negatif: Rp -100000\n\nJurnal tetap tersimpan.');
    const [number, date, description, debit, credit] = await rowCells(journalRow(1));
    assert.deepEqual([number, description, debit, credit], ['#1', 'Beli perlengkapan <kantor>', '100.000', '100.000']);
    assert.match(date, /^\d{4}-\d{2}-\d{2}$/);
    await findText('1 entri jurnal tercatat', 'p');

    // Balanced only through a line without an account: the back end refuses
    // and the form keeps what was typed.
    await click('+ Jurnal Baru');
    await typeInto('#journal-description', 'Setoran modal');
    await choose('select[aria-label="Akun baris 1"]', accountOption(accounts, '1-1000'));
    await typeInto('[aria-label="Debit baris 1"]', '500000');
    await typeInto('[aria-label="Kredit baris 2"]', '500000');
    await findText('✓ Seimbang');
    await click('Simpan Jurnal');
    await expectAlert('Gagal menyimpan: Debit dan kredit tidak seimbang');
    assert.equal(await (await find('#journal-description')).getAttribute('value'), 'Setoran modal');
    assert.equal(await (await find('[aria-label="Debit baris 1"]')).getAttribute('value'), '500.000');
    const entries = await call('list_journal_entries', { organizationId: organization.id });
    assert.equal(entries.length, 1);
  });

  test('voiding marks the entry BATAL and lists its reversal', async () => {
    const organization = await signUpAndSetUp();
    const { today } = await pageDates();
    await page.postEntry(organization, {
      date: today,
      description: 'Bayar listrik',
      debit: '5-1002',
      credit: '1-1000',
      amount: 250000,
    });

    await goTo('Jurnal Umum');
    await answerQuestions(true);
    await clickInRow(journalRow(1), 'button[title="Batalkan"]');

    const reversal = await rowCells(journalRow(2));
    assert.deepEqual(reversal.slice(2, 5), ['[KOREKSI] Pembatalan: Bayar listrik', '250.000', '250.000']);
    const voided = await rowWith(journalRow(1));
    await page.waitFor(async () => (await voided.getText()).includes('BATAL'));
    assert.match(await voided.getText(), /\[BATAL\] Bayar listrik/);
    assert.equal((await voided.findElements(By.css('button[title="Batalkan"]'))).length, 0);
    assert.deepEqual(await questions(), [
      {
        message:
          'Batalkan jurnal #1 "Bayar listrik"?\n\nJurnal akan ditandai BATAL dan dibuat jurnal koreksi otomatis (reversal).\n\nAudit trail tetap tersimpan.',
        title: 'Batalkan Jurnal',
        kind: 'warning',
        buttons: 'YesNo',
      },
    ]);
    // No cloud account is signed in: nothing waits to be pushed.
    assert.equal(await page.driver.executeScript("return localStorage.getItem('bukira-sync-queue')"), null);

    // The reversal itself cannot be voided.
    await clickInRow(journalRow(2), 'button[title="Batalkan"]');
    await expectAlert('Gagal: Jurnal koreksi tidak dapat dibatalkan lagi.');
  });

  test('a month is closed only after it ends, and then refuses voids inside it until it is unlocked', async () => {
    const organization = await signUpAndSetUp();
    const { year, month, today } = await pageDates();
    // The month before today's: it has ended.
    const [todayYear, todayMonth] = today.split('-').map(Number);
    const past = todayMonth === 1 ? { year: todayYear - 1, month: 12 } : { year: todayYear, month: todayMonth - 1 };
    const two = (n) => String(n).padStart(2, '0');
    const periodStart = `${past.year}-${two(past.month)}-01`;
    const periodEnd = `${past.year}-${two(past.month)}-${two(new Date(Date.UTC(past.year, past.month, 0)).getUTCDate())}`;
    await page.postEntry(organization, {
      date: periodStart,
      description: 'Modal awal',
      debit: '1-1000',
      credit: '3-1000',
      amount: 10000000,
    });
    const label = `${MONTH_NAMES[past.month - 1]} ${past.year}`;
    const showPastMonth = async () => {
      await choose('#closing-month', MONTH_NAMES[past.month - 1]);
      await typeInto('#closing-year', String(past.year));
      await findText('1 transaksi tercatat', 'span');
    };

    // The screen opens on the running month, which cannot be closed yet.
    const next = month === 12 ? { year: year + 1, month: 1 } : { year, month: month + 1 };
    await goTo('Tutup Buku');
    await findText(`Periode ini baru dapat ditutup mulai 1 ${MONTH_NAMES[next.month - 1]} ${next.year}.`, 'p');
    assert.deepEqual(await page.driver.findElements(By.xpath("//button[contains(., 'Tutup Periode')]")), []);

    await showPastMonth();
    await answerQuestions(true);
    await click(`Tutup Periode ${label}`);
    await findText(`✓ Periode ${label} sudah ditutup`);
    await findText('Periode ini sudah ditutup', 'span');
    assert.deepEqual((await questions())[0], {
      message: `Anda akan menutup periode ${label}.\n\nSetelah ditutup, transaksi pada periode ini tidak bisa diubah lagi.\n\nLanjutkan?`,
      title: 'Tutup Periode',
      kind: 'warning',
      buttons: 'YesNo',
    });

    await goTo('Jurnal Umum');
    await answerQuestions(true);
    await clickInRow(journalRow(1), 'button[title="Batalkan"]');
    await expectAlert('Gagal: Tidak bisa membatalkan jurnal pada periode yang sudah ditutup.');
    assert.equal((await call('list_journal_entries', { organizationId: organization.id })).length, 1);

    // No screen reopens a month; the command does.
    assert.equal(
      await call('unlock_period', { organizationId: organization.id, periodStart, periodEnd }),
      'Periode berhasil dibuka kembali',
    );
    await clickInRow(journalRow(1), 'button[title="Batalkan"]');
    await rowWith(journalRow(2));
    assert.match(await retryStale(async () => (await rowWith(journalRow(1))).getText()), /\[BATAL\] Modal awal/);

    await goTo('Tutup Buku');
    await showPastMonth();
    await button(`Tutup Periode ${label}`);
  });

  test('a recurring expense is processed into the journal', async () => {
    await signUpAndSetUp();
    const { today } = await pageDates();
    const start = `${today.slice(0, 8)}01`;
    await goTo('Berulang');
    await findText('Belum ada transaksi berulang', 'h3');
    await (await find('.empty-state button.btn-primary')).click();

    await choose('#scheduled-account', 'Beban Listrik');
    await typeInto('#scheduled-amount', '1500000');
    await typeInto('#scheduled-description', 'Listrik kantor');
    await choose('#scheduled-day', 'Tanggal 28');
    await setValue('#scheduled-start', start);
    assert.equal((await (await find('#scheduled-day')).findElements(By.css('option'))).length, 28);
    await click('Simpan Jadwal');

    assert.deepEqual((await rowCells('Listrik kantor')).slice(0, 5), ['Listrik kantor', 'Beban Listrik', 'Rp 1.500.000', 'Tgl 28 / bulan', start]);

    await click('Proses Jatuh Tempo');
    await findText('1 transaksi berulang berhasil diproses.');
    const [year, month] = start.split('-').map(Number);
    const next = month === 12 ? `${year + 1}-01-28` : `${year}-${String(month + 1).padStart(2, '0')}-28`;
    await findText(next, 'td');

    await goTo('Jurnal Umum');
    assert.deepEqual((await rowCells(journalRow(1))).slice(0, 5), ['#1', start, 'Listrik kantor', '1.500.000', '1.500.000']);
  });

  test('the activity log shows the entries', async () => {
    const organization = await signUpAndSetUp();
    const { today } = await pageDates();
    await page.postEntry(organization, { date: today, description: 'Penjualan tunai', debit: '1-1000', credit: '4-1000', amount: 750000 });
    await page.postEntry(organization, { date: today, description: 'Gaji <Maret>', debit: '5-1000', credit: '1-1000', amount: 300000 });

    await goTo('Aktivitas');
    assert.deepEqual((await rowCells('Jurnal #2: Gaji <Maret>')).slice(1), ['Buat', 'Jurnal', 'Jurnal #2: Gaji <Maret>']);
    const rows = await page.driver.findElements(By.css('table.data-table tbody tr'));
    assert.equal(rows.length, 2);
    assert.deepEqual((await cells(rows[1])).slice(1), ['Buat', 'Jurnal', 'Jurnal #1: Penjualan tunai']);
  });

  test('deleting the organisation returns to the gate', async () => {
    const organization = await signUpAndSetUp();
    await goTo('Pengaturan');
    await answerQuestions(false);
    await click('Hapus Organisasi');
    await page.waitFor(async () => (await questions()).length === 1);
    assert.deepEqual(await call('get_organization'), organization);

    await answerQuestions(true);
    await click('Hapus Organisasi');
    await findText('Selamat Datang di Bukira! 👋', 'h1');
    assert.deepEqual(await questions(), [
      {
        message:
          'PERINGATAN FINAL: Semua data organisasi "Toko Sejahtera" akan dihapus permanen.\n\nAnda harus mengulang onboarding dari awal.\n\nYakin ingin menghapus?',
        title: 'Hapus Organisasi',
        kind: 'warning',
        buttons: 'YesNo',
      },
    ]);
    assert.equal(await call('get_organization'), null);
    assert.equal((await page.driver.findElements(By.css('.sidebar'))).length, 0);
  });
});
