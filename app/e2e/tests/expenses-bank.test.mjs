// Expenses and the bank in the real window: paid and unpaid expenses with
// their badges; a bank account on 1-2000, a semicolon statement imported
// through the file dialog, the summary, and a line matched to a journal entry
// and unmatched; a quoted export with the bank's marks read as the bank wrote
// it; an export with account information above its table, a debit/credit
// column and English numbers read by its column names, its skipped lines
// named; a file whose header names no statement's columns refused with the
// reason; a file whose balances its movements do not make refused, the
// reason kept on screen, and the mended file stored whole and once; an import
// that left a movement out headed as a warning with the line and what to do,
// the mended file adding only that movement; a refused file's reason shown
// once, on the page, with no alert repeating it; files nobody named (a title
// above the header, lines without one) read as their balances confirm. Every test starts the
// application on fresh folders.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { answerDialogs, buttonLabelled, cells, dialogCalls, pagePerTest, takeAlerts } from '../harness/index.js';

const page = pagePerTest();
const { call, choose, click, find, findText, goTo, rowCells, rowWith, signUpAndSetUp, typeInto, waitForCells } = page;

// The refusal of the file just imported, read where the page shows it: once,
// on the page, with no alert repeating it.
async function expectRefusal(reason) {
  await page.waitFor(
    async () => (await (await find('[data-testid="bank-import-refusal"]')).getText()) === reason,
    `the page never showed the refusal "${reason}"`,
  );
  await page.waitForLoaded();
  assert.ok((await (await find('[data-testid="bank-import-refused"]')).getText()).startsWith('⚠ File tidak diimpor'));
  assert.deepEqual(await takeAlerts(page.driver), []);
  const shown = await page.driver.findElements(By.xpath(`//*[contains(text(), ${JSON.stringify(reason.slice(0, 30))})]`));
  assert.equal(shown.length, 1);
}

// Waits until the bank's summary card reads `pattern`.
async function waitForSummary(pattern) {
  await page.waitFor(async () => pattern.test(await (await find('[data-testid="bank-summary"]')).getText()), `the summary never read ${pattern}`);
}

// The texts of the items of the list `testId`.
async function listed(testId) {
  const items = await (await find(`[data-testid="${testId}"]`)).findElements(By.css('li'));
  return Promise.all(items.map((item) => item.getText()));
}

// Opens the bank screen of a book without bank accounts and adds one on 1-2000.
async function addBankAccount(name) {
  await goTo('Bank');
  await findText('Belum ada rekening bank', 'h3');
  await click('+ Tambah Rekening');
  await typeInto('#bank-name', name);
  await typeInto('#bank-bank-name', 'Bank Nusantara');
  await choose('#bank-chart', '1-2000 — Bank');
  await click('Simpan');
  await findText('Belum ada transaksi', 'h3');
}

