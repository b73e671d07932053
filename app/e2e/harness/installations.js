// Two installations of one organisation joined by the stand-in cloud, as the
// scenarios of several files drive them: the take-over, a synchronisation
// cycle, and a document saved through its screen.

import { DASHBOARD, pageHelpers } from './page.js';

// The first installation keeps the books and signs in to the cloud, which
// carries them up; the second takes the organisation over at the gate. The
// applications and the cloud are `apps`' (appsPerTest), stopped after the test.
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
