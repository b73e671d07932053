// The three sample scenarios offered in the settings: a year of books of a
// retail shop, a food stall with catering and an IT services firm.
//
//   node scripts/sample-data.mjs          writes public/sample-data/*.json
//   node scripts/sample-data.mjs --check  checks the files in place
//
// The generator is deterministic (a seeded random source), and every file is
// checked against the rules of the scenario before it is written.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const OUT_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', 'public', 'sample-data');
const PERIOD_START = '2025-08-01';
const PERIOD_END = '2026-07-31';
// The twelve months of the period, as [year, month].
const MONTHS = Array.from({ length: 12 }, (_, i) => (i < 5 ? [2025, 8 + i] : [2026, i - 4]));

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
const pad = (n, width = 2) => String(n).padStart(width, '0');
const day = ([y, m], d) => `${y}-${pad(m)}-${pad(d)}`;
const addDays = (date, days) => {
  const t = new Date(`${date}T00:00:00Z`);
  t.setUTCDate(t.getUTCDate() + days);
  return t.toISOString().slice(0, 10);
};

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

// Splits a whole amount into `parts` whole amounts in multiples of `unit`,
// following the weights.
function split(total, weights, unit) {
  const sum = weights.reduce((a, b) => a + b, 0);
  const out = weights.map((w) => Math.floor((total * w) / sum / unit) * unit);
  out[out.length - 1] += total - out.reduce((a, b) => a + b, 0);
  return out;
}

function line(accounts, code, debit, credit) {
  return { account: code, account_name: accounts[code], debit, credit };
}

// ---------------------------------------------------------------------------
// Scenario builders

function documents({ rnd, products, customers, count, items, unpaidDates, dates, idPrefix, itemOf, withTotal }) {
  // Spreads `items` item counts over `count` documents (at least one each).
  const perDoc = Array(count).fill(1);
  for (let left = items - count, i = 0; left > 0; i = (i + 7) % count, left--) perDoc[i] += 1;
  const nextId = idMaker(idPrefix);
  const docs = [];
  for (let i = 0; i < count; i++) {
    const unpaid = i >= count - unpaidDates.length;
    const date = unpaid ? unpaidDates[i - (count - unpaidDates.length)] : dates[i];
    const chosen = [];
    for (let k = 0; k < perDoc[i]; k++) chosen.push(products[(i * 3 + k * 2) % products.length]);
    const docItems = chosen.map((p) => itemOf(p, 1 + Math.floor(rnd() * 12)));
    const doc = {
      id: nextId(date),
      date,
      due_date: addDays(date, 30),
      contact_id: customers[i % customers.length],
      status: unpaid ? 'unpaid' : 'paid',
      items: docItems,
    };
    if (withTotal) doc.total = docItems.reduce((a, it) => a + it.amount, 0);
    docs.push(doc);
  }
  return docs;
}

// Dates spread over the first ten months (paid documents).
function spreadDates(count, first, last, daySeed) {
  return Array.from({ length: count }, (_, i) => {
    const month = MONTHS[first + Math.floor(((last - first + 1) * i) / count)];
    return day(month, 2 + ((i * daySeed) % 25));
  });
}

function bankLines({ rnd, prefix, kinds, extra }) {
  // kinds: list of [type, count, [min, max]]; the lines are spread over the period.
  const all = [];
  for (const [type, count, [min, max], description] of kinds) {
    for (let i = 0; i < count; i++) all.push({ type, amount: Math.round((min + rnd() * (max - min)) / 1000) * 1000, description: description(i) });
  }
  // Interleave the kinds through the year by a fixed shuffle.
  for (let i = all.length - 1; i > 0; i--) {
    const j = Math.floor(rnd() * (i + 1));
    [all[i], all[j]] = [all[j], all[i]];
  }
  const nextId = idMaker(prefix);
  return all.map((tx, i) => {
    const month = MONTHS[Math.floor((12 * i) / all.length)];
    const date = day(month, 3 + ((i * 5) % 25));
    return { id: nextId(date), date, description: tx.description, amount: tx.amount, type: tx.type, ...extra(tx, i) };
  });
}

// ---------------------------------------------------------------------------
// Toko Sejahtera: retail shop

