// The dashboard and the notification list in the real window: zeros on a
// fresh organisation, then a cash sale, an expense and an overdue invoice
// reaching the cards, the trend, the latest entries and the notifications.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { pagePerTest } from '../harness/index.js';

const page = pagePerTest();

async function metricValues() {
  await page.find('.metric-card-value');
  const values = await page.driver.findElements(By.css('.metric-card-value'));
  return Promise.all(values.map((v) => v.getText()));
}

const rupiah = (n) => `Rp ${n.toLocaleString('id-ID')}`;

describe('dashboard', { timeout: 240000 }, () => {
  test('a fresh organisation shows zeros and no error', async () => {
    await page.signUpAndSetUp();
    await page.findText('Selamat datang, Toko Sejahtera', 'h1');
    assert.deepEqual(await metricValues(), ['Rp 0', 'Rp 0', 'Rp 0', 'Rp 0']);
    await page.findText('Belum ada data. Buat transaksi untuk melihat grafik.');
    await page.findText('Belum ada aktivitas');
    await page.findText('Mulai catat transaksi untuk melihat notifikasi di sini', 'li');
    assert.equal((await page.driver.findElements(By.xpath("//*[normalize-space(.)='Terjadi Kesalahan']"))).length, 0);
  });

  test('a cash sale, an expense and an overdue invoice reach the cards, the trend and the notifications', async (t) => {
    const organization = await page.signUpAndSetUp();
    const today = await page.pageToday();
    const entry = (description, debit, credit, amount) =>
      page.postEntry(organization, { date: today, description, debit, credit, amount });
    await entry('Penjualan tunai', '1-1000', '4-1000', 1500000);
    await entry('Bayar listrik', '5-1000', '1-1000', 250000);
    const customer = await page.call('create_contact', {
      input: { organization_id: organization.id, name: 'Bu Ratna Dewi', contact_type: 'customer' },
    });
    const due = await page.pageToday(-10);
    const invoice = await page.call('create_invoice', {
      input: {
        organization_id: organization.id,
        contact_id: customer.id,
        date: due,
        due_date: due,
        lines: [{ description: 'Jasa pasang rak', quantity: 2, unit_price: 100000 }],
      },
    });

    // Leave the dashboard and come back: the screen loads afresh on each visit.
    await page.goTo('Jurnal Umum');
    const started = Date.now();
    await page.goTo('Dashboard');
    await page.findText('Penjualan tunai');
    const shown = Date.now() - started;

    const invoiceThisMonth = due.slice(0, 7) === today.slice(0, 7);
    const profit = 1500000 - 250000 + (invoiceThisMonth ? 200000 : 0);
    assert.deepEqual(await metricValues(), [rupiah(1700000), rupiah(250000), rupiah(profit), rupiah(1250000)]);
    await page.findText(`Piutang belum dibayar: ${rupiah(200000)}`, 'li');
    const months = ['Jan', 'Feb', 'Mar', 'Apr', 'Mei', 'Jun', 'Jul', 'Agu', 'Sep', 'Okt', 'Nov', 'Des'];
    const label = months[Number(today.slice(5, 7)) - 1];
    const revenueThisMonth = 1500000 + (invoiceThisMonth ? 200000 : 0);
    await page.locate(By.css(`[title="${label} Pendapatan: ${rupiah(revenueThisMonth)}"]`), 'no revenue bar for this month');
    await page.findText(`-${rupiah(250000)}`);

    await page.goTo('Notifikasi');
    await page.findText('Faktur jatuh tempo', 'strong');
    await page.findText(`${invoice.invoice_number} untuk Bu Ratna Dewi (Rp 200000) jatuh tempo ${due}`, 'p');
    // Reported, never asserted: the time from the menu click to the figures.
    t.diagnostic(`dashboard shown ${shown} ms after navigation`);
  });
});
