/*
 * Holds one month of a demo shop as constant tables and hands each out by reference through its
 * own accessor. The records are tied together by text keys: goods name a product by its suffix,
 * entries name an invoice or bill by its suffix, while a document names its contact by the full
 * id, with "seed-" in front. Nothing here looks these keys up or checks a sum, so a changed key,
 * price or quantity has to be carried by hand into the entries, bank lines and messages that
 * depend on it. The tables are built from top to bottom, because later texts take their names from
 * the contacts.
 */
#include "commands/samples/demo_data.h"

#include "db/account_codes.h"

namespace bukira::commands::demo {

namespace {

using namespace chart;

// Two persons and three firms, all invented.
const std::vector<Contact> kContacts{
    {"contact-01", "Rahmat Hidayatullah", "customer", "rahmat.hidayatullah@example.com", "0812-3456-7801",
     "Jl. Kenanga Raya No. 14, Jakarta Timur"},
    {"contact-02", "Sri Wulandari", "customer", "sri.wulandari@example.com", "0813-2233-4455",
     "Jl. Melati Indah No. 7, Jakarta Selatan"},
    {"contact-03", "PT Arunika Niaga Sentosa", "customer", "pembelian@arunika-niaga.example.com", "021-5550-1234",
     "Jl. Pangeran Jayakarta No. 88, Jakarta Pusat"},
    {"contact-04", "CV Tirta Pangan Raharja", "supplier", "penjualan@tirtapangan.example.com", "021-5550-7788",
     "Jl. Daan Mogot Km. 11 No. 23, Jakarta Barat"},
    {"contact-05", "UD Kencana Sembada", "supplier", "order@kencanasembada.example.com", "021-5550-9012",
     "Jl. Gunung Sahari No. 45, Jakarta Utara"},
};

// These names are picked by position, so reordering or inserting contacts silently puts the wrong
// name into descriptions and messages. They must stay below kContacts: objects of one source file
// are initialized in the order they are defined, and an index into a vector not yet built is
// undefined behaviour.
const std::string kCustomerPerson = kContacts[0].name;
// Typed out and not cut from the full name, so it has to be changed along with the first contact,
// whom INV-2025-002 is made out to.
const std::string kCustomerFirstName = "Rahmat";
const std::string kSecondPerson = kContacts[1].name;
const std::string kCustomerFirm = kContacts[2].name;
const std::string kSupplierCv = kContacts[3].name;
// The supplier of bill-02; its entry, its payment on the bank statement and its reminder all take
// the name from here.
const std::string kSupplierUd = kContacts[4].name;

// A cost set here also prices the purchases, whose lines carry no unit price. BILL-2025-002 comes
// to 275 x 8.000 + 100 x 18.000 + 40 x 95.000 + 200 x 3.500 = 8.500.000, so a new cost shifts that
// total and what its payment leaves open.
const std::vector<Product> kProducts{
    {"product-01", "Beras Premium 5kg", "SKU-001", "pcs", 65000},
    {"product-02", "Minyak Goreng 2L", "SKU-002", "pcs", 32000},
    {"product-03", "Gula Pasir 1kg", "SKU-003", "pcs", 15000},
    {"product-04", "Kopi Bubuk 250g", "SKU-004", "pcs", 25000},
    {"product-05", "Sabun Mandi", "SKU-005", "pcs", 8000},
    {"product-06", "Detergen 1kg", "SKU-006", "pcs", 18000},
    {"product-07", "Mie Instan (box)", "SKU-007", "box", 95000},
    {"product-08", "Air Mineral 600ml", "SKU-008", "pcs", 3500},
};

// INV-2025-001 is 5.200.000 of goods that cost 3.100.000, INV-2025-002
// 1.850.000 of goods that cost 1.420.000.
const std::vector<Document> kInvoices{
    {"inv-01", "INV-2025-001", "seed-contact-03", "2025-07-08", "2025-08-08", "partial", "Pengiriman barang bulanan",
     {{"product-01", 20, 105000}, {"product-02", 25, 52000}, {"product-03", 40, 25000}, {"product-04", 16, 50000}}},
    {"inv-02", "INV-2025-002", "seed-contact-01", "2025-07-20", "2025-08-05", "unpaid",
     "Pesanan toko " + kCustomerFirstName,
     {{"product-07", 10, 120000}, {"product-06", 15, 25000}, {"product-05", 25, 11000}}},
};

// BILL-2025-001 is the opening stock, 15.000.000 paid in cash; BILL-2025-002
// a restock of 8.500.000 on credit.
const std::vector<Document> kBills{
    {"bill-01", "BILL-2025-001", "seed-contact-04", "2025-07-02", "2025-08-02", "paid", "Pembelian stok awal",
     {{"product-01", 100}, {"product-02", 125}, {"product-03", 200}, {"product-04", 60}}},
    {"bill-02", "BILL-2025-002", "seed-contact-05", "2025-07-10", "2025-08-10", "partial", "Restok barang dagangan",
     {{"product-05", 275}, {"product-06", 100}, {"product-07", 40}, {"product-08", 200}}},
};

// The month's story in date order, then the entry of invoice INV-2025-002,
// which came last so that the story's entries keep their numbers. The cash
// sales cost 520.000, 780.000 and 1.350.000; 30 boxes of noodles are left.
// A payment's description and line texts are the payment flow's own.
const std::vector<Entry> kEntries{
    {"je-01", "2025-07-01", "Modal awal penyetoran pemilik",
     {{kCash, 25000000, 0}, {kBank, 50000000, 0}, {kOwnerCapital, 0, 75000000}}},
    {"je-02", "2025-07-02", "Pembelian persediaan awal dari " + kSupplierCv, {}, {Books::paid_bill, "bill-01"}},
    {"je-03", "2025-07-03", "Bayar sewa toko bulan Juli 2025", {{kRent, 3500000, 0}, {kBank, 0, 3500000}}},
    {"je-04", "2025-07-05", "Penjualan tunai ke " + kCustomerPerson,
     {{kCash, 850000, 0}, {kSalesRevenue, 0, 850000}},
     {},
     {{"product-01", 4}, {"product-02", 5}, {"product-04", 4}}},
    {"je-05", "2025-07-08", "Penjualan kredit ke " + kCustomerFirm, {}, {Books::invoice, "inv-01"}},
    {"je-06", "2025-07-10", "Pembelian barang dagangan dari " + kSupplierUd + " (kredit)", {}, {Books::bill, "bill-02"}},
    {"je-07", "2025-07-15", "Bayar gaji 2 karyawan bulan Juli", {{kSalaries, 6000000, 0}, {kBank, 0, 6000000}}},
    {"je-08", "2025-07-18", "Penjualan tunai ke " + kSecondPerson,
     {{kCash, 1250000, 0}, {kSalesRevenue, 0, 1250000}},
     {},
     {{"product-01", 6}, {"product-02", 5}, {"product-03", 10}, {"product-05", 10}}},
    {"je-09", "2025-07-20", "Bayar tagihan listrik bulan Juli", {{kElectricity, 750000, 0}, {kCash, 0, 750000}}},
    {"je-10", "2025-07-22", "", {{kBank, 3000000, 0}, {kReceivables, 0, 3000000}}, {Books::invoice_payment, "inv-01"}},
    {"je-11", "2025-07-25", "", {{kTradePayables, 5000000, 0}, {kBank, 0, 5000000}}, {Books::bill_payment, "bill-02"}},
    {"je-12", "2025-07-28", "Penjualan tunai harian - campuran",
     {{kCash, 2100000, 0}, {kSalesRevenue, 0, 2100000}},
     {},
     {{"product-01", 8}, {"product-02", 10}, {"product-03", 14}, {"product-05", 15}, {"product-06", 10}}},
    {"je-13", "2025-07-20", "Faktur INV-2025-002", {}, {Books::invoice, "inv-02"}},
};

// The bank's side of the entries that touch kBank: je-01, je-03, je-07, je-10 and je-11, with
// money in positive and money out negative. Both sides end at 38.500.000 (50.000.000 - 3.500.000 -
// 6.000.000 + 3.000.000 - 5.000.000). A new entry on kBank needs its line here for the two to
// agree.
const std::vector<BankLine> kBankLines{
    {"banktxn-01", "2025-07-01", "Setoran modal awal", 50000000},
    {"banktxn-02", "2025-07-03", "Bayar sewa toko Juli", -3500000},
    {"banktxn-03", "2025-07-15", "Bayar gaji karyawan", -6000000},
    {"banktxn-04", "2025-07-22", "Terima pembayaran " + kCustomerFirm, 3000000},
    {"banktxn-05", "2025-07-25", "Bayar utang " + kSupplierUd, -5000000},
};

// The figures in these messages are plain text that must follow the tables above. The 30 boxes are
// 40 bought on bill-02 less 10 sold on inv-02; the Rp 3.500.000 is the bill's 8.500.000 less the
// 5.000.000 paid in je-11. The due dates repeat those of inv-02 and bill-02.
const std::vector<Notification> kNotifications{
    {"notif-01", "invoice_overdue", "Faktur Jatuh Tempo",
     "Faktur INV-2025-002 untuk " + kCustomerPerson + " akan jatuh tempo pada 5 Agustus 2025"},
    {"notif-02", "low_stock", "Stok Rendah", "Stok Mie Instan (box) tinggal 30 unit. Pertimbangkan untuk restok."},
    {"notif-03", "bill_reminder", "Pengingat Tagihan",
     "Tagihan BILL-2025-002 dari " + kSupplierUd + " jatuh tempo 10 Agustus 2025. Sisa: Rp 3.500.000"},
};

}  // namespace

// The references stay valid until the program's static objects are destroyed, so callers need no
// copy. They must not be used from another source file's static initializer, which may run before
// these tables are filled.
const std::vector<Contact>& contacts() { return kContacts; }
const std::vector<Product>& products() { return kProducts; }
const std::vector<Document>& invoices() { return kInvoices; }
const std::vector<Document>& bills() { return kBills; }
const std::vector<Entry>& entries() { return kEntries; }
const std::vector<BankLine>& bank_lines() { return kBankLines; }
const std::vector<Notification>& notifications() { return kNotifications; }

}  // namespace bukira::commands::demo
