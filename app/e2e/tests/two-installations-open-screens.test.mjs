// Two installations of one organisation joined by the stand-in cloud, in the
// real window: what one writes shows on the other's open screen after the
// other's background cycle, without the user leaving the screen. The sales
// list shows the new invoice, the invoice form being typed keeps what was
// typed, an invoice's open detail shows the payment received elsewhere with
// the amount being typed kept, and the products list and detail show the stock and the average
// cost a purchase made elsewhere left, to the sen.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { appsPerTest, cycle, cycleInPlace, detailFigure, pay, saveDocument } from '../harness/index.js';
import { buyGoods, shopWithOneProduct } from '../harness/installations.js';

const apps = appsPerTest();

const shop = () => shopWithOneProduct(apps);

// Marks the page, so that a reload (a screen left and drawn anew) shows.
const markPage = (on) => on.driver.executeScript('window.__stayedOnScreen = true;');
const stayedOnPage = (on) => on.driver.executeScript('return window.__stayedOnScreen === true;');

describe('an open screen after a synchronisation cycle', { timeout: 900000 }, () => {
  test('the sales list shows the invoice made elsewhere, and the invoice being typed keeps what was typed', async () => {
    const { one, two } = await shop();
    await two.goTo('Penjualan');
    await two.findText('Belum ada faktur penjualan', 'h3');
    await markPage(two);

    await saveDocument(one, 'invoice', 'INV-0001', 'Bu Sari', 'Servis AC', '30.000');
    await cycle(one);
    await cycleInPlace(two);
    await two.findText('INV-0001', 'td');
    await two.findText('1 faktur tercatat', 'p');
    const row = await two.rowCells('INV-0001');
    assert.deepEqual([row[1], row[4], row[5]], ['Bu Sari', 'Rp 30.000', 'Belum Dibayar']);
    assert.equal(await stayedOnPage(two), true);

    await two.click('+ Faktur Baru');
    await two.choose('#invoice-customer', 'Bu Sari');
    await two.typeInto('input[placeholder="Deskripsi"]', 'Antar barang');
    await two.typeInto('input[aria-label="Harga (Rp)"]', '12.500');
    await saveDocument(one, 'invoice', 'INV-0002', 'Bu Sari', 'Cuci AC', '45.000');
    await cycle(one);
    await cycleInPlace(two);
    await two.findText('Faktur Penjualan Baru', 'h1');
    assert.equal(await (await two.find('input[placeholder="Deskripsi"]')).getAttribute('value'), 'Antar barang');
    assert.equal(await (await two.find('input[aria-label="Harga (Rp)"]')).getAttribute('value'), '12.500');
    await two.click('Batal');
    await two.findText('INV-0002', 'td');
    await two.findText('2 faktur tercatat', 'p');
    assert.equal(await stayedOnPage(two), true);
  });

  test('an invoice\'s open detail shows the payment received elsewhere, and the amount being typed stays', async () => {
    const { one, two } = await shop();
    await saveDocument(one, 'invoice', 'INV-0001', 'Bu Sari', 'Servis AC', '30.000');
    await cycle(one);
    await cycle(two);
    await two.goTo('Penjualan');
    await two.clickInRow('INV-0001', 'td');
    await two.findText('Belum ada pembayaran masuk.', 'p');
    await two.typeInto('#payment-amount', '5.000');
    await markPage(two);

    await pay(one, 'invoice', 'INV-0001', '10.000', 'Sebagian');
    await cycle(one);
    await cycleInPlace(two);
    await two.waitFor(async () => (await detailFigure(two, 'Sudah Diterima')) === 'Rp 10.000', 'the open detail did not show the payment');
    assert.equal(await detailFigure(two, 'Sisa Piutang'), 'Rp 20.000');
    await two.findText('Rp 10.000', 'td');
    await two.findText('Sebagian', 'span');
    assert.equal(await (await two.find('#payment-amount')).getAttribute('value'), '5.000');
    assert.equal(await stayedOnPage(two), true);
  });

  test('the products list and detail show the stock and average cost a purchase elsewhere left, to the sen', async () => {
    const { one, two } = await shop();
    await two.goTo('Produk');
    await two.waitForCells('Gula 1 kg', ['Gula 1 kg', '-', '-', 'Rp 15.000', 'Rp 18.000', '10', 'Tersedia', '']);
    await markPage(two);

    // (10 × 15.000 + 5 × 20.000) / 15 = 16.666,666…
    await buyGoods(one, { supplier: 'CV Pemasok', product: 'Gula 1 kg', quantity: '5', price: '20.000', total: 'Rp 100.000', number: 'BILL-0001' });
    await cycle(one);
    await cycleInPlace(two);
    await two.waitForCells('Gula 1 kg', ['Gula 1 kg', '-', '-', 'Rp 16.666,67', 'Rp 18.000', '15', 'Tersedia', '']);
    assert.equal(await stayedOnPage(two), true);

    await two.clickInRow('Gula 1 kg', 'td');
    await two.findText('Riwayat Mutasi Stok', 'div');
    assert.equal(await two.figure('Harga Beli Rata-rata'), 'Rp 16.666,67');
    // The stock's value from the cost as stored: 15 × 16.666,666… is 250.000.
    assert.equal(await two.figure('Nilai Persediaan'), 'Rp 250.000');

    await one.goTo('Produk');
    await one.waitForCells('Gula 1 kg', ['Gula 1 kg', '-', '-', 'Rp 16.666,67', 'Rp 18.000', '15', 'Tersedia', '']);
  });
});
