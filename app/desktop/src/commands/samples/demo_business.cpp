#include "commands/samples/sample_data.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/documents/document_payments.h"
#include "commands/inventory/stock_movements.h"
#include "commands/samples/samples_internal.h"
#include "db/account_codes.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

using namespace chart;
using sample::account_by_code;

struct DemoContact {
  const char* suffix;
  const char* name;
  const char* type;
  const char* email;
  const char* phone;
  const char* address;
};

// Two persons and three firms, all invented.
constexpr std::array<DemoContact, 5> kContacts{{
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
}};

const std::string kCustomerPerson = kContacts[0].name;
const std::string kCustomerFirstName = "Rahmat";
const std::string kSecondPerson = kContacts[1].name;
const std::string kCustomerFirm = kContacts[2].name;
const std::string kSupplierCv = kContacts[3].name;
const std::string kSupplierUd = kContacts[4].name;

struct DemoProduct {
  const char* suffix;
  const char* name;
  const char* sku;
  const char* unit;
  double cost;
  double quantity;
};

constexpr std::array<DemoProduct, 8> kProducts{{
    {"product-01", "Beras Premium 5kg", "SKU-001", "pcs", 65000, 50},
    {"product-02", "Minyak Goreng 2L", "SKU-002", "pcs", 32000, 80},
    {"product-03", "Gula Pasir 1kg", "SKU-003", "pcs", 15000, 100},
    {"product-04", "Kopi Bubuk 250g", "SKU-004", "pcs", 25000, 40},
    {"product-05", "Sabun Mandi", "SKU-005", "pcs", 8000, 120},
    {"product-06", "Detergen 1kg", "SKU-006", "pcs", 18000, 60},
    {"product-07", "Mie Instan (box)", "SKU-007", "box", 95000, 30},
    {"product-08", "Air Mineral 600ml", "SKU-008", "pcs", 3500, 200},
}};

struct DemoLine {
  const char* code;
  double debit;
  double credit;
};

// The document an entry books: its own entry (an invoice's or a bill's), or
// a payment of it through the bank, of the amount of the entry.
struct DemoBooks {
  enum Role { none, invoice, bill, invoice_payment, bill_payment } role = none;
  const char* document = nullptr;  // its suffix
};

struct DemoEntry {
  const char* suffix;
  const char* date;
  std::string description;
  std::vector<DemoLine> lines;
  DemoBooks books;
};

// In the order they are posted and numbered: the month's story in date
// order, then the entry of invoice INV-2025-002, which came last so that the
// story's entries keep their numbers. A payment's description and line texts
// are the payment flow's own.
std::vector<DemoEntry> demo_entries() {
  return {
      {"je-01", "2025-07-01", "Modal awal penyetoran pemilik",
       {{kCash, 25000000, 0}, {kBank, 50000000, 0}, {kOwnerCapital, 0, 75000000}}},
      {"je-02", "2025-07-02", "Pembelian persediaan awal dari " + kSupplierCv,
       {{kInventory, 15000000, 0}, {kCash, 0, 15000000}},
       {DemoBooks::bill, "bill-01"}},
      {"je-03", "2025-07-03", "Bayar sewa toko bulan Juli 2025", {{kRent, 3500000, 0}, {kBank, 0, 3500000}}},
      {"je-04", "2025-07-05", "Penjualan tunai ke " + kCustomerPerson,
       {{kCash, 850000, 0}, {kSalesRevenue, 0, 850000}, {kCostOfGoodsSold, 520000, 0}, {kInventory, 0, 520000}}},
      {"je-05", "2025-07-08", "Penjualan kredit ke " + kCustomerFirm,
       {{kReceivables, 5200000, 0},
        {kSalesRevenue, 0, 5200000},
        {kCostOfGoodsSold, 3100000, 0},
        {kInventory, 0, 3100000}},
       {DemoBooks::invoice, "inv-01"}},
      {"je-06", "2025-07-10", "Pembelian barang dagangan dari " + kSupplierUd + " (kredit)",
       {{kInventory, 8500000, 0}, {kTradePayables, 0, 8500000}},
       {DemoBooks::bill, "bill-02"}},
      {"je-07", "2025-07-15", "Bayar gaji 2 karyawan bulan Juli", {{kSalaries, 6000000, 0}, {kBank, 0, 6000000}}},
      {"je-08", "2025-07-18", "Penjualan tunai ke " + kSecondPerson,
       {{kCash, 1250000, 0}, {kSalesRevenue, 0, 1250000}, {kCostOfGoodsSold, 780000, 0}, {kInventory, 0, 780000}}},
      {"je-09", "2025-07-20", "Bayar tagihan listrik bulan Juli", {{kElectricity, 750000, 0}, {kCash, 0, 750000}}},
      {"je-10", "2025-07-22", "", {{kBank, 3000000, 0}, {kReceivables, 0, 3000000}},
       {DemoBooks::invoice_payment, "inv-01"}},
      {"je-11", "2025-07-25", "", {{kTradePayables, 5000000, 0}, {kBank, 0, 5000000}},
       {DemoBooks::bill_payment, "bill-02"}},
      {"je-12", "2025-07-28", "Penjualan tunai harian - campuran",
       {{kCash, 2100000, 0}, {kSalesRevenue, 0, 2100000}, {kCostOfGoodsSold, 1350000, 0}, {kInventory, 0, 1350000}}},
      {"je-13", "2025-07-20", "Faktur INV-2025-002",
       {{kReceivables, 1850000, 0}, {kSalesRevenue, 0, 1850000}},
       {DemoBooks::invoice, "inv-02"}},
  };
}

