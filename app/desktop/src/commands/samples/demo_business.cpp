#include "commands/samples/sample_data.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "commands/samples/sample_reader.h"
#include "core/uuid.h"
#include "db/chart.h"
#include "db/schema.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

constexpr const char* kNoOrganization = "Belum ada organisasi.";

// Children before the rows they refer to. Depreciation rows point at entries
// that the wipe removes, so they go too and their assets start afresh.
constexpr std::array<const char*, 16> kWipe{
    "DELETE FROM notifications;",    "DELETE FROM bank_transactions;", "DELETE FROM bank_accounts;",
    "DELETE FROM bill_payments;",    "DELETE FROM bill_lines;",        "DELETE FROM bills;",
    "DELETE FROM invoice_payments;", "DELETE FROM invoice_lines;",     "DELETE FROM invoices;",
    "DELETE FROM journal_lines;",    "DELETE FROM closing_periods;",   "DELETE FROM asset_depreciation;",
    "UPDATE fixed_assets SET status = 'active' WHERE status <> 'active';",
    "DELETE FROM journal_entries;",  "DELETE FROM products;",          "DELETE FROM contacts;",
};

Result<void> wipe_transaction_data(db::Connection& conn) {
  // Every journal row goes: the monthly totals are emptied once at the end
  // instead of being counted down line by line.
  BUKIRA_TRY(db::pause_month_totals(conn));
  for (const char* statement : kWipe) BUKIRA_TRY(conn.execute_batch(statement));
  return db::rebuild_month_totals(conn);
}

std::optional<std::string> first_organization(db::Connection& conn) {
  auto stmt = conn.query("SELECT id FROM organizations LIMIT 1");
  if (!stmt || !stmt->first_row()) return std::nullopt;
  auto id = stmt->text(0);
  if (!id) return std::nullopt;
  return std::move(id).value();
}

// The id of the organisation's account with that code; nothing when it has none.
Result<std::optional<std::string>> account_by_code(db::Connection& conn, const std::string& org,
                                                   const std::string& code) {
  BUKIRA_TRY_ASSIGN(auto found, db::find_account(conn, org, code));
  if (!found) return std::optional<std::string>{};
  return std::optional<std::string>{std::move(found->id)};
}

std::string prefixed(const char* message, const std::string& detail) { return std::string(message) + detail; }

// ---------------------------------------------------------------------------
// The demo business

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

struct DemoEntry {
  const char* suffix;
  const char* date;
  std::string description;
  std::vector<DemoLine> lines;
};

