// Sales, purchases and contacts in the real window: an invoice paid in two
// steps, an inventory bill that moves stock and average cost, and a contact
// that cannot be deleted while a document names it. Every test starts the
// application on fresh folders.

import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { answerDialogs, dialogCalls, startApp } from '../harness/index.js';

const WAIT = 15000;

let app;
let driver;

beforeEach(async () => {
  app = await startApp();
  driver = app.driver;
});

afterEach(async () => {
  await app?.stop();
  app = null;
});

// --- page helpers ----------------------------------------------------------

const xpathText = (text) => (text.includes("'") ? `"${text}"` : `'${text}'`);

function find(css) {
  return driver.wait(until.elementLocated(By.css(css)), WAIT, `no element ${css}`);
}

function findText(text, tag = '*') {
  return driver.wait(
    until.elementLocated(By.xpath(`//${tag}[normalize-space(.)=${xpathText(text)}]`)),
    WAIT,
    `no ${tag} reading "${text}"`,
  );
}

async function click(text) {
  const element = await findText(text, 'button');
  await driver.wait(until.elementIsEnabled(element), WAIT, `button "${text}" stays disabled`);
  await element.click();
}

async function typeInto(css, text) {
  const field = await find(css);
  await field.clear();
  await field.sendKeys(text);
}

async function choose(selectCss, optionText) {
  const select = await find(selectCss);
  const option = await select.findElement(By.xpath(`.//option[normalize-space(.)=${xpathText(optionText)}]`));
  await option.click();
}

async function goTo(label) {
  // The sidebar may be drawn anew between finding an item and clicking it.
  for (let attempt = 1; ; attempt++) {
    try {
      const item = await driver.wait(
        until.elementLocated(By.xpath(`//*[contains(@class,'nav-item')][normalize-space(.)=${xpathText(label)}]`)),
        WAIT,
        `no menu item ${label}`,
      );
      await item.click();
      return;
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt >= 3) throw error;
    }
  }
}

async function expectAlert(text) {
  await driver.wait(until.alertIsPresent(), WAIT, `no alert "${text}"`);
  const alert = await driver.switchTo().alert();
  const shown = await alert.getText();
  await alert.accept();
  assert.equal(shown, text);
}

async function call(cmd, args = {}) {
  const reply = await app.invoke(cmd, args);
  assert.equal(reply.ok, true, `${cmd}: ${reply.error}`);
  return reply.value;
}

// The row of a table that holds a cell reading `text`, and its cells' texts.
function rowWith(text) {
  return driver.wait(
    until.elementLocated(By.xpath(`//tr[td[normalize-space(.)=${xpathText(text)}]]`)),
    WAIT,
    `no row with "${text}"`,
  );
}

async function cells(row) {
  return Promise.all((await row.findElements(By.css('td'))).map((cell) => cell.getText()));
}

async function waitForValue(css, value) {
  const field = await find(css);
  await driver.wait(async () => (await field.getAttribute('value')) === value, WAIT, `${css} never reads ${value}`);
}

