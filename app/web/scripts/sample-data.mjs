// The three sample scenarios offered in the settings: a year of books of a
// retail shop, a food stall with catering and an IT services firm.
//
//   node scripts/sample-data.mjs          writes public/sample-data/*.json
//   node scripts/sample-data.mjs --check  checks the files in place
//
// The generator is deterministic (a seeded random source). Every file is
// checked before it is written, and `--check` checks the files in place: the
// format the importer reads, and the books the import gives (it writes the
// journal entries, documents, products and statement lines of the file as
// they are, on the organisation's chart of accounts; a journal named after a
// document, "Faktur INV-0001" or "Pembelian BILL-0001", becomes that
// document's entry, and one named "Pelunasan ..." its payment). Those books
// must add up: each invoice and bill has the entries that the application
// itself posts for it, so receivables and payables are the open documents; cash,
// bank and stock never fall below zero; the products' stock value is the
// inventory account; the statement lines are the bank account's movements;
// and no two accounts share a name.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));
const OUT_DIR = join(HERE, '..', 'public', 'sample-data');
// The chart of accounts that every new organisation receives.
const CHART_SOURCE = join(HERE, '..', '..', 'desktop', 'src', 'db', 'chart.cpp');
const PERIOD_START = '2025-08-01';
const PERIOD_END = '2026-07-31';
const LAST_ENTRY = '2026-07-28';
// The twelve months of the period, as [year, month].
const MONTHS = Array.from({ length: 12 }, (_, i) => (i < 5 ? [2025, 8 + i] : [2026, i - 4]));

const CASH = '1-1000';
const BANK = '1-2000';
const RECEIVABLES = '1-3000';
const INVENTORY = '1-4000';
const PAYABLES = '2-1000';
const CAPITAL = '3-1000';
const REVENUE = '4-1000';
const COST_OF_GOODS = '5-2000';

// ---------------------------------------------------------------------------
// Helpers

function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const MONTH_NAMES = ['Januari', 'Februari', 'Maret', 'April', 'Mei', 'Juni', 'Juli', 'Agustus', 'September', 'Oktober', 'November', 'Desember'];
const monthName = ([y, m]) => `${MONTH_NAMES[m - 1]} ${y}`;
const monthOf = (date) => [Number(date.slice(0, 4)), Number(date.slice(5, 7))];
const pad = (n, width = 2) => String(n).padStart(width, '0');
const day = ([y, m], d) => `${y}-${pad(m)}-${pad(d)}`;
const addDays = (date, days) => {
  const t = new Date(`${date}T00:00:00Z`);
  t.setUTCDate(t.getUTCDate() + days);
  return t.toISOString().slice(0, 10);
};
const earlier = (a, b) => (a < b ? a : b);
const inMonth = (date, month) => date.slice(0, 7) === day(month, 1).slice(0, 7);
const sum = (values) => values.reduce((a, b) => a + b, 0);
const roundTo = (n, unit) => Math.round(n / unit) * unit;

// Ids of the pattern PREFIX-YYYY-MM-NNN, numbered per month.
function idMaker(prefix) {
  const counters = new Map();
  return (date) => {
    const month = date.slice(0, 7);
    const n = (counters.get(month) ?? 0) + 1;
    counters.set(month, n);
    return `${prefix}-${month}-${pad(n, 3)}`;
  };
}

// Splits a whole amount into whole amounts in multiples of `unit`, following
// the weights; the last part takes the rest.
function split(total, weights, unit) {
  const all = sum(weights);
  const out = weights.map((w) => Math.floor((total * w) / all / unit) * unit);
  out[out.length - 1] += total - sum(out);
  return out;
}