std::vector<DemoEntry> demo_entries() {
  return {
      {"je-01", "2025-07-01", "Modal awal penyetoran pemilik",
       {{"1-1000", 25000000, 0}, {"1-2000", 50000000, 0}, {"3-1000", 0, 75000000}}},
      {"je-02", "2025-07-02", "Pembelian persediaan awal dari " + kSupplierCv,
       {{"1-4000", 15000000, 0}, {"1-1000", 0, 15000000}}},
      {"je-03", "2025-07-03", "Bayar sewa toko bulan Juli 2025", {{"5-1001", 3500000, 0}, {"1-2000", 0, 3500000}}},
      {"je-04", "2025-07-05", "Penjualan tunai ke " + kCustomerPerson,
       {{"1-1000", 850000, 0}, {"4-1000", 0, 850000}, {"5-2000", 520000, 0}, {"1-4000", 0, 520000}}},
      {"je-05", "2025-07-08", "Penjualan kredit ke " + kCustomerFirm,
       {{"1-3000", 5200000, 0}, {"4-1000", 0, 5200000}, {"5-2000", 3100000, 0}, {"1-4000", 0, 3100000}}},
      {"je-06", "2025-07-10", "Pembelian barang dagangan dari " + kSupplierUd + " (kredit)",
       {{"1-4000", 8500000, 0}, {"2-1000", 0, 8500000}}},
      {"je-07", "2025-07-15", "Bayar gaji 2 karyawan bulan Juli", {{"5-1000", 6000000, 0}, {"1-2000", 0, 6000000}}},
      {"je-08", "2025-07-18", "Penjualan tunai ke " + kSecondPerson,
       {{"1-1000", 1250000, 0}, {"4-1000", 0, 1250000}, {"5-2000", 780000, 0}, {"1-4000", 0, 780000}}},
      {"je-09", "2025-07-20", "Bayar tagihan listrik bulan Juli", {{"5-1002", 750000, 0}, {"1-1000", 0, 750000}}},
      {"je-10", "2025-07-22", "Terima pembayaran piutang dari " + kCustomerFirm,
       {{"1-2000", 3000000, 0}, {"1-3000", 0, 3000000}}},
      {"je-11", "2025-07-25", "Bayar sebagian utang ke " + kSupplierUd,
       {{"2-1000", 5000000, 0}, {"1-2000", 0, 5000000}}},
      {"je-12", "2025-07-28", "Penjualan tunai harian - campuran",
       {{"1-1000", 2100000, 0}, {"4-1000", 0, 2100000}, {"5-2000", 1350000, 0}, {"1-4000", 0, 1350000}}},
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

constexpr std::array<const char*, 11> kDemoCodes{"1-1000", "1-2000", "1-3000", "1-4000", "2-1000", "3-1000",
                                                 "4-1000", "5-2000", "5-1000", "5-1001", "5-1002"};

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

Result<void> write_demo_business(db::Connection& conn, const std::string& org, const std::string& now,
                                 const std::map<std::string, std::string>& accounts) {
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
  }

  // A failed or out-of-range numbering query starts the demo at 1.
  int64_t number = 1;
  if (auto next = ledger::next_entry_number(conn, org); next && *next <= INT32_MAX) number = *next;
  for (const auto& entry : demo_entries()) {
    const std::string id = seed_id(entry.suffix);
    BUKIRA_TRY(conn.execute("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                            "source_type, source_id, is_posted, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                            "'seed', NULL, 1, ?6, ?7)",
                            id, org, number++, entry.date, entry.description, now, now));
    int position = 0;
    for (const auto& line : entry.lines) {
      BUKIRA_TRY(conn.execute("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
                              "credit_amount, description) VALUES (?1, ?2, ?3, ?4, ?5, NULL)",
                              id + "-line-" + std::to_string(position++), id, accounts.at(line.code), line.debit,
                              line.credit));
    }
  }

  BUKIRA_TRY(write_demo_documents(conn, org, now, demo_invoices(), false));
  BUKIRA_TRY(write_demo_documents(conn, org, now, demo_bills(), true));

  BUKIRA_TRY(conn.execute("INSERT INTO bank_accounts (id, organization_id, account_id, name, bank_name, "
                          "account_number, created_at, updated_at) VALUES (?1, ?2, ?3, 'Rekening Utama', 'BCA', "
                          "'1234567890', ?4, ?5)",
                          seed_id("bank-01"), org, accounts.at("1-2000"), now, now));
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

// ---------------------------------------------------------------------------
// Sample scenarios

std::string account_type_of(const std::string& code) {
  const std::string head = code.substr(0, 2);
  if (head == "1-") return "asset";
  if (head == "2-") return "liability";
  if (head == "3-") return "equity";
  if (head == "4-") return "revenue";
  return "expense";
}

std::string document_number(const char* prefix, int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%04lld", prefix, static_cast<long long>(n));
  return buf;
}

int64_t last_document_number(db::Connection& conn, const std::string& sql, const std::string& org) {
  auto largest = conn.query_int(sql, org);
  return largest && *largest >= INT32_MIN && *largest <= INT32_MAX ? *largest : 0;
}

Result<void> write_scenario_documents(db::Connection& conn, const std::string& org, const std::string& now,
                                      const std::vector<sample::SampleDocument>& documents,
                                      const std::map<std::string, std::string>& contacts, bool bills) {
  int64_t number = last_document_number(
      conn,
      bills ? "SELECT COALESCE(MAX(CAST(SUBSTR(bill_number, 6) AS INTEGER)), 0) FROM bills WHERE organization_id = ?1"
            : "SELECT COALESCE(MAX(CAST(SUBSTR(invoice_number, 5) AS INTEGER)), 0) FROM invoices WHERE "
              "organization_id = ?1",
      org);
  const char* doc_failure = bills ? "Insert bill: " : "Insert invoice: ";
  const char* line_failure = bills ? "Insert bill line: " : "Insert invoice line: ";
  BUKIRA_TRY_ASSIGN(
      auto insert_doc,
      conn.prepare(bills ? "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, "
                           "total_amount, journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                           "?6, ?7, ?8, NULL, '', ?9, ?10)"
                         : "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, "
                           "status, total_amount, journal_entry_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, "
                           "?4, ?5, ?6, ?7, ?8, NULL, '', ?9, ?10)"));
  BUKIRA_TRY_ASSIGN(auto insert_line,
                    conn.prepare(bills ? "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, "
                                         "unit_price, amount) VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6)"
                                       : "INSERT INTO invoice_lines (id, invoice_id, product_id, description, "
                                         "quantity, unit_price, amount) VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6)"));
  for (const auto& doc : documents) {
    const std::string doc_number = document_number(bills ? "BILL-" : "INV-", ++number);
    auto contact = contacts.find(doc.contact_id);
    const std::string contact_id = contact == contacts.end() ? std::string() : contact->second;
    struct Line {
      std::string description;
      double quantity, unit_price, amount;
    };
    std::vector<Line> lines;
    double sum = 0;
    for (const auto& item : doc.items) {
      const double unit_price = item.price.value_or(0);
      const double amount = item.amount ? *item.amount : unit_price * item.qty;
      lines.push_back({item.description.value_or(""), item.qty, unit_price, amount});
      sum += amount;
    }
    const std::string id = new_uuid();
    insert_doc.reset();
    insert_doc.bind_all(id, org, doc_number, contact_id, doc.date, doc.due_date, doc.status, doc.total.value_or(sum),
                        now, now);
    if (auto done = insert_doc.run(); !done) return Error{prefixed(doc_failure, done.error().message)};
    for (const auto& line : lines) {
      insert_line.reset();
      insert_line.bind_all(new_uuid(), id, line.description, line.quantity, line.unit_price, line.amount);
      if (auto done = insert_line.run(); !done) return Error{prefixed(line_failure, done.error().message)};
    }
  }
  return {};
}

Result<void> write_scenario(db::Connection& conn, const std::string& org, const std::string& now,
                            const sample::SampleData& data) {
  std::map<std::string, std::string> contacts;
  for (const auto& c : data.contacts) {
    const std::string id = new_uuid();
    auto done = conn.execute("INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, address, "
                             "tax_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, '', ?5, ?6, NULL, ?7, ?8)",
                             id, org, c.name, c.type, c.phone, c.address, now, now);
    if (!done) return Error{"Insert contact " + c.name + ": " + done.error().message};
    contacts[c.id] = id;
  }
  for (const auto& p : data.products) {
    auto done = conn.execute("INSERT INTO products (id, organization_id, name, sku, unit, average_cost, "
                             "quantity_on_hand, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                             "1, ?8, ?9)",
                             new_uuid(), org, p.name, p.sku, p.unit, p.price, p.stock.value_or(0), now, now);
    if (!done) return Error{"Insert product " + p.name + ": " + done.error().message};
  }

  // Entries continue the organisation's numbering (from 1 after the wipe).
  int64_t number = 0;
  if (auto next = ledger::next_entry_number(conn, org); next && *next - 1 <= INT32_MAX) number = *next - 1;
  std::map<std::string, std::string> accounts;  // code -> id, as found or created
  BUKIRA_TRY_ASSIGN(auto insert_line, conn.prepare("INSERT INTO journal_lines (id, journal_entry_id, account_id, "
                                                   "debit_amount, credit_amount, description) VALUES (?1, ?2, ?3, "
                                                   "?4, ?5, '')"));
  for (const auto& journal : data.journals) {
    const std::string entry_id = new_uuid();
    auto done = conn.execute("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                             "is_posted, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7)",
                             entry_id, org, ++number, journal.date, journal.description, now, now);
    if (!done) return Error{"Insert journal " + journal.description + ": " + done.error().message};
    for (const auto& line : journal.lines) {
      auto known = accounts.find(line.account);
      if (known == accounts.end()) {
        BUKIRA_TRY_ASSIGN(std::optional<std::string> id, account_by_code(conn, org, line.account));
        if (!id) {
          id = new_uuid();
          const std::string name =
              line.account_name && !line.account_name->empty() ? *line.account_name : "Akun " + line.account;
          auto created = conn.execute("INSERT INTO accounts (id, organization_id, code, name, account_type, "
                                      "parent_id, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                                      "NULL, 1, ?6, ?7)",
                                      *id, org, line.account, name, account_type_of(line.account), now, now);
          if (!created) return Error{"Gagal buat akun " + line.account + ": " + created.error().message};
        }
        known = accounts.emplace(line.account, *id).first;
      }
      insert_line.reset();
      insert_line.bind_all(new_uuid(), entry_id, known->second, line.debit, line.credit);
      if (auto written = insert_line.run(); !written) return Error{"Insert journal line: " + written.error().message};
    }
  }

  BUKIRA_TRY(write_scenario_documents(conn, org, now, data.invoices, contacts, false));
  BUKIRA_TRY(write_scenario_documents(conn, org, now, data.bills, contacts, true));

  if (!data.bank_transactions.empty()) {
    BUKIRA_TRY_ASSIGN(auto bank_ledger, account_by_code(conn, org, "1-2000"));
    if (bank_ledger) {
      const std::string bank_id = new_uuid();
      auto done = conn.execute("INSERT INTO bank_accounts (id, organization_id, account_id, name, bank_name, "
                               "account_number, created_at, updated_at) VALUES (?1, ?2, ?3, 'Rekening Utama', 'BCA', "
                               "'1234567890', ?4, ?5)",
                               bank_id, org, *bank_ledger, now, now);
      if (!done) return Error{"Insert bank account: " + done.error().message};
      BUKIRA_TRY_ASSIGN(auto insert_tx, conn.prepare("INSERT INTO bank_transactions (id, bank_account_id, date, "
                                                     "description, amount, reconciled_journal_entry_id, "
                                                     "import_batch_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, "
                                                     "'sample-import', ?6)"));
      for (const auto& tx : data.bank_transactions) {
        const bool money_in = tx.type == "credit" || tx.type == "deposit";
        insert_tx.reset();
        insert_tx.bind_all(new_uuid(), bank_id, tx.date, tx.description, money_in ? tx.amount : -tx.amount, now);
        (void)insert_tx.run();  // a refused statement line is left out
      }
    }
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
  auto org = first_organization(conn);
  if (!org) return Error{"Belum ada organisasi. Selesaikan onboarding terlebih dahulu."};

  auto existing = conn.query_int("SELECT COUNT(*) FROM contacts WHERE id LIKE 'seed-%'");
  if (existing && *existing > 0) return std::string("Data sampel sudah ada. Hapus dulu jika ingin seed ulang.");

  std::map<std::string, std::string> accounts;
  for (const char* code : kDemoCodes) {
    BUKIRA_TRY_ASSIGN(auto id, account_by_code(conn, *org, code));
    if (!id) return Error{std::string("Akun ") + code + " tidak ditemukan"};
    accounts[code] = *id;
  }

  BUKIRA_TRY(write_demo_business(conn, *org, now, accounts));
  BUKIRA_TRY(tx.commit());
  return std::string(
      "Data sampel berhasil dibuat! 5 kontak, 8 produk, 12 jurnal, 2 faktur, 2 tagihan, 5 transaksi bank.");
}

