// The products screen in the real window: the catalogue with its figures, the
// stock count and its adjustment entry in the journal, the import of a
// spreadsheet made from the downloaded template (commas, quotes and line
// breaks in its cells included), and deactivation. Every test
// starts the application on fresh folders.
//
// The native dialogs are answered by the harness's `answerDialogs`; the
// page's alerts are closed by the window, which keeps them for the harness.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import * as XLSX from '@e965/xlsx';
import { By } from 'selenium-webdriver';
import { answerDialogs, dialogCalls, pagePerTest } from '../harness/index.js';

const page = pagePerTest();
const { call, click, figure, findText, goTo, rowCells, rowWith, signUpAndSetUp, typeInto, waitForFigure } = page;

async function createProduct({ name, sku, cost, quantity, price }) {
  await click('+ Tambah Produk');
  await findText('Produk Baru', 'h1');
  await typeInto('#product-name', name);
  await typeInto('#product-sku', sku);
  await typeInto('#product-purchase-price', cost);
  await typeInto('#product-opening-stock', quantity);
  if (price) await typeInto('#product-selling-price', price);
  await click('Simpan');
  await rowWith(name);
}

// The template downloaded through the page and saved where the save dialog
// was answered, read back once it is whole.
async function downloadTemplate(saved) {
  await answerDialogs(page.driver, { save: saved });
  await click('Template');
  await findText('Template berhasil diunduh. Isi data lalu import kembali.');
  let template;
  await page.waitFor(() => {
    try {
      template = XLSX.read(readFileSync(saved), { type: 'buffer' });
      return template.SheetNames.length > 0;
    } catch {
      return false;
    }
  }, 'the template was not saved where the dialog said, or is not a workbook');
  return template;
}

// --- tests -----------------------------------------------------------------