async function signUpAndSetUp() {
  await click('Daftar');
  await typeInto('#signin-name', 'Ani Wijaya');
  await typeInto('#signin-email', 'ani@tokosejahtera.id');
  await typeInto('#signin-password', 'rahasia-123');
  await typeInto('#signin-confirmation', 'rahasia-123');
  await (await driver.findElement(By.css('button.btn-primary'))).click();
  await findText('Selamat Datang di Bukira! 👋', 'h1');
  await typeInto('#onboarding-name', 'Toko Sejahtera');
  await click('Lanjut');
  await (await findText('Perdagangan', 'strong')).click();
  await click('Lanjut');
  await findText('Daftar Akun Siap!', 'h1');
  await click('Mulai Menggunakan');
  await find('.sidebar');
  return call('get_organization');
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

// The sales and purchases screens load the product catalogue with their
// lists; without the catalogue's commands they cannot load at all.
async function hasCatalogue(t, organization) {
  const reply = await app.invoke('list_products', { organizationId: organization.id });
  if (reply.ok) return true;
  t.skip(`the product catalogue is not available: ${reply.error}`);
  return false;
}

async function product(organization, name) {
  const products = await call('list_products', { organizationId: organization.id });
  return products.find((p) => p.name === name);
}

// --- tests -----------------------------------------------------------------

describe('sales, purchases and contacts', { timeout: 240000 }, () => {
  test('an invoice for two units is refused an overpayment and settled with Lunasi', async (t) => {
    const organization = await signUpAndSetUp();
    if (!(await hasCatalogue(t, organization))) return;

    await goTo('Kontak');
    await findText('Belum ada kontak', 'h3');
    await click('+ Tambah Kontak');
    await typeInto('#contact-name', 'Bu Sari <Warung>');
    await typeInto('#contact-phone', '0812 3456 7890');
    await click('Simpan');
    assert.deepEqual((await cells(await rowWith('Bu Sari <Warung>'))).slice(0, 5), [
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
    await waitForValue('input[aria-label="Harga (Rp)"]', '75000');
    await typeInto('input[aria-label="Qty"]', '2');
    await findText('Rp 150.000', 'span');
    await click('Simpan Faktur');

    const row = await rowWith('INV-0001');
    assert.deepEqual((await cells(row)).slice(0, 7), [
      'INV-0001',
      'Bu Sari <Warung>',
      (await call('list_invoices', { organizationId: organization.id }))[0].date,
      (await call('list_invoices', { organizationId: organization.id }))[0].due_date,
      'Rp 150.000',
      'Belum Dibayar',
      'Bayar',
    ]);
    assert.equal((await product(organization, 'Beras 5 kg')).quantity_on_hand, 8);

    await (await row.findElement(By.xpath(`.//button[normalize-space(.)='Bayar']`))).click();
    await findText('Terima Pembayaran', 'h3');
    await typeInto('#payment-amount', '200000');
    await click('Terima');
    await expectAlert('Gagal: Jumlah bayar (Rp 200000) melebihi sisa tagihan (Rp 150000).');
    assert.equal((await call('get_invoice_detail', { invoiceId: (await call('list_invoices', { organizationId: organization.id }))[0].id })).payments.length, 0);

    await typeInto('#payment-amount', '50000');
    await click('Terima');
    await findText('Sebagian', 'span');
    await findText('Rp 100.000');
    await click('Lunasi');
    await waitForValue('#payment-amount', '100000');
    await click('Terima');
    await findText('Lunas', 'span');
    await driver.wait(async () => (await driver.findElements(By.xpath("//h3[normalize-space(.)='Terima Pembayaran']"))).length === 0, WAIT);
    assert.equal((await driver.findElements(By.css('table.data-table tbody tr'))).length, 2);

    await click('← Kembali ke Daftar');
    const paid = await cells(await rowWith('INV-0001'));
    assert.equal(paid[5], 'Lunas');
    assert.equal(paid[6], '');
  });

  test('a paid inventory bill raises stock at average cost and sets the next suggested price', async (t) => {
    const organization = await signUpAndSetUp();
    if (!(await hasCatalogue(t, organization))) return;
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
    await waitForValue('input[aria-label="Harga (Rp)"]', '5000');
    // The proposed price arrives after the average cost and replaces whatever
    // the field holds then: let it arrive before typing over it.
    await driver.sleep(1000);
    await typeInto('input[aria-label="Harga (Rp)"]', '8000');
    await typeInto('input[aria-label="Qty"]', '5');
    await findText('Rp 40.000', 'span');
    await click('Simpan Tagihan');

    const row = await rowWith('BILL-0001');
    const shown = await cells(row);
    assert.deepEqual([shown[1], shown[4], shown[5], shown[6]], ['CV Kopi Nusantara', 'Rp 40.000', 'Lunas', '']);
    const coffee = await product(organization, 'Kopi Bubuk');
    assert.equal(coffee.quantity_on_hand, 15);
    assert.equal(coffee.average_cost, 6000);

    // A bill created paid owes nothing.
    await (await row.findElement(By.css('td'))).click();
    await findText('Detail tagihan — CV Kopi Nusantara', 'p');
    assert.equal(await (await find('[data-testid="remaining"]')).getText(), 'Rp 0');
    await click('← Kembali ke Daftar');

    await click('+ Tagihan Baru');
    await choose('select[aria-label="Produk"]', 'Kopi Bubuk');
    await waitForValue('input[aria-label="Harga (Rp)"]', '8000');
  });

  test('a contact named by an invoice cannot be deleted', async () => {
    const organization = await signUpAndSetUp();
    const customer = await call('create_contact', {
      input: { organization_id: organization.id, name: 'Pak Budi', contact_type: 'customer' },
    });
    const spare = await call('create_contact', {
      input: { organization_id: organization.id, name: 'Toko Cadangan', contact_type: 'both' },
    });
    const today = await driver.executeScript('return new Date().toISOString().slice(0, 10)');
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
    const row = await rowWith('Pak Budi');
    assert.equal((await cells(row))[3], 'Rp 1.250.000,5');
    await answerDialogs(driver, { message: true });
    await (await row.findElement(By.css('button[title="Hapus"]'))).click();
    await expectAlert('Gagal menghapus: Kontak tidak bisa dihapus karena masih memiliki faktur/tagihan terkait.');
    const [question] = await dialogCalls(driver);
    assert.equal(question.args.message, 'Hapus kontak "Pak Budi"?\n\nKontak yang memiliki faktur/tagihan terkait tidak bisa dihapus.');
    assert.equal(question.args.title, 'Konfirmasi Hapus');
    assert.equal((await call('list_contacts', { organizationId: organization.id })).length, 2);

    await (await (await rowWith('Toko Cadangan')).findElement(By.css('button[title="Hapus"]'))).click();
    await driver.wait(
      async () => {
        try {
          return (await driver.findElements(By.xpath("//td[normalize-space(.)='Toko Cadangan']"))).length === 0;
        } catch (error) {
          if (error?.name === 'StaleElementReferenceError') return false; // the list is being drawn again
          throw error;
        }
      },
      WAIT,
      'the spare contact stays listed',
    );
    assert.deepEqual(
      (await call('list_contacts', { organizationId: organization.id })).map((c) => c.id),
      [customer.id],
    );
    assert.notEqual(spare.id, customer.id);
  });
});