struct DemoDocLine {
  const char* description;
  double quantity;
  double unit_price;
};

struct DemoDocument {
  const char* suffix;
  const char* number;
  const char* contact;
  const char* date;
  const char* due_date;
  const char* status;
  double total;
  std::string notes;
  std::vector<DemoDocLine> lines;
};

std::vector<DemoDocument> demo_invoices() {
  return {
      {"inv-01", "INV-2025-001", "seed-contact-03", "2025-07-08", "2025-08-08", "partial", 5200000,
       "Pengiriman barang bulanan",
       {{"Beras Premium 5kg x 20", 20, 85000},
        {"Minyak Goreng 2L x 30", 30, 45000},
        {"Gula Pasir 1kg x 40", 40, 22000},
        {"Kopi Bubuk 250g x 20", 20, 38000}}},
      {"inv-02", "INV-2025-002", "seed-contact-01", "2025-07-20", "2025-08-05", "unpaid", 1850000,
       "Pesanan toko " + kCustomerFirstName,
       {{"Mie Instan (box) x 10", 10, 120000}, {"Detergen 1kg x 15", 15, 25000}, {"Sabun Mandi x 50", 50, 11000}}},
  };
}

std::vector<DemoDocument> demo_bills() {
  return {
      {"bill-01", "BILL-2025-001", "seed-contact-04", "2025-07-02", "2025-08-02", "paid", 15000000,
       "Pembelian stok awal",
       {{"Beras Premium 5kg x 50", 50, 65000},
        {"Minyak Goreng 2L x 80", 80, 32000},
        {"Gula Pasir 1kg x 100", 100, 15000},
        {"Kopi Bubuk 250g x 40", 40, 25000}}},
      {"bill-02", "BILL-2025-002", "seed-contact-05", "2025-07-10", "2025-08-10", "partial", 8500000,
       "Restok barang dagangan",
       {{"Sabun Mandi x 200", 200, 8000},
        {"Detergen 1kg x 100", 100, 18000},
        {"Mie Instan (box) x 30", 30, 95000},
        {"Air Mineral 600ml x 200", 200, 3500}}},
  };
}

const DemoDocument& demo_document(const std::vector<DemoDocument>& documents, std::string_view suffix) {
  return *std::find_if(documents.begin(), documents.end(),
                       [&](const DemoDocument& document) { return document.suffix == suffix; });
}

struct DemoBankLine {
  const char* suffix;
  const char* date;
  std::string description;
  double amount;
};

std::vector<DemoBankLine> demo_bank_lines() {
  return {
      {"banktxn-01", "2025-07-01", "Setoran modal awal", 50000000},
      {"banktxn-02", "2025-07-03", "Bayar sewa toko Juli", -3500000},
      {"banktxn-03", "2025-07-15", "Bayar gaji karyawan", -6000000},
      {"banktxn-04", "2025-07-22", "Terima pembayaran " + kCustomerFirm, 3000000},
      {"banktxn-05", "2025-07-25", "Bayar utang " + kSupplierUd, -5000000},
  };
}

struct DemoNotification {
  const char* suffix;
  const char* type;
  const char* title;
  std::string message;
};