describe('products screen', { timeout: 240000 }, () => {
  test('two new products fill the list and the figures; a deactivated one leaves both', async () => {
    const organization = await signUpAndSetUp();
    await goTo('Produk');
    await findText('Belum ada produk', 'h3');

    await createProduct({ name: 'Kaos Polo Ukuran L', sku: 'SKU-002', cost: '150.000', quantity: '3', price: '350.000' });
    await createProduct({ name: 'Tas <Ransel> 30 Liter', sku: 'SKU-003', cost: '450000', quantity: '15' });
    await findText('2 produk terdaftar', 'p');
    await waitForFigure('Total Produk', '2');
    assert.equal(await figure('Stok Habis'), '0');
    assert.equal(await figure('Stok Rendah'), '1');
    assert.equal(await figure('Nilai Persediaan'), 'Rp 7.200.000');
    assert.deepEqual(await rowCells('Kaos Polo Ukuran L'), [
      'Kaos Polo Ukuran L', 'SKU-002', '-', 'Rp 150.000', 'Rp 350.000', '3', 'Rendah', '',
    ]);
    assert.deepEqual((await rowCells('Tas <Ransel> 30 Liter')).slice(3, 7), ['Rp 450.000', '-', '15', 'Tersedia']);

    // Deactivation asks first and keeps the row in the books.
    await answerDialogs(page.driver, { message: true });
    await page.clickInRow('Kaos Polo Ukuran L', 'button[title="Hapus"]');
    await findText('1 produk terdaftar', 'p');
    await waitForFigure('Total Produk', '1');
    assert.equal(await figure('Nilai Persediaan'), 'Rp 6.750.000');
    const [question] = await dialogCalls(page.driver);
    assert.equal(question.args.message, 'Hapus produk "Kaos Polo Ukuran L"? Produk akan dinonaktifkan.');
    assert.equal(question.args.title, 'Konfirmasi');
    const listed = await call('list_products', { organizationId: organization.id });
    assert.deepEqual(listed.map((p) => p.name), ['Tas <Ransel> 30 Liter']);
  });

  test('a count with one product short and one over posts one adjustment entry to the journal', async () => {
    await signUpAndSetUp();
    await goTo('Produk');
    await createProduct({ name: 'Sepatu Pantofel Hitam Ukuran 42', sku: 'SKU-001', cost: '15.000', quantity: '10' });
    await createProduct({ name: 'Kaos Polo Ukuran L', sku: 'SKU-002', cost: '20.000', quantity: '5' });

    await click('Stock Opname');
    await findText('Masukkan jumlah stok fisik. Selisih akan otomatis di-jurnal.', 'p');
    await typeInto('input[aria-label="Stok fisik Sepatu Pantofel Hitam Ukuran 42"]', '8');
    await typeInto('input[aria-label="Stok fisik Kaos Polo Ukuran L"]', '6');
    assert.equal((await rowCells('Sepatu Pantofel Hitam Ukuran 42'))[3], '-2');
    assert.equal((await rowCells('Kaos Polo Ukuran L'))[3], '+1');
    await click('Simpan Opname');
    await findText('Hasil Stock Opname');
    await findText('Disesuaikan: 2 produk · Tidak berubah: 0 produk', 'p');
    await findText('Jurnal penyesuaian telah dibuat.', 'p');
    await click('Kembali ke Produk');
    await waitForFigure('Nilai Persediaan', 'Rp 240.000');
    assert.equal((await rowCells('Sepatu Pantofel Hitam Ukuran 42'))[5], '8');

    // 2 short at 15.000 and 1 over at 20.000: a net loss of 10.000.
    await goTo('Jurnal Umum');
    const [number, , description, debit, credit] = await rowCells('Stock Opname - Penyesuaian Persediaan');
    assert.deepEqual([number, description, debit, credit], ['#1', 'Stock Opname - Penyesuaian Persediaan', '10.000', '10.000']);
  });

  // "16.5" kg was read as 165: "Selisih +148" and Simpan enabled.
  test('on a book with history, a count typed with a decimal point is refused with a hint and saved with a comma', async () => {
    const organization = await signUpAndSetUp();
    await call('seed_sample_data');
    await goTo('Produk');
    await createProduct({ name: 'Kedelai Curah', sku: 'KDL-1', cost: '12.000', quantity: '17' });

    await click('Stock Opname');
    const field = 'input[aria-label="Stok fisik Kedelai Curah"]';
    await page.typeRefused(field, '16.5', 'Gunakan koma untuk desimal: 16,5', 'Simpan Opname');

    await typeInto(field, '16,5');
    await page.waitForNone(By.css('[role="alert"]'), 'the hint stays after "16,5"');
    await click('Simpan Opname');
    await findText('Disesuaikan: 1 produk · Tidak berubah: 8 produk', 'p');
    const counted = (await call('list_products', { organizationId: organization.id })).find((p) => p.name === 'Kedelai Curah');
    assert.equal(counted.quantity_on_hand, 16.5);
  });

  test('a spreadsheet made from the downloaded template imports its named rows', async () => {
    await signUpAndSetUp();
    await goTo('Produk');

    // The page's download goes through the save dialog, with the template's name proposed.
    const saved = join(page.app.dirs.root, 'template saya.xlsx');
    const template = await downloadTemplate(saved);
    const [dialog] = await dialogCalls(page.driver);
    assert.equal(dialog.kind, 'save');
    assert.equal(dialog.args.defaultPath, 'template_produk.xlsx');
    assert.deepEqual(dialog.args.filters, [{ name: 'XLSX', extensions: ['xlsx'] }]);
    // Nothing lands anywhere else on its own.
    for (const folder of [page.app.dirs.home, join(page.app.dirs.home, 'Downloads')]) {
      assert.equal(existsSync(join(folder, 'template_produk.xlsx')), false, folder);
    }
    assert.deepEqual(template.SheetNames, ['Produk']);
    const sheet = template.Sheets.Produk;
    assert.deepEqual(XLSX.utils.sheet_to_json(sheet, { header: 1 })[0], ['nama', 'sku', 'kategori', 'satuan', 'harga_beli', 'harga_jual', 'stok_awal']);

    // The user replaces the examples with three rows, one without a name.
    XLSX.utils.sheet_add_aoa(
      sheet,
      [
        ['Gula Pasir 1 kg', 'GL-1', 'Bahan', 'pcs', 14000, 16500, 40],
        ['', 'TANPA-NAMA', 'Bahan', 'pcs', 1000, 2000, 1],
        ['Kopi Bubuk 250 g', 'KP-2', 'Minuman', 'box', 25000, 32000, 12],
      ],
      { origin: 'A2' },
    );
    sheet['!ref'] = 'A1:G4';
    const file = join(page.app.dirs.root, 'produk.xlsx');
    writeFileSync(file, XLSX.write(template, { type: 'buffer', bookType: 'xlsx' }));

    await answerDialogs(page.driver, { open: file });
    await click('Import Excel');
    await findText('Berhasil import 2 produk. 1 dilewati.');
    await rowWith('Gula Pasir 1 kg');
    await rowWith('Kopi Bubuk 250 g');
    await waitForFigure('Total Produk', '2');
    const [open] = await dialogCalls(page.driver);
    assert.deepEqual(open.args.filters, [{ name: 'Excel/CSV', extensions: ['xlsx', 'xls', 'csv'] }]);

    // A file that is no spreadsheet changes nothing and says so.
    const picture = join(page.app.dirs.root, 'foto.xlsx');
    writeFileSync(picture, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]));
    await answerDialogs(page.driver, { open: picture });
    await click('Import Excel');
    await findText('Gagal: File bukan spreadsheet Excel (xlsx, xls) atau CSV.');
    assert.equal(await figure('Total Produk'), '2');

    // A cancelled save dialog says nothing of a download.
    await page.driver.executeScript(
      "window.bukiraDownloads = []; window.addEventListener('bukira-download', (event) => window.bukiraDownloads.push(event.detail));",
    );
    await answerDialogs(page.driver, { save: null });
    await click('Template');
    await page.waitFor(async () => (await page.driver.executeScript('return window.bukiraDownloads.length')) === 1, 'the window did not end the download');
    assert.deepEqual(await page.driver.executeScript('return window.bukiraDownloads'), ['cancelled']);
    await page.waitForNone(By.css('[role="status"]'), 'a notice is shown after a cancelled download');
  });

  test('the template filled with commas, quotes and line breaks stores every field where it was typed', async () => {
    const organization = await signUpAndSetUp();
    await goTo('Produk');
    const template = await downloadTemplate(join(page.app.dirs.root, 'template_produk.xlsx'));

    // The examples replaced as a person fills the sheet: commas in names, a
    // quoted word, a line break, decimals, a price typed with its currency,
    // and a stock typed as text with a decimal point.
    XLSX.utils.sheet_add_aoa(
      template.Sheets.Produk,
      [
        ['Kaos, Merah', 'SKU-K', 'Pakaian', 'pcs', 150000, 350000, 100],
        ['Sepatu "Pantofel", Hitam', 'SKU-001', 'Sepatu, Kulit', 'pasang', 850000, 1200000, 25],
        ['Gula Pasir\n1 kg', 'GL-1', 'Bahan', 'kg', 14000.5, 16500, 2.5],
        ['Kaos Polos', 'SKU-P', 'Pakaian', 'pcs', 'Rp 150.000', 350000, 10],
        ['Beras Pulen', 'BR-1', 'Bahan', 'kg', 12500, 14000, '2.5'],
      ],
      { origin: 'A2' },
    );
    const file = join(page.app.dirs.root, 'produk terisi.xlsx');
    writeFileSync(file, XLSX.write(template, { type: 'buffer', bookType: 'xlsx' }));
    await answerDialogs(page.driver, { open: file });
    await click('Import Excel');
    // The row that cannot be read is named by its row in the sheet; the others go in.
    await findText('Berhasil import 4 produk. Error: Baris 6: Kuantitas tidak valid: 2.5 (gunakan koma untuk desimal: 2,5)');

    await waitForFigure('Total Produk', '4');
    assert.deepEqual(await rowCells('Kaos, Merah'), ['Kaos, Merah', 'SKU-K', 'Pakaian', 'Rp 150.000', 'Rp 350.000', '100', 'Tersedia', '']);
    assert.deepEqual((await rowCells('Sepatu "Pantofel", Hitam')).slice(0, 6), [
      'Sepatu "Pantofel", Hitam', 'SKU-001', 'Sepatu, Kulit', 'Rp 850.000', 'Rp 1.200.000', '25',
    ]);
    const stored = await call('list_products', { organizationId: organization.id });
    assert.deepEqual(
      stored
        .map((p) => [p.name, p.sku, p.category, p.unit, p.average_cost, p.selling_price, p.quantity_on_hand])
        .sort((a, b) => a[0].localeCompare(b[0])),
      [
        ['Gula Pasir\n1 kg', 'GL-1', 'Bahan', 'kg', 14000.5, 16500, 2.5],
        ['Kaos Polos', 'SKU-P', 'Pakaian', 'pcs', 150000, 350000, 10],
        ['Kaos, Merah', 'SKU-K', 'Pakaian', 'pcs', 150000, 350000, 100],
        ['Sepatu "Pantofel", Hitam', 'SKU-001', 'Sepatu, Kulit', 'pasang', 850000, 1200000, 25],
      ],
    );
  });
});
