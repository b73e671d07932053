// The advisor in the real window: the floating chat offline and with the
// stand-in cloud (answer, refusal, a cloud that never answers), account
// suggestions in the journal form and the validation card of the closing
// screen. Every test starts the application on fresh folders.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { appsPerTest, pageHelpers } from '../harness/index.js';

const apps = appsPerTest();
let cloud;

const page = pageHelpers(() => apps.app);
const { call, find, findText, goTo, typeInto } = page;

// An organisation in the database and a signed-in offline user, then a
// reload: the page starts in the main layout.
async function launchOffline() {
  await apps.start();
  return page.openMainLayout();
}

// A cloud account signed in through the sign-in screen.
async function launchSignedIn() {
  cloud = await apps.cloud();
  cloud.addUser({ name: 'Sari', email: 'sari@toko.id', password: 'rahasia1' });
  await apps.start({ cloud });
  const organization = await call('create_organization', { input: { name: 'Toko Uji', business_type: 'dagang' } });
  await page.reload();
  await page.signIn('sari@toko.id', 'rahasia1');
  await find('.sidebar');
  return organization;
}

// The texts of the chat's bubbles, in order.
function bubbles() {
  return page.driver.executeScript('return [...document.querySelectorAll(".ai-chat-bubble")].map((b) => b.innerText);');
}

async function ask(question) {
  const before = (await bubbles()).length;
  await typeInto('input[placeholder="Tanya sesuatu..."]', question);
  await (await find('input[placeholder="Tanya sesuatu..."]')).sendKeys(Key.ENTER);
  // The question and the answer (the waiting bubble is replaced). A cloud
  // that never answers is left after 30 s, so the wait is longer than that.
  await page.waitFor(
    async () => {
      const texts = await bubbles();
      return texts.length === before + 2 && texts.at(-1) !== 'Sedang berpikir...';
    },
    `no answer to "${question}"`,
    60000,
  );
  return (await bubbles()).at(-1);
}

async function openChat() {
  await (await find('button[aria-label="Buka Asisten AI"]')).click();
  await findText('Asisten AI', 'span');
}

function sources() {
  return page.driver.executeScript(
    'return [...document.querySelectorAll(".ai-chat-message")].map((m) => (m.innerText.match(/Sumber: .*/) || [null])[0]);',
  );
}

describe('the advisor', { timeout: 180000 }, () => {
  test('offline, a greeting is answered with the summary of the books', async () => {
    await launchOffline();
    await openChat();
    await findText('Halo! Saya asisten AI Bukira. Tanyakan apa saja tentang keuangan usaha Anda.');
    const answer = await ask('halo');
    assert.ok(answer.startsWith('📊 Ringkasan Keuangan Toko Uji\n\n• Pendapatan: Rp 0\n'), answer);
    assert.ok(answer.includes('• 0 transaksi tercatat'), answer);
    await findText('Ringkasan Keuangan Toko Uji', 'strong');
    assert.deepEqual((await sources()).at(-1), 'Sumber: data lokal');

    // Closing and reopening keeps the conversation.
    await (await find('button[aria-label="Tutup chat"]')).click();
    await openChat();
    assert.equal((await bubbles()).length, 3);
  });

  test('typing "bayar listrik" in the journal form offers accounts that fill the lines', async () => {
    const organization = await launchOffline();
    const accounts = await call('list_accounts', { organizationId: organization.id });
    const idOf = (code) => accounts.find((a) => a.code === code).id;
    await goTo('Jurnal Umum');
    await page.click('+ Buat Jurnal Pertama');
    await typeInto('#journal-description', 'bayar listrik');

    const electricity = await page.locate(
      By.xpath("//button[contains(normalize-space(.), '5-1002 — Beban Listrik')]"),
      'no suggestion for 5-1002',
    );
    assert.equal(await electricity.getText(), '5-1002 — Beban ListrikD92%');
    await findText('Saran AI', 'span');
    await electricity.click();
    const lineAccount = (n) => find(`select[aria-label="Akun baris ${n}"]`).then((s) => s.getAttribute('value'));
    await page.waitFor(async () => (await lineAccount(1)) === idOf('5-1002'), 'line 1 did not get 5-1002');
    await page.waitFor(
      async () => (await page.driver.executeScript('return document.activeElement && document.activeElement.id;')) === 'debit-1',
      'the debit field of line 1 did not get the focus',
    );

    const cash = await page.locate(By.xpath("//button[contains(normalize-space(.), '1-1000 — Kas')]"), 'no suggestion for 1-1000');
    await cash.click();
    await page.waitFor(async () => (await lineAccount(2)) === idOf('1-1000'), 'line 2 did not get 1-1000');
    assert.equal(await (await find('#debit-1')).getAttribute('value'), '');
  });

  test('the closing screen of an empty month shows the validation warning', async () => {
    await launchOffline();
    await goTo('Tutup Buku');
    const title = await page.locate(
      By.xpath("//*[contains(@class,'card-title')][contains(., 'Kejanggalan Terdeteksi')]"),
      'no validation card',
    );
    assert.match(await title.getText(), /Validasi AI\s*Kejanggalan Terdeteksi/);
    await findText('Tidak ada jurnal pada periode ini');
    await findText('Pastikan semua transaksi sudah dicatat sebelum menutup periode.');
  });

  test('signed in to the cloud: its answer, a refusal, and the offline advisor when it never answers', async () => {
    await launchSignedIn();
    await openChat();
    assert.equal(await ask('berapa omzet?'), 'Jawaban awan untuk: berapa omzet?');
    const [question] = cloud.requests.filter((r) => r.path === '/ai/ask');
    assert.match(question.headers.authorization, /^Bearer token-/);
    assert.equal(question.json.question, 'berapa omzet?');
    assert.equal((await sources()).at(-1), null);

    cloud.on('POST', '/ai/ask', () => ({ status: 429, json: { error: 'Kuota AI hari ini sudah habis.' } }));
    assert.equal(await ask('lagi'), 'Kuota AI hari ini sudah habis.');
    assert.equal((await sources()).at(-1), null);

    let release = () => undefined;
    cloud.on('POST', '/ai/ask', () => new Promise((resolve) => (release = () => resolve({ status: 500, json: {} }))));
    try {
      const answer = await ask('halo');
      assert.ok(answer.startsWith('📊 Ringkasan Keuangan Toko Uji'), answer);
      assert.equal((await sources()).at(-1), 'Sumber: data lokal');
    } finally {
      release();
    }
  });
});
