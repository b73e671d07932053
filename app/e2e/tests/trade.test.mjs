// Sales, purchases and contacts in the real window: an invoice paid in two
// steps, an inventory bill that moves stock and average cost, a contact that
// cannot be deleted while a document names it, and contacts imported from a
// spreadsheet's CSV. Every test starts the application on fresh folders.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, buttonLabelled, dialogCalls, pagePerTest } from '../harness/index.js';

const page = pagePerTest();
const { call, choose, click, expectAlert, find, findText, goTo, rowCells, signUpAndSetUp, typeInto } = page;

// Looked up at every check: the screen may draw the field anew meanwhile.
async function waitForValue(css, value) {
  let seen = null;
  await page.waitFor(
    async () => (seen = await (await find(css)).getAttribute('value')) === value,
    () => `${css} never reads ${value} (last read ${seen})`,
  );
}

function createProduct(organization, name, cost, quantity, sellingPrice) {
  return call('create_product', {
    input: {
      organization_id: organization.id,
      name,
      sku: null,
      category: null,
      unit: 'pcs',
      initial_cost: cost,
      selling_price: sellingPrice,
      initial_quantity: quantity,
    },
  });
}

async function product(organization, name) {
  const products = await call('list_products', { organizationId: organization.id });
  return products.find((p) => p.name === name);
}

// The two kinds of document, as their screens name them.
const DOCUMENT_KINDS = [
  {
    section: 'Penjualan',
    prefix: 'invoice',
    contactField: '#invoice-customer',
    contactType: 'customer',
    contact: 'Bu Sari',
    list: 'list_invoices',
    empty: 'Belum ada faktur penjualan',
    emptyButton: '+ Buat Faktur',
    newButton: '+ Faktur Baru',
    formTitle: 'Faktur Penjualan Baru',
    save: 'Simpan Faktur',
    number: (n) => `INV-000${n}`,
    paymentCard: 'Terima Pembayaran',
    pay: 'Terima',
  },
  {
    section: 'Pembelian',
    prefix: 'bill',
    contactField: '#bill-supplier',
    contactType: 'supplier',
    contact: 'CV Kopi Nusantara',
    list: 'list_bills',
    empty: 'Belum ada faktur pembelian',
    emptyButton: '+ Buat Tagihan',
    newButton: '+ Tagihan Baru',
    formTitle: 'Faktur Pembelian Baru',
    save: 'Simpan Tagihan',
    number: (n) => `BILL-000${n}`,
    paymentCard: 'Tambah Pembayaran',
    pay: 'Bayar',
    // The category and the paid flag: set, kept through "Batal", reset by a save.
    own: {
      fill: async () => {
        await choose('#bill-category', 'Aset Tetap (Bangunan, Peralatan)');
        await (await find('input[type="checkbox"]')).click();
      },
      // Left unpaid after all, so that it can be paid below.
      beforeSave: async () => (await find('input[type="checkbox"]')).click(),
      read: async () => [
        await (await find('#bill-category')).getAttribute('value'),
        await (await find('input[type="checkbox"]')).isSelected(),
      ],
      filled: ['fixed_asset', true],
      defaults: ['expense', false],
    },
  },
];

// --- tests -----------------------------------------------------------------

