// The page helpers of the harness against the real window, where they depend
// on how WebDriver and React meet: typing over a field the screen holds in
// its state, and reading or picking what a screen fills only once its load
// has answered.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { pagePerTest, scaled } from '../harness/index.js';

const page = pagePerTest();
const { call, choose, click, find, findText, goTo, openMainLayout, typeInto } = page;

// Until the page loads afresh, the window's answers to the page's calls of
// these commands are held until `releaseAnswers(ms)` lets them go, `ms`
// later, as a busy machine holds them for a while.
function holdAnswers(commands) {
  return page.driver.executeScript(
    `const [commands] = arguments;
     const handler = window.webkit.messageHandlers.bukira;
     const post = handler.postMessage.bind(handler);
     window.heldAnswers = [];
     handler.postMessage = (message) => {
       const answer = post(message);
       if (!commands.includes(message.cmd)) return answer;
       return new Promise((resolve, reject) => window.heldAnswers.push(() => answer.then(resolve, reject)));
     };`,
    commands,
  );
}

// Released after the helper under test has begun to wait, on a busy machine too.
const releaseAnswers = (ms) =>
  page.driver.executeScript('setTimeout(() => { for (const release of window.heldAnswers.splice(0)) release(); }, arguments[0]);', scaled(ms));

// The texts of the options of a select, as they are now.
const optionsOf = (css) => page.driver.executeScript('return [...document.querySelector(arguments[0]).options].map((o) => o.text);', css);

// Has the screen draw itself again once, as the first key reaches `field`
// and before it takes effect, the way a reply arriving between the helper's
// first step and the typing draws it: `other` gets an edit (a "." appended).
function redrawAtFirstKey(field, other) {
  return page.driver.executeScript(
    `const [field, other] = arguments;
     const redraw = (event) => {
       if (event.target !== field) return;
       window.removeEventListener('keydown', redraw, true);
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(other, other.value + '.');
       other.dispatchEvent(new Event('input', { bubbles: true }));
     };
     window.addEventListener('keydown', redraw, true);`,
    field,
    other,
  );
}

describe('the page helpers', { timeout: 120000 }, () => {
  test('typing over an amount keeps none of the old text when the screen is drawn again before the keys', async () => {
    await openMainLayout();
    await goTo('Jurnal Umum');
    await click('+ Buat Jurnal Pertama');
    await typeInto('#journal-description', 'Beli perlengkapan');
    await typeInto('#debit-1', '100.000');
    await typeInto('#credit-2', '99000');
    await findText('✕ Selisih: Rp 1.000');

    await redrawAtFirstKey(await find('#credit-2'), await find('#journal-description'));
    await typeInto('#credit-2', '100000');
    assert.equal(await (await find('#credit-2')).getAttribute('value'), '100.000');
    await findText('✓ Seimbang');
    // The redraw did happen: the description took its edit.
    assert.equal(await (await find('#journal-description')).getAttribute('value'), 'Beli perlengkapan.');
  });

  // The form of a new invoice was open before its customer list arrived, and
  // `choose` looked for the customer at once.
  test('choosing a customer waits for the list the page loads after drawing the form', async () => {
    const organization = await openMainLayout();
    await call('create_contact', { input: { organization_id: organization.id, name: 'Bu Sari', contact_type: 'customer' } });
    await holdAnswers(['list_contacts']);
    await goTo('Penjualan');
    await click('+ Buat Faktur');
    await releaseAnswers(5000);
    await choose('#invoice-customer', 'Bu Sari');
    assert.equal(await page.driver.executeScript("return document.querySelector('#invoice-customer').selectedOptions[0].text"), 'Bu Sari');
  });

  test('a figure is read once its card has loaded, and a whole screen once no call is left unanswered', async () => {
    const organization = await openMainLayout();
    const today = await page.pageToday();
    await page.postEntry(organization, { date: today, description: 'Penjualan tunai', debit: '1-1000', credit: '4-1000', amount: 500000 });
    await call('create_contact', { input: { organization_id: organization.id, name: 'Pak Budi', contact_type: 'customer' } });
    await holdAnswers(['get_dashboard_metrics', 'list_contacts']);

    await goTo('Jurnal Umum');
    await goTo('Dashboard');
    await releaseAnswers(5000);
    assert.equal(await page.figure('Total Pendapatan'), 'Rp 500.000');

    await goTo('Penjualan');
    await click('+ Buat Faktur');
    await releaseAnswers(5000);
    await page.waitForLoaded();
    assert.deepEqual(await optionsOf('#invoice-customer'), ['— Pilih Pelanggan —', 'Pak Budi']);
  });
});
