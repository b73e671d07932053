// Two installations of one organisation joined by the stand-in cloud, and
// what their tests do on either: a synchronisation cycle, the goods of a
// product sold or bought through the screens, a stock count, and the
// product as the products screen shows it.

import { DASHBOARD, pageHelpers } from './page.js';

// The first installation keeps the books and signs in to the cloud, which
// carries them up; the second takes the organisation over at the gate.
// `apps` is the test file's appsPerTest(); `setUp(one, organization)` writes
// the books the first starts with, through the bridge.
export async function twoInstallations(apps, setUp = async () => {}) {
  const cloud = await apps.cloud();
  cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
  const pulls = () => cloud.requests.filter((request) => request.path === '/sync/pull').length;

  const one = pageHelpers(await apps.start({ cloud }));
  const organization = await one.call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
  await setUp(one, organization);
  await one.reload();
  await one.signIn('sari@toko.id', 'rahasia1');
  await one.waitForHeading(DASHBOARD);
  await one.waitFor(async () => pulls() === 1, 'the first synchronisation cycle did not end');

  const two = pageHelpers(await apps.start({ cloud }));
  await two.signIn('sari@toko.id', 'rahasia1');
  await (await two.findText('Toko Uji', 'strong')).click();
  await two.waitForHeading(DASHBOARD);
  return { one, two, organization, cloud };
}

// Loads the page afresh, which runs a synchronisation cycle at once, and
// waits until that cycle has pushed, pulled and applied what it pulled.
export async function cycle(on) {
  const lastSync = () => on.driver.executeScript("return localStorage.getItem('bukira-last-sync')");
  const before = await lastSync();
  await on.reload();
  await on.waitForHeading(DASHBOARD);
  await on.waitFor(async () => (await lastSync()) !== before, 'the synchronisation cycle did not end', 30000);
}

// Both write first; then a cycle on each, twice, so that each has pushed its
// own and pulled the other's.
export async function cyclesOnBoth(one, two) {
  for (let round = 0; round < 2; round += 1) {
    await cycle(one);
    await cycle(two);
  }
}

// An invoice of `quantity` of the product at its selling price through the
// sales screen, saved once the form shows its `total`; the screen then lists
// it under `number`.
export async function sellGoods(on, { customer, product, quantity, total, number }) {
  await on.goTo('Penjualan');
  await on.click('+ Faktur Baru');
  await on.choose('#invoice-customer', customer);
  await on.choose('select[aria-label="Produk"]', product);
  await on.typeInto('input[aria-label="Qty"]', quantity);
  await on.findText(total, 'span');
  await on.click('Simpan Faktur');
  await on.findText(number, 'td');
}

// An inventory bill of `quantity` of the product at `price` through the
// purchases screen, which then lists it under `number`.
export async function buyGoods(on, { supplier, product, quantity, price, total, number }) {
  await on.goTo('Pembelian');
  await on.click('+ Tagihan Baru');
  await on.choose('#bill-supplier', supplier);
  await on.choose('#bill-category', 'Persediaan / Barang Dagang');
  await on.choose('select[aria-label="Produk"]', product);
  // The proposed price replaces what the field holds when it arrives.
  await on.driver.sleep(1000);
  await on.typeInto('input[aria-label="Harga (Rp)"]', price);
  await on.typeInto('input[aria-label="Qty"]', quantity);
  await on.findText(total, 'span');
  await on.click('Simpan Tagihan');
  await on.findText(number, 'td');
}

// A stock count through the products screen of the one product counted;
// `result` is the line the screen answers with.
export async function countStock(on, name, counted, result = 'Disesuaikan: 1 produk · Tidak berubah: 0 produk') {
  await on.goTo('Produk');
  await on.click('Stock Opname');
  await on.typeInto(`input[aria-label="Stok fisik ${name}"]`, counted);
  await on.click('Simpan Opname');
  await on.findText(result, 'p');
}

// A product's average cost, selling price and stock as the products screen
// shows them.
export async function productShown(on, name) {
  await on.goTo('Produk');
  return (await on.rowCells(name)).slice(3, 6);
}