describe('sales, purchases and contacts', { timeout: 240000 }, () => {
  test('an invoice for two units is refused an overpayment and settled with Lunasi', async () => {
    const organization = await signUpAndSetUp();

    await goTo('Kontak');
    await findText('Belum ada kontak', 'h3');
    await click('+ Tambah Kontak');
    await typeInto('#contact-name', 'Bu Sari <Warung>');
    await typeInto('#contact-phone', '0812 3456 7890');
    await click('Simpan');
    assert.deepEqual((await rowCells('Bu Sari <Warung>')).slice(0, 5), [
      'Bu Sari <Warung>',
      'Pelanggan',
      '0812 3456 7890',
      '-',
      '-',
    ]);
    await createProduct(organization, 'Beras 5 kg', 60000, 10, 75000);

    await goTo('Penjualan');
    await click('+ Buat Faktur');
    await choose('#invoice-customer', 'Bu Sari <Warung>');
    await choose('select[aria-label="Produk"]', 'Beras 5 kg');
    await waitForValue('input[aria-label="Harga (Rp)"]', '75.000');
    await typeInto('input[aria-label="Qty"]', '2');
    await findText('Rp 150.000', 'span');
    await click('Simpan Faktur');

    assert.deepEqual((await rowCells('INV-0001')).slice(0, 7), [
      'INV-0001',
      'Bu Sari <Warung>',
      (await call('list_invoices', { organizationId: organization.id }))[0].date,
      (await call('list_invoices', { organizationId: organization.id }))[0].due_date,
      'Rp 150.000',
      'Belum Dibayar',
      'Bayar',
    ]);
    assert.equal((await product(organization, 'Beras 5 kg')).quantity_on_hand, 8);

    await page.clickInRow('INV-0001', buttonLabelled('Bayar'));
    await findText('Terima Pembayaran', 'h3');
    await typeInto('#payment-amount', '200000');
    await click('Terima');
    await expectAlert('Gagal: Jumlah bayar (Rp 200.000) melebihi sisa tagihan (Rp 150.000).');
    assert.equal((await call('get_invoice_detail', { invoiceId: (await call('list_invoices', { organizationId: organization.id }))[0].id })).payments.length, 0);

    await typeInto('#payment-amount', '50000');
    await click('Terima');
    await findText('Sebagian', 'span');
    await findText('Rp 100.000');
    await click('Lunasi');
    await waitForValue('#payment-amount', '100.000');
    await click('Terima');
    await findText('Lunas', 'span');
    await page.waitForNone(By.xpath("//h3[normalize-space(.)='Terima Pembayaran']"), 'the payment form stays open');
    assert.equal((await page.driver.findElements(By.css('table.data-table tbody tr'))).length, 2);

    await click('← Kembali ke Daftar');
    const paid = await rowCells('INV-0001');
    assert.equal(paid[5], 'Lunas');
    assert.equal(paid[6], '');
  });

  // "1.5" kg was billed as 15 (Rp 262.500), and the contact list showed a
  // part-paid document at its whole total.
  test('on a book with history, "1.5" kg is refused with a hint and "1,5" billed; the contact list shows what part-paid documents still owe', async () => {
    const organization = await signUpAndSetUp();
    await call('seed_sample_data');
    const contacts = await call('list_contacts', { organizationId: organization.id });
    const customer = contacts.find((c) => c.name === 'Sri Wulandari');
    const supplier = contacts.find((c) => c.name === 'CV Tirta Pangan Raharja');

    await goTo('Penjualan');
    await click('+ Faktur Baru');
    await choose('#invoice-customer', customer.name);
    await typeInto('input[placeholder="Deskripsi"]', 'Gula curah');
    await typeInto('input[aria-label="Harga (Rp)"]', '17.500');
    await page.typeRefused('input[aria-label="Qty"]', '1.5', 'Gunakan koma untuk desimal: 1,5', 'Simpan Faktur');
    await typeInto('input[aria-label="Qty"]', '1,5');
    await findText('Rp 26.250', 'span');
    await click('Simpan Faktur');
    const invoice = (await call('list_invoices', { organizationId: organization.id })).find((i) => i.contact_id === customer.id);
    assert.equal(invoice.total_amount, 26250);

    await page.clickInRow(invoice.invoice_number, buttonLabelled('Bayar'));
    await typeInto('#payment-amount', '10.000');
    await click('Terima');
    await findText('Sebagian', 'span');

    const bill = await call('create_bill', {
      input: {
        organization_id: organization.id,
        contact_id: supplier.id,
        date: invoice.date,
        due_date: invoice.due_date,
        lines: [{ description: 'Karung goni', quantity: 50, unit_price: 25000 }],
        category: 'expense',
        is_paid: false,
      },
    });
    await call('record_bill_payment', { input: { bill_id: bill.id, amount: 250000, date: invoice.date, organization_id: organization.id } });

    await goTo('Kontak');
    await page.waitForCells(customer.name, [customer.name, 'Pelanggan', customer.phone, 'Rp 16.250', '-', '']);
    await page.waitForCells(supplier.name, [supplier.name, 'Supplier', supplier.phone, '-', 'Rp 1.000.000', '']);
    assert.equal((await call('get_invoice_detail', { invoiceId: invoice.id })).remaining, 16250);
  });

  test('amounts typed with thousands dots are saved as typed: 2 × "6.000" and a payment of "6.000"', async () => {
    const organization = await signUpAndSetUp();
    await call('create_contact', { input: { organization_id: organization.id, name: 'Bu Sari', contact_type: 'customer' } });

    await goTo('Penjualan');
    await click('+ Buat Faktur');
    await choose('#invoice-customer', 'Bu Sari');
    await typeInto('input[placeholder="Deskripsi"]', 'Jasa servis');
    await typeInto('input[aria-label="Qty"]', '2');
    await typeInto('input[aria-label="Harga (Rp)"]', '6.000');
    await waitForValue('input[aria-label="Harga (Rp)"]', '6.000');
    await findText('Rp 12.000', 'span');
    await click('Simpan Faktur');
    assert.equal((await rowCells('INV-0001'))[4], 'Rp 12.000');
    const [invoice] = await call('list_invoices', { organizationId: organization.id });
    assert.equal(invoice.total_amount, 12000);

    await page.clickInRow('INV-0001', buttonLabelled('Bayar'));
    await page.typeRefused('#payment-amount', '12.500,505', 'Paling banyak dua angka di belakang koma.', 'Terima');
    await typeInto('#payment-amount', '6.000');
    await waitForValue('#payment-amount', '6.000');
    await click('Terima');
    await findText('Sebagian', 'span');
    const detail = await call('get_invoice_detail', { invoiceId: invoice.id });
    assert.deepEqual(detail.payments.map((p) => p.amount), [6000]);
    assert.equal(detail.remaining, 6000);
    // Without a cloud account nothing waits to be pushed.
    assert.equal(await page.driver.executeScript("return localStorage.getItem('bukira-sync-queue')"), null);
  });

  // An invoice of Rp 0 cannot be saved: the form holds it back and says why
  // in the books' words, and the books refuse what reaches them with nothing
  // to send (a price without a description counts in the form's total but
  // sends no line), as they refuse an entry of nothing. A total of
  // fractional prices is rounded to the sen, which "Lunasi" pays.
  test('an invoice worth nothing is held back and refused with its message; one of fractional prices totals and is settled to the sen', async () => {
    const organization = await signUpAndSetUp();
    await call('create_contact', { input: { organization_id: organization.id, name: 'Bu Sari', contact_type: 'customer' } });

    await goTo('Penjualan');
    await click('+ Buat Faktur');
    await choose('#invoice-customer', 'Bu Sari');
    await typeInto('input[placeholder="Deskripsi"]', 'Cuci karpet');
    await findText('Rp 0', 'span');
    assert.equal(await (await page.button('Simpan Faktur')).isEnabled(), false);
    await findText('Faktur harus memiliki nilai', 'span');
    // Less than a sen is nothing: 3 × 0,001 totals Rp 0.
    await typeInto('input[aria-label="Qty"]', '3');
    await typeInto('input[aria-label="Harga (Rp)"]', '0,001');
    await findText('Rp 0', 'span');
    await findText('Faktur harus memiliki nilai', 'span');
    assert.equal(await (await page.button('Simpan Faktur')).isEnabled(), false);
    await typeInto('input[aria-label="Qty"]', '1');

    await page.setValue('input[placeholder="Deskripsi"]', '');
    await typeInto('input[aria-label="Harga (Rp)"]', '25.000');
    await findText('Rp 25.000', 'span');
    await page.waitForNone(By.xpath("//span[normalize-space(.)='Faktur harus memiliki nilai']"), 'the reason stays');
    await click('Simpan Faktur');
    await expectAlert('Gagal: Faktur harus memiliki nilai');
    await findText('Faktur Penjualan Baru', 'h1');
    assert.deepEqual(await call('list_invoices', { organizationId: organization.id }), []);
    assert.deepEqual(await call('list_journal_entries', { organizationId: organization.id }), []);

    await typeInto('input[placeholder="Deskripsi"]', 'Setrika kiloan');
    await typeInto('input[aria-label="Qty"]', '1,5');
    await typeInto('input[aria-label="Harga (Rp)"]', '12.345,67');
    await waitForValue('input[aria-label="Harga (Rp)"]', '12.345,67');
    await findText('Rp 18.518,51', 'span');
    await click('Simpan Faktur');
    assert.equal((await rowCells('INV-0001'))[4], 'Rp 18.518,51');
    const [invoice] = await call('list_invoices', { organizationId: organization.id });
    assert.equal(invoice.total_amount, 18518.51);

    await page.clickInRow('INV-0001', buttonLabelled('Bayar'));
    await click('Lunasi');
    await waitForValue('#payment-amount', '18.518,51');
    await click('Terima');
    await findText('Lunas', 'span');
    const detail = await call('get_invoice_detail', { invoiceId: invoice.id });
    assert.deepEqual(detail.payments.map((p) => p.amount), [18518.51]);
  });

  // A payment of 1.000.000 on a document of 1.000.000,01 settled it while
  // the ledger kept the sen: "Lunas" beside a receivable of Rp 0,01.
  for (const kind of DOCUMENT_KINDS) {
    test(`a ${kind.prefix} of "1.000.000,01" paid 1.000.000 stays partial with Rp 0,01 left until Lunasi pays the sen`, async () => {
      const organization = await signUpAndSetUp();
      await call('create_contact', {
        input: { organization_id: organization.id, name: kind.contact, contact_type: kind.contactType },
      });
      await goTo(kind.section);
      await click(kind.emptyButton);
      await choose(kind.contactField, kind.contact);
      await typeInto('input[placeholder="Deskripsi"]', 'Renovasi toko');
      await typeInto('input[aria-label="Harga (Rp)"]', '1.000.000,01');
      await findText('Rp 1.000.000,01', 'span');
      await click(kind.save);
      await page.waitForCells(kind.number(1), [
        kind.number(1),
        kind.contact,
        ...(await call(kind.list, { organizationId: organization.id })).flatMap((d) => [d.date, d.due_date]),
        'Rp 1.000.000,01',
        'Belum Dibayar',
        'Bayar',
      ]);

      await page.clickInRow(kind.number(1), buttonLabelled('Bayar'));
      await findText(kind.paymentCard, 'h3');
      await typeInto('#payment-amount', '1.000.000');
      await click(kind.pay);
      await findText('Sebagian', 'span');
      await page.waitFor(
        async () => (await (await find('[data-testid="remaining"]')).getText()) === 'Rp 0,01',
        'what is left never reads Rp 0,01',
      );
      await findText(kind.paymentCard, 'h3');
      await click('← Kembali ke Daftar');
      assert.equal((await rowCells(kind.number(1)))[5], 'Sebagian');
      await goTo('Kontak');
      const owed = kind.prefix === 'invoice' ? ['Rp 0,01', '-'] : ['-', 'Rp 0,01'];
      await page.waitFor(async () => JSON.stringify((await rowCells(kind.contact)).slice(3, 5)) === JSON.stringify(owed), 'the contact never owes the sen');

      await goTo(kind.section);
      await page.clickInRow(kind.number(1), 'td');
      await click('Lunasi');
      await waitForValue('#payment-amount', '0,01');
      await click(kind.pay);
      await findText('Lunas', 'span');
      await page.waitForNone(By.xpath(`//h3[normalize-space(.)=${JSON.stringify(kind.paymentCard)}]`), 'the payment form stays open');
      const [document] = await call(kind.list, { organizationId: organization.id });
      const detail = await call(`get_${kind.prefix}_detail`, { [`${kind.prefix}Id`]: document.id });
      assert.deepEqual(detail.payments.map((p) => p.amount), [1000000, 0.01]);
      assert.equal(detail.remaining, 0);
    });
  }

  // A shop owner enters the day's documents one after another: the form keeps
  // what it holds until it is saved, the next document starts with the
  // dates of the last one, and only the screen's own buttons and rows change
  // what it shows; leaving the page starts it afresh.
  for (const kind of DOCUMENT_KINDS) {
    test(`the ${kind.section} screen keeps its form, its dates and its view until the page is left`, async () => {
      const organization = await page.openMainLayout();
      const contact = await call('create_contact', {
        input: { organization_id: organization.id, name: kind.contact, contact_type: kind.contactType },
      });
      const [today, due] = [await page.pageToday(), await page.pageToday(30)];
      const field = (name) => `#${kind.prefix}-${name}`;
      const listed = async () => (await call(kind.list, { organizationId: organization.id })).length;
      // The open page's own menu item; a page started afresh would load its
      // list, which has been answered and drawn once the page waits for nothing.
      const ownItem = async () => {
        await goTo(kind.section);
        await page.waitForLoaded();
      };

      await goTo(kind.section);
      await click(kind.emptyButton);
      await waitForValue(field('date'), today);
      await waitForValue(field('due'), due);

      // Typed, then left with "Batal" and the page's own menu item: all of it is there again.
      await choose(kind.contactField, kind.contact);
      await page.setValue(field('date'), '2025-05-02');
      await page.setValue(field('due'), '2025-05-09');
      await typeInto('input[placeholder="Deskripsi"]', 'Jasa servis');
      await typeInto('input[aria-label="Harga (Rp)"]', '1.500.000');
      await kind.own?.fill();
      await click('Batal');
      await findText(kind.empty, 'h3');
      await ownItem();
      await findText(kind.empty, 'h3');
      assert.equal(await listed(), 0);
      await click(kind.newButton);
      await ownItem();
      await page.waitForHeading(kind.formTitle);
      await waitForValue(field('date'), '2025-05-02');
      await waitForValue(field('due'), '2025-05-09');
      await waitForValue('input[placeholder="Deskripsi"]', 'Jasa servis');
      await waitForValue('input[aria-label="Harga (Rp)"]', '1.500.000');
      await waitForValue(kind.contactField, contact.id);
      if (kind.own) assert.deepEqual(await kind.own.read(), kind.own.filled);

      // Saved: the next one starts with the same dates, no contact, one empty row and the kind's defaults.
      await kind.own?.beforeSave();
      await click(kind.save);
      await page.waitForCells(kind.number(1), [kind.number(1), kind.contact, '2025-05-02', '2025-05-09', 'Rp 1.500.000', 'Belum Dibayar', 'Bayar']);
      await click(kind.newButton);
      await waitForValue(field('date'), '2025-05-02');
      await waitForValue(field('due'), '2025-05-09');
      await waitForValue(kind.contactField, '');
      await waitForValue('input[placeholder="Deskripsi"]', '');
      assert.equal((await page.driver.findElements(By.css('input[placeholder="Deskripsi"]'))).length, 1);
      if (kind.own) assert.deepEqual(await kind.own.read(), kind.own.defaults);
      await choose(kind.contactField, kind.contact);
      await typeInto('input[placeholder="Deskripsi"]', 'Ongkos kirim');
      await typeInto('input[aria-label="Harga (Rp)"]', '12.500,50');
      await click(kind.save);
      await page.waitForCells(kind.number(2), [kind.number(2), kind.contact, '2025-05-02', '2025-05-09', 'Rp 12.500,5', 'Belum Dibayar', 'Bayar']);

      // A row opens its detail with the payment form as it was left; the menu item leaves the detail open.
      await page.clickInRow(kind.number(1), 'td');
      await findText(kind.paymentCard, 'h3');
      await typeInto('#payment-amount', '100.000');
      await page.setValue('#payment-date', '2025-05-03');
      await ownItem();
      await findText(kind.paymentCard, 'h3');
      await waitForValue('#payment-amount', '100.000');
      await click('← Kembali ke Daftar');
      await page.clickInRow(kind.number(2), 'td');
      await page.waitForHeading(kind.number(2));
      await waitForValue('#payment-amount', '100.000');
      await waitForValue('#payment-date', '2025-05-03');
      await click('← Kembali ke Daftar');

      // The row's own pay button starts an empty payment dated today; once paid the detail stays, the date kept.
      await page.clickInRow(kind.number(1), buttonLabelled('Bayar'));
      await page.waitForHeading(kind.number(1));
      await waitForValue('#payment-amount', '');
      await waitForValue('#payment-date', today);
      await typeInto('#payment-amount', '500.000');
      await page.setValue('#payment-date', '2025-05-04');
      await click(kind.pay);
      await findText('Sebagian', 'span');
      await waitForValue('#payment-amount', '');
      await waitForValue('#payment-date', '2025-05-04');
      await page.waitForHeading(kind.number(1));

      // Another page and back: the list, and a form with today's defaults.
      await goTo('Kontak');
      await page.waitForHeading('Kontak');
      await goTo(kind.section);
      await page.waitForHeading(kind.section);
      assert.equal((await rowCells(kind.number(1)))[5], 'Sebagian');
      await click(kind.newButton);
      await waitForValue(field('date'), today);
      await waitForValue(field('due'), due);
      await waitForValue(kind.contactField, '');
    });
  }

  test('a paid inventory bill raises stock at average cost and sets the next suggested price', async () => {
    const organization = await signUpAndSetUp();
    await call('create_contact', {
      input: { organization_id: organization.id, name: 'CV Kopi Nusantara', contact_type: 'supplier' },
    });
    await createProduct(organization, 'Kopi Bubuk', 5000, 10, 9000);

    await goTo('Pembelian');
    await click('+ Buat Tagihan');
    await choose('#bill-supplier', 'CV Kopi Nusantara');
    await choose('#bill-category', 'Persediaan / Barang Dagang');
    await (await find('input[type="checkbox"]')).click();
    await choose('select[aria-label="Produk"]', 'Kopi Bubuk');
    await waitForValue('input[aria-label="Harga (Rp)"]', '5.000');
    await typeInto('input[aria-label="Harga (Rp)"]', '8000');
    await typeInto('input[aria-label="Qty"]', '5');
    await findText('Rp 40.000', 'span');
    await click('Simpan Tagihan');

    const shown = await rowCells('BILL-0001');
    assert.deepEqual([shown[1], shown[4], shown[5], shown[6]], ['CV Kopi Nusantara', 'Rp 40.000', 'Lunas', '']);
    const coffee = await product(organization, 'Kopi Bubuk');
    assert.equal(coffee.quantity_on_hand, 15);
    assert.equal(coffee.average_cost, 6000);

    // A bill created paid owes nothing.
    await page.clickInRow('BILL-0001', 'td');
    await findText('Detail tagihan — CV Kopi Nusantara', 'p');
    assert.equal(await (await find('[data-testid="remaining"]')).getText(), 'Rp 0');
    await click('← Kembali ke Daftar');

    await click('+ Tagihan Baru');
    await choose('select[aria-label="Produk"]', 'Kopi Bubuk');
    await waitForValue('input[aria-label="Harga (Rp)"]', '8.000');
  });

  test('a contact named by an invoice cannot be deleted', async () => {
    const organization = await signUpAndSetUp();
    const customer = await call('create_contact', {
      input: { organization_id: organization.id, name: 'Pak Budi', contact_type: 'customer' },
    });
    const spare = await call('create_contact', {
      input: { organization_id: organization.id, name: 'Toko Cadangan', contact_type: 'both' },
    });
    const today = await page.pageToday();
    await call('create_invoice', {
      input: {
        organization_id: organization.id,
        contact_id: customer.id,
        date: today,
        due_date: today,
        lines: [{ description: 'Jasa servis', quantity: 1, unit_price: 1250000.5 }],
      },
    });

    await goTo('Kontak');
    assert.equal((await rowCells('Pak Budi'))[3], 'Rp 1.250.000,5');
    await answerDialogs(page.driver, { message: true });
    await page.clickInRow('Pak Budi', 'button[title="Hapus"]');
    await expectAlert('Gagal menghapus: Kontak tidak bisa dihapus karena masih memiliki faktur/tagihan terkait.');
    const [question] = await dialogCalls(page.driver);
    assert.equal(question.args.message, 'Hapus kontak "Pak Budi"?\n\nKontak yang memiliki faktur/tagihan terkait tidak bisa dihapus.');
    assert.equal(question.args.title, 'Konfirmasi Hapus');
    assert.equal((await call('list_contacts', { organizationId: organization.id })).length, 2);

    await page.clickInRow('Toko Cadangan', 'button[title="Hapus"]');
    await page.waitForNone(By.xpath("//td[normalize-space(.)='Toko Cadangan']"), 'the spare contact stays listed');
    assert.deepEqual(
      (await call('list_contacts', { organizationId: organization.id })).map((c) => c.id),
      [customer.id],
    );
    assert.notEqual(spare.id, customer.id);
  });

  test('contacts imported from a converted spreadsheet keep the commas of their names and addresses', async () => {
    const organization = await signUpAndSetUp();
    // The text the page's conversion gives for this sheet (pinned in the
    // page's productSheets.test.ts): a semicolon in a cell quotes every cell.
    const csv =
      '"Nama","Tipe","Email","Telepon","Alamat"\n' +
      '"Budi, S.E.","pelanggan","budi@contoh.id","0812 1111 2222","Jl. Merdeka 1, Jakarta"\n' +
      '"Toko ""Sinar""; Cabang 2","pemasok",,"812555","Jl. Kenanga 3\nBandung"';
    assert.deepEqual(await call('import_contacts_csv', { input: { organization_id: organization.id, csv_content: csv } }), {
      imported: 2,
      skipped: 0,
      errors: [],
    });

    await goTo('Kontak');
    assert.deepEqual((await rowCells('Budi, S.E.')).slice(0, 3), ['Budi, S.E.', 'Pelanggan', '0812 1111 2222']);
    assert.deepEqual((await rowCells('Toko "Sinar"; Cabang 2')).slice(0, 3), ['Toko "Sinar"; Cabang 2', 'Supplier', '812555']);
    await page.clickInRow('Budi, S.E.', 'button[title="Edit"]');
    await findText('Edit Kontak', 'h3');
    await waitForValue('#contact-email', 'budi@contoh.id');
    await waitForValue('#contact-address', 'Jl. Merdeka 1, Jakarta');

    // A quote that never closes refuses the whole text and stores nothing.
    const refused = await page.app.invoke('import_contacts_csv', {
      input: { organization_id: organization.id, csv_content: 'Nama\nAni\n"Cici, S.H.\nDodi' },
    });
    assert.deepEqual(refused, { ok: false, error: 'File CSV tidak valid: tanda kutip di baris 3 tidak ditutup' });
    assert.equal((await call('list_contacts', { organizationId: organization.id })).length, 2);
  });
});