function tokoPerdagangan() {
  const rnd = random(2025_08_01);
  const A = {
    '1-1000': 'Kas', '1-2000': 'Bank', '1-4000': 'Persediaan', '2-1000': 'Utang Usaha', '3-1000': 'Modal Pemilik',
    '4-1000': 'Pendapatan Usaha', '5-1000': 'Beban Pokok Penjualan', '5-2000': 'Beban Gaji', '5-3000': 'Beban Sewa',
    '5-4000': 'Beban Listrik & Air', '5-5000': 'Beban Lainnya',
  };
  const contacts = [
    { id: 'C001', name: 'Dewi Anggraini', type: 'customer', phone: '0812-7001-2201', address: 'Jl. Cempaka No. 12, Bandung' },
    { id: 'C002', name: 'Warung Pak Darto', type: 'customer', phone: '0813-7002-3302', address: 'Jl. Kopo No. 45, Bandung' },
    { id: 'C003', name: 'Koperasi Karya Mandiri', type: 'customer', phone: '022-700-3303', address: 'Jl. Soekarno-Hatta No. 210, Bandung' },
    { id: 'C004', name: 'Hendra Kusuma', type: 'customer', phone: '0815-7004-4404', address: 'Jl. Dago Atas No. 8, Bandung' },
    { id: 'C005', name: 'Kantin Sekolah Harapan', type: 'customer', phone: '0816-7005-5505', address: 'Jl. Cibeunying No. 3, Bandung' },
    { id: 'S001', name: 'CV Lumbung Pangan Nusantara', type: 'supplier', phone: '022-710-1101', address: 'Jl. Rancaekek Km. 5, Bandung' },
    { id: 'S002', name: 'PT Sentra Grosir Priangan', type: 'supplier', phone: '022-710-2202', address: 'Jl. Gedebage No. 77, Bandung' },
    { id: 'S003', name: 'UD Sari Minyak Makmur', type: 'supplier', phone: '022-710-3303', address: 'Jl. Cimahi Raya No. 19, Cimahi' },
    { id: 'S004', name: 'Toko Plastik Bening Jaya', type: 'supplier', phone: '022-710-4404', address: 'Jl. Pasar Baru No. 31, Bandung' },
  ];
  const products = [
    { id: 'P001', name: 'Beras Pandan Wangi 5kg', sku: 'BRS-005', unit: 'pcs', price: 78000, cost: 66000, stock: 240 },
    { id: 'P002', name: 'Minyak Goreng 2L', sku: 'MYK-002', unit: 'pcs', price: 38000, cost: 31000, stock: 300 },
    { id: 'P003', name: 'Gula Pasir 1kg', sku: 'GLA-001', unit: 'pcs', price: 17500, cost: 14000, stock: 280 },
    { id: 'P004', name: 'Telur Ayam 1kg', sku: 'TLR-001', unit: 'pcs', price: 29000, cost: 25000, stock: 120 },
    { id: 'P005', name: 'Tepung Terigu 1kg', sku: 'TPG-001', unit: 'pcs', price: 13000, cost: 10500, stock: 200 },
    { id: 'P006', name: 'Kopi Sachet (renceng)', sku: 'KOP-010', unit: 'pcs', price: 15000, cost: 12000, stock: 160 },
    { id: 'P007', name: 'Sabun Cuci Piring 800ml', sku: 'SBN-800', unit: 'pcs', price: 16000, cost: 12500, stock: 100 },
  ];

  // Revenue per month with peaks at Christmas (Dec), Ramadan (Feb-Mar) and Lebaran (Mar).
  const weights = [26, 27, 28, 30, 40, 30, 34, 44, 33, 31, 34, 37];
  const revenue = split(394_200_000, weights, 100_000);
  const { add, entries } = journalBook();
  add('2025-08-01', 'Setoran modal awal: kas, rekening bank dan persediaan', [
    line(A, '1-1000', 40_000_000, 0), line(A, '1-2000', 120_000_000, 0), line(A, '1-4000', 60_000_000, 0),
    line(A, '3-1000', 0, 220_000_000),
  ]);
  const twoSales = new Set([4, 6, 7, 11]);
  const purchaseMonths = [0, 1, 3, 4, 5, 6, 7, 9];
  const settlementMonths = [2, 5, 8, 10];
  const combinedRent = new Set([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
  const thr = new Set([7]);  // Lebaran allowance in March...
  thr.add(4);  // ...and a Christmas bonus in December
  MONTHS.forEach((month, m) => {
    const parts = twoSales.has(m) ? split(revenue[m], [55, 45], 100_000) : [revenue[m]];
    parts.forEach((amount, k) => {
      const date = day(month, k === 0 ? 14 : 27);
      const label = `${k === 0 ? 'Penjualan tunai pertengahan bulan' : 'Penjualan tunai akhir bulan'} ${monthName(month)}`;
      add(date, label, [line(A, '1-1000', amount, 0), line(A, '4-1000', 0, amount)]);
    });
    const cogs = Math.round((revenue[m] * 0.78) / 100_000) * 100_000;
    add(day(month, 28), `Harga pokok penjualan ${monthName(month)}`, [line(A, '5-1000', cogs, 0), line(A, '1-4000', 0, cogs)]);
    if (purchaseMonths.includes(m)) {
      const amount = Math.round((revenue[m] * 0.9) / 100_000) * 100_000;
      const onCredit = m % 2 === 1;
      add(day(month, 5), onCredit ? 'Pembelian barang dagangan secara kredit' : 'Pembelian barang dagangan via transfer bank',
        [line(A, '1-4000', amount, 0), line(A, onCredit ? '2-1000' : '1-2000', 0, amount)]);
    }
    if (settlementMonths.includes(m)) {
      const amount = Math.round((revenue[m - 1] * 0.9) / 100_000) * 100_000;
      add(day(month, 10), `Pelunasan utang usaha ke pemasok barang dagangan ${monthName(month)}`, [line(A, '2-1000', amount, 0), line(A, '1-2000', 0, amount)]);
    }
    const salary = 9_000_000;
    if (thr.has(m)) {
      add(day(month, 25), m === 7 ? 'Gaji karyawan dan THR Lebaran' : 'Gaji karyawan dan bonus akhir tahun',
        [line(A, '5-2000', salary, 0), line(A, '5-2000', salary, 0), line(A, '1-1000', 0, 2 * salary)]);
    } else {
      add(day(month, 25), `Gaji karyawan toko ${monthName(month)}`, [line(A, '5-2000', salary, 0), line(A, '1-1000', 0, salary)]);
    }
    const rent = 4_500_000;
    const utilities = 900_000 + m * 25_000;
    if (combinedRent.has(m)) {
      add(day(month, 3), `Sewa toko dan tagihan listrik & air ${monthName(month)}`, [line(A, '5-3000', rent, 0), line(A, '5-4000', utilities, 0), line(A, '1-2000', 0, rent + utilities)]);
    } else {
      add(day(month, 3), 'Sewa toko bulanan', [line(A, '5-3000', rent, 0), line(A, '1-2000', 0, rent)]);
      add(day(month, 20), 'Tagihan listrik, air dan kebutuhan lain', [line(A, '5-5000', utilities, 0), line(A, '1-2000', 0, utilities)]);
    }
  });
  const journals = entries();

  const { customers, suppliers } = contactIds(contacts);
  const sale = (p, qty) => ({ product_id: p.id, qty, unit_price: p.price, amount: qty * p.price });
  const buy = (p, qty) => ({ product_id: p.id, qty: qty * 10, unit_price: p.cost, amount: qty * 10 * p.cost });
  const invoices = documents({
    rnd, products, customers, count: 28, items: 60, idPrefix: 'INV', itemOf: sale, withTotal: true,
    dates: spreadDates(28, 0, 9, 7), unpaidDates: ['2026-06-09', '2026-06-23', '2026-07-07', '2026-07-21'],
  });
  const bills = documents({
    rnd, products, customers: suppliers, count: 13, items: 27, idPrefix: 'BIL', itemOf: buy, withTotal: true,
    dates: spreadDates(13, 0, 9, 11), unpaidDates: ['2026-06-16', '2026-07-14'],
  });
  const journalIds = journals.map((j) => j.id);
  const bank = bankLines({
    rnd, prefix: 'BT',
    kinds: [
      ['deposit', 14, [2_000_000, 15_000_000], (i) => `Setoran penjualan tunai ${i + 1}`],
      ['payment', 22, [500_000, 12_000_000], (i) => (i % 2 ? 'Pembayaran ke pemasok' : 'Pembayaran sewa dan utilitas')],
      ['transfer', 2, [5_000_000, 10_000_000], () => 'Pemindahan dana ke rekening tabungan'],
    ],
    extra: (tx, i) => ({ reference: tx.type === 'transfer' || i % 3 === 2 ? null : journalIds[(i * 7) % journalIds.length] }),
  });
  return scenario(
    { name: 'Toko Sejahtera — Perdagangan 1 Tahun', industry: 'dagang', description: 'Data sampel toko perdagangan/retail selama 12 bulan' },
    { contacts, products, journals, invoices, bills, bank },
  );
}

// A scenario's journal: entries are added in any order; `entries()` sorts
// them by date and numbers them, so ids follow the date order.
function journalBook() {
  const journals = [];
  return {
    add: (date, description, lines) => journals.push({ id: '', date, description, lines }),
    entries() {
      journals.sort((a, b) => a.date.localeCompare(b.date));
      const nextJrn = idMaker('JRN');
      for (const j of journals) j.id = nextJrn(j.date);
      return journals;
    },
  };
}

// The ids of the customers and of the suppliers.
function contactIds(contacts) {
  const ids = (type) => contacts.filter((c) => c.type === type).map((c) => c.id);
  return { customers: ids('customer'), suppliers: ids('supplier') };
}

// A scenario file: its description over the one period, then its records.
function scenario({ name, industry, description }, { contacts, products, journals, invoices, bills, bank }) {
  return {
    meta: { name, industry, period_start: PERIOD_START, period_end: PERIOD_END, description },
    contacts, products, journals, invoices, bills, bank_transactions: bank,
  };
}

// ---------------------------------------------------------------------------
// Warung Bu Yelsa: food stall with catering

function restoranKuliner() {
  const rnd = random(2025_08_02);
  const A = {
    '1-1000': 'Kas', '1-2000': 'Bank', '1-3000': 'Piutang Usaha', '1-4000': 'Persediaan/Bahan Baku',
    '2-1000': 'Utang Usaha', '3-1000': 'Modal Pemilik', '4-1000': 'Pendapatan Usaha', '5-1000': 'Beban Bahan Baku',
    '5-2000': 'Beban Gaji', '5-3000': 'Beban Sewa', '5-4000': 'Beban Listrik & Gas', '5-5000': 'Beban Lainnya',
  };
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
  const products = [
    { id: 'P001', name: 'Nasi Ayam Bakar', sku: 'MN-001', unit: 'porsi', price: 25000, cost: 14000, stock: 0 },
    { id: 'P002', name: 'Nasi Rawon', sku: 'MN-002', unit: 'porsi', price: 28000, cost: 16000, stock: 0 },
    { id: 'P003', name: 'Soto Ayam Kampung', sku: 'MN-003', unit: 'porsi', price: 20000, cost: 11000, stock: 0 },
    { id: 'P004', name: 'Gado-gado', sku: 'MN-004', unit: 'porsi', price: 18000, cost: 9000, stock: 0 },
    { id: 'P005', name: 'Es Teh Manis', sku: 'MN-005', unit: 'porsi', price: 5000, cost: 1500, stock: 0 },
    { id: 'P006', name: 'Paket Nasi Kotak Reguler', sku: 'KT-001', unit: 'paket', price: 35000, cost: 21000, stock: 0 },
    { id: 'P007', name: 'Paket Nasi Kotak Spesial', sku: 'KT-002', unit: 'paket', price: 50000, cost: 30000, stock: 0 },
    { id: 'P008', name: 'Paket Tumpeng Mini', sku: 'KT-003', unit: 'paket', price: 450000, cost: 260000, stock: 0 },
  ];
  const weights = [25, 26, 26, 27, 33, 27, 26, 35, 30, 26, 27, 30];
  const revenue = split(333_500_000, weights, 100_000);
  const { add, entries } = journalBook();
  add('2025-08-01', 'Setoran modal awal usaha warung', [
    line(A, '1-1000', 15_000_000, 0), line(A, '1-2000', 60_000_000, 0), line(A, '1-4000', 5_000_000, 0),
    line(A, '3-1000', 0, 80_000_000),
  ]);
  const peaks = new Set([4, 7, 11]);  // December, Lebaran and the end of the school year: catering on credit
  const payables = new Set([3, 9]);
  const otherCosts = new Set([5, 10]);
  MONTHS.forEach((month, m) => {
    const amount = revenue[m];
    if (peaks.has(m)) {
      const [cash, credit] = split(amount, [70, 30], 100_000);
      add(day(month, 28), `Penjualan makanan dan pesanan katering ${monthName(month)} (sebagian piutang)`,
        [line(A, '1-1000', cash, 0), line(A, '1-3000', credit, 0), line(A, '4-1000', 0, amount)]);
    } else {
      add(day(month, 28), `Penjualan makanan dan minuman ${monthName(month)}: makan di tempat, bungkus dan pesan antar`, [line(A, '1-1000', amount, 0), line(A, '4-1000', 0, amount)]);
    }
    const materials = Math.round((amount * 0.42) / 100_000) * 100_000;
    add(day(month, 6), payables.has(m) ? `Belanja bahan baku (sayur, daging, bumbu) ${monthName(month)} secara kredit ke pemasok` : `Belanja bahan baku pasar (sayur, daging, bumbu) ${monthName(month)} via transfer bank`,
      [line(A, '5-1000', materials, 0), line(A, payables.has(m) ? '2-1000' : '1-2000', 0, materials)]);
    const wages = 12_000_000;
    add(day(month, 25), `Gaji bulanan juru masak, pembantu dapur dan pramusaji ${monthName(month)}`, [line(A, '5-2000', wages, 0), line(A, '1-1000', 0, wages)]);
    const rent = 3_500_000;
    const energy = 1_400_000 + m * 30_000;
    const lines = [line(A, '5-3000', rent, 0), line(A, '5-4000', energy, 0)];
    let total = rent + energy;
    if (otherCosts.has(m)) {
      lines.push(line(A, '5-5000', 750_000, 0));
      total += 750_000;
    }
    lines.push(line(A, '1-2000', 0, total));
    add(day(month, 4), otherCosts.has(m) ? `Sewa tempat, listrik & gas dan perawatan peralatan dapur ${monthName(month)}` : `Sewa tempat usaha dan tagihan listrik & gas ${monthName(month)} via transfer bank`, lines);
  });
  // The last sales entry falls on the 28th of July.
  const journals = entries();

  const { customers, suppliers } = contactIds(contacts);
  const sale = (p, qty) => ({ product_id: p.id, qty: p.price > 100000 ? 1 + (qty % 3) : qty * 10, unit_price: p.price, amount: (p.price > 100000 ? 1 + (qty % 3) : qty * 10) * p.price });
  const invoices = documents({
    rnd, products: products.slice(5).concat(products.slice(0, 5)), customers, count: 25, items: 51, idPrefix: 'INV',
    itemOf: sale, withTotal: true,
    dates: spreadDates(25, 0, 9, 5), unpaidDates: ['2026-06-12', '2026-06-26', '2026-07-10', '2026-07-24'],
  });
  const supplies = [
    ['Sayur dan bumbu dapur', 'ikat', 15000], ['Daging ayam potong', 'kg', 38000], ['Daging sapi has', 'kg', 135000],
    ['Bumbu racik', 'pak', 22000], ['Gas LPG 12 kg', 'tabung', 210000],
  ];
  const billDates = spreadDates(17, 0, 9, 9).concat(['2026-06-05', '2026-07-02', '2026-07-16']);
  const nextBill = idMaker('BIL');
  const bills = billDates.map((date, i) => {
    const [description, , price] = supplies[i % supplies.length];
    const qty = 5 + Math.floor(rnd() * 20);
    const amount = qty * price;
    return {
      id: nextBill(date), date, due_date: addDays(date, 14), contact_id: suppliers[i % suppliers.length],
      status: i >= 17 ? 'unpaid' : 'paid',
      items: [{ description: `${description} untuk kebutuhan dapur ${monthName([Number(date.slice(0, 4)), Number(date.slice(5, 7))])}`, qty, unit_price: price, amount }],
      total: amount,
    };
  });
  const journalIds = journals.map((j) => j.id);
  const bank = bankLines({
    rnd, prefix: 'BT',
    kinds: [
      ['deposit', 20, [1_500_000, 12_000_000], (i) => (i % 4 === 3 ? `Transfer masuk pembayaran pesanan katering dari pelanggan, pesanan no. ${i + 1}` : `Setoran tunai hasil penjualan harian warung ke rekening usaha di Bank BCA, minggu ke-${(i % 4) + 1}`)],
      ['payment', 19, [400_000, 9_000_000], (i) => (i % 2 ? `Transfer pembayaran belanja bahan baku ke pemasok pasar dari rekening usaha, nota no. ${i + 1}` : `Pembayaran sewa tempat usaha serta tagihan listrik & gas bulanan, tagihan no. ${i + 1}`)],
    ],
    extra: (tx, i) => ({ reference: i % 6 === 1 ? null : journalIds[(i * 5) % journalIds.length] }),
  });
  return scenario(
    { name: 'Warung Bu Yelsa — Kuliner 1 Tahun', industry: 'makanan', description: 'Data sampel warung makan/restoran kecil selama 12 bulan' },
    { contacts, products, journals, invoices, bills, bank },
  );
}

// ---------------------------------------------------------------------------
// CV Solusi Digital: IT services

function jasaKonsultan() {
  const rnd = random(2025_08_03);
  const A = {
    '1-1000': 'Kas', '1-2000': 'Bank', '3-1000': 'Modal Pemilik', '4-1000': 'Pendapatan Jasa',
    '5-1000': 'Beban Hosting & Server', '5-2000': 'Beban Gaji', '5-3000': 'Beban Sewa Kantor',
    '5-4000': 'Beban Internet & Listrik', '5-5000': 'Beban Software & Lisensi', '5-6000': 'Beban Lainnya',
  };
  const contacts = [
    { id: 'C001', name: 'PT Arta Logistik Nusantara', type: 'customer', phone: '021-7300-1101', address: 'Jl. TB Simatupang No. 41, Jakarta Selatan' },
    { id: 'C002', name: 'Klinik Pratama Medika Utama', type: 'customer', phone: '021-7300-2202', address: 'Jl. Raya Bogor Km. 19, Jakarta Timur' },
    { id: 'C003', name: 'Koperasi Simpan Pinjam Tunas', type: 'customer', phone: '021-7300-3303', address: 'Jl. Margonda Raya No. 120, Depok' },
    { id: 'C004', name: 'Sekolah Cendekia Mulia', type: 'customer', phone: '021-7300-4404', address: 'Jl. Pajajaran No. 9, Bogor' },
    { id: 'C005', name: 'Rina Maharani', type: 'customer', phone: '0812-7300-5505', address: 'Jl. Kemang Selatan No. 5, Jakarta Selatan' },
    { id: 'C006', name: 'CV Mebel Jati Permai', type: 'customer', phone: '0291-730-606', address: 'Jl. Pemuda No. 66, Jepara' },
    { id: 'S001', name: 'PT Awan Data Indonesia', type: 'supplier', phone: '021-7310-1101', address: 'Jl. Gatot Subroto Kav. 52, Jakarta Selatan' },
    { id: 'S002', name: 'CV Gedung Sarana Karya', type: 'supplier', phone: '021-7310-2202', address: 'Jl. Tebet Raya No. 18, Jakarta Selatan' },
    { id: 'S003', name: 'PT Lisensi Perangkat Lunak Nusantara', type: 'supplier', phone: '021-7310-3303', address: 'Jl. HR Rasuna Said Kav. 7, Jakarta Selatan' },
  ];
  const products = [
    { id: 'P001', name: 'Pengembangan Aplikasi Web', sku: 'SVC-WEB', unit: 'proyek', price: 45_000_000, cost: 0 },
    { id: 'P002', name: 'Aplikasi Mobile', sku: 'SVC-MOB', unit: 'proyek', price: 60_000_000, cost: 0 },
    { id: 'P003', name: 'Pemeliharaan Sistem', sku: 'SVC-MNT', unit: 'bulan', price: 3_500_000, cost: 0 },
    { id: 'P004', name: 'Konsultasi TI', sku: 'SVC-KON', unit: 'jam', price: 750_000, cost: 0 },
    { id: 'P005', name: 'Hosting Terkelola', sku: 'SVC-HST', unit: 'bulan', price: 1_500_000, cost: 0 },
    { id: 'P006', name: 'Pelatihan Pengguna', sku: 'SVC-TRN', unit: 'jam', price: 500_000, cost: 0 },
  ];
  const perMonth = [1, 2, 2, 3, 2, 1, 2, 3, 2, 2, 2, 2];  // 24 receipts
  const weights = [30, 34, 33, 38, 31, 28, 33, 40, 35, 34, 36, 37];
  const revenue = split(409_000_000, weights, 500_000);
  const labels = ['Uang muka proyek', 'Pelunasan proyek', 'Jasa pemeliharaan bulanan', 'Jasa konsultasi'];
  const { add, entries } = journalBook();
  add('2025-08-01', 'Setoran modal awal ke kas dan rekening bank', [
    line(A, '1-1000', 10_000_000, 0), line(A, '1-2000', 90_000_000, 0), line(A, '3-1000', 0, 100_000_000),
  ]);
  const fullOpex = new Set([0, 1, 3, 4, 6, 7, 9, 10]);
  MONTHS.forEach((month, m) => {
    const parts = split(revenue[m], Array(perMonth[m]).fill(1).map((_, k) => 3 + k), 500_000);
    parts.forEach((amount, k) => {
      add(day(month, m === 11 && k === parts.length - 1 ? 28 : 8 + k * 9), `${labels[(m + k) % labels.length]} via transfer bank`,
        [line(A, '1-2000', amount, 0), line(A, '4-1000', 0, amount)]);
    });
    add(day(month, 25), 'Gaji tim pengembang dan konsultan', [line(A, '5-2000', 16_000_000, 0), line(A, '1-2000', 0, 16_000_000)]);
    const costs = fullOpex.has(m)
      ? [['5-1000', 2_400_000], ['5-3000', 5_000_000], ['5-4000', 1_100_000], ['5-5000', 1_800_000]]
      : [['5-1000', 2_400_000], ['5-3000', 5_000_000], ['5-6000', 650_000 + m * 10_000]];
    const total = costs.reduce((a, [, v]) => a + v, 0);
    add(day(month, 5), 'Biaya operasional bulanan via bank', [...costs.map(([code, v]) => line(A, code, v, 0)), line(A, '1-2000', 0, total)]);
  });
  const journals = entries();

  const { customers, suppliers } = contactIds(contacts);
  const service = (p, qty) => {
    const n = p.unit === 'proyek' ? 1 : p.unit === 'bulan' ? 1 + (qty % 3) : 4 + qty;
    return { product_id: p.id, description: `${p.name} (${n} ${p.unit})`, qty: n, price: p.price, total: n * p.price };
  };
  const invoices = documents({
    rnd, products, customers, count: 37, items: 53, idPrefix: 'INV', itemOf: service, withTotal: false,
    dates: spreadDates(37, 0, 9, 3), unpaidDates: ['2026-03-16', '2026-06-15', '2026-07-06', '2026-07-20'],
  });
  const services = [
    ['Sewa server cloud bulanan', 2_400_000], ['Sewa ruang kantor bulanan', 5_000_000],
    ['Lisensi perangkat lunak desain', 1_800_000],
  ];
  const billDates = spreadDates(20, 0, 10, 13).concat(['2026-07-03']);
  const nextBill = idMaker('BIL');
  const bills = billDates.map((date, i) => {
    const [description, price] = services[i % services.length];
    return {
      id: nextBill(date), date, due_date: addDays(date, 30), contact_id: suppliers[i % suppliers.length],
      status: i === 20 ? 'unpaid' : 'paid', items: [{ description, qty: 1, price, total: price }],
    };
  });
  const bank = bankLines({
    rnd, prefix: 'BNK',
    kinds: [
      ['credit', 25, [3_000_000, 30_000_000], (i) => (i % 3 === 0 ? 'Transfer masuk pelunasan proyek' : 'Transfer masuk jasa pemeliharaan')],
      ['debit', 35, [300_000, 16_000_000], (i) => ['Bayar gaji tim', 'Bayar sewa kantor', 'Bayar server cloud', 'Bayar lisensi perangkat lunak', 'Biaya administrasi bank'][i % 5]],
    ],
    extra: (tx, i) => ({ contact_id: tx.type === 'credit' ? customers[i % customers.length] : i % 5 === 4 ? null : suppliers[i % suppliers.length] }),
  });
  return scenario(
    { name: 'CV Solusi Digital — Jasa IT 1 Tahun', industry: 'jasa', description: 'Data sampel perusahaan jasa IT/konsultan selama 12 bulan' },
    { contacts, products, journals, invoices, bills, bank },
  );
}

// ---------------------------------------------------------------------------
// What every file must satisfy

const EXPECT = {
  'toko-perdagangan': {
    build: tokoPerdagangan, contacts: [5, 4], products: 7, journals: 67, lines: 148, invoices: [24, 4, 60],
    bills: [11, 2, 27], bank: { deposit: 14, payment: 22, transfer: 2 }, revenue: 394_200_000,
    codes: ['1-1000', '1-2000', '1-4000', '2-1000', '3-1000', '4-1000', '5-1000', '5-2000', '5-3000', '5-4000', '5-5000'],
    invoiceKeys: ['product_id', 'qty', 'unit_price', 'amount'], billKeys: ['product_id', 'qty', 'unit_price', 'amount'],
    totals: true, bankKey: 'reference', bankPrefix: 'BT',
  },
  'restoran-kuliner': {
    build: restoranKuliner, contacts: [5, 4], products: 8, journals: 49, lines: 117, invoices: [21, 4, 51],
    bills: [17, 3, 20], bank: { deposit: 20, payment: 19 }, revenue: 333_500_000,
    codes: ['1-1000', '1-2000', '1-3000', '1-4000', '2-1000', '3-1000', '4-1000', '5-1000', '5-2000', '5-3000', '5-4000', '5-5000'],
    invoiceKeys: ['product_id', 'qty', 'unit_price', 'amount'], billKeys: ['description', 'qty', 'unit_price', 'amount'],
    totals: true, bankKey: 'reference', bankPrefix: 'BT',
  },
  'jasa-konsultan': {
    build: jasaKonsultan, contacts: [6, 3], products: 6, journals: 49, lines: 131, invoices: [33, 4, 53],
    bills: [20, 1, 21], bank: { credit: 25, debit: 35 }, revenue: 409_000_000,
    codes: ['1-1000', '1-2000', '3-1000', '4-1000', '5-1000', '5-2000', '5-3000', '5-4000', '5-5000', '5-6000'],
    invoiceKeys: ['product_id', 'description', 'qty', 'price', 'total'], billKeys: ['description', 'qty', 'price', 'total'],
    totals: false, bankKey: 'contact_id', bankPrefix: 'BNK',
  },
};

function check(name, text) {
  const e = EXPECT[name];
  const problems = [];
  const expect = (ok, what) => { if (!ok) problems.push(what); };
  const size = Buffer.byteLength(text, 'utf8');
  expect(size >= 42 * 1024 && size <= 50 * 1024, `size ${size} bytes is outside 42-50 KB`);
  const data = JSON.parse(text);
  expect(JSON.stringify(Object.keys(data)) === JSON.stringify(['meta', 'contacts', 'products', 'journals', 'invoices', 'bills', 'bank_transactions']), 'root keys');
  expect(data.meta.period_start === PERIOD_START && data.meta.period_end === PERIOD_END, 'period');
  const inPeriod = (d) => /^\d{4}-\d{2}-\d{2}$/.test(d) && d >= PERIOD_START && d <= PERIOD_END;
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
    if (name === 'toko-perdagangan') expect(p.unit === 'pcs' && p.stock >= 100 && p.stock <= 300, `product ${p.id} stock`);
    if (name === 'restoran-kuliner') expect(p.stock === 0 && ['porsi', 'paket'].includes(p.unit), `product ${p.id} stock`);
    if (name === 'jasa-konsultan') expect(!('stock' in p) && p.cost === 0 && ['proyek', 'bulan', 'jam'].includes(p.unit), `product ${p.id}`);
  });

  expect(data.journals.length === e.journals, `journal count ${data.journals.length}`);
  const lineCount = data.journals.reduce((a, j) => a + j.lines.length, 0);
  expect(lineCount === e.lines, `line count ${lineCount}`);
  const dates = data.journals.map((j) => j.date).sort();
  expect(dates[0] === '2025-08-01' && dates[dates.length - 1] === '2026-07-28', `journal dates ${dates[0]}..${dates[dates.length - 1]}`);
  let revenue = 0;
  const codes = new Set();
  for (const j of data.journals) {
    expect(/^JRN-\d{4}-\d{2}-\d{3}$/.test(j.id) && j.id.slice(4, 11) === j.date.slice(0, 7), `journal id ${j.id}`);
    let debit = 0;
    let credit = 0;
    for (const l of j.lines) {
      expect(whole(l.debit) && whole(l.credit) && l.debit >= 0 && l.credit >= 0, `${j.id} amounts`);
      expect((l.debit > 0) !== (l.credit > 0), `${j.id} line on both or neither side`);
      expect(e.codes.includes(l.account), `${j.id} code ${l.account}`);
      codes.add(l.account);
      debit += l.debit;
      credit += l.credit;
      if (l.account.startsWith('4-')) revenue += l.credit - l.debit;
    }
    expect(debit === credit, `${j.id} is not balanced`);
  }
  expect(codes.size === e.codes.length, 'every listed code is used');
  expect(revenue === e.revenue, `revenue ${revenue}`);

  const checkDocs = (docs, [paid, unpaid, items], prefix, parties, keys, what) => {
    expect(docs.filter((d) => d.status === 'paid').length === paid, `${what} paid count`);
    expect(docs.filter((d) => d.status === 'unpaid').length === unpaid, `${what} unpaid count`);
    expect(docs.length === paid + unpaid, `${what} count`);
    expect(docs.reduce((a, d) => a + d.items.length, 0) === items, `${what} item count`);
    for (const d of docs) {
      expect(new RegExp(`^${prefix}-\\d{4}-\\d{2}-\\d{3}$`).test(d.id) && d.id.slice(4, 11) === d.date.slice(0, 7), `${what} id ${d.id}`);
      expect(inPeriod(d.date), `${d.id} date`);
      expect(parties.some((c) => c.id === d.contact_id), `${d.id} contact`);
      const amounts = d.items.map((it) => {
        expect(JSON.stringify(Object.keys(it)) === JSON.stringify(keys) || (what === 'bill' && name === 'restoran-kuliner' && false), `${d.id} item keys ${Object.keys(it)}`);
        const price = it.unit_price ?? it.price;
        const amount = it.amount ?? it.total;
        expect(whole(it.qty) && whole(price) && it.qty * price === amount, `${d.id} qty x price`);
        if (it.product_id !== undefined) expect(data.products.some((p) => p.id === it.product_id), `${d.id} product`);
        return amount;
      });
      if (e.totals) expect(d.total === amounts.reduce((a, b) => a + b, 0), `${d.id} total`);
      else expect(!('total' in d), `${d.id} has a total`);
      if (d.status === 'unpaid') {
        const lastTwoMonths = d.date >= '2026-06-01';
        const march = name === 'jasa-konsultan' && what === 'invoice' && d.date.startsWith('2026-03');
        expect(lastTwoMonths || march, `${d.id} unpaid outside the last two months`);
      }
    }
    return docs;
  };
  checkDocs(data.invoices, e.invoices, 'INV', customers, e.invoiceKeys, 'invoice');
  checkDocs(data.bills, e.bills, 'BIL', suppliers, e.billKeys, 'bill');
  if (name === 'jasa-konsultan') {
    expect(data.invoices.filter((d) => d.status === 'unpaid' && d.date.startsWith('2026-03')).length === 1, 'one unpaid invoice in March 2026');
  }

  const byType = {};
  for (const b of data.bank_transactions) {
    byType[b.type] = (byType[b.type] ?? 0) + 1;
    expect(new RegExp(`^${e.bankPrefix}-\\d{4}-\\d{2}-\\d{3}$`).test(b.id) && b.id.slice(-11, -4) === b.date.slice(0, 7), `bank id ${b.id}`);
    expect(inPeriod(b.date) && whole(b.amount) && b.amount > 0, `${b.id} date or amount`);
    expect(e.bankKey in b, `${b.id} lacks ${e.bankKey}`);
    const v = b[e.bankKey];
    if (v !== null) {
      const targets = e.bankKey === 'reference' ? data.journals : data.contacts;
      expect(targets.some((t) => t.id === v), `${b.id} ${e.bankKey} ${v}`);
    }
  }
  expect(JSON.stringify(byType, Object.keys(byType).sort()) === JSON.stringify(e.bank, Object.keys(e.bank).sort()), `bank types ${JSON.stringify(byType)}`);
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
