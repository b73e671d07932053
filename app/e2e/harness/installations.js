// Installations of one organisation joined by the stand-in cloud, driven in
// their real windows: the first keeps the books and carries them up, the
// others take the organisation over at the gate, each runs a synchronisation
// cycle when asked, and invoices and bills are saved and paid through their
// screens.
//
//   const apps = appsPerTest();
//   const { one, two, organization } = await twoInstallations(apps, async (on, org) => { ... });
//   await pay(one, 'invoice', 'INV-0001', 'Lunasi', 'Lunas');
//   await cycle(one);

import { By } from 'selenium-webdriver';
import { buttonLabelled, DASHBOARD, pageHelpers } from './page.js';

const EMAIL = 'sari@toko.id';
const PASSWORD = 'rahasia1';

// Another installation signed in to the same cloud account takes the
// organisation "Toko Uji" over at the gate.
export async function takeOver(apps, cloud) {
  const on = pageHelpers(await apps.start({ cloud }));
  await on.signIn(EMAIL, PASSWORD);
  await (await on.findText('Toko Uji', 'strong')).click();
  await on.waitForHeading(DASHBOARD);
  return on;
}

// The first installation keeps the books (`setUp` writes them through the
// bridge) and signs in to the cloud, which carries them up; the second takes
// the organisation over at the gate. `apps` is the test file's appsPerTest().
export async function twoInstallations(apps, setUp = async () => {}) {
  const cloud = await apps.cloud();
  cloud.addUser({ name: 'Sari', email: EMAIL, password: PASSWORD });

  const one = pageHelpers(await apps.start({ cloud }));
  const organization = await one.call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
  await setUp(one, organization);
  await one.reload();
  await one.signIn(EMAIL, PASSWORD);
  await one.waitForHeading(DASHBOARD);
  await one.waitForSyncCycle();

  const two = await takeOver(apps, cloud);
  return { one, two, organization, cloud };
}

// Both installations of a shop with a customer (Bu Sari), a supplier (CV
// Pemasok) and one product, "Gula 1 kg": 10 at Rp 15.000 selling at Rp 18.000.
export const shopWithOneProduct = (apps) =>
  twoInstallations(apps, async (on, org) => {
    for (const [name, type] of [['Bu Sari', 'customer'], ['CV Pemasok', 'supplier']]) {
      await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
    }
    await on.call('create_product', {
      input: { organization_id: org.id, name: 'Gula 1 kg', unit: 'pcs', initial_cost: 15000, selling_price: 18000, initial_quantity: 10 },
    });
  });

// Loads the page afresh, which runs a synchronisation cycle at once, and
// waits until that cycle has pushed, pulled and applied what it pulled.
export async function cycle(on) {
  await on.reload();
  await on.waitForHeading(DASHBOARD);
  await on.waitForSyncCycle();
}

// Runs the background timer's next cycle now, on the screen shown, and waits
// until the cycle has pushed, pulled and applied what it pulled.
export async function cycleInPlace(on) {
  const before = await on.syncCycles();
  await on.runSyncCycle();
  await on.waitForSyncCycle(before);
}

// What tells an invoice's screens and commands from a bill's.
export const KINDS = {
  invoice: {
    screen: 'Penjualan',
    newButton: '+ Faktur Baru',
    contact: '#invoice-customer',
    save: 'Simpan Faktur',
    paymentCard: 'Terima Pembayaran',
    payButton: 'Terima',
    paid: 'Sudah Diterima',
    remaining: 'Sisa Piutang',
    list: 'list_invoices',
    detail: (id) => ['get_invoice_detail', { invoiceId: id }],
    pay: 'record_invoice_payment',
    refusal: 'Faktur sudah lunas, tidak bisa dibayar ulang.',
  },
  bill: {
    screen: 'Pembelian',
    newButton: '+ Tagihan Baru',
    contact: '#bill-supplier',
    save: 'Simpan Tagihan',
    paymentCard: 'Tambah Pembayaran',
    payButton: 'Bayar',
    paid: 'Sudah Dibayar',
    remaining: 'Sisa',
    list: 'list_bills',
    detail: (id) => ['get_bill_detail', { billId: id }],
    pay: 'record_bill_payment',
    refusal: 'Tagihan sudah lunas, tidak bisa dibayar ulang.',
  },
};

// A document of one line saved through its screen, which then lists it
// under `number`.
export async function saveDocument(on, kind, number, contact, description, price) {
  const k = KINDS[kind];
  await on.goTo(k.screen);
  await on.click(k.newButton);
  await on.choose(k.contact, contact);
  await on.typeInto('input[placeholder="Deskripsi"]', description);
  await on.typeInto('input[aria-label="Harga (Rp)"]', price);
  await on.click(k.save);
  await on.findText(number, 'td');
}

// A payment through the document's detail: the amount typed, or the rest
// with "Lunasi"; waits for the status it leaves.
export async function pay(on, kind, number, amount, status) {
  const k = KINDS[kind];
  await on.goTo(k.screen);
  await on.clickInRow(number, buttonLabelled('Bayar'));
  await on.findText(k.paymentCard, 'h3');
  if (amount === 'Lunasi') await on.click('Lunasi');
  else await on.typeInto('#payment-amount', amount);
  await on.click(k.payButton);
  await on.findText(status, 'span');
  await on.click('← Kembali ke Daftar');
}

// The figure under `label` in a document's detail.
export async function detailFigure(on, label) {
  const value = await on.locate(
    By.xpath(`//div[normalize-space(.)='${label}']/following-sibling::div`),
    `no figure ${label}`,
  );
  return value.getText();
}

// The title and message of each notification the Notifikasi screen shows,
// in the order shown, once it shows any.
export async function shownNotifications(on) {
  await on.goTo('Notifikasi');
  await on.waitForHeading('Notifikasi');
  await on.waitFor(async () => (await on.driver.findElements(By.css('.notification-item'))).length > 0, 'no notification shows');
  return on.driver.executeScript(
    "return [...document.querySelectorAll('.notification-item')].map((item) => item.querySelector('strong').textContent + ': ' + item.querySelector('p').textContent)",
  );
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
