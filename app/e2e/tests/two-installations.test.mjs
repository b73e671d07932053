// Two installations of one organisation joined by the stand-in cloud, in the
// real window: invoices and bills paid in one cycle, after their push, and in
// two steps, a contact edited, a scenario loaded, and the stock and average
// cost a sale, a count and a purchase leave, on one installation, show alike
// on both once each has run a cycle, and a settled document is refused a
// second payment on either. Both writing between two cycles (a payment each
// on one invoice, an invoice, an expense and a stock count each) end with the
// same books, a take-over after a full push shows every payment, and the
// voids of payments and documents made on one take the documents with them
// on the other. (Both moving one product's stock between two cycles:
// two-installations-stock.)

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, appsPerTest, cycle, detailFigure, KINDS, pay, saveDocument, twoInstallations } from '../harness/index.js';
import { buyGoods, countStock, cyclesOnBoth, productShown, sellGoods } from '../harness/installations.js';

const apps = appsPerTest();

// What both installations must agree on: every document as listed and with
// its detail (payments, paid and owed), the contacts with their balances,
// and the trial balance. Documents saved at one moment (a scenario's) list
// in no stated order among themselves: they are taken by number.
async function books(on, organization) {
  const documents = {};
  for (const [kind, k] of Object.entries(KINDS)) {
    documents[kind] = [];
    for (const document of await on.call(k.list, { organizationId: organization.id })) {
      const [command, args] = k.detail(document.id);
      documents[kind].push({ listed: document, detail: await on.call(command, args) });
    }
    const number = (d) => d.listed.invoice_number ?? d.listed.bill_number;
    documents[kind].sort((a, b) => number(a).localeCompare(number(b)));
  }
  const contacts = await on.call('list_contacts', { organizationId: organization.id });
  const trial = await on.call('generate_trial_balance', {
    organizationId: organization.id,
    startDate: '2000-01-01',
    endDate: '2099-12-31',
  });
  return { documents, contacts, trial };
}

// What both installations must agree on when both wrote: every document by
// id, with its number, its payments, what is paid and what is owed; then the
// trial balance and the dashboard's figures.
async function booksById(on, organization) {
  const documents = {};
  for (const [kind, k] of Object.entries(KINDS)) {
    for (const document of await on.call(k.list, { organizationId: organization.id })) {
      const [command, args] = k.detail(document.id);
      const detail = await on.call(command, args);
      documents[document.id] = {
        kind,
        number: document.invoice_number ?? document.bill_number,
        status: document.status,
        total: document.total_amount,
        payments: detail.payments.map((p) => ({ id: p.id, date: p.date, amount: p.amount })),
        paid: detail.total_paid,
        remaining: detail.remaining,
      };
    }
  }
  const expenses = (await on.call('list_expenses', { organizationId: organization.id }))
    .map((e) => `${e.id} ${e.description} ${e.amount}`)
    .sort();
  const trial = await on.call('generate_trial_balance', {
    organizationId: organization.id,
    startDate: '2000-01-01',
    endDate: '2099-12-31',
  });
  const dashboard = await on.call('get_dashboard_metrics', { organizationId: organization.id });
  const products = (await on.call('list_products', { organizationId: organization.id }))
    .map((p) => `${p.id} ${p.name} ${p.quantity_on_hand} ${p.average_cost} ${p.selling_price}`)
    .sort();
  return { documents, expenses, trial, dashboard, products };
}

// An expense saved through its screen.
async function saveExpense(on, description, amount) {
  await on.goTo('Biaya');
  await on.click('+ Catat Biaya');
  await on.typeInto('#expense-description', description);
  await on.typeInto('#expense-amount', amount);
  await on.click('Simpan Biaya');
  await on.findText(description, 'td');
}