Result<std::string> import_sample_json(db::DbState& state, std::string json_content) {
  auto data = sample::read_sample_data(json_content);
  if (!data) return Error{"Gagal parse JSON: " + data.error().message};

  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  auto org = first_organization(conn);
  if (!org) return Error{kNoOrganization};
  BUKIRA_TRY(wipe_transaction_data(conn));
  BUKIRA_TRY(write_scenario(conn, *org, now, *data));
  BUKIRA_TRY(tx.commit());

  return "Berhasil import data sampel: " + std::to_string(data->contacts.size()) + " kontak, " +
         std::to_string(data->products.size()) + " produk, " + std::to_string(data->journals.size()) + " jurnal, " +
         std::to_string(data->invoices.size()) + " faktur, " + std::to_string(data->bills.size()) + " tagihan, " +
         std::to_string(data->bank_transactions.size()) + " transaksi bank.";
}

Result<std::string> remove_sample_data(db::DbState& state) {
  static constexpr std::array<const char*, 11> kTables{
      "notifications", "bank_transactions", "bank_accounts",   "bill_lines", "bills",   "invoice_lines",
      "invoices",      "journal_lines",     "journal_entries", "products",   "contacts"};
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  for (const char* table : kTables) {
    // The table names come from the fixed list above, never from input.
    BUKIRA_TRY(conn.execute("DELETE FROM " + std::string(table) + " WHERE id LIKE ?1", std::string("seed-%")));
  }
  BUKIRA_TRY(tx.commit());
  return std::string("Data sampel berhasil dihapus. Data yang Anda buat sendiri tetap aman.");
}

Result<std::string> reset_all_data(db::DbState& state) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  auto organizations = conn.query_int("SELECT COUNT(*) FROM organizations");
  if (!organizations || *organizations <= 0) return Error{kNoOrganization};
  BUKIRA_TRY(wipe_transaction_data(conn));
  BUKIRA_TRY(tx.commit());
  return std::string("Semua data transaksi berhasil dihapus. Organisasi dan daftar akun tetap tersimpan.");
}

}  // namespace bukira::commands
