// The page helpers of the harness against the real window, where they depend
// on how WebDriver and React meet: typing over a field the screen holds in
// its state.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { pagePerTest } from '../harness/index.js';

const page = pagePerTest();
const { click, find, findText, goTo, openMainLayout, typeInto } = page;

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
});