std::vector<DemoNotification> demo_notifications() {
  return {
      {"notif-01", "invoice_overdue", "Faktur Jatuh Tempo",
       "Faktur INV-2025-002 untuk " + kCustomerPerson + " akan jatuh tempo pada 5 Agustus 2025"},
      {"notif-02", "low_stock", "Stok Rendah", "Stok Mie Instan (box) tinggal 30 unit. Pertimbangkan untuk restok."},
      {"notif-03", "bill_reminder", "Pengingat Tagihan",
       "Tagihan BILL-2025-002 dari " + kSupplierUd + " jatuh tempo 10 Agustus 2025. Sisa: Rp 3.500.000"},
  };
}

constexpr std::array<const char*, 11> kDemoCodes{kCash, kBank, kReceivables, kInventory, kTradePayables, kOwnerCapital,
                                                 kSalesRevenue, kCostOfGoodsSold, kSalaries, kRent, kElectricity};

std::string seed_id(const std::string& suffix) { return "seed-" + suffix; }

Result<void> write_demo_documents(db::Connection& conn, const std::string& org, const std::string& now,
                                  const std::vector<DemoDocument>& documents, bool bills) {
  const std::string insert_doc =
      bills ? "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
              "journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, ?9, ?10, "
              "?11)"
            : "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, "
              "total_amount, journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
              "NULL, ?9, ?10, ?11)";
  const std::string insert_line =
      bills ? "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, unit_price, amount) VALUES "
              "(?1, ?2, NULL, ?3, ?4, ?5, ?6)"
            : "INSERT INTO invoice_lines (id, invoice_id, product_id, description, quantity, unit_price, amount) "
              "VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6)";
  for (const auto& doc : documents) {
    const std::string id = seed_id(doc.suffix);
    BUKIRA_TRY(conn.execute(insert_doc, id, org, doc.number, doc.contact, doc.date, doc.due_date, doc.status,
                            doc.total, doc.notes, now, now));
    int position = 1;
    for (const auto& line : doc.lines) {
      BUKIRA_TRY(conn.execute(insert_line, id + "-line-" + std::to_string(position++), id, line.description,
                              line.quantity, line.unit_price, line.quantity * line.unit_price));
    }
  }
  return {};
}