// code -> { name, type } of the default chart, in its order.
function defaultChart() {
  const text = readFileSync(CHART_SOURCE, 'utf8');
  const block = text.slice(text.indexOf('kDefaultChart'), text.indexOf('}};', text.indexOf('kDefaultChart')));
  const chart = new Map();
  for (const [, code, name, type] of block.matchAll(/\{"(\d-\d{4})", "([^"]+)", "(\w+)"\}/g)) chart.set(code, { name, type });
  if (chart.size === 0) throw new Error(`no default chart found in ${CHART_SOURCE}`);
  return chart;
}
const CHART = defaultChart();

// The account type the import gives a code the chart lacks.
const typeOfCode = (code) => ({ '1-': 'asset', '2-': 'liability', '3-': 'equity', '4-': 'revenue' })[code.slice(0, 2)] ?? 'expense';

// ---------------------------------------------------------------------------
// A scenario's books while they are written
//
// Entries are added in any order and sorted by date when the file is made;
// on one day they keep the order they were added in, except that entries
// added as `late` (the day's cash deposit) come last. Lines are
// [code, debit, credit]. An entry that moves the bank account carries the
// statement text of that movement, and the statement lines are made from the
// entries, so the statement is the bank account's own movements.

function ledger(ownAccounts = {}) {
  const names = new Map([...CHART].map(([code, a]) => [code, a.name]));
  for (const [code, name] of Object.entries(ownAccounts)) names.set(code, name);
  const entries = [];
  const ordered = () => [...entries].sort((a, b) => a.date.localeCompare(b.date) || a.late - b.late || a.seq - b.seq);
  const book = {
    add(date, description, lines, { bank = null, late = false } = {}) {
      for (const [code] of lines) if (!names.has(code)) throw new Error(`no account ${code}`);
      entries.push({ date, description, lines: lines.filter(([, d, c]) => d > 0 || c > 0), bank, late, seq: entries.length });
    },
    // The balance (debit minus credit) of an account after every entry up to
    // and including the given day.
    balance(code, through) {
      let total = 0;
      for (const e of entries) if (e.date <= through) for (const [c, d, k] of e.lines) if (c === code) total += d - k;
      return total;
    },
    // Takes the cash to the bank at the end of each given day, keeping
    // `float` and what the till pays out before the next deposit.
    depositCash(dates, float, text) {
      const sorted = [...dates].sort();
      sorted.forEach((date, i) => {
        const next = sorted[i + 1] ?? PERIOD_END;
        let payouts = 0;
        for (const e of entries) if (e.date > date && e.date <= next) for (const [c, , k] of e.lines) if (c === CASH) payouts += k;
        const amount = Math.floor((book.balance(CASH, date) - float - payouts) / 100_000) * 100_000;
        if (amount > 0) book.add(date, `Setoran kas ke rekening bank ${date.slice(8)} ${monthName(monthOf(date))}`, [[BANK, amount, 0], [CASH, 0, amount]], { bank: { text }, late: true });
      });
    },
    // The journal records of the file, and the statement lines made from
    // their bank lines.
    finish({ bankPrefix, moneyIn, moneyOut, extraKey }) {
      const nextJournal = idMaker('JRN');
      const nextBank = idMaker(bankPrefix);
      const journals = [];
      const statement = [];
      for (const e of ordered()) {
        const id = nextJournal(e.date);
        journals.push({ id, date: e.date, description: e.description, lines: e.lines.map(([code, debit, credit]) => ({ account: code, account_name: names.get(code), debit, credit })) });
        for (const [code, debit, credit] of e.lines) {
          if (code !== BANK) continue;
          if (!e.bank) throw new Error(`${e.description}: a bank movement without statement text`);
          const line = { id: nextBank(e.date), date: e.date, description: e.bank.text, amount: debit + credit, type: e.bank.type ?? (debit > 0 ? moneyIn : moneyOut) };
          line[extraKey] = extraKey === 'reference' ? id : e.bank.contact ?? null;
          statement.push(line);
        }
      }
      return { journals, statement };
    },
  };
  return book;
}

// The postings the application makes for documents. The import stores no
// product on a document line and no bill category, so an invoice posts
// receivables against revenue only, and a bill (category "expense") posts
// cost of goods sold against payables, or against cash when it is paid at
// once. A payment settles the whole document.
const post = {
  invoice: (book, doc) => book.add(doc.date, `Faktur ${doc.number}`, [[RECEIVABLES, doc.amount, 0], [REVENUE, 0, doc.amount]]),
  receipt: (book, doc, date, code, bank) => book.add(date, `Pelunasan ${doc.number}`, [[code, doc.amount, 0], [RECEIVABLES, 0, doc.amount]], { bank }),
  bill: (book, doc, paidInCash) => book.add(doc.date, `Pembelian ${doc.number}`, [[COST_OF_GOODS, doc.amount, 0], [paidInCash ? CASH : PAYABLES, 0, doc.amount]]),
  payment: (book, doc, date, code, bank) => book.add(date, `Pelunasan ${doc.number}`, [[PAYABLES, doc.amount, 0], [code, 0, doc.amount]], { bank }),
};

// Puts documents in date order, numbers them as the import does ("INV-0001"
// in file order) and gives them their ids within the file.
function numbered(docs, idPrefix, numberPrefix) {
  const nextId = idMaker(idPrefix);
  return [...docs].sort((a, b) => a.date.localeCompare(b.date)).map((doc, i) => ({
    ...doc,
    id: nextId(doc.date),
    number: `${numberPrefix}${pad(i + 1, 4)}`,
    amount: sum(doc.items.map((it) => it.qty * it.price)),
  }));
}

// The file record of a document: its items in the file's key variant.
function documentRecord(doc, { itemKeys, withTotal }) {
  const items = doc.items.map((it) => {
    const all = { product_id: it.product, description: it.description, qty: it.qty, price: it.price, unit_price: it.price, amount: it.qty * it.price, total: it.qty * it.price };
    return Object.fromEntries(itemKeys.map((k) => [k, all[k]]));
  });
  const record = { id: doc.id, date: doc.date, due_date: doc.due_date, contact_id: doc.contact, status: doc.paid ? 'paid' : 'unpaid', items };
  if (withTotal) record.total = doc.amount;
  return record;
}

// A scenario file: its description over the one period, then its records.
function scenario({ name, industry, description }, { contacts, products, journals, invoices, bills, bank }) {
  return {
    meta: { name, industry, period_start: PERIOD_START, period_end: PERIOD_END, description },
    contacts, products, journals, invoices, bills, bank_transactions: bank,
  };
}

// Spreads `count` dates over the months `first`..`last` (indexes into MONTHS),
// on days between 2 and `lastDay`.
function spreadDates(count, first, last, daySeed, lastDay = 26) {
  return Array.from({ length: count }, (_, i) => {
    const month = MONTHS[first + Math.floor(((last - first + 1) * i) / count)];
    return day(month, 2 + ((i * daySeed) % (lastDay - 1)));
  });
}

// ---------------------------------------------------------------------------
// Toko Sejahtera: retail shop
//
// Dry groceries sold over the counter for cash and on account to small
// shops, a cooperative and a school canteen. Goods come on suppliers' bills,
// booked to cost of goods sold when they arrive; at the end of each month the
// shelves are counted and the inventory account is set to the counted stock
// at cost, against cost of goods sold. Cash above a working float goes to the
// bank twice a month; rent and suppliers are paid from the bank.

function tokoPerdagangan() {
  const rnd = random(2025_08_01);
  const contacts = [
    { id: 'C001', name: 'Dewi Anggraini', type: 'customer', phone: '0812-7001-2201', address: 'Jl. Cempaka No. 12, Bandung' },
    { id: 'C002', name: 'Warung Pak Darto', type: 'customer', phone: '0813-7002-3302', address: 'Jl. Kopo No. 45, Bandung' },
    { id: 'C003', name: 'Koperasi Karya Mandiri', type: 'customer', phone: '022-700-3303', address: 'Jl. Soekarno-Hatta No. 210, Bandung' },
    { id: 'C004', name: 'Hendra Kusuma', type: 'customer', phone: '0815-7004-4404', address: 'Jl. Dago Atas No. 8, Bandung' },
    { id: 'C005', name: 'Kantin Sekolah Harapan', type: 'customer', phone: '0816-7005-5505', address: 'Jl. Cibeunying No. 3, Bandung' },
    { id: 'S001', name: 'CV Lumbung Pangan Nusantara', type: 'supplier', phone: '022-710-1101', address: 'Jl. Rancaekek Km. 5, Bandung' },
    { id: 'S002', name: 'PT Sentra Grosir Priangan', type: 'supplier', phone: '022-710-2202', address: 'Jl. Gedebage No. 77, Bandung' },
    { id: 'S003', name: 'UD Sari Pangan Makmur', type: 'supplier', phone: '022-710-3303', address: 'Jl. Cimahi Raya No. 19, Cimahi' },
    { id: 'S004', name: 'UD Padi Mulya Cianjur', type: 'supplier', phone: '0263-710-4404', address: 'Jl. Raya Cianjur-Sukabumi Km. 3, Cianjur' },
  ];
  // cost: the purchase price per unit, which is also the average cost the
  // import stores (from `price`); sell: the shop's price; share: of sales.
  const goods = [
    { id: 'P001', name: 'Beras Pandan Wangi 5kg', sku: 'BRS-005', cost: 59000, sell: 78000, share: 0.30 },
    { id: 'P002', name: 'Minyak Goreng 2L', sku: 'MYK-002', cost: 28500, sell: 38000, share: 0.17 },
    { id: 'P003', name: 'Gula Pasir 1kg', sku: 'GLA-001', cost: 12800, sell: 17500, share: 0.12 },
    { id: 'P004', name: 'Mi Instan Goreng (dus isi 40)', sku: 'MIE-040', cost: 90000, sell: 118000, share: 0.16 },
    { id: 'P005', name: 'Tepung Terigu 1kg', sku: 'TPG-001', cost: 9200, sell: 13000, share: 0.08 },
    { id: 'P006', name: 'Kopi Sachet (renceng)', sku: 'KOP-010', cost: 10800, sell: 15000, share: 0.09 },
    { id: 'P007', name: 'Sabun Cuci Piring 800ml', sku: 'SBN-800', cost: 11200, sell: 16000, share: 0.08 },
  ];
  const byId = new Map(goods.map((g) => [g.id, g]));
  const book = ledger({ '1-2100': 'Rekening Tabungan' });

  // Sales per month, with peaks at Christmas (December), before Ramadan
  // (February) and at Lebaran (March).
  const weights = [26, 27, 28, 30, 38, 31, 36, 44, 33, 31, 34, 37];
  const target = split(394_200_000, weights, 100_000);

  // Credit sales: 28 invoices, the last four still open.
  const buyers = ['C002', 'C003', 'C005', 'C001', 'C004'];
  const paidDates = spreadDates(24, 0, 10, 7, 20);
  const openDates = ['2026-06-09', '2026-06-23', '2026-07-07', '2026-07-21'];
  const invoices = numbered(paidDates.concat(openDates).map((date, i) => {
    const count = i % 7 === 3 ? 3 : 2;
    const items = Array.from({ length: count }, (_, k) => {
      const g = goods[(i * 3 + k * 2) % goods.length];
      const qty = (g.sell > 50_000 ? 4 : 10) + Math.floor(rnd() * (g.sell > 50_000 ? 12 : 30));
      return { product: g.id, qty, price: g.sell };
    });
    const contact = buyers[i % buyers.length];
    return { date, due_date: addDays(date, 30), contact, items, paid: i < 24 };
  }), 'INV', 'INV-');

  // Units sold per product and month: the invoices' units and the counter's.
  const units = MONTHS.map((month, m) => goods.map((g) => Math.round((target[m] * g.share) / g.sell)));
  const invoiced = MONTHS.map(() => goods.map(() => 0));
  for (const inv of invoices) {
    const m = MONTHS.findIndex((month) => inMonth(inv.date, month));
    for (const it of inv.items) invoiced[m][goods.indexOf(byId.get(it.product))] += it.qty;
  }
  invoiced.forEach((row, m) => row.forEach((n, k) => {
    if (n > units[m][k]) throw new Error(`toko: more ${goods[k].id} invoiced than sold in ${monthName(MONTHS[m])}`);
  }));

  // Purchases: 13 bills from four suppliers; the last two are still owed.
  const groups = {
    A: { supplier: 'S001', products: ['P001', 'P003'] },
    B: { supplier: 'S002', products: ['P004', 'P006', 'P007'] },
    C: { supplier: 'S003', products: ['P002', 'P005'] },
    D: { supplier: 'S004', products: ['P001'] },
  };
  // [month, group, day]
  const plan = [[0, 'B', 5], [1, 'A', 6], [2, 'C', 6], [3, 'A', 6], [4, 'B', 4], [5, 'D', 7], [6, 'A', 5], [6, 'C', 9], [7, 'D', 5], [8, 'B', 6], [9, 'A', 6], [10, 'C', 8], [11, 'A', 6]];
  // Stock to hold at the end of the year, and opening stock.
  const closing = { P001: 220, P002: 180, P003: 240, P004: 110, P005: 150, P006: 190, P007: 130 };
  const stock = new Map();
  const demand = (id, from, to) => sum(MONTHS.slice(from, to).map((_, k) => units[from + k][goods.indexOf(byId.get(id))]));
  const purchaseMonths = (id) => plan.filter(([, g]) => groups[g].products.includes(id)).map(([m]) => m);
  for (const g of goods) {
    // Enough for the months before its first purchase and a week more.
    const first = purchaseMonths(g.id)[0];
    stock.set(g.id, roundTo(demand(g.id, 0, first) + units[first][goods.indexOf(g)] * 0.4, 10));
  }
  const opening = sum(goods.map((g) => stock.get(g.id) * g.cost));

  const billDocs = [];
  const stockAt = MONTHS.map(() => new Map());
  MONTHS.forEach((month, m) => {
    for (const [, group, d] of plan.filter(([pm]) => pm === m)) {
      const items = groups[group].products.map((id) => {
        // What is on the shelf must last until the goods arrive.
        if (stock.get(id) < (units[m][goods.indexOf(byId.get(id))] * d) / 31) throw new Error(`toko: ${id} runs out before ${day(month, d)}`);
        const next = purchaseMonths(id).find((x) => x > m);
        // Up to the next purchase of the product, with a third of that
        // month in reserve; the last purchase leaves the year's closing stock.
        const need = next === undefined ? demand(id, m, 12) + closing[id] : demand(id, m, next) + units[next][goods.indexOf(byId.get(id))] * 0.35;
        const qty = Math.max(10, Math.ceil((need - stock.get(id)) / 10) * 10);
        stock.set(id, stock.get(id) + qty);
        return { product: id, qty, price: byId.get(id).cost };
      });
      const date = day(month, d);
      billDocs.push({ date, due_date: addDays(date, 30), contact: groups[group].supplier, items, paid: billDocs.length < 11 });
    }
    for (const g of goods) {
      const left = stock.get(g.id) - units[m][goods.indexOf(g)];
      if (left < 0) throw new Error(`toko: ${g.id} out of stock in ${monthName(month)}`);
      stock.set(g.id, left);
      stockAt[m].set(g.id, left);
    }
  });
  for (const g of goods) if (stock.get(g.id) < 100 || stock.get(g.id) > 300) throw new Error(`toko: closing stock of ${g.id} is ${stock.get(g.id)}`);
  const bills = numbered(billDocs, 'BIL', 'BILL-');

  book.add('2025-08-01', 'Modal awal pemilik: kas, rekening bank dan persediaan barang dagangan', [
    [CASH, 5_000_000, 0], [BANK, 55_000_000, 0], [INVENTORY, opening, 0], [CAPITAL, 0, 60_000_000 + opening],
  ], { bank: { text: 'Setoran modal awal' } });

  const transferPayers = new Set(['C003', 'C005']);
  for (const inv of invoices) {
    post.invoice(book, inv);
    if (!inv.paid) continue;
    const date = earlier(addDays(inv.date, 10 + Math.floor(rnd() * 15)), LAST_ENTRY);
    const name = contacts.find((c) => c.id === inv.contact).name;
    if (transferPayers.has(inv.contact)) post.receipt(book, inv, date, BANK, { text: `Transfer masuk dari ${name}` });
    else post.receipt(book, inv, date, CASH);
  }
  for (const bill of bills) {
    const name = contacts.find((c) => c.id === bill.contact).name;
    const freight = 150_000 + 50_000 * bill.items.length;
    post.bill(book, bill, false);
    book.add(bill.date, `Ongkos angkut barang dari ${name}`, [['5-1004', freight, 0], [CASH, 0, freight]]);
    if (bill.paid) post.payment(book, bill, addDays(bill.date, 21), BANK, { text: `Transfer ke ${name}` });
  }

  let inventory = opening;
  const depositDays = [];
  MONTHS.forEach((month, m) => {
    const onAccount = sum(invoices.filter((inv) => inMonth(inv.date, month)).map((inv) => inv.amount));
    const [first, second] = split(target[m] - onAccount, [48, 52], 100_000);
    book.add(day(month, 15), `Penjualan tunai 1-15 ${monthName(month)}`, [[CASH, first, 0], [REVENUE, 0, first]]);
    book.add(day(month, 28), `Penjualan tunai 16-akhir ${monthName(month)}`, [[CASH, second, 0], [REVENUE, 0, second]]);
    depositDays.push(day(month, 15), day(month, 28));

    book.add(day(month, 3), `Sewa ruko ${monthName(month)}`, [['5-1001', 2_500_000, 0], [BANK, 0, 2_500_000]], { bank: { text: `Sewa ruko ${monthName(month)}` } });
    const power = 650_000 + roundTo(rnd() * 200_000, 5_000);
    book.add(day(month, 20), `Bayar listrik dan air ${monthName(month)}`, [['5-1002', power, 0], [CASH, 0, power]]);
    const salary = 3_000_000;
    if (m === 7) book.add(day(month, 25), `Gaji dan THR Lebaran karyawan toko ${monthName(month)}`, [['5-1000', 2 * salary, 0], [CASH, 0, 2 * salary]]);
    else if (m === 4) book.add(day(month, 24), `Gaji dan bonus akhir tahun karyawan toko ${monthName(month)}`, [['5-1000', salary + 1_500_000, 0], [CASH, 0, salary + 1_500_000]]);
    else book.add(day(month, 25), `Gaji karyawan toko ${monthName(month)}`, [['5-1000', salary, 0], [CASH, 0, salary]]);
    if (m % 3 === 1) book.add(day(month, 11), 'Beli kantong plastik, nota dan alat tulis toko', [['5-1003', 420_000 + m * 10_000, 0], [CASH, 0, 420_000 + m * 10_000]]);

    // The month-end count.
    const counted = sum(goods.map((g) => stockAt[m].get(g.id) * g.cost));
    const change = counted - inventory;
    const text = `Stok opname akhir ${monthName(month)}: penyesuaian persediaan ke hasil hitung fisik`;
    if (change > 0) book.add(day(month, 28), text, [[INVENTORY, change, 0], [COST_OF_GOODS, 0, change]]);
    if (change < 0) book.add(day(month, 28), text, [[COST_OF_GOODS, -change, 0], [INVENTORY, 0, -change]]);
    inventory = counted;
  });
  for (const [date, amount] of [['2025-12-22', 10_000_000], ['2026-07-22', 15_000_000]]) {
    book.add(date, 'Pemindahan dana ke rekening tabungan usaha', [['1-2100', amount, 0], [BANK, 0, amount]], { bank: { text: 'Pemindahan ke rekening tabungan', type: 'transfer' } });
  }
  book.depositCash(depositDays, 6_000_000, 'Setoran tunai');

  const { journals, statement } = book.finish({ bankPrefix: 'BT', moneyIn: 'deposit', moneyOut: 'payment', extraKey: 'reference' });
  const keys = { itemKeys: ['product_id', 'qty', 'unit_price', 'amount'], withTotal: true };
  return scenario(
    { name: 'Toko Sejahtera — Perdagangan 1 Tahun', industry: 'dagang', description: 'Data sampel toko perdagangan/retail selama 12 bulan' },
    {
      contacts,
      products: goods.map((g) => ({ id: g.id, name: g.name, sku: g.sku, unit: 'pcs', price: g.cost, cost: g.cost, stock: stock.get(g.id) })),
      journals,
      invoices: invoices.map((d) => documentRecord(d, keys)),
      bills: bills.map((d) => documentRecord(d, keys)),
      bank: statement,
    },
  );
}

// ---------------------------------------------------------------------------
// Warung Bu Yelsa: food stall with catering
//
// Meals sold for cash at the stall, catering orders on account. Ingredients
// are cost of goods sold when bought: vegetables and spices on bills paid in
// cash on delivery, meat and gas on bills paid by transfer, and the daily
// market shopping from the till. The menu keeps no stock.

function restoranKuliner() {
  const rnd = random(2025_08_02);
  const contacts = [
    { id: 'C001', name: 'Kantor Notaris Rahayu', type: 'customer', phone: '0274-560-101', address: 'Jl. Kaliurang Km. 6 No. 12, Sinduadi, Mlati, Sleman' },
    { id: 'C002', name: 'Panitia Arisan Melati', type: 'customer', phone: '0812-5600-2202', address: 'Jl. Affandi (Gejayan) No. 21, Caturtunggal, Depok, Sleman' },
    { id: 'C003', name: 'Sanggar Tari Laras', type: 'customer', phone: '0813-5600-3303', address: 'Jl. Parangtritis Km. 4 No. 88, Sewon, Bantul' },
    { id: 'C004', name: 'Bagus Prasetyo', type: 'customer', phone: '0815-5600-4404', address: 'Jl. Monumen Jogja Kembali No. 14, Ngaglik, Sleman' },
    { id: 'C005', name: 'Klinik Sehat Sentosa', type: 'customer', phone: '0274-560-505', address: 'Jl. Godean Km. 3 No. 40, Sidoarum, Godean, Sleman' },
    { id: 'S001', name: 'UD Sayur Segar Merapi', type: 'supplier', phone: '0274-561-101', address: 'Pasar Gamping Blok C No. 5, Ambarketawang, Gamping, Sleman' },
    { id: 'S002', name: 'CV Daging Prima Mataram', type: 'supplier', phone: '0274-561-202', address: 'Jl. Wates Km. 4 No. 17, Kasihan, Bantul' },
    { id: 'S003', name: 'Toko Bumbu Ibu Ratna', type: 'supplier', phone: '0813-5610-3303', address: 'Pasar Beringharjo Lantai 2 Los 14, Gondomanan, Yogyakarta' },
    { id: 'S004', name: 'Agen Gas Lestari', type: 'supplier', phone: '0274-561-404', address: 'Jl. Magelang Km. 7 No. 25, Sariharjo, Ngaglik, Sleman' },
  ];
  const menu = [
    { id: 'P001', name: 'Nasi Ayam Bakar', sku: 'MN-001', unit: 'porsi', sell: 25000 },
    { id: 'P002', name: 'Nasi Rawon', sku: 'MN-002', unit: 'porsi', sell: 28000 },
    { id: 'P003', name: 'Soto Ayam Kampung', sku: 'MN-003', unit: 'porsi', sell: 20000 },
    { id: 'P004', name: 'Gado-gado', sku: 'MN-004', unit: 'porsi', sell: 18000 },
    { id: 'P005', name: 'Es Teh Manis', sku: 'MN-005', unit: 'porsi', sell: 5000 },
    { id: 'P006', name: 'Paket Nasi Kotak Reguler', sku: 'KT-001', unit: 'paket', sell: 35000 },
    { id: 'P007', name: 'Paket Nasi Kotak Spesial', sku: 'KT-002', unit: 'paket', sell: 50000 },
    { id: 'P008', name: 'Paket Tumpeng Mini', sku: 'KT-003', unit: 'paket', sell: 450000 },
  ];
  const byId = new Map(menu.map((p) => [p.id, p]));
  const book = ledger();
  // Busier in December, at Lebaran (March) and when the school year ends (July).
  const weights = [25, 26, 26, 27, 33, 27, 26, 35, 30, 26, 27, 30];
  const target = split(333_500_000, weights, 100_000);

  // Catering orders: 25 invoices, the last four still open.
  const boxes = ['P006', 'P007', 'P006', 'P008', 'P007'];
  const paidDates = spreadDates(21, 0, 10, 5, 20);
  const openDates = ['2026-06-12', '2026-06-26', '2026-07-10', '2026-07-24'];
  const invoices = numbered(paidDates.concat(openDates).map((date, i) => {
    const main = byId.get(boxes[i % boxes.length]);
    const guests = main.id === 'P008' ? 1 + (i % 3) : 30 + 10 * Math.floor(rnd() * 10);
    const items = [{ product: main.id, qty: guests, price: main.sell }];
    const drinks = main.id === 'P008' ? 15 * guests : guests;
    items.push({ product: 'P005', qty: drinks, price: byId.get('P005').sell });
    if (i === 7) items.push({ product: 'P003', qty: 20, price: byId.get('P003').sell });
    return { date, due_date: addDays(date, 14), contact: contacts[i % 5].id, items, paid: i < 21 };
  }), 'INV', 'INV-');

  // Ingredient bills, one line each: 20 bills, the last three still owed.
  const supplies = {
    S001: ['Sayur dan buah segar', 'kg', 12000],
    S002: ['Daging ayam dan sapi', 'kg', 52000],
    S003: ['Bumbu dapur dan rempah', 'pak', 18000],
    S004: ['Gas LPG 12 kg', 'tabung', 205000],
  };
  const billPlan = [
    ['2025-08-05', 'S002'], ['2025-08-19', 'S004'], ['2025-09-09', 'S001'], ['2025-09-23', 'S002'], ['2025-10-07', 'S003'],
    ['2025-10-21', 'S004'], ['2025-11-11', 'S002'], ['2025-12-02', 'S001'], ['2025-12-16', 'S002'], ['2026-01-13', 'S004'],
    ['2026-02-10', 'S002'], ['2026-03-03', 'S003'], ['2026-03-17', 'S002'], ['2026-04-14', 'S004'], ['2026-05-05', 'S002'],
    ['2026-05-19', 'S001'], ['2026-06-02', 'S003'], ['2026-06-16', 'S002'], ['2026-07-07', 'S004'], ['2026-07-14', 'S002'],
  ];
  const bills = numbered(billPlan.map(([date, supplier], i) => {
    const [what, unit, price] = supplies[supplier];
    const qty = unit === 'tabung' ? 10 + Math.floor(rnd() * 8) : unit === 'kg' && price > 20000 ? 60 + 5 * Math.floor(rnd() * 12) : 40 + 5 * Math.floor(rnd() * 10);
    return { date, due_date: addDays(date, 14), contact: supplier, items: [{ description: `${what} (${qty} ${unit}) untuk dapur ${monthName(monthOf(date))}`, qty, price }], paid: i < 17 };
  }), 'BIL', 'BILL-');

  book.add('2025-08-01', 'Modal awal pemilik untuk usaha warung', [[CASH, 6_000_000, 0], [BANK, 30_000_000, 0], [CAPITAL, 0, 36_000_000]], { bank: { text: 'Setoran modal awal' } });
  const transferPayers = new Set(['C001', 'C005']);
  for (const inv of invoices) {
    post.invoice(book, inv);
    if (!inv.paid) continue;
    const date = earlier(addDays(inv.date, 3 + Math.floor(rnd() * 10)), LAST_ENTRY);
    const name = contacts.find((c) => c.id === inv.contact).name;
    if (transferPayers.has(inv.contact)) post.receipt(book, inv, date, BANK, { text: `Transfer masuk dari ${name}` });
    else post.receipt(book, inv, date, CASH);
  }
  const cashOnDelivery = new Set(['S001', 'S003']);
  for (const bill of bills) {
    const inCash = cashOnDelivery.has(bill.contact);
    post.bill(book, bill, inCash && bill.paid);
    if (inCash || !bill.paid) continue;
    post.payment(book, bill, addDays(bill.date, 12), BANK, { text: `Transfer ke ${contacts.find((c) => c.id === bill.contact).name}` });
  }

  const depositDays = [];
  MONTHS.forEach((month, m) => {
    const onAccount = sum(invoices.filter((inv) => inMonth(inv.date, month)).map((inv) => inv.amount));
    const [first, second] = split(target[m] - onAccount, [49, 51], 50_000);
    book.add(day(month, 15), `Penjualan tunai warung 1-15 ${monthName(month)}: makan di tempat dan bungkus`, [[CASH, first, 0], [REVENUE, 0, first]]);
    book.add(day(month, 28), `Penjualan tunai warung 16-akhir ${monthName(month)}: makan di tempat dan bungkus`, [[CASH, second, 0], [REVENUE, 0, second]]);
    depositDays.push(day(month, 15), day(month, 28));

    const market = roundTo(target[m] * 0.17, 50_000);
    const [early, late] = split(market, [1, 1], 50_000);
    book.add(day(month, 8), `Belanja bahan baku harian di pasar 1-15 ${monthName(month)}`, [[COST_OF_GOODS, early, 0], [CASH, 0, early]]);
    book.add(day(month, 22), `Belanja bahan baku harian di pasar 16-akhir ${monthName(month)}`, [[COST_OF_GOODS, late, 0], [CASH, 0, late]]);
    const wages = 7_400_000;
    if (m === 7) book.add(day(month, 25), `Gaji dan THR Lebaran juru masak, pembantu dapur dan pramusaji ${monthName(month)}`, [['5-1000', 2 * wages, 0], [CASH, 0, 2 * wages]]);
    else book.add(day(month, 25), `Gaji juru masak, pembantu dapur dan pramusaji ${monthName(month)}`, [['5-1000', wages, 0], [CASH, 0, wages]]);
    book.add(day(month, 4), `Sewa tempat usaha ${monthName(month)}`, [['5-1001', 2_500_000, 0], [BANK, 0, 2_500_000]], { bank: { text: `Sewa tempat usaha ${monthName(month)}` } });
    const power = 820_000 + roundTo(rnd() * 180_000, 5_000);
    book.add(day(month, 12), `Bayar listrik warung ${monthName(month)}`, [['5-1002', power, 0], [BANK, 0, power]], { bank: { text: `Pembayaran listrik ${monthName(month)}` } });
    const packing = 450_000 + roundTo(onAccount * 0.04, 5_000);
    book.add(day(month, 10), 'Beli kotak nasi, plastik dan alat makan sekali pakai', [['5-1003', packing, 0], [CASH, 0, packing]]);
  });
  book.depositCash(depositDays, 5_000_000, 'Setoran tunai');

  const { journals, statement } = book.finish({ bankPrefix: 'BT', moneyIn: 'deposit', moneyOut: 'payment', extraKey: 'reference' });
  return scenario(
    { name: 'Warung Bu Yelsa — Kuliner 1 Tahun', industry: 'makanan', description: 'Data sampel warung makan/restoran kecil selama 12 bulan' },
    {
      contacts,
      // The menu keeps no stock and no cost: ingredients are expensed when bought.
      products: menu.map((p) => ({ id: p.id, name: p.name, sku: p.sku, unit: p.unit, price: 0, cost: 0, stock: 0 })),
      journals,
      invoices: invoices.map((d) => documentRecord(d, { itemKeys: ['product_id', 'qty', 'unit_price', 'amount'], withTotal: true })),
      bills: bills.map((d) => documentRecord(d, { itemKeys: ['description', 'qty', 'unit_price', 'amount'], withTotal: true })),
      bank: statement,
    },
  );
}

// ---------------------------------------------------------------------------
// CV Solusi Digital: IT services
//
// Projects billed in stages, monthly maintenance and hosting, consulting and
// training hours; all revenue is invoiced. Customers pay by transfer (one
// person in cash); cloud servers, a subcontracted developer team and
// software licences come on bills paid by transfer; salaries, the office and
// its utilities are paid from the bank.

function jasaKonsultan() {
  const contacts = [
    { id: 'C001', name: 'PT Arta Logistik Nusantara', type: 'customer', phone: '021-7300-1101', address: 'Jl. TB Simatupang No. 41, Jakarta Selatan' },
    { id: 'C002', name: 'Klinik Pratama Medika Utama', type: 'customer', phone: '021-7300-2202', address: 'Jl. Raya Bogor Km. 19, Jakarta Timur' },
    { id: 'C003', name: 'Koperasi Simpan Pinjam Tunas', type: 'customer', phone: '021-7300-3303', address: 'Jl. Margonda Raya No. 120, Depok' },
    { id: 'C004', name: 'Sekolah Cendekia Mulia', type: 'customer', phone: '021-7300-4404', address: 'Jl. Pajajaran No. 9, Bogor' },
    { id: 'C005', name: 'Rina Maharani', type: 'customer', phone: '0812-7300-5505', address: 'Jl. Kemang Selatan No. 5, Jakarta Selatan' },
    { id: 'C006', name: 'CV Mebel Jati Permai', type: 'customer', phone: '0291-730-606', address: 'Jl. Pemuda No. 66, Jepara' },
    { id: 'S001', name: 'PT Awan Data Indonesia', type: 'supplier', phone: '021-7310-1101', address: 'Jl. Gatot Subroto Kav. 52, Jakarta Selatan' },
    { id: 'S002', name: 'CV Kode Nusa Mandiri', type: 'supplier', phone: '021-7310-2202', address: 'Jl. Tebet Raya No. 18, Jakarta Selatan' },
    { id: 'S003', name: 'PT Lisensi Perangkat Lunak Nusantara', type: 'supplier', phone: '021-7310-3303', address: 'Jl. HR Rasuna Said Kav. 7, Jakarta Selatan' },
  ];
  const services = [
    { id: 'P001', name: 'Pengembangan Aplikasi Web', sku: 'SVC-WEB', unit: 'proyek' },
    { id: 'P002', name: 'Aplikasi Mobile', sku: 'SVC-MOB', unit: 'proyek' },
    { id: 'P003', name: 'Pemeliharaan Sistem', sku: 'SVC-MNT', unit: 'bulan' },
    { id: 'P004', name: 'Konsultasi TI', sku: 'SVC-KON', unit: 'jam' },
    { id: 'P005', name: 'Hosting Terkelola', sku: 'SVC-HST', unit: 'bulan' },
    { id: 'P006', name: 'Pelatihan Pengguna', sku: 'SVC-TRN', unit: 'jam' },
  ];
  const item = (product, description, qty, price) => ({ product, description, qty, price });
  const orders = [];
  const order = (date, contact, items, paid = true) => orders.push({ date, due_date: addDays(date, 30), contact, items, paid });

  // The cooperative's system: maintenance and hosting every month.
  MONTHS.forEach((month) => order(day(month, 2), 'C003', [
    item('P003', `Pemeliharaan sistem simpan pinjam ${monthName(month)}`, 1, 3_500_000),
    item('P005', `Hosting terkelola ${monthName(month)}`, 1, 1_500_000),
  ]));
  // The logistics firm's tracking system in three stages, then maintenance.
  order('2025-08-11', 'C001', [item('P001', 'Uang muka 40% sistem pelacakan pengiriman', 1, 32_000_000)]);
  order('2025-11-10', 'C001', [item('P001', 'Termin kedua 30% sistem pelacakan pengiriman', 1, 24_000_000)]);
  order('2026-01-19', 'C001', [item('P001', 'Pelunasan 30% sistem pelacakan pengiriman', 1, 24_000_000), item('P006', 'Pelatihan admin gudang', 12, 500_000)]);
  for (const [date, paid] of [['2026-02-02', true], ['2026-03-02', true], ['2026-04-06', true], ['2026-05-04', true], ['2026-06-01', true], ['2026-07-06', false]]) {
    order(date, 'C001', [item('P003', `Pemeliharaan sistem pelacakan ${monthName(monthOf(date))}`, 1, 4_000_000)], paid);
  }
  order('2026-04-20', 'C001', [item('P004', 'Konsultasi integrasi dengan sistem gudang', 10, 750_000)]);
  // The clinic's patient app, and its hosting once it runs.
  order('2025-09-15', 'C002', [item('P002', 'Uang muka 30% aplikasi pendaftaran pasien', 1, 30_000_000)]);
  order('2025-12-08', 'C002', [item('P002', 'Termin kedua 30% aplikasi pendaftaran pasien', 1, 30_000_000)]);
  order('2026-04-13', 'C002', [item('P002', 'Pelunasan 40% aplikasi pendaftaran pasien', 1, 40_000_000)]);
  order('2026-05-11', 'C002', [item('P005', 'Hosting terkelola Mei-Juni 2026', 2, 2_000_000), item('P003', 'Pemeliharaan aplikasi Mei-Juni 2026', 2, 3_000_000)]);
  order('2026-07-06', 'C002', [item('P005', 'Hosting terkelola Juli-Agustus 2026', 2, 2_000_000), item('P003', 'Pemeliharaan aplikasi Juli-Agustus 2026', 2, 3_000_000)], false);
  // The furniture maker's web shop: the final stage is still unpaid.
  order('2025-10-06', 'C006', [item('P001', 'Uang muka 50% toko daring mebel', 1, 22_500_000)]);
  order('2026-03-09', 'C006', [item('P001', 'Pelunasan 50% toko daring mebel', 1, 22_500_000)], false);
  // The school: training, then its website.
  order('2025-08-25', 'C004', [item('P006', 'Pelatihan guru: sistem informasi akademik', 16, 500_000)]);
  order('2025-11-24', 'C004', [item('P006', 'Pelatihan staf tata usaha', 12, 500_000)]);
  order('2026-01-12', 'C004', [item('P001', 'Uang muka 50% situs web sekolah', 1, 10_000_000)]);
  order('2026-06-15', 'C004', [item('P001', 'Pelunasan 50% situs web sekolah', 1, 10_000_000), item('P006', 'Pelatihan pengelola situs', 8, 500_000)], false);
  // A private client's consulting hours, paid in cash.
  order('2025-10-20', 'C005', [item('P004', 'Konsultasi rancangan toko daring', 8, 750_000)]);
  order('2026-02-16', 'C005', [item('P004', 'Konsultasi keamanan jaringan rumah kantor', 6, 750_000)]);
  order('2026-05-18', 'C005', [item('P004', 'Konsultasi pemilihan perangkat lunak akuntansi', 10, 750_000)]);
  // A web module for the clinic's visit reports takes the year to its revenue.
  const rest = 409_000_000 - sum(orders.flatMap((o) => o.items.map((it) => it.qty * it.price)));
  if (rest < 5_000_000 || rest > 20_000_000) throw new Error(`jasa: the last project would be ${rest}`);
  order('2026-02-23', 'C002', [item('P001', 'Modul web laporan kunjungan pasien', 1, rest)]);
  const invoices = numbered(orders, 'INV', 'INV-');

  const billDocs = [];
  const bill = (date, supplier, description, price, paid = true) => billDocs.push({ date, due_date: addDays(date, 30), contact: supplier, items: [{ description, qty: 1, price }], paid });
  MONTHS.forEach((month, m) => bill(day(month, 3), 'S001', `Sewa server cloud ${monthName(month)}`, m < 8 ? 2_400_000 : 2_900_000, m < 11));
  for (const date of ['2025-10-27', '2025-11-24', '2026-01-26', '2026-02-23', '2026-03-23']) bill(date, 'S002', 'Jasa tim pengembang lepas: modul aplikasi mobile', 6_500_000);
  for (const date of ['2025-08-18', '2025-11-17', '2026-02-16', '2026-05-18']) bill(date, 'S003', 'Lisensi perangkat lunak desain dan pengujian (3 bulan)', 2_700_000);
  const bills = numbered(billDocs, 'BIL', 'BILL-');

  const book = ledger();
  book.add('2025-08-01', 'Modal awal pemilik ke kas dan rekening bank', [[CASH, 5_000_000, 0], [BANK, 80_000_000, 0], [CAPITAL, 0, 85_000_000]], { bank: { text: 'Setoran modal awal' } });
  const days = [18, 11, 25, 14, 21, 9, 16, 12, 23, 19, 13, 22];
  invoices.forEach((inv, i) => {
    post.invoice(book, inv);
    if (!inv.paid) return;
    const date = earlier(addDays(inv.date, days[i % days.length]), LAST_ENTRY);
    if (inv.contact === 'C005') post.receipt(book, inv, date, CASH);
    else post.receipt(book, inv, date, BANK, { text: `Transfer masuk dari ${contacts.find((c) => c.id === inv.contact).name}`, contact: inv.contact });
  });
  for (const b of bills) {
    post.bill(book, b, false);
    if (b.paid) post.payment(book, b, addDays(b.date, 14), BANK, { text: `Transfer ke ${contacts.find((c) => c.id === b.contact).name}`, contact: b.contact });
  }
  MONTHS.forEach((month, m) => {
    const salaries = 17_500_000;
    if (m === 7) book.add(day(month, 25), `Gaji dan THR Lebaran tim pengembang dan administrasi ${monthName(month)}`, [['5-1000', 2 * salaries, 0], [BANK, 0, 2 * salaries]], { bank: { text: `Gaji dan THR ${monthName(month)}` } });
    else book.add(day(month, 25), `Gaji tim pengembang dan administrasi ${monthName(month)}`, [['5-1000', salaries, 0], [BANK, 0, salaries]], { bank: { text: `Gaji ${monthName(month)}` } });
    book.add(day(month, 5), `Sewa ruang kantor ${monthName(month)}`, [['5-1001', 3_500_000, 0], [BANK, 0, 3_500_000]], { bank: { text: `Sewa ruang kantor ${monthName(month)}` } });
    const power = 700_000 + (m % 4) * 45_000;
    book.add(day(month, 28), `Internet dan listrik kantor ${monthName(month)}`, [['5-1005', 1_100_000, 0], ['5-1002', power, 0], [BANK, 0, 1_100_000 + power]], { bank: { text: `Internet dan listrik ${monthName(month)}` } });
    book.add(day(month, 10), 'Transportasi ke lokasi klien dan konsumsi rapat', [['5-1004', 350_000 + (m % 3) * 50_000, 0], [CASH, 0, 350_000 + (m % 3) * 50_000]]);
  });

  const { journals, statement } = book.finish({ bankPrefix: 'BNK', moneyIn: 'credit', moneyOut: 'debit', extraKey: 'contact_id' });
  return scenario(
    { name: 'CV Solusi Digital — Jasa IT 1 Tahun', industry: 'jasa', description: 'Data sampel perusahaan jasa IT/konsultan selama 12 bulan' },
    {
      contacts,
      products: services.map((s) => ({ id: s.id, name: s.name, sku: s.sku, unit: s.unit, price: 0, cost: 0 })),
      journals,
      invoices: invoices.map((d) => documentRecord(d, { itemKeys: ['product_id', 'description', 'qty', 'price', 'total'], withTotal: false })),
      bills: bills.map((d) => documentRecord(d, { itemKeys: ['description', 'qty', 'price', 'total'], withTotal: false })),
      bank: statement,
    },
  );
}

// ---------------------------------------------------------------------------
// What every file must satisfy

const EXPECT = {
  'toko-perdagangan': {
    build: tokoPerdagangan, contacts: [5, 4], products: 7, invoices: [24, 4, 60], bills: [11, 2, 27],
    bankTypes: ['deposit', 'payment', 'transfer'], revenue: 394_200_000,
    invoiceKeys: ['product_id', 'qty', 'unit_price', 'amount'], billKeys: ['product_id', 'qty', 'unit_price', 'amount'],
    totals: true, bankKey: 'reference', bankPrefix: 'BT',
  },
  'restoran-kuliner': {
    build: restoranKuliner, contacts: [5, 4], products: 8, invoices: [21, 4, 51], bills: [17, 3, 20],
    bankTypes: ['deposit', 'payment'], revenue: 333_500_000,
    invoiceKeys: ['product_id', 'qty', 'unit_price', 'amount'], billKeys: ['description', 'qty', 'unit_price', 'amount'],
    totals: true, bankKey: 'reference', bankPrefix: 'BT',
  },
  'jasa-konsultan': {
    build: jasaKonsultan, contacts: [6, 3], products: 6, invoices: [33, 4, 53], bills: [20, 1, 21],
    bankTypes: ['credit', 'debit'], revenue: 409_000_000,
    invoiceKeys: ['product_id', 'description', 'qty', 'price', 'total'], billKeys: ['description', 'qty', 'price', 'total'],
    totals: false, bankKey: 'contact_id', bankPrefix: 'BNK',
  },
};

// The format: keys, ids, dates, counts and the figures inside each record.
function checkFormat(name, data, expect) {
  const e = EXPECT[name];
  expect(JSON.stringify(Object.keys(data)) === JSON.stringify(['meta', 'contacts', 'products', 'journals', 'invoices', 'bills', 'bank_transactions']), 'root keys');
  expect(data.meta.period_start === PERIOD_START && data.meta.period_end === PERIOD_END, 'period');
  // A date the importer reads: written YYYY-MM-DD, and a day the calendar has.
  const realDate = (d) => {
    const t = new Date(`${d}T00:00:00Z`);
    return /^\d{4}-\d{2}-\d{2}$/.test(d) && !Number.isNaN(t.getTime()) && t.toISOString().slice(0, 10) === d;
  };
  const inPeriod = (d) => realDate(d) && d >= PERIOD_START && d <= PERIOD_END;
  const whole = (n) => Number.isInteger(n);

  const customers = data.contacts.filter((c) => c.type === 'customer');
  const suppliers = data.contacts.filter((c) => c.type === 'supplier');
  expect(customers.length === e.contacts[0] && suppliers.length === e.contacts[1] && data.contacts.length === e.contacts[0] + e.contacts[1], 'contact counts');
  customers.forEach((c, i) => expect(c.id === `C${pad(i + 1, 3)}`, `customer id ${c.id}`));
  suppliers.forEach((c, i) => expect(c.id === `S${pad(i + 1, 3)}`, `supplier id ${c.id}`));
  expect(data.products.length === e.products, 'product count');
  data.products.forEach((p, i) => {
    expect(p.id === `P${pad(i + 1, 3)}`, `product id ${p.id}`);
    expect(whole(p.price) && whole(p.cost) && (p.stock === undefined || whole(p.stock)), `product ${p.id} numbers`);
    // The import keeps `price` as the average cost.
    expect(p.price === p.cost, `product ${p.id}: price ${p.price} is not its cost ${p.cost}`);
    if (name === 'toko-perdagangan') expect(p.unit === 'pcs' && p.stock >= 100 && p.stock <= 300 && p.cost > 0, `product ${p.id} stock`);
    if (name === 'restoran-kuliner') expect(p.stock === 0 && p.cost === 0 && ['porsi', 'paket'].includes(p.unit), `product ${p.id} stock`);
    if (name === 'jasa-konsultan') expect(!('stock' in p) && p.cost === 0 && ['proyek', 'bulan', 'jam'].includes(p.unit), `product ${p.id}`);
  });

  const dates = data.journals.map((j) => j.date);
  expect(dates.every((d, i) => i === 0 || dates[i - 1] <= d), 'journals out of date order');
  expect(dates[0] === PERIOD_START && dates[dates.length - 1] === LAST_ENTRY, `journal dates ${dates[0]}..${dates[dates.length - 1]}`);
  expect(dates.every(inPeriod), 'journal dates outside the period or the calendar');
  for (const j of data.journals) {
    expect(/^JRN-\d{4}-\d{2}-\d{3}$/.test(j.id) && j.id.slice(4, 11) === j.date.slice(0, 7), `journal id ${j.id}`);
    expect(j.lines.length >= 2, `${j.id} has fewer than two lines`);
    for (const l of j.lines) {
      expect(whole(l.debit) && whole(l.credit) && l.debit >= 0 && l.credit >= 0, `${j.id} amounts`);
      expect((l.debit > 0) !== (l.credit > 0), `${j.id} line on both or neither side`);
      expect(/^\d-\d{4}$/.test(l.account) && typeof l.account_name === 'string' && l.account_name !== '', `${j.id} account ${l.account}`);
    }
    expect(sum(j.lines.map((l) => l.debit)) === sum(j.lines.map((l) => l.credit)), `${j.id} is not balanced`);
  }

  const checkDocs = (docs, [paid, unpaid, items], prefix, parties, keys, what) => {
    expect(docs.filter((d) => d.status === 'paid').length === paid, `${what} paid count`);
    expect(docs.filter((d) => d.status === 'unpaid').length === unpaid, `${what} unpaid count`);
    expect(docs.length === paid + unpaid, `${what} count`);
    expect(sum(docs.map((d) => d.items.length)) === items, `${what} item count`);
    for (const d of docs) {
      expect(new RegExp(`^${prefix}-\\d{4}-\\d{2}-\\d{3}$`).test(d.id) && d.id.slice(4, 11) === d.date.slice(0, 7), `${what} id ${d.id}`);
      expect(inPeriod(d.date) && realDate(d.due_date) && d.due_date >= d.date, `${d.id} dates`);
      expect(parties.some((c) => c.id === d.contact_id), `${d.id} contact`);
      const amounts = d.items.map((it) => {
        expect(JSON.stringify(Object.keys(it)) === JSON.stringify(keys), `${d.id} item keys ${Object.keys(it)}`);
        const price = it.unit_price ?? it.price;
        const amount = it.amount ?? it.total;
        expect(whole(it.qty) && it.qty > 0 && whole(price) && price > 0 && it.qty * price === amount, `${d.id} qty x price`);
        if (it.product_id !== undefined) expect(data.products.some((p) => p.id === it.product_id), `${d.id} product`);
        return amount;
      });
      if (e.totals) expect(d.total === sum(amounts), `${d.id} total`);
      else expect(!('total' in d), `${d.id} has a total`);
      if (d.status === 'unpaid') {
        const lastTwoMonths = d.date >= '2026-06-01';
        const march = name === 'jasa-konsultan' && what === 'invoice' && d.date.startsWith('2026-03');
        expect(lastTwoMonths || march, `${d.id} unpaid outside the last two months`);
      }
    }
  };
  checkDocs(data.invoices, e.invoices, 'INV', customers, e.invoiceKeys, 'invoice');
  checkDocs(data.bills, e.bills, 'BIL', suppliers, e.billKeys, 'bill');
  if (name === 'jasa-konsultan') {
    expect(data.invoices.filter((d) => d.status === 'unpaid' && d.date.startsWith('2026-03')).length === 1, 'one unpaid invoice in March 2026');
  }

  for (const b of data.bank_transactions) {
    expect(new RegExp(`^${e.bankPrefix}-\\d{4}-\\d{2}-\\d{3}$`).test(b.id) && b.id.slice(-11, -4) === b.date.slice(0, 7), `bank id ${b.id}`);
    expect(inPeriod(b.date) && whole(b.amount) && b.amount > 0, `${b.id} date or amount`);
    expect(e.bankTypes.includes(b.type), `${b.id} type ${b.type}`);
    expect(e.bankKey in b, `${b.id} lacks ${e.bankKey}`);
    const v = b[e.bankKey];
    if (v !== null) {
      const targets = e.bankKey === 'reference' ? data.journals : data.contacts;
      expect(targets.some((t) => t.id === v), `${b.id} ${e.bankKey} ${v}`);
    }
  }
}

// The books the import makes of the file, and what they must show.
function checkBooks(name, data, expect) {
  const e = EXPECT[name];
  // The chart after the import: a code the chart lacks is created under the
  // name of the first line that uses it.
  const accounts = new Map([...CHART].map(([code, a]) => [code, { ...a }]));
  for (const j of data.journals) {
    for (const l of j.lines) {
      const known = accounts.get(l.account);
      if (!known) accounts.set(l.account, { name: l.account_name || `Akun ${l.account}`, type: typeOfCode(l.account) });
      else expect(!l.account_name || l.account_name === known.name, `${j.id}: ${l.account} is named "${l.account_name}" but the account is "${known.name}"`);
    }
  }
  const names = [...accounts.values()].map((a) => a.name);
  for (const n of new Set(names)) expect(names.filter((x) => x === n).length === 1, `two accounts named "${n}"`);

  // Balances after each entry, in file order (the order of entry numbers).
  const balance = new Map();
  const normalSide = (code) => (['asset', 'expense'].includes(accounts.get(code).type) ? 1 : -1);
  for (const j of data.journals) {
    for (const l of j.lines) balance.set(l.account, (balance.get(l.account) ?? 0) + l.debit - l.credit);
    for (const code of new Set(j.lines.map((l) => l.account))) {
      if (!/^[12]-/.test(code)) continue;
      expect(balance.get(code) * normalSide(code) >= 0, `${j.id} (${j.date}): ${accounts.get(code).name} falls to ${balance.get(code) * normalSide(code)}`);
    }
  }
  const revenue = -sum([...balance].filter(([code]) => code.startsWith('4-')).map(([, v]) => v));
  expect(revenue === e.revenue, `revenue ${revenue}`);

  // The documents as the import stores them, and the entries posted for them.
  const stored = (docs, prefix) => docs.map((d, i) => ({
    number: `${prefix}${pad(i + 1, 4)}`, date: d.date, paid: d.status === 'paid',
    total: d.total ?? sum(d.items.map((it) => it.amount ?? (it.unit_price ?? it.price ?? 0) * it.qty)),
  }));
  const invoices = stored(data.invoices, 'INV-');
  const bills = stored(data.bills, 'BILL-');
  const entriesNamed = (description) => data.journals.filter((j) => j.description === description);
  const linesOf = (j) => j.lines.map((l) => `${l.account} ${l.debit} ${l.credit}`).sort().join(', ');
  const expectEntry = (description, date, shapes, what) => {
    const found = entriesNamed(description);
    expect(found.length === 1, `${what}: ${found.length} entries "${description}"`);
    if (found.length !== 1) return;
    const [j] = found;
    expect(date(j.date), `${what}: "${description}" dated ${j.date}`);
    expect(shapes.some((s) => s.sort().join(', ') === linesOf(j)), `${what}: "${description}" posts ${linesOf(j)}`);
  };
  const settlement = (side) => [CASH, BANK].map((money) => side(money));
  for (const inv of invoices) {
    expectEntry(`Faktur ${inv.number}`, (d) => d === inv.date, [[`${RECEIVABLES} ${inv.total} 0`, `${REVENUE} 0 ${inv.total}`]], inv.number);
    if (inv.paid) {
      expectEntry(`Pelunasan ${inv.number}`, (d) => d >= inv.date, settlement((money) => [`${money} ${inv.total} 0`, `${RECEIVABLES} 0 ${inv.total}`]), inv.number);
    } else {
      expect(entriesNamed(`Pelunasan ${inv.number}`).length === 0, `${inv.number} is open but has a settlement`);
    }
  }
  for (const bill of bills) {
    const own = entriesNamed(`Pembelian ${bill.number}`);
    const paidAtOnce = own.length === 1 && own[0].lines.some((l) => l.account === CASH);
    const credit = paidAtOnce ? CASH : PAYABLES;
    expectEntry(`Pembelian ${bill.number}`, (d) => d === bill.date, [[`${COST_OF_GOODS} ${bill.total} 0`, `${credit} 0 ${bill.total}`]], bill.number);
    if (paidAtOnce) expect(bill.paid, `${bill.number} was paid at once but is not paid`);
    if (bill.paid && !paidAtOnce) {
      expectEntry(`Pelunasan ${bill.number}`, (d) => d >= bill.date, settlement((money) => [`${PAYABLES} ${bill.total} 0`, `${money} 0 ${bill.total}`]), bill.number);
    }
    if (!bill.paid) expect(entriesNamed(`Pelunasan ${bill.number}`).length === 0, `${bill.number} is open but has a settlement`);
  }
  // Nothing else moves receivables or payables, which are the open documents.
  const documentEntry = /^(Faktur INV|Pelunasan (INV|BILL)|Pembelian BILL)-\d{4}$/;
  for (const j of data.journals) {
    if (j.lines.some((l) => l.account === RECEIVABLES || l.account === PAYABLES)) expect(documentEntry.test(j.description), `${j.id} "${j.description}" moves receivables or payables`);
  }
  const open = (docs) => sum(docs.filter((d) => !d.paid).map((d) => d.total));
  expect((balance.get(RECEIVABLES) ?? 0) === open(invoices), `receivables ${balance.get(RECEIVABLES) ?? 0}, open invoices ${open(invoices)}`);
  expect(-(balance.get(PAYABLES) ?? 0) === open(bills), `payables ${-(balance.get(PAYABLES) ?? 0)}, open bills ${open(bills)}`);

  // Stock: the products' value is the inventory account.
  const stockValue = sum(data.products.map((p) => (p.stock ?? 0) * p.price));
  expect(data.products.every((p) => (p.stock ?? 0) >= 0), 'negative stock');
  expect(stockValue === (balance.get(INVENTORY) ?? 0), `stock value ${stockValue}, inventory account ${balance.get(INVENTORY) ?? 0}`);

  // The statement lines are the bank account's movements, one for one.
  const signed = (b) => (['credit', 'deposit'].includes(b.type) ? b.amount : -b.amount);
  const key = (date, amount) => `${date} ${amount}`;
  const movements = data.journals.flatMap((j) => j.lines.filter((l) => l.account === BANK).map((l) => key(j.date, l.debit - l.credit))).sort();
  const lines = data.bank_transactions.map((b) => key(b.date, signed(b))).sort();
  expect(JSON.stringify(movements) === JSON.stringify(lines), 'the statement lines are not the bank account\'s movements');
  if (e.bankKey === 'reference') {
    for (const b of data.bank_transactions.filter((x) => x.reference !== null)) {
      const j = data.journals.find((x) => x.id === b.reference);
      expect(j && j.date === b.date && j.lines.some((l) => l.account === BANK && l.debit - l.credit === signed(b)), `${b.id} names ${b.reference}, which does not move the bank by it`);
    }
  }
}

function check(name, text) {
  const problems = [];
  const expect = (ok, what) => { if (!ok) problems.push(what); };
  const data = JSON.parse(text);
  checkFormat(name, data, expect);
  try {
    checkBooks(name, data, expect);
  } catch (error) {
    problems.push(`the books cannot be computed: ${error.message}`);
  }
  return problems;
}

// One record per line inside each array, and one line per journal line or
// document item; the file stays readable.
function format(data) {
  const flat = (v) => JSON.stringify(v).replace(/,"/g, ', "').replace(/":/g, '": ');
  const record = (v) => {
    const nested = Object.entries(v).find(([, x]) => Array.isArray(x) && x.length > 0);
    if (!nested) return `    ${flat(v)}`;
    const [key, list] = nested;
    const head = flat({ ...v, [key]: [] }).replace(`"${key}": []`, `"${key}": [`);
    const [before, after] = head.split(`"${key}": [`);
    return `    ${before}"${key}": [\n${list.map((x) => `      ${flat(x)}`).join(',\n')}\n    ]${after}`;
  };
  const block = (key, value) => {
    if (!Array.isArray(value)) return `  "${key}": ${flat(value)}`;
    if (value.length === 0) return `  "${key}": []`;
    return `  "${key}": [\n${value.map(record).join(',\n')}\n  ]`;
  };
  return `{\n${Object.entries(data).map(([k, v]) => block(k, v)).join(',\n')}\n}\n`;
}

const checking = process.argv.includes('--check');
let failed = false;
for (const [name, e] of Object.entries(EXPECT)) {
  const path = join(OUT_DIR, `${name}.json`);
  const text = checking ? readFileSync(path, 'utf8') : format(e.build());
  const problems = check(name, text);
  if (problems.length > 0) {
    failed = true;
    console.error(`${name}: ${problems.length} problem(s)\n  ${problems.slice(0, 20).join('\n  ')}`);
    continue;
  }
  if (!checking) {
    mkdirSync(OUT_DIR, { recursive: true });
    writeFileSync(path, text);
  }
  console.log(`${name}: ${Buffer.byteLength(text)} bytes, ok`);
}
process.exit(failed ? 1 : 0);