describe('expenses and the bank', { timeout: 180000 }, () => {
  test('a paid and an unpaid expense are listed with their badges and total', async () => {
    await signUpAndSetUp();
    const today = await page.pageToday();
    await goTo('Biaya');
    await findText('Belum ada biaya tercatat', 'h3');

    await click('+ Catat Biaya Pertama');
    await typeInto('#expense-description', 'Bayar listrik Maret');
    await typeInto('#expense-amount', '750.000');
    await click('Simpan Biaya');
    await findText('1 transaksi biaya tercatat', 'p');

    await click('+ Catat Biaya');
    await choose('#expense-account', 'Beban Gaji');
    await typeInto('#expense-description', 'Gaji kasir');
    await typeInto('#expense-amount', '2500000');
    await (await find('input[type="checkbox"]')).click();
    await click('Simpan Biaya');
    await findText('2 transaksi biaya tercatat', 'p');

    assert.deepEqual(await rowCells('Bayar listrik Maret'), [today, 'Beban Listrik', 'Bayar listrik Maret', 'Rp 750.000', 'Dibayar']);
    assert.deepEqual(await rowCells('Gaji kasir'), [today, 'Beban Gaji', 'Gaji kasir', 'Rp 2.500.000', 'Belum Bayar']);
    assert.match(await (await rowWith('Gaji kasir')).findElement(By.css('.badge-liability')).getText(), /Belum Bayar/);
    assert.equal(await (await find('[data-testid="expense-total"]')).getText(), 'Rp 3.250.000');

    const organization = await call('get_organization');
    const listed = await call('list_expenses', { organizationId: organization.id });
    assert.deepEqual(
      listed.map((e) => [e.account_code, e.amount, e.is_paid]),
      [
        ['5-1000', 2500000, false],
        ['5-1002', 750000, true],
      ],
    );
  });

  test('a statement imported through the dialog is summarised, and a line is matched and unmatched', async () => {
    const organization = await signUpAndSetUp();
    const { driver } = page;
    const statement = path.join(page.app.dirs.root, 'mutasi.CSV');
    await writeFile(
      statement,
      'Tanggal;Keterangan;Debit;Kredit;Saldo\r\n' +
        '02/01/2024;Biaya admin;15.000;;985.000\r\n' +
        '03/01/2024;Transfer masuk;;500.000;1.485.000\r\n' +
        'Saldo akhir;;;;1.485.000\r\n',
    );
    const deposit = await page.postEntry(organization, {
      date: '2024-01-03',
      description: 'Setoran pelanggan',
      debit: '1-2000',
      credit: '4-1000',
      amount: 500000,
    });

    await addBankAccount('Rekening Operasional');
    await findText('Bank Nusantara');

    await answerDialogs(driver, { open: statement });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 2 transaksi (1 baris dilewati)');
    const [dialog] = await dialogCalls(driver);
    assert.equal(dialog.kind, 'open');
    assert.deepEqual(dialog.args.filters, [{ name: 'CSV', extensions: ['csv'] }]);

    await waitForCells('Transfer masuk', ['2024-01-03', 'Transfer masuk', '+Rp 500.000', 'Belum', 'Cocokkan']);
    await waitForCells('Biaya admin', ['2024-01-02', 'Biaya admin', '-Rp 15.000', 'Belum', 'Cocokkan']);
    const summary = await find('[data-testid="bank-summary"]');
    const summaryText = await summary.getText();
    assert.match(summaryText, /Saldo Buku \(Ledger\)\s*\+Rp 500\.000/);
    assert.match(summaryText, /Saldo Rekening Koran\s*\+Rp 485\.000/);
    assert.match(summaryText, /Selisih\s*\+Rp 15\.000/);
    assert.match(summaryText, /Belum Cocok\s*2 transaksi/);

    await page.clickInRow('Transfer masuk', buttonLabelled('Cocokkan'));
    const panel = await find('[role="dialog"]');
    await findText('2024-01-03 — Transfer masuk — +Rp 500.000');
    const candidate = await page.locate(By.css('[role="dialog"] tr[data-match="yes"]'), 'no matching candidate');
    assert.deepEqual((await cells(candidate)).slice(0, 4), ['JE-1', '2024-01-03', 'Setoran pelanggan', 'Rp 500.000']);
    await (await candidate.findElement(buttonLabelled('Pilih'))).click();
    await page.waitFor(until.stalenessOf(panel), 'the match panel stays open');
    await waitForCells('Transfer masuk', ['2024-01-03', 'Transfer masuk', '+Rp 500.000', 'Cocok', 'Batal']);
    await waitForSummary(/Belum Cocok\s*1 transaksi/);
    const [line] = (await call('list_bank_transactions', { bankAccountId: (await call('list_bank_accounts', { organizationId: organization.id }))[0].id }))
      .filter((t) => t.description === 'Transfer masuk');
    assert.equal(line.reconciled, true);
    assert.ok(deposit.id);

    await page.clickInRow('Transfer masuk', buttonLabelled('Batal'));
    await waitForCells('Transfer masuk', ['2024-01-03', 'Transfer masuk', '+Rp 500.000', 'Belum', 'Cocokkan']);
    await waitForSummary(/Belum Cocok\s*2 transaksi/);
  });

  test('a quoted export with the bank\'s marks and a Windows code page is stored as the bank wrote it', async () => {
    await signUpAndSetUp();
    const statement = path.join(page.app.dirs.root, 'mutasi-rekening.csv');
    // As a bank's Windows export writes it: quoted fields with a decimal
    // comma, DB/CR marks, a currency, one line in Windows-1252.
    await writeFile(
      statement,
      Buffer.from(
        '"Tanggal","Keterangan","Jumlah","Saldo"\r\n' +
          '"14/12/2026","SETORAN TUNAI","8.000.000,00 CR","8.000.000,00"\r\n' +
          '"15/12/2026","TRSF KE PT SUMBER GROSIR","1.000.000,00 DB","7.000.000,00"\r\n' +
          '"16/12/2026","BIAYA ADM","-15.000,00","6.985.000,00"\r\n' +
          '"17/12/2026","Caf\u00e9 Kenanga","Rp 150.000","7.135.000,00"\r\n',
        'latin1',
      ),
    );

    await addBankAccount('Rekening Toko');

    await answerDialogs(page.driver, { open: statement });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 4 transaksi');
    await waitForCells('SETORAN TUNAI', ['2026-12-14', 'SETORAN TUNAI', '+Rp 8.000.000', 'Belum', 'Cocokkan']);
    await waitForCells('TRSF KE PT SUMBER GROSIR', ['2026-12-15', 'TRSF KE PT SUMBER GROSIR', '-Rp 1.000.000', 'Belum', 'Cocokkan']);
    await waitForCells('BIAYA ADM', ['2026-12-16', 'BIAYA ADM', '-Rp 15.000', 'Belum', 'Cocokkan']);
    await waitForCells('Café Kenanga', ['2026-12-17', 'Café Kenanga', '+Rp 150.000', 'Belum', 'Cocokkan']);
    await waitForSummary(/Saldo Rekening Koran\s*\+Rp 7\.135\.000/);
    assert.equal(
      await (await find('[data-testid="bank-import-balance"]')).getText(),
      '✓ Saldo di file cocok dengan mutasinya: saldo awal +Rp 0, saldo akhir +Rp 7.135.000',
    );
  });

  test('an export with account information, a DB/CR column and English numbers is read by its column names, every skipped line named', async () => {
    await signUpAndSetUp();
    const statement = path.join(page.app.dirs.root, 'mutasi-giro.csv');
    await writeFile(
      statement,
      [
        'No. rekening : 0123456789',
        'Nama : TOKO UJI',
        'Periode : 01/01/2024 - 31/01/2024',
        '',
        'Tanggal Transaksi,Keterangan,Cabang,Jumlah,,Saldo',
        '02/01/2024,BIAYA ADM,0000,"15,000.00",DB,"4,985,000.00"',
        '03/01/2024,PEMBAYARAN INV NO. 123,0038,"1,500,000.00",CR,"6,485,000.00"',
        '05/01/2024,TARIKAN ATM,0000,"500,000.00",DB,"5,985,000.00"',
        '06/01/2024,TRSF MASUK,0000,"1,500,000.00",CR,"7,485,000.00"',
        '',
        'Saldo Awal,:,"5,000,000.00"',
        'Mutasi Kredit,:,"3,000,000.00"',
        'Mutasi Debet,:,"515,000.00"',
        'Saldo Akhir,:,"7,485,000.00"',
      ].join('\r\n'),
    );

    await addBankAccount('Rekening Giro');
    await answerDialogs(page.driver, { open: statement });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 4 transaksi (7 baris dilewati)');
    assert.deepEqual(await listed('bank-skipped-lines'), [
      'Baris 1: keterangan di atas tabel, bukan mutasi',
      'Baris 2: keterangan di atas tabel, bukan mutasi',
      'Baris 3: keterangan di atas tabel, bukan mutasi',
      'Baris 11: saldo awal, bukan mutasi',
      'Baris 12: jumlah total, bukan mutasi',
      'Baris 13: jumlah total, bukan mutasi',
      'Baris 14: saldo akhir, bukan mutasi',
    ]);
    // The file's balances and totals confirm every movement read.
    assert.equal(
      await (await find('[data-testid="bank-import-balance"]')).getText(),
      '✓ Saldo di file cocok dengan mutasinya: saldo awal +Rp 5.000.000, saldo akhir +Rp 7.485.000',
    );
    assert.equal((await page.driver.findElements(By.css('[role="alert"]'))).length, 0);
    await waitForCells('BIAYA ADM', ['2024-01-02', 'BIAYA ADM', '-Rp 15.000', 'Belum', 'Cocokkan']);
    await waitForCells('PEMBAYARAN INV NO. 123', ['2024-01-03', 'PEMBAYARAN INV NO. 123', '+Rp 1.500.000', 'Belum', 'Cocokkan']);
    await waitForCells('TARIKAN ATM', ['2024-01-05', 'TARIKAN ATM', '-Rp 500.000', 'Belum', 'Cocokkan']);
    await waitForCells('TRSF MASUK', ['2024-01-06', 'TRSF MASUK', '+Rp 1.500.000', 'Belum', 'Cocokkan']);
    await waitForSummary(/Saldo Rekening Koran\s*\+Rp 2\.485\.000/);
  });

  test('a file whose header names no statement\'s columns is refused, and the user reads why', async () => {
    const organization = await signUpAndSetUp();
    const list = path.join(page.app.dirs.root, 'pembelian.csv');
    await writeFile(list, 'Tanggal Beli;Nama Barang;Harga Beli;Qty\r\n02/01/2024;Gula 1 kg;15.000;3\r\n03/01/2024;Kopi bubuk;25.000;2\r\n');
    await addBankAccount('Rekening Toko');

    await answerDialogs(page.driver, { open: list });
    await click('Impor Mutasi CSV');
    await expectRefusal('Kolom jumlah tidak ditemukan pada baris judul: Tanggal Beli;Nama Barang;Harga Beli;Qty');
    await findText('Belum ada transaksi', 'h3');
    assert.equal((await page.driver.findElements(By.xpath("//*[contains(text(), 'Berhasil impor')]"))).length, 0);
    const [account] = await call('list_bank_accounts', { organizationId: organization.id });
    assert.deepEqual(await call('list_bank_transactions', { bankAccountId: account.id }), []);

    // Names the reader does not know at all: read by their places, the
    // balance would have been stored as the amount.
    const unknown = path.join(page.app.dirs.root, 'export.csv');
    await writeFile(unknown, 'Posting,Detail,Sum,Bal\r\n02/01/2024,Setoran,500.000,1.500.000\r\n');
    await answerDialogs(page.driver, { open: unknown });
    await click('Impor Mutasi CSV');
    await expectRefusal('Kolom tanggal tidak ditemukan pada baris judul: Posting,Detail,Sum,Bal');
    assert.deepEqual(await call('list_bank_transactions', { bankAccountId: account.id }), []);

    // An export whose money columns are named in English is read, not refused.
    const statement = path.join(page.app.dirs.root, 'statement.csv');
    await writeFile(
      statement,
      'Date,Time,Details,Money In,Money Out,Balance\r\n02/01/2024,08:15,Top up dari bank,500.000,,1.500.000\r\n' +
        '03/01/2024,12:40,Bayar Warung Sederhana,,25.000,1.475.000\r\n',
    );
    await answerDialogs(page.driver, { open: statement });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 2 transaksi');
    await waitForCells('Top up dari bank', ['2024-01-02', 'Top up dari bank', '+Rp 500.000', 'Belum', 'Cocokkan']);
    await waitForCells('Bayar Warung Sederhana', ['2024-01-03', 'Bayar Warung Sederhana', '-Rp 25.000', 'Belum', 'Cocokkan']);
  });

  test('a file with a figure that could be read only as another amount is refused at its line, the owner reads why, and the mended file goes in whole', async () => {
    const organization = await signUpAndSetUp();
    const statement = path.join(page.app.dirs.root, 'mutasi-mei.csv');
    const rupiah = (sen) => `${Math.trunc(sen / 100).toLocaleString('id-ID')},${String(sen % 100).padStart(2, '0')}`;
    // Line 16: a transfer out written in the other notation, which the reader cannot read.
    const writeStatement = async (transfer) => {
      const lines = ['Tanggal;Keterangan;Debet;Kredit;Saldo', '30/04/2024;Saldo Awal;;;60.000.000,40'];
      let balance = 6_000_000_040;
      for (let day = 1; day <= 13; day++) {
        balance += 100_000_000;
        lines.push(`${String(day).padStart(2, '0')}/05/2024;Penjualan hari ${day};;1.000.000,00;${rupiah(balance)}`);
      }
      balance -= 100_000_000;
      lines.push(`14/05/2024;Transfer ke CV Sumber Rejeki;${transfer};;${rupiah(balance)}`);
      balance += 50_000_000;
      lines.push(`15/05/2024;Setoran tunai;;500.000,00;${rupiah(balance)}`);
      lines.push(`31/05/2024;Saldo Akhir;;;${rupiah(balance)}`);
      await writeFile(statement, lines.join('\r\n') + '\r\n');
    };
    await writeStatement('1,000,000.00');

    await addBankAccount('Rekening Toko');
    await answerDialogs(page.driver, { open: statement });
    await click('Impor Mutasi CSV');
    // Figures as the screen writes them; the reason stays on the page, once,
    // while the owner opens the file.
    const reason =
      'Jumlah di Baris 16 tidak dapat diimpor sebagai rupiah: angka 1,000,000.00 tidak sesuai format angka file ini ' +
      '(1.500.000,00). Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki.';
    await expectRefusal(reason);
    assert.equal((await page.driver.findElements(By.xpath("//*[contains(text(), 'Berhasil impor')]"))).length, 0);
    const [account] = await call('list_bank_accounts', { organizationId: organization.id });
    assert.deepEqual(await call('list_bank_transactions', { bankAccountId: account.id }), []);
    await findText('Belum ada transaksi', 'h3');

    // Mended, the file goes in whole and its balances agree.
    await writeStatement('1.000.000,00');
    await answerDialogs(page.driver, { open: statement });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 15 transaksi (2 baris dilewati)');
    assert.equal(
      await (await find('[data-testid="bank-import-balance"]')).getText(),
      '✓ Saldo di file cocok dengan mutasinya: saldo awal +Rp 60.000.000,4, saldo akhir +Rp 72.500.000,4',
    );
    assert.equal((await page.driver.findElements(By.css('[data-testid="bank-import-refused"]'))).length, 0);
    await waitForSummary(/Saldo Rekening Koran\s*\+Rp 12\.500\.000/);

    // Again: nothing new.
    await answerDialogs(page.driver, { open: statement });
    await click('Impor Mutasi CSV');
    await findText('Tidak ada mutasi baru: 15 mutasi sudah diimpor sebelumnya');
    await waitForSummary(/Saldo Rekening Koran\s*\+Rp 12\.500\.000/);
  });

  test('an import that left a movement out is a warning with the line and what to do, and the mended file adds only that movement', async () => {
    await signUpAndSetUp();
    const statement = path.join(page.app.dirs.root, 'mutasi-dompet.csv');
    const writeStatement = (date) =>
      writeFile(statement, ['Tanggal,Keterangan,Nominal', '02/06/2024,Top up,200.000', `${date},Bayar parkir,-5.000`, '04/06/2024,Bayar pulsa,-25.000'].join('\r\n'));
    await writeStatement('31/06/2024');

    await addBankAccount('Dompet Toko');
    await answerDialogs(page.driver, { open: statement });
    await click('Impor Mutasi CSV');
    const warning = await find('[data-testid="bank-import-warning"]');
    await page.waitFor(async () => (await warning.getText()).startsWith('⚠ 2 transaksi diimpor, 1 mutasi tidak diimpor'), 'no warning headline');
    assert.deepEqual(await listed('bank-unread-lines'), ['Baris 3: tanggal tidak terbaca: 31/06/2024']);
    assert.equal(
      await (await find('[data-testid="bank-import-advice"]')).getText(),
      'Periksa baris itu di file. Setelah diperbaiki, impor lagi file yang sama: hanya mutasi yang belum ada yang ditambahkan.',
    );
    assert.equal((await page.driver.findElements(By.xpath("//*[contains(text(), 'Berhasil impor')]"))).length, 0);
    await waitForSummary(/Saldo Rekening Koran\s*\+Rp 175\.000/);

    await writeStatement('03/06/2024');
    await answerDialogs(page.driver, { open: statement });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 1 transaksi (2 baris dilewati)');
    assert.deepEqual(await listed('bank-skipped-lines'), ['Baris 2: sudah diimpor', 'Baris 4: sudah diimpor']);
    await waitForCells('Bayar parkir', ['2024-06-03', 'Bayar parkir', '-Rp 5.000', 'Belum', 'Cocokkan']);
    await waitForSummary(/Saldo Rekening Koran\s*\+Rp 170\.000/);
  });

  test('files nobody named are read as their own balances confirm: a title and print time above money in and out, then lines without a header', async () => {
    await signUpAndSetUp();
    await addBankAccount('Tabungan Toko');

    // A title and a print time with dates above the header: they once
    // ended the search for it, and the pair was read out before in.
    const titled = path.join(page.app.dirs.root, 'mutasi-april.csv');
    await writeFile(
      titled,
      [
        'MUTASI REKENING TABUNGAN',
        'Dicetak: 05/04/2025 09:15:33',
        'Tanggal,Uraian,Masuk,Keluar,Saldo',
        '01/04/2025,Setoran tunai,"2.000.000",,"3.000.000"',
        '02/04/2025,Bayar sewa kios,,"1.500.000","1.500.000"',
        '03/04/2025,Biaya admin,,"10.000","1.490.000"',
      ].join('\r\n'),
    );
    await answerDialogs(page.driver, { open: titled });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 3 transaksi (2 baris dilewati)');
    assert.deepEqual(await listed('bank-skipped-lines'), [
      'Baris 1: keterangan di atas tabel, bukan mutasi',
      'Baris 2: keterangan di atas tabel, bukan mutasi',
    ]);
    assert.equal(
      await (await find('[data-testid="bank-import-balance"]')).getText(),
      '✓ Saldo di file cocok dengan mutasinya: saldo awal +Rp 1.000.000, saldo akhir +Rp 1.490.000',
    );
    await waitForCells('Setoran tunai', ['2025-04-01', 'Setoran tunai', '+Rp 2.000.000', 'Belum', 'Cocokkan']);
    await waitForCells('Bayar sewa kios', ['2025-04-02', 'Bayar sewa kios', '-Rp 1.500.000', 'Belum', 'Cocokkan']);
    await waitForCells('Biaya admin', ['2025-04-03', 'Biaya admin', '-Rp 10.000', 'Belum', 'Cocokkan']);

    // Six fields, a branch code after the balance: the balances, not the
    // count of fields, say which is the debit, the credit and the balance.
    const headerless = path.join(page.app.dirs.root, 'mutasi-lanjutan.csv');
    await writeFile(
      headerless,
      ['04/04/2025;Transfer dari Bu Ratna;;750.000;2.240.000;0038', '05/04/2025;Tarik tunai;200.000;;2.040.000;0038'].join('\r\n'),
    );
    await answerDialogs(page.driver, { open: headerless });
    await click('Impor Mutasi CSV');
    await findText('✓ Berhasil impor 2 transaksi');
    assert.equal(
      await (await find('[data-testid="bank-import-balance"]')).getText(),
      '✓ Saldo di file cocok dengan mutasinya: saldo awal +Rp 1.490.000, saldo akhir +Rp 2.040.000',
    );
    await waitForCells('Transfer dari Bu Ratna', ['2025-04-04', 'Transfer dari Bu Ratna', '+Rp 750.000', 'Belum', 'Cocokkan']);
    await waitForCells('Tarik tunai', ['2025-04-05', 'Tarik tunai', '-Rp 200.000', 'Belum', 'Cocokkan']);
    await waitForSummary(/Saldo Rekening Koran\s*\+Rp 1\.040\.000/);
  });
});