describe('two installations of one organisation', { timeout: 900000 }, () => {
  test('both installations write between two cycles and end with the same books', async () => {
    const { one, two, organization } = await twoInstallations(apps, async (on, org) => {
      for (const [name, type] of [['Bu Sari', 'customer'], ['CV Pemasok', 'supplier']]) {
        await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
      }
      await on.call('create_product', {
        input: { organization_id: org.id, name: 'Gula 1 kg', unit: 'pcs', initial_cost: 15000, selling_price: 18000, initial_quantity: 10 },
      });
    });
    await saveDocument(one, 'invoice', 'INV-0001', 'Bu Sari', 'Servis AC', '30.000');
    await cycle(one);
    await cycle(two);

    // Between two cycles each side takes a payment on the one invoice, saves
    // an invoice of its own (the same next number on both) and an expense,
    // and counts the stock.
    await pay(one, 'invoice', 'INV-0001', '10.000', 'Sebagian');
    await pay(two, 'invoice', 'INV-0001', '20.000', 'Sebagian');
    await saveDocument(one, 'invoice', 'INV-0002', 'Bu Sari', 'Cuci AC', '45.000');
    await saveDocument(two, 'invoice', 'INV-0002', 'Bu Sari', 'Ganti freon', '60.500');
    await saveExpense(one, 'Bayar listrik', '150.000');
    await saveExpense(two, 'Beli bensin', '75.000');
    await countStock(one, 'Gula 1 kg', '8');
    await countStock(two, 'Gula 1 kg', '9');

    await cyclesOnBoth(one, two);
    const here = await booksById(one, organization);
    assert.deepEqual(await booksById(two, organization), here);
    const invoices = Object.values(here.documents).filter((d) => d.kind === 'invoice');
    assert.deepEqual(invoices.map((d) => d.total).sort((a, b) => a - b), [30000, 45000, 60500]);
    const shared = invoices.find((d) => d.total === 30000);
    assert.equal(shared.status, 'paid');
    assert.deepEqual(shared.payments.map((p) => p.amount).sort((a, b) => a - b), [10000, 20000]);
    assert.equal(shared.remaining, 0);
    assert.equal(here.expenses.length, 2);
    assert.equal(here.trial.total_debit, here.trial.total_credit);
    // A count is what was found at its time: the second count's 9 is what the
    // shelf holds, on both, and both ledgers hold a loss of 1 in all on one
    // differences account (the first count's 2, less the 1 the second found
    // over it), with the inventory account worth the 9.
    const differences = here.trial.lines.find((line) => line.account_code === '5-4000');
    assert.equal(differences.debit_balance, 15000);
    assert.equal(here.products.length, 1);
    assert.match(here.products[0], / Gula 1 kg 9 15000 18000$/);
    // Nothing waits on either side, and both list the third invoice as INV-0003.
    for (const on of [one, two]) {
      assert.deepEqual(await on.call('get_waiting_remote_changes', { organizationId: organization.id }), {
        count: 0,
        first_reason: null,
      });
      await on.goTo('Penjualan');
      await on.findText('INV-0003', 'td');
    }
  });

  test('a record the cloud brings before its contact waits, the settings say so, and it goes in once the contact comes', async () => {
    const { two, organization, cloud } = await twoInstallations(apps);
    // What a third installation pushed: its invoice first, its contact only later.
    const fromElsewhere = (entity) => cloud.state.records.push({
      organization_id: organization.id,
      device_id: 'perangkat-lain',
      received_at: new Date().toISOString(),
      entity: { ...entity, action: 'create', timestamp: new Date().toISOString() },
    });
    fromElsewhere({
      entity_type: 'invoice',
      entity_id: 'faktur-lain',
      data: {
        invoice_number: 'INV-0009', contact_id: 'kontak-baru', date: '2026-01-10', due_date: '2026-02-09',
        status: 'unpaid', total_amount: 50000, journal_entry_id: null, notes: null,
      },
    });
    await cycle(two);
    // The settings read the waiting records after their heading shows: the
    // line is waited for, and taken as gone only once the page has had that
    // read answered and drawn.
    const waitingLine = async () => {
      const lines = await two.driver.findElements(By.css('[data-testid="sync-waiting"]'));
      return lines.length === 0 ? null : lines[0].getText();
    };
    await two.goTo('Pengaturan');
    await two.waitForHeading('Pengaturan');
    let shown = null;
    await two.waitFor(async () => (shown = await waitingLine()) !== null, 'the settings never showed the waiting line', 30000);
    assert.equal(
      shown,
      '1 perubahan dari cloud belum dapat diterapkan dan akan dicoba lagi pada sinkronisasi berikutnya. ' +
        'Alasan pertama: Faktur INV-0009: kontaknya belum ada di buku ini',
    );

    fromElsewhere({ entity_type: 'contact', entity_id: 'kontak-baru', data: { name: 'Pak Budi', contact_type: 'customer' } });
    await cycle(two);
    assert.deepEqual(await two.call('get_waiting_remote_changes', { organizationId: organization.id }), { count: 0, first_reason: null });
    await two.goTo('Pengaturan');
    await two.waitForHeading('Pengaturan');
    await two.find('[data-testid="sync-status"]');
    await two.waitForLoaded();
    assert.equal(await waitingLine(), null, 'the waiting line stayed in the settings');
    await two.goTo('Penjualan');
    assert.deepEqual((await two.rowCells('INV-0009')).slice(1, 3), ['Pak Budi', '2026-01-10']);
  });

  test('a take-over after a full push shows every payment, and "Lunasi" takes only what is owed', async () => {
    let invoiceId;
    const { two, organization } = await twoInstallations(apps, async (on, org) => {
      const customer = await on.call('create_contact', { input: { organization_id: org.id, name: 'Bu Sari', contact_type: 'customer' } });
      await on.call('create_product', {
        input: { organization_id: org.id, name: 'Kopi Bubuk', category: 'Minuman', unit: 'pcs', initial_cost: 5000, initial_quantity: 4, selling_price: 8500 },
      });
      const invoice = await on.call('create_invoice', {
        input: {
          organization_id: org.id,
          contact_id: customer.id,
          date: '2026-01-10',
          due_date: '2026-02-09',
          lines: [{ description: 'Servis AC', quantity: 1, unit_price: 30000 }],
        },
      });
      invoiceId = invoice.id;
      await on.call('record_invoice_payment', {
        input: { invoice_id: invoice.id, amount: 10000, date: '2026-01-15', organization_id: org.id },
      });
    });

    await two.goTo('Penjualan');
    assert.deepEqual((await two.rowCells('INV-0001')).slice(5), ['Sebagian', 'Bayar']);
    await two.clickInRow('INV-0001', 'td');
    await two.findText('Riwayat Pembayaran', 'h3');
    assert.equal(await detailFigure(two, 'Sudah Diterima'), 'Rp 10.000');
    assert.equal(await detailFigure(two, 'Sisa Piutang'), 'Rp 20.000');
    await two.click('← Kembali ke Daftar');
    await pay(two, 'invoice', 'INV-0001', 'Lunasi', 'Lunas');
    const detail = await two.call('get_invoice_detail', { invoiceId });
    assert.deepEqual(detail.payments.map((p) => p.amount), [10000, 20000]);
    assert.equal(detail.remaining, 0);
    const receivables = (await two.call('generate_trial_balance', {
      organizationId: organization.id,
      startDate: '2000-01-01',
      endDate: '2099-12-31',
    })).lines.find((line) => line.account_code === '1-3000');
    assert.ok(!receivables || Math.abs(receivables.debit_balance - receivables.credit_balance) < 0.01, JSON.stringify(receivables));

    // The product keeps its category and selling price there.
    await two.goTo('Produk');
    const product = await two.rowCells('Kopi Bubuk');
    assert.ok(product.includes('Minuman') && product.includes('Rp 8.500'), JSON.stringify(product));
  });


  test('payments of invoices and bills and a contact edit reach the other installation, and never leave their own', async () => {
    const { one, two, organization } = await twoInstallations(apps, async (on, org) => {
      for (const [name, type] of [['Bu Sari', 'customer'], ['CV Pemasok', 'supplier']]) {
        await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
      }
    });

    for (const kind of ['invoice', 'bill']) {
      const prefix = kind === 'invoice' ? 'INV' : 'BILL';
      const contact = kind === 'invoice' ? 'Bu Sari' : 'CV Pemasok';
      // Saved and paid in full within one cycle.
      await saveDocument(one, kind, `${prefix}-0001`, contact, 'Servis AC', '12.000');
      await pay(one, kind, `${prefix}-0001`, 'Lunasi', 'Lunas');
      // Saved now, paid after their push: one in full, one in two steps.
      await saveDocument(one, kind, `${prefix}-0002`, contact, 'Ganti freon', '24.000');
      await saveDocument(one, kind, `${prefix}-0003`, contact, 'Cuci AC', '30.000');
    }
    await cycle(one);
    for (const kind of ['invoice', 'bill']) {
      const prefix = kind === 'invoice' ? 'INV' : 'BILL';
      await pay(one, kind, `${prefix}-0002`, 'Lunasi', 'Lunas');
      await pay(one, kind, `${prefix}-0003`, '10.000', 'Sebagian');
    }
    await one.goTo('Kontak');
    await one.clickInRow('Bu Sari', 'button[title="Edit"]');
    await one.typeInto('#contact-name', 'Bu Sari Wijaya');
    await one.typeInto('#contact-phone', '0812 3456 7890');
    await one.click('Perbarui');
    await one.findText('Bu Sari Wijaya', 'td');

    // The first installation's own records come back to it in its cycle.
    await cycle(one);
    await one.goTo('Penjualan');
    assert.deepEqual((await one.rowCells('INV-0001')).slice(5), ['Lunas', '']);
    await cycle(two);
    let here = await books(one, organization);
    assert.deepEqual(await books(two, organization), here);
    const statuses = (b) => Object.values(b.documents).flat().map((d) => `${d.listed.invoice_number ?? d.listed.bill_number} ${d.listed.status}`).sort();
    assert.deepEqual(statuses(here), [
      'BILL-0001 paid', 'BILL-0002 paid', 'BILL-0003 partial', 'INV-0001 paid', 'INV-0002 paid', 'INV-0003 partial',
    ]);
    assert.deepEqual(here.contacts.find((c) => c.name === 'Bu Sari Wijaya')?.phone, '0812 3456 7890');

    // The rest of the partial ones, then a cycle on each.
    for (const kind of ['invoice', 'bill']) {
      await pay(one, kind, `${kind === 'invoice' ? 'INV' : 'BILL'}-0003`, 'Lunasi', 'Lunas');
    }
    await cycle(one);
    await cycle(two);
    here = await books(one, organization);
    assert.deepEqual(await books(two, organization), here);
    assert.ok(Object.values(here.documents).flat().every((d) => d.listed.status === 'paid' && d.detail.remaining === 0));
    assert.equal(here.trial.total_debit, here.trial.total_credit);

    // The second installation shows the payments with their amounts and dates.
    await two.goTo('Penjualan');
    assert.deepEqual((await two.rowCells('INV-0003')).slice(5), ['Lunas', '']);
    await two.clickInRow('INV-0003', 'td');
    await two.findText('Riwayat Pembayaran', 'h3');
    assert.equal(await detailFigure(two, 'Sudah Diterima'), 'Rp 30.000');
    assert.equal(await detailFigure(two, 'Sisa Piutang'), 'Rp 0');
    const [first, second] = here.documents.invoice.find((d) => d.listed.invoice_number === 'INV-0003').detail.payments;
    assert.deepEqual((await two.rowCells('Rp 10.000')), ['1', first.date, 'Rp 10.000']);
    assert.deepEqual((await two.rowCells('Rp 20.000')), ['2', second.date, 'Rp 20.000']);
    await two.waitForNone(By.xpath("//h3[normalize-space(.)='Terima Pembayaran']"), 'a settled invoice offers a payment');

    // A settled document is refused a second payment on either installation.
    for (const on of [one, two]) {
      for (const [kind, k] of Object.entries(KINDS)) {
        for (const { listed } of here.documents[kind]) {
          const refused = await on.app.invoke(k.pay, {
            input: { [`${kind}_id`]: listed.id, amount: 1000, date: listed.date, organization_id: organization.id },
          });
          assert.deepEqual(refused, { ok: false, error: k.refusal });
        }
      }
    }
  });

  test('a scenario loaded on one installation reaches the other', async () => {
    const { one, two, organization } = await twoInstallations(apps);
    await one.goTo('Pengaturan');
    await one.waitForHeading('Pengaturan');
    await (await one.findText('Data Sampel (untuk demo/testing)', 'summary')).click();
    await one.choose('select[aria-label="Skenario"]', '🍜 Warung Bu Yelsa — Kuliner (Rp 333 jt/thn)');
    await answerDialogs(one.driver, { message: true });
    await one.click('Import Data Sampel');
    await one.findText('Berhasil import data sampel: 9 kontak, 8 produk, 193 jurnal, 25 faktur, 20 tagihan, 64 transaksi bank.', 'p');

    await cycle(one);
    await cycle(two);
    const here = await books(one, organization);
    assert.equal(here.documents.invoice.length, 25);
    assert.equal(here.documents.bill.length, 20);
    assert.deepEqual(await books(two, organization), here);
    assert.equal(
      (await two.call('list_journal_ids_for_org', { organizationId: organization.id })).length,
      (await one.call('list_journal_ids_for_org', { organizationId: organization.id })).length,
    );
  });

  test('the stock and average cost a sale, a count and a purchase leave show alike on both, and a count posts no second decrease', async () => {
    const { one, two, organization } = await twoInstallations(apps, async (on, org) => {
      for (const [name, type] of [['Bu Sari', 'customer'], ['CV Pemasok', 'supplier']]) {
        await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
      }
      await on.call('create_product', {
        input: { organization_id: org.id, name: 'Beras 5 kg', sku: 'BRS-5', unit: 'karung', initial_cost: 60000, selling_price: 75000, initial_quantity: 10 },
      });
    });

    // A sale of 3 of the 10 on the first installation.
    await sellGoods(one, { customer: 'Bu Sari', product: 'Beras 5 kg', quantity: '3', total: 'Rp 225.000', number: 'INV-0001' });
    await cycle(one);
    await cycle(two);
    for (const on of [one, two]) assert.deepEqual(await productShown(on, 'Beras 5 kg'), ['Rp 60.000', 'Rp 75.000', '7']);

    // The second counts the 7 it holds: nothing to adjust, nothing posted.
    await countStock(two, 'Beras 5 kg', '7', 'Disesuaikan: 0 produk · Tidak berubah: 1 produk');

    // The second buys 5 more at a new price: (7 × 60.000 + 5 × 66.000) / 12.
    await buyGoods(two, { supplier: 'CV Pemasok', product: 'Beras 5 kg', quantity: '5', price: '66.000', total: 'Rp 330.000', number: 'BILL-0001' });
    await cycle(two);
    await cycle(one);
    for (const on of [one, two]) assert.deepEqual(await productShown(on, 'Beras 5 kg'), ['Rp 62.500', 'Rp 75.000', '12']);

    const here = await books(one, organization);
    assert.deepEqual(await books(two, organization), here);
    for (const on of [one, two]) {
      const journal = await on.call('list_journal_entries', { organizationId: organization.id, page: 1, pageSize: 50 });
      assert.deepEqual(journal.map((entry) => entry.description).sort(), ['Faktur INV-0001', 'Pembelian BILL-0001']);
    }
  });
  // Voids on the Jurnal screen of one installation: first the payments'
  // entries, then the documents' own. After each cycle the other shows the
  // documents, their rest and the contacts' balances as the first does.
  test('a void made on one installation reaches the other, and its document follows there too', async () => {
    const { one, two, organization } = await twoInstallations(apps, async (on, org) => {
      for (const [kind, name, type] of [['invoice', 'Bu Sari', 'customer'], ['bill', 'CV Pemasok', 'supplier']]) {
        const contact = await on.call('create_contact', { input: { organization_id: org.id, name, contact_type: type } });
        const document = await on.call(`create_${kind}`, {
          input: {
            organization_id: org.id,
            contact_id: contact.id,
            date: '2026-01-10',
            due_date: '2026-02-09',
            lines: [{ description: 'Servis AC', quantity: 1, unit_price: 1000000 }],
          },
        });
        await on.call(`record_${kind}_payment`, {
          input: { [`${kind}_id`]: document.id, amount: 400000, date: '2026-01-15', organization_id: org.id },
        });
      }
    });
    await answerDialogs(one.driver, { message: true });
    const voidEntries = async (...numbers) => {
      await one.goTo('Jurnal Umum');
      for (const number of numbers) {
        const row = By.css(`tr[data-entry-number="${number}"]`);
        await one.clickInRow(row, 'button[title="Batalkan"]');
        await one.waitFor(async () => (await (await one.rowWith(row)).getText()).includes('[BATAL]'), `entry #${number} is not voided`);
      }
    };
    const shown = async (on) => {
      const rows = [];
      for (const [kind, k] of Object.entries(KINDS)) {
        await on.goTo(k.screen);
        const number = kind === 'invoice' ? 'INV-0001' : 'BILL-0001';
        rows.push((await on.rowCells(number)).slice(5));
        await on.clickInRow(number, 'td');
        rows.push(await detailFigure(on, k.remaining));
        await on.click('← Kembali ke Daftar');
      }
      await on.goTo('Kontak');
      rows.push((await on.rowCells('Bu Sari'))[3], (await on.rowCells('CV Pemasok'))[4]);
      return rows;
    };

    // The payments' entries (#2 and #4) first: both documents owe their
    // whole total again. Then the documents' own (#1 and #3): both are voided.
    const steps = [
      [[2, 4], [['Belum Dibayar', 'Bayar'], 'Rp 1.000.000', ['Belum Dibayar', 'Bayar'], 'Rp 1.000.000', 'Rp 1.000.000', 'Rp 1.000.000']],
      [[1, 3], [['Dibatalkan', ''], 'Rp 0', ['Dibatalkan', ''], 'Rp 0', '-', '-']],
    ];
    for (const [entries, expected] of steps) {
      await voidEntries(...entries);
      await cycle(one);
      await cycle(two);
      assert.deepEqual(await shown(one), expected);
      assert.deepEqual(await shown(two), expected);
      assert.deepEqual(await books(two, organization), await books(one, organization));
    }
    const refused = await two.app.invoke('record_invoice_payment', {
      input: { invoice_id: (await two.call('list_invoices', { organizationId: organization.id }))[0].id, amount: 1000, date: '2026-01-20', organization_id: organization.id },
    });
    assert.deepEqual(refused, { ok: false, error: 'Faktur sudah dibatalkan, tidak bisa dibayar.' });
  });
});
