// Two installations of one organisation, in the real window, both moving one
// product between the same two synchronisation cycles: what each wrote
// reaches the other as what it moved, so both sales come off the stock, a
// sale and a purchase leave one quantity at one average cost on both, and a
// price edited on one beside a sale on the other keeps the new price.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { appsPerTest } from '../harness/index.js';
import { buyGoods, countStock, cyclesOnBoth, productShown, sellGoods, shopWithOneProduct } from '../harness/installations.js';

const apps = appsPerTest();

const shop = () => shopWithOneProduct(apps);

// The inventory account's balance, as the trial balance shows it.
async function inventoryBalance(on, organization) {
  const trial = await on.call('generate_trial_balance', { organizationId: organization.id, startDate: '2000-01-01', endDate: '2099-12-31' });
  const line = trial.lines.find((l) => l.account_code === '1-4000');
  return line ? line.debit_balance - line.credit_balance : 0;
}

describe('two installations moving one product between two cycles', { timeout: 900000 }, () => {
  test('both sell it: what is left shows on both, and a count of it posts nothing', async () => {
    const { one, two, organization } = await shop();
    await sellGoods(one, { customer: 'Bu Sari', product: 'Gula 1 kg', quantity: '3', total: 'Rp 54.000', number: 'INV-0001' });
    await sellGoods(two, { customer: 'Bu Sari', product: 'Gula 1 kg', quantity: '2', total: 'Rp 36.000', number: 'INV-0001' });
    await cyclesOnBoth(one, two);

    for (const on of [one, two]) assert.deepEqual(await productShown(on, 'Gula 1 kg'), ['Rp 15.000', 'Rp 18.000', '5']);
    // The goods of both sales left the inventory account: it holds only the
    // cost of the sales, the opening stock never having reached it.
    for (const on of [one, two]) assert.equal(await inventoryBalance(on, organization), -5 * 15000);
    // A count of the 5 there are finds nothing to adjust on either.
    for (const on of [one, two]) await countStock(on, 'Gula 1 kg', '5', 'Disesuaikan: 0 produk · Tidak berubah: 1 produk');
    for (const on of [one, two]) {
      const journal = await on.call('list_journal_entries', { organizationId: organization.id, page: 1, pageSize: 50 });
      assert.equal(journal.filter((entry) => entry.source_type === 'adjustment').length, 0);
    }
  });

  test('one sells it while the other buys it: one quantity and one average cost on both', async () => {
    const { one, two, organization } = await shop();
    await sellGoods(one, { customer: 'Bu Sari', product: 'Gula 1 kg', quantity: '3', total: 'Rp 54.000', number: 'INV-0001' });
    // Bought after the sale: it weighs the 7 left, (7 × 15.000 + 5 × 16.200) / 12.
    await buyGoods(two, { supplier: 'CV Pemasok', product: 'Gula 1 kg', quantity: '5', price: '16.200', total: 'Rp 81.000', number: 'BILL-0001' });
    await cyclesOnBoth(one, two);

    for (const on of [one, two]) assert.deepEqual(await productShown(on, 'Gula 1 kg'), ['Rp 15.500', 'Rp 18.000', '12']);
    const products = async (on) => (await on.call('list_products', { organizationId: organization.id })).map((p) => [p.quantity_on_hand, p.average_cost]);
    assert.deepEqual(await products(two), await products(one));
    assert.equal(await inventoryBalance(one, organization), await inventoryBalance(two, organization));
  });

  test('a price edited on one beside a sale on the other keeps the new price on both', async () => {
    const { one, two } = await shop();
    await one.goTo('Produk');
    await one.clickInRow('Gula 1 kg', 'button[title="Edit"]');
    await one.findText('Edit Produk', 'h1');
    await one.typeInto('#product-selling-price', '20.000');
    await one.click('Perbarui');
    await one.waitFor(async () => (await one.rowCells('Gula 1 kg'))[4] === 'Rp 20.000', 'the new price never showed');
    await sellGoods(two, { customer: 'Bu Sari', product: 'Gula 1 kg', quantity: '2', total: 'Rp 36.000', number: 'INV-0001' });
    await cyclesOnBoth(one, two);

    for (const on of [one, two]) assert.deepEqual(await productShown(on, 'Gula 1 kg'), ['Rp 15.000', 'Rp 20.000', '8']);
  });
});
