// Daily details of the window in the real application: amount fields that
// never misread an amount, the collapsed sidebar's names, the offline
// sign-in's wrong-password message, and the journal's first page after saving.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { pagePerTest } from '../harness/index.js';

const page = pagePerTest();

const today = () => new Date().toISOString().slice(0, 10);

describe('the window a bookkeeper lives in', { timeout: 240000 }, () => {
  test('the journal amount field groups thousands and refuses a decimal comma', async () => {
    await page.signUpAndSetUp();
    await page.goTo('Jurnal Umum');
    await page.click('+ Jurnal Baru');
    const debit = await page.find('[aria-label="Debit baris 1"]');
    await debit.sendKeys('12500');
    assert.equal(await debit.getAttribute('value'), '12.500');
    await debit.sendKeys(',50');
    assert.equal(await debit.getAttribute('value'), '12.500,50');
    await page.findText('Masukkan rupiah bulat tanpa koma.');
    assert.equal(await (await page.find('[data-testid="debit-total"]')).getText(), '12.500');
  });

  test('a narrow window shows icons only, each with its name and tooltip', async () => {
    await page.signUpAndSetUp();
    await page.driver.manage().window().setRect({ width: 1000, height: 800 });
    const driver = page.driver;
    await page.waitFor(async () => {
      const label = await driver.findElements(By.css('.sidebar-section-label'));
      return label.length > 0 && !(await label[0].isDisplayed());
    }, 'group labels still shown');
    const items = await driver.findElements(By.css('.nav-item'));
    assert.ok(items.length >= 16);
    for (const item of items) {
      const name = await item.getAttribute('aria-label');
      assert.ok(name, 'a menu icon without a name');
      assert.ok((await item.getAttribute('title')).startsWith(name));
      const text = await item.findElement(By.css('span'));
      assert.equal(await text.isDisplayed(), false);
    }
    for (const css of ['.sidebar-version', '.sidebar-credit', '.sidebar-shortcuts']) {
      assert.equal(await (await driver.findElement(By.css(css))).isDisplayed(), false, `${css} shown`);
    }
  });

  test('offline, a wrong password says so', async () => {
    await page.signUpAndSetUp();
    await page.driver.executeScript("localStorage.removeItem('bukira-user')");
    await page.app.restart();
    await page.signIn('ANI@tokosejahtera.id', 'bukan-ini');
    await page.locate(
      By.xpath("//*[contains(normalize-space(.), 'Email atau password salah.') and not(*)]"),
      'no wrong-password message',
    );
    await page.typeInto('#signin-password', 'rahasia-123');
    await page.submitSignIn();
    await page.find('.sidebar');
  });

  test('after saving, the journal shows its first page with the new entry', async () => {
    const organization = await page.signUpAndSetUp();
    const accounts = await page.call('list_accounts', { organizationId: organization.id });
    for (let i = 1; i <= 21; i++) {
      await page.postEntry(organization, { date: today(), description: `Setoran ${i}`, debit: '1-1000', credit: '3-1000', amount: 1000 });
    }
    await page.goTo('Jurnal Umum');
    await page.findText('Halaman 1', 'span');
    await page.click('Berikutnya');
    await page.findText('Halaman 2', 'span');

    await page.click('+ Jurnal Baru');
    await page.typeInto('#journal-description', 'Bayar sewa kios');
    await page.choose('[aria-label="Akun baris 1"]', `5-1001 — ${accounts.find((a) => a.code === '5-1001').name}`);
    await (await page.find('[aria-label="Debit baris 1"]')).sendKeys('750000');
    await page.choose('[aria-label="Akun baris 2"]', `3-1000 — ${accounts.find((a) => a.code === '3-1000').name}`);
    await (await page.find('[aria-label="Kredit baris 2"]')).sendKeys('750000');
    await page.click('Simpan Jurnal');
    await page.findText('Halaman 1', 'span');
    await page.findText('Bayar sewa kios');
  });
});
