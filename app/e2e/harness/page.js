// Page helpers shared by the screen tests: finding, clicking and typing in
// the real window, the menu, blocking alerts, command calls, and the first
// start (offline registration, the gate, the wizard) up to the main layout.
//
//   const page = pageHelpers(app);
//   const organization = await page.signUpAndSetUp();
//   await page.goTo('Notifikasi');
//   await page.findText('Tidak ada notifikasi', 'h3');

import assert from 'node:assert/strict';
import { By, until } from 'selenium-webdriver';

export const WAIT = 15000;

const xpathText = (text) => (text.includes("'") ? `"${text}"` : `'${text}'`);

export function pageHelpers(app) {
  const driver = () => app.driver;

  // Locating an element the screen is just drawing again can meet the old,
  // detached node: the lookup is then made once more.
  async function locate(locator, message) {
    for (let attempt = 1; ; attempt++) {
      try {
        return await driver().wait(until.elementLocated(locator), WAIT, message);
      } catch (error) {
        if (error?.name !== 'StaleElementReferenceError' || attempt >= 3) throw error;
      }
    }
  }

  const find = (css) => locate(By.css(css), `no element ${css}`);

  const findText = (text, tag = '*') =>
    locate(By.xpath(`//${tag}[normalize-space(.)=${xpathText(text)}]`), `no ${tag} reading "${text}"`);

  const button = (text) => findText(text, 'button');

  // A screen may draw a button again while it loads (a new element for the
  // same text): the click is tried again on the fresh element.
  async function click(text) {
    for (let attempt = 1; ; attempt++) {
      try {
        const element = await button(text);
        await driver().wait(until.elementIsEnabled(element), WAIT, `button "${text}" stays disabled`);
        await element.click();
        return;
      } catch (error) {
        if (error?.name !== 'StaleElementReferenceError' || attempt >= 3) throw error;
      }
    }
  }

  async function typeInto(css, text) {
    const field = await find(css);
    await field.clear();
    await field.sendKeys(text);
  }

  // Sets a field the way a user's input does, for fields whose native editor
  // WebDriver cannot type into (dates).
  async function setValue(css, value) {
    const field = await find(css);
    await driver().executeScript(
      `const [field, value] = arguments;
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, value);
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
      field,
      value,
    );
  }

  async function choose(selectCss, optionText) {
    const select = await find(selectCss);
    const option = await select.findElement(By.xpath(`.//option[normalize-space(.)=${xpathText(optionText)}]`));
    await option.click();
  }

  // The sidebar may be drawn anew between finding an item and clicking it.
  async function goTo(label) {
    for (let attempt = 1; ; attempt++) {
      try {
        const item = await locate(
          By.xpath(`//*[contains(@class,'nav-item')][normalize-space(.)=${xpathText(label)}]`),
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
    await driver().wait(until.alertIsPresent(), WAIT, `no alert "${text}"`);
    const alert = await driver().switchTo().alert();
    const shown = await alert.getText();
    await alert.accept();
    assert.equal(shown, text);
  }

  // A command through the page's bridge; fails the test when it fails.
  async function call(cmd, args = {}) {
    const reply = await app.invoke(cmd, args);
    assert.ok(reply.ok, `${cmd} failed: ${reply.error}`);
    return reply.value;
  }

  // First start: offline registration (no cloud service), the gate, the
  // wizard, and the main layout. Resolves with the organisation.
  async function signUpAndSetUp({ name = 'Toko Sejahtera' } = {}) {
    await click('Daftar');
    await typeInto('#signin-name', 'Ani Wijaya');
    await typeInto('#signin-email', 'ani@tokosejahtera.id');
    await typeInto('#signin-password', 'rahasia-123');
    await typeInto('#signin-confirmation', 'rahasia-123');
    await (await driver().findElement(By.css('button.btn-primary'))).click();

    await findText('Selamat Datang di Bukira! 👋', 'h1');
    await typeInto('#onboarding-name', name);
    await click('Lanjut');
    await (await findText('Perdagangan', 'strong')).click();
    await click('Lanjut');
    await findText('Daftar Akun Siap!', 'h1');
    await click('Mulai Menggunakan');
    await find('.sidebar');
    return call('get_organization');
  }

  return { find, findText, button, click, typeInto, setValue, choose, goTo, expectAlert, call, signUpAndSetUp };
}