Result<void> write_demo_business(db::Db& db, const std::string& org, const std::string& now,
                                 const std::map<std::string, std::string>& accounts) {
  auto& conn = db.conn();
  for (const auto& c : kContacts) {
    BUKIRA_TRY(conn.execute("INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, address, "
                            "tax_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL, ?8, ?9)",
                            seed_id(c.suffix), org, c.name, c.type, c.email, c.phone, c.address, now, now));
  }
  for (const auto& p : kProducts) {
    BUKIRA_TRY(conn.execute("INSERT INTO products (id, organization_id, name, sku, unit, average_cost, "
                            "quantity_on_hand, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                            "1, ?8, ?9)",
                            seed_id(p.suffix), org, p.name, p.sku, p.unit, p.cost, p.quantity, now, now));
    BUKIRA_TRY(inventory::record_opening(db, org, seed_id(p.suffix), p.quantity, p.cost, inventory::StockKind::opening, now));
  }

  // The documents come first: each entry that books one links it or pays it.
  const auto invoices = demo_invoices();
  const auto bills = demo_bills();
  BUKIRA_TRY(write_demo_documents(conn, org, now, invoices, false));
  BUKIRA_TRY(write_demo_documents(conn, org, now, bills, true));

  // The posting routine numbers the entries after the organisation's last.
  for (const auto& entry : demo_entries()) {
    const DemoBooks& books = entry.books;
    if (books.role == DemoBooks::invoice_payment || books.role == DemoBooks::bill_payment) {
      const bool invoice = books.role == DemoBooks::invoice_payment;
      const DemoDocument& document = demo_document(invoice ? invoices : bills, books.document);
      BUKIRA_TRY(write_document_payment(db, invoice ? kInvoicePayments : kBillPayments,
                                        {.organization_id = org,
                                         .document_id = seed_id(document.suffix),
                                         .number = document.number,
                                         .total = document.total,
                                         .amount = entry.lines[0].debit,
                                         .date = entry.date,
                                         .money_account_id = accounts.at(kBank),
                                         .id = seed_id(std::string(document.suffix) + "-payment-1"),
                                         .entry_id = seed_id(entry.suffix),
                                         .created_at = now}));
      continue;
    }
    ledger::NewEntry posting{.organization_id = org,
                             .date = entry.date,
                             .description = entry.description,
                             .source_type = "seed",
                             .id = seed_id(entry.suffix),
                             .created_at = now};
    if (books.role != DemoBooks::none) {
      posting.source_type = books.role == DemoBooks::invoice ? "invoice" : "bill";
      posting.source_id = seed_id(books.document);
    }
    int position = 0;
    for (const auto& line : entry.lines) {
      posting.lines.push_back({accounts.at(line.code), line.debit, line.credit, std::nullopt,
                               *posting.id + "-line-" + std::to_string(position++)});
    }
    BUKIRA_TRY(ledger::post_entry(db, posting));
    if (books.role != DemoBooks::none) {
      BUKIRA_TRY(conn.execute(books.role == DemoBooks::invoice ? "UPDATE invoices SET journal_entry_id = ?1 WHERE id = ?2"
                                                               : "UPDATE bills SET journal_entry_id = ?1 WHERE id = ?2",
                              *posting.id, *posting.source_id));
    }
  }

  BUKIRA_TRY(conn.execute("INSERT INTO bank_accounts (id, organization_id, account_id, name, bank_name, "
                          "account_number, created_at, updated_at) VALUES (?1, ?2, ?3, 'Rekening Utama', 'BCA', "
                          "'1234567890', ?4, ?5)",
                          seed_id("bank-01"), org, accounts.at(kBank), now, now));
  for (const auto& line : demo_bank_lines()) {
    BUKIRA_TRY(conn.execute("INSERT INTO bank_transactions (id, bank_account_id, date, description, amount, "
                            "reconciled_journal_entry_id, import_batch_id, created_at) VALUES (?1, 'seed-bank-01', "
                            "?2, ?3, ?4, NULL, NULL, ?5)",
                            seed_id(line.suffix), line.date, line.description, line.amount, now));
  }
  for (const auto& n : demo_notifications()) {
    BUKIRA_TRY(conn.execute("INSERT INTO notifications (id, organization_id, notification_type, title, message, "
                            "reference_type, reference_id, is_read, created_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, "
                            "NULL, 0, ?6)",
                            seed_id(n.suffix), org, n.type, n.title, n.message, now));
  }
  return {};
}

}  // namespace

Result<std::string> seed_sample_data(db::DbState& state) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  // The checks run inside the write transaction, so a second window seeding
  // at the same moment waits and then finds the demo business in place.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  auto org = sample::first_organization(conn);
  if (!org) return Error{"Belum ada organisasi. Selesaikan onboarding terlebih dahulu."};

  auto existing = conn.query_int("SELECT COUNT(*) FROM contacts WHERE id LIKE 'seed-%'");
  if (existing && *existing > 0) return std::string("Data sampel sudah ada. Hapus dulu jika ingin seed ulang.");

  std::map<std::string, std::string> accounts;
  for (const char* code : kDemoCodes) {
    BUKIRA_TRY_ASSIGN(auto id, account_by_code(conn, *org, code));
    if (!id) return Error{std::string("Akun ") + code + " tidak ditemukan"};
    accounts[code] = *id;
  }

  BUKIRA_TRY(write_demo_business(db, *org, now, accounts));
  BUKIRA_TRY(tx.commit());
  return std::string(
      "Data sampel berhasil dibuat! 5 kontak, 8 produk, 13 jurnal, 2 faktur, 2 tagihan, 5 transaksi bank.");
}

Result<std::string> remove_sample_data(db::DbState& state) {
  static constexpr std::array<const char*, 13> kTables{
      "notifications",    "bank_transactions", "bank_accounts", "bill_payments", "bill_lines",
      "bills",            "invoice_payments",  "invoice_lines", "invoices",      "journal_lines",
      "journal_entries",  "products",          "contacts"};
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // The demo products' openings go with them.
  BUKIRA_TRY(conn.execute("DELETE FROM stock_movements WHERE product_id LIKE ?1", std::string("seed-%")));
  for (const char* table : kTables) {
    // The table names come from the fixed list above, never from input.
    BUKIRA_TRY(conn.execute("DELETE FROM " + std::string(table) + " WHERE id LIKE ?1", std::string("seed-%")));
  }
  BUKIRA_TRY(tx.commit());
  return std::string("Data sampel berhasil dihapus. Data yang Anda buat sendiri tetap aman.");
}

}  // namespace bukira::commands
