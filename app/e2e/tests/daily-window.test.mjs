// Daily details of the window in the real application: amount fields that
// never misread an amount, the collapsed sidebar's names, the offline
// sign-in's wrong-password message, the journal's first page after saving,
// the advisor's button through a resize and the bank's match panel beside
// the sidebar and clear of the advisor.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { answerDialogs, buttonLabelled, pagePerTest } from '../harness/index.js';

const page = pagePerTest();

// Resizes the window and waits until the page has the new size.
async function resizeWindow(width, height) {
  await page.driver.manage().window().setRect({ width, height });
  await page.waitFor(
    async () => JSON.stringify(await page.driver.executeScript('return [innerWidth, innerHeight]')) === JSON.stringify([width, height]),
    `the page never became ${width} x ${height}`,
  );
}

describe('the window a bookkeeper lives in', { timeout: 240000 }, () => {
  test('the journal amount field groups thousands, takes sen and refuses a third decimal', async () => {
    await page.signUpAndSetUp();
    await page.goTo('Jurnal Umum');
    await page.click('+ Jurnal Baru');
    const debit = await page.find('[aria-label="Debit baris 1"]');
    await debit.sendKeys('12500');
    assert.equal(await debit.getAttribute('value'), '12.500');
    await debit.sendKeys(',50');
    assert.equal(await debit.getAttribute('value'), '12.500,50');
    await page.waitFor(
      async () => (await (await page.find('[data-testid="debit-total"]')).getText()) === '12.500,5',
      'the debit total never reads 12.500,5',
    );
    await debit.sendKeys('5');
    assert.equal(await debit.getAttribute('value'), '12.500,505');
    await page.findText('Paling banyak dua angka di belakang koma.');
    assert.equal(await (await page.find('[data-testid="debit-total"]')).getText(), '12.500,5');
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
      await page.postEntry(organization, { date: await page.pageToday(), description: `Setoran ${i}`, debit: '1-1000', credit: '3-1000', amount: 1000 });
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

  test('the advisor\'s button keeps its corner when the window is resized', async () => {
    await page.signUpAndSetUp();
    const gaps = () =>
      page.driver.executeScript(`
        const r = document.querySelector('[aria-label="Buka Asisten AI"]').getBoundingClientRect();
        return [innerWidth - r.right, innerHeight - r.bottom];`);
    for (const [width, height] of [
      [1000, 800],
      [1920, 1080],
      [900, 640],
    ]) {
      await resizeWindow(width, height);
      await page.waitFor(async () => JSON.stringify(await gaps()) === '[24,24]', `the button left its corner at ${width} x ${height}: ${await gaps()}`);
    }
  });

  test('at 1000 px the bank\'s match panel stands beside the sidebar and no floating element covers its buttons', async () => {
    const organization = await page.signUpAndSetUp();
    for (let i = 1; i <= 15; i++) {
      await page.postEntry(organization, { date: '2024-01-03', description: `Setoran ${i}`, debit: '1-2000', credit: '4-1000', amount: 1000 * i });
    }
    const accounts = await page.call('list_accounts', { organizationId: organization.id });
    await page.call('create_bank_account', {
      input: { organization_id: organization.id, account_id: accounts.find((a) => a.code === '1-2000').id, name: 'Rekening Operasional', bank_name: null, account_number: null },
    });
    const statement = path.join(page.app.dirs.root, 'mutasi.csv');
    await writeFile(statement, 'Tanggal;Keterangan;Debit;Kredit;Saldo\r\n03/01/2024;Transfer masuk;;5.000;5.000\r\n');
    await page.goTo('Bank');
    await page.findText('Rekening Operasional');
    await answerDialogs(page.driver, { open: statement });
    await page.click('Impor Mutasi CSV');
    await page.findText('✓ Berhasil impor 1 transaksi');

    for (const width of [1920, 1000]) {
      await resizeWindow(width, 800);
      await page.goTo('Bank');
      await page.clickInRow('Transfer masuk', buttonLabelled('Cocokkan'));
      await page.waitFor(async () => (await page.driver.findElements(By.css('[role="dialog"] tbody tr'))).length === 15, 'the candidates did not load');
      const { overlap, covered } = await page.driver.executeScript(`
        const panel = document.querySelector('[role="dialog"]');
        const advisor = document.querySelector('[aria-label="Buka Asisten AI"]').getBoundingClientRect();
        const overlap = document.querySelector('.sidebar').getBoundingClientRect().right - panel.getBoundingClientRect().left;
        const covered = [];
        for (const button of panel.querySelectorAll('button')) {
          // Scroll the button level with the advisor's, as far as the panel scrolls.
          const before = button.getBoundingClientRect();
          panel.scrollTop += before.top + before.height / 2 - (advisor.top + advisor.height / 2);
          const r = button.getBoundingClientRect();
          const points = [[r.left + 2, r.top + 2], [r.right - 2, r.top + 2], [r.left + 2, r.bottom - 2], [r.right - 2, r.bottom - 2], [r.left + r.width / 2, r.top + r.height / 2]];
          if (points.some(([x, y]) => !button.contains(document.elementFromPoint(x, y)))) covered.push(button.textContent.trim());
        }
        return { overlap, covered };`);
      assert.ok(overlap <= 0, `at ${width} px the panel covers ${overlap} px of the sidebar`);
      assert.deepEqual(covered, [], `at ${width} px buttons are covered`);
      await page.click('Tutup');
    }
  });
});
