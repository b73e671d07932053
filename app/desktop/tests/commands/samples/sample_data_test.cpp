/*
 * Runs the commands that seed, remove, reset and import sample data against a real test book and
 * checks the rows, replies and reports they leave. Most tests start from the Books fixture, which
 * has an organisation and its chart of accounts, and many seed the demo business first so that
 * there is something to lose. Refusals are proved by taking a snapshot of the books before the
 * call and comparing it afterwards. The hand-written scenario and its edited copies cover the
 * import's rules one by one, while the last test loads the full scenarios and holds the ledger,
 * the documents and the reports against each other.
 */
#include "commands/samples/sample_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/text_limits.h"
#include "reply/json.h"
#include "support/report_files.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

// Both the first seeding and a seeding after a removal or a failed run must give this text, so it
// also tells a fresh seeding from the "sudah ada" reply, which is a success too.
constexpr const char* kSeeded =
    "Data sampel berhasil dibuat! 5 kontak, 8 produk, 13 jurnal, 2 faktur, 2 tagihan, 5 transaksi bank.";
constexpr const char* kRemoved = "Data sampel berhasil dihapus. Data yang Anda buat sendiri tetap aman.";
constexpr const char* kReset = "Semua data transaksi berhasil dihapus. Organisasi dan daftar akun tetap tersimpan.";

// Used to take snapshots, to look for leftover demo rows and to prove a reset complete. A table
// added here needs an id column, because the removal test filters on it. The accounts table is
// left out because a reset keeps it; counts() adds it separately.
const std::vector<std::string> kWipedTables{
    "notifications", "bank_transactions", "bank_accounts", "bill_payments", "bill_lines",
    "bills",         "invoice_payments",  "invoice_lines", "invoices",      "journal_lines",
    "closing_periods", "journal_entries", "products",      "contacts",      "asset_depreciation"};

// The member order matters: org is initialised by a call on app, and the constructor body uses
// both to fill the account map, so app has to be declared first.
struct Books {
  TestApp app{parse_utc("2026-03-05T08:00:00")};
  std::string org = app.create_org();
  // Account code to account id. It is filled once by the constructor, so a test that renames a
  // code in the database still finds the old code here.
  std::map<std::string, std::string> account;

  Books() { reload_accounts(); }

  // Adds or overwrites entries and removes none, so a code that has left the chart would stay in
  // the map.
  void reload_accounts() {
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}}))
      account[a["code"].get<std::string>()] = a["id"].get<std::string>();
  }

  // Writes straight to the database, past the commands, to set up states the tests need. A failed
  // ASSERT here returns from this function alone and the calling test runs on, which is why the
  // statement is printed with the failure.
  void sql(const std::string& statement) {
    auto db = app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(statement)) << statement;
  }

  // Books a balanced two-line entry through the real command, debiting 5-1001 and crediting 1-1000
  // with the same amount, and returns its id. The command assigns the entry number, which the
  // numbering tests rely on. at() throws if the chart lacks either code.
  std::string entry(const std::string& description, double amount) {
    Json lines = Json::array({{{"account_id", account.at("5-1001")}, {"debit_amount", amount}, {"credit_amount", 0}},
                              {{"account_id", account.at("1-1000")}, {"debit_amount", 0}, {"credit_amount", amount}}});
    return app
        .ok("create_journal_entry",
            {{"input", {{"organization_id", org}, {"date", "2026-03-01"}, {"description", description}, {"lines", lines}}}})
        ["id"]
        .get<std::string>();
  }

  // Every wiped table's row count, to show that a refusal changed nothing.
  std::map<std::string, int64_t> counts() {
    // Sees rows added or removed, not a value changed in place. Accounts are included because the
    // import can create some, and a refused one must not leave them behind.
    std::map<std::string, int64_t> out;
    for (const auto& t : kWipedTables) out[t] = app.count("SELECT COUNT(*) FROM " + t);
    out["accounts"] = app.count("SELECT COUNT(*) FROM accounts");
    return out;
  }

  // Debit minus credit per account code over the whole ledger.
  std::map<std::string, double> balances() {
    // Accounts that normally stand in credit come out negative, such as payables, equity and
    // income. The inner join leaves out accounts without any ledger line, so comparing the whole
    // map also proves that no unexpected account was used.
    std::map<std::string, double> out;
    auto db = app.db().lock();
    // The statement is declared after the database handle and is therefore destroyed before it.
    auto stmt = db->conn().query(
        "SELECT a.code, SUM(l.debit_amount - l.credit_amount) FROM journal_lines l JOIN accounts a ON a.id = "
        "l.account_id GROUP BY a.code");
    while (*stmt->step()) out[stmt->text_or_empty(0)] = stmt->real_or_zero(1);
    return out;
  }
};

// The user's entry comes first and takes number 1, so the test also covers seeding into books that
// are already in use.
TEST(SeedSampleData, WritesTheDemoBusinessOnceWithABalancedLedger) {
  Books b;
  b.entry("Entri pengguna", 1000);
  EXPECT_EQ(b.app.ok("seed_sample_data"), kSeeded);

  // The demo rows are recognised by their "seed-" ids, which is also how the tests tell them from
  // the user's rows after a removal.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM contacts WHERE id LIKE 'seed-contact-%'"), 5);
  // The filter leaves out the two lines of the user's entry. The tables counted without a filter
  // below hold nothing of the user's.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines WHERE id LIKE 'seed-%'"), 37);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM invoice_lines"), 7);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM bill_lines"), 8);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM notifications"), 3);
  // Numbering continues after the user's entry: je-01 to je-13 take 2 to 14.
  EXPECT_EQ(b.app.texts("SELECT id || ' ' || entry_number FROM journal_entries WHERE id LIKE 'seed-%' ORDER BY "
                        "entry_number"),
            (std::vector<std::string>{"seed-je-01 2", "seed-je-02 3", "seed-je-03 4", "seed-je-04 5", "seed-je-05 6",
                                      "seed-je-06 7", "seed-je-07 8", "seed-je-08 9", "seed-je-09 10",
                                      "seed-je-10 11", "seed-je-11 12", "seed-je-12 13", "seed-je-13 14"}));
  // The documents' own entries and the payments' are of their kinds; the
  // rest are the demo's own.
  EXPECT_EQ(b.app.texts("SELECT source_type || ' ' || COUNT(*) FROM journal_entries WHERE id LIKE 'seed-%' GROUP BY "
                        "source_type ORDER BY source_type"),
            (std::vector<std::string>{"bill 2", "invoice 2", "payment 2", "seed 7"}));
  // All 13 entries share one timestamp.
  EXPECT_EQ(b.app.count("SELECT COUNT(DISTINCT created_at) FROM journal_entries WHERE id LIKE 'seed-%'"), 1);

  // Takes the user's amounts out of the sums. With them 1-1000 would read 13,449,000 and 5-1001
  // would read 3,501,000.
  b.sql("DELETE FROM journal_lines WHERE journal_entry_id NOT LIKE 'seed-%'");
  // The debit balances add up to 89,750,000, and so do the credits: 3,500,000 + 75,000,000 +
  // 11,250,000. Comparing doubles exactly works here because the amounts are whole numbers far
  // below 2^53. After a change to the demo data both sides must still agree.
  const std::map<std::string, double> expected{
      {"1-1000", 13450000},  {"1-2000", 38500000}, {"1-3000", 4050000}, {"1-4000", 16330000},
      {"2-1000", -3500000},  {"3-1000", -75000000}, {"4-1000", -11250000}, {"5-2000", 7170000},
      {"5-1000", 6000000},   {"5-1001", 3500000},  {"5-1002", 750000}};
  EXPECT_EQ(b.balances(), expected);
  // The demo's bank lines add up to the ledger balance of 1-2000 in the map above.
  EXPECT_EQ(b.app.count("SELECT SUM(amount) FROM bank_transactions"), 38500000);

  // The contact names stand in every text that names them.
  auto names = b.app.texts("SELECT name FROM contacts ORDER BY id");
  // Sorting by id fixes the positions, so names[4] is the fifth contact. The checks below build
  // their expected texts from the stored names and not from literals, so a demo contact can be
  // renamed as long as these prefixes stay.
  EXPECT_NE(names[2].find("PT "), std::string::npos);
  EXPECT_NE(names[3].find("CV "), std::string::npos);
  EXPECT_NE(names[4].find("UD "), std::string::npos);
  EXPECT_EQ(b.app.texts("SELECT description FROM journal_entries WHERE id = 'seed-je-06'")[0],
            "Pembelian barang dagangan dari " + names[4] + " (kredit)");
  EXPECT_EQ(b.app.texts("SELECT message FROM notifications WHERE id = 'seed-notif-03'")[0],
            "Tagihan BILL-2025-002 dari " + names[4] + " jatuh tempo 10 Agustus 2025. Sisa: Rp 3.500.000");
  // Just the first word of the contact's name is used. For a name without a space, find gives npos
  // and substr returns the whole name.
  EXPECT_EQ(b.app.texts("SELECT notes FROM invoices WHERE id = 'seed-inv-02'")[0],
            "Pesanan toko " + names[0].substr(0, names[0].find(' ')));
  // The documents' totals are their lines', and the notifications tell the
  // stock and the rest of the bill as they stand.
  EXPECT_EQ(b.app.texts("SELECT invoice_number || ' ' || total_amount || ' ' || (SELECT SUM(amount) FROM invoice_lines "
                        "l WHERE l.invoice_id = i.id) FROM invoices i UNION ALL SELECT bill_number || ' ' || "
                        "total_amount || ' ' || (SELECT SUM(amount) FROM bill_lines l WHERE l.bill_id = b.id) FROM "
                        "bills b"),
            (std::vector<std::string>{"INV-2025-001 5200000.0 5200000.0", "INV-2025-002 1850000.0 1850000.0",
                                      "BILL-2025-001 15000000.0 15000000.0", "BILL-2025-002 8500000.0 8500000.0"}));
  // The figure is a real number, so SQLite renders it as 30.0 when it is read as text.
  EXPECT_EQ(b.app.texts("SELECT quantity_on_hand FROM products WHERE name = 'Mie Instan (box)'"),
            std::vector<std::string>{"30.0"});
  // 8,500,000 less the payments made so far. The same 3,500,000 stands in the notification text
  // above and as the balance of 2-1000.
  EXPECT_EQ(b.app.count("SELECT total_amount - (SELECT SUM(amount) FROM bill_payments WHERE bill_id = b.id) FROM "
                        "bills b WHERE bill_number = 'BILL-2025-002'"),
            3500000);

  // ok() is used on purpose: seeding twice is answered with a message, not an error, and must add
  // no second copy.
  auto before = b.counts();
  EXPECT_EQ(b.app.ok("seed_sample_data"), "Data sampel sudah ada. Hapus dulu jika ingin seed ulang.");
  EXPECT_EQ(b.counts(), before);
}

TEST(SeedSampleData, RefusesWithoutOrganisationOrAccountAndWritesNothing) {
  // No create_org() here, so the command finds no organisation to write to.
  TestApp empty{parse_utc("2026-03-05T08:00:00")};
  auto none = empty.call("seed_sample_data");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.text, "Belum ada organisasi. Selesaikan onboarding terlebih dahulu.");

  Books b;
  // Renaming the code keeps the row and its id, so the lookup by code is what fails. The demo
  // needs 5-1002 for its balance of 750,000.
  b.sql("UPDATE accounts SET code = '5-9002' WHERE code = '5-1002'");
  auto before = b.counts();
  auto missing = b.app.call("seed_sample_data");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.text, "Akun 5-1002 tidak ditemukan");
  EXPECT_EQ(b.counts(), before);
}

// Provokes a clash in the middle of the seeding and shows that it is undone as a whole.
TEST(SeedSampleData, AFailedInsertLeavesNothingHalfWritten) {
  Books b;
  // The contact goes in first because the invoice below refers to it.
  b.sql("INSERT INTO contacts (id, organization_id, name, contact_type, created_at, updated_at) VALUES ('c-1', '" +
        b.org + "', 'Pelanggan', 'customer', 't', 't')");
  // Takes the number INV-2025-001, which the demo's first invoice also uses, so that insert breaks
  // the unique constraint.
  b.sql("INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, created_at, "
        "updated_at) VALUES ('i-1', '" +
        b.org + "', 'INV-2025-001', 'c-1', '2026-01-01', '2026-01-31', 'unpaid', 't', 't')");
  auto before = b.counts();
  auto outcome = b.app.call("seed_sample_data");
  EXPECT_FALSE(outcome.ok);
  // Just the constraint's part of the message is pinned, not the table and columns that SQLite
  // names after it.
  EXPECT_NE(outcome.text.find("UNIQUE constraint failed"), std::string::npos) << outcome.text;
  EXPECT_EQ(b.counts(), before);
  // Nothing was left behind, so a later run is not refused.
  b.sql("UPDATE invoices SET invoice_number = 'INV-0001'");
  // Demo rows surviving the failed run would turn this reply into "Data sampel sudah ada".
  // Renaming the user's invoice has freed the number the demo needs.
  EXPECT_EQ(b.app.ok("seed_sample_data"), kSeeded);
}

TEST(RemoveSampleData, RemovesOnlyTheDemoRows) {
  Books b;
  // Removing from books without demo data succeeds with the same reply, so callers need not check
  // first.
  EXPECT_EQ(b.app.ok("remove_sample_data"), kRemoved);
  ASSERT_EQ(b.app.ok("seed_sample_data"), kSeeded);
  const std::string own = b.entry("Entri pengguna", 1000);
  // The user's own contact and invoice stand beside the demo's in the same tables, so a removal
  // that emptied whole tables would be caught below.
  b.sql("INSERT INTO contacts (id, organization_id, name, contact_type, created_at, updated_at) VALUES ('c-1', '" +
        b.org + "', 'Pelanggan', 'customer', 't', 't');"
        "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, created_at, "
        "updated_at) VALUES ('i-1', '" +
        b.org + "', 'INV-0001', 'c-1', '2026-01-01', '2026-01-31', 'unpaid', 't', 't')");

  EXPECT_EQ(b.app.ok("remove_sample_data"), kRemoved);
  // An empty result in a table the demo never fills proves nothing by itself; the loop runs over
  // the whole list so that a table the demo starts to use is covered.
  for (const auto& table : kWipedTables)
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM " + table + " WHERE id LIKE 'seed-%'"), 0) << table;
  EXPECT_EQ(b.app.texts("SELECT id FROM journal_entries"), std::vector<std::string>{own});
  // The two lines that entry() wrote for the user's entry.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines"), 2);
  EXPECT_EQ(b.app.texts("SELECT id FROM invoices"), std::vector<std::string>{"i-1"});
  // Seeding works again after the removal.
  EXPECT_EQ(b.app.ok("seed_sample_data"), kSeeded);
}

// A row of the user's that depends on a demo row has to stop the removal, because deleting the
// demo row would leave it pointing at nothing.
TEST(RemoveSampleData, ARowOfTheUserOnADemoRowUndoesTheWholeRemoval) {
  Books b;
  ASSERT_EQ(b.app.ok("seed_sample_data"), kSeeded);
  // The id pay-1 lacks the "seed-" prefix, so the payment is not among the demo's rows, yet it
  // refers to the demo invoice seed-inv-01. The foreign key then refuses the deletion of that
  // invoice.
  b.sql("INSERT INTO invoice_payments (id, invoice_id, organization_id, amount, date, created_at) VALUES "
        "('pay-1', 'seed-inv-01', '" +
        b.org + "', 1000, '2025-07-30', 't')");
  auto before = b.counts();
  auto outcome = b.app.call("remove_sample_data");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.text, "FOREIGN KEY constraint failed");
  // Demo rows deleted before the constraint failed must be back as well.
  EXPECT_EQ(b.counts(), before);
}

// Fills tables that refer to one another before the reset, so a deletion in the wrong order would
// run into a foreign key.
TEST(ResetAllData, WipesEveryTransactionTableAndNumberingStartsAgain) {
  TestApp empty{parse_utc("2026-03-05T08:00:00")};
  auto none = empty.call("reset_all_data");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.text, "Belum ada organisasi.");

  Books b;
  ASSERT_EQ(b.app.ok("seed_sample_data"), kSeeded);
  // This entry is referred to by both payments and the depreciation row below, which ties three
  // child tables to journal_entries.
  const std::string closing = b.entry("Penutupan", 500);
  // The asset costs 1,200 over 12 months, so the depreciation row carries one month's 100. Its
  // status is set to fully_depreciated by hand, so that the reset has a status to turn back.
  b.sql("INSERT INTO invoice_payments (id, invoice_id, organization_id, journal_entry_id, amount, date, "
        "created_at) VALUES ('pay-1', 'seed-inv-01', '" +
        b.org + "', '" + closing + "', 1000, '2025-07-30', 't');" +
        "INSERT INTO bill_payments (id, bill_id, organization_id, journal_entry_id, amount, date, "
        "created_at) VALUES ('pay-2', 'seed-bill-01', '" +
        b.org + "', '" + closing + "', 1000, '2025-07-30', 't');" +
        "INSERT INTO fixed_assets (id, organization_id, name, asset_code, category, acquisition_date, "
        "acquisition_cost, useful_life_months, status, created_at, updated_at) VALUES ('fa-1', '" +
        b.org + "', 'Etalase', 'FA-001', 'equipment', '2025-01-01', 1200, 12, 'fully_depreciated', 't', 't');" +
        "INSERT INTO asset_depreciation (id, asset_id, journal_entry_id, period_date, amount, created_at) VALUES "
        "('dep-1', 'fa-1', '" +
        closing + "', '2025-01-31', 100, 't');");
  // Closes July 2025, which gives closing_periods a row and shows that a closed month does not
  // hold up the reset.
  ASSERT_TRUE(b.app.call("finalize_closing", {{"organizationId", b.org},
                                              {"periodStart", "2025-07-01"},
                                              {"periodEnd", "2025-07-31"},
                                              {"periodType", "monthly"}})
                  .ok);
  // Counted after the seeding and just before the reset, so the comparison covers the reset alone.
  const int64_t accounts = b.app.count("SELECT COUNT(*) FROM accounts");

  EXPECT_EQ(b.app.ok("reset_all_data"), kReset);
  for (const auto& table : kWipedTables) EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM " + table), 0) << table;
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM accounts"), accounts);
  // The asset itself survives. With its depreciation rows gone it has nothing written off any
  // more, so its status returns to active.
  EXPECT_EQ(b.app.texts("SELECT status FROM fixed_assets"), std::vector<std::string>{"active"});
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM organizations"), 1);
  // These totals are derived from the ledger. Rows left here would make figures from deleted
  // entries appear again beside new ones.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM account_month_totals"), 0);
  // The account map was filled before the reset and still works, because the accounts keep their
  // ids.
  b.entry("Entri baru", 100);
  EXPECT_EQ(b.app.texts("SELECT entry_number FROM journal_entries"), std::vector<std::string>{"1"});
  // The monthly totals count the new entry and nothing from before.
  EXPECT_EQ(b.app.texts("SELECT month || '|' || debit_total || '|' || credit_total FROM account_month_totals "
                        "ORDER BY debit_total"),
            (std::vector<std::string>{"2026-03|0.0|100.0", "2026-03|100.0|0.0"}));
}

// A small scenario using both item spellings, documents with and without
// totals, each booked by its entry and one settled, codes the chart lacks and
// every bank-line direction.
const char* kScenario = R"({
  "meta": {"name": "Uji", "industry": "dagang", "period_start": "2025-08-01", "period_end": "2026-07-31",
           "description": "Skenario uji"},
  "contacts": [
    {"id": "C001", "name": "Pelanggan Satu", "type": "customer", "phone": "0812", "address": "Jl. Satu"},
    {"id": "S001", "name": "Pemasok Satu", "type": "supplier", "phone": "0813", "address": "Jl. Dua"},
    {"id": "C001", "name": "Pelanggan Dua", "type": "customer", "phone": "0814", "address": "Jl. Tiga"}
  ],
  "products": [
    {"id": "P001", "name": "Kopi", "sku": "KP-1", "unit": "pcs", "price": 12000, "cost": 9000, "stock": 100},
    {"id": "P002", "name": "Jasa", "sku": "JS-1", "unit": "jam", "price": 50000, "cost": 0}
  ],
  "journals": [
    {"id": "JRN-1", "date": "2025-08-01", "description": "Modal awal", "lines": [
      {"account": "1-2000", "account_name": "Bank", "debit": 1000000, "credit": 0}, {"account": "1-4000", "debit": 1200000, "credit": 0},
      {"account": "3-1000", "account_name": "Modal Pemilik", "debit": 0, "credit": 2200000}]},
    {"id": "JRN-2", "date": "2025-08-05", "description": "Sewa", "lines": [
      {"account": "5-3000", "account_name": "Beban Sewa", "debit": 200000, "credit": 0},
      {"account": "5-6000", "account_name": "", "debit": 1, "credit": 0},
      {"account": "2-3000", "debit": 0, "credit": 1},
      {"account": "5-3000", "account_name": "Nama Lain", "debit": 0, "credit": 200000}]},
    {"id": "JRN-3", "date": "2025-08-02", "description": "Faktur INV-0001", "lines": [{"account": "1-3000", "debit": 36000, "credit": 0}, {"account": "4-1000", "debit": 0, "credit": 36000}]},
    {"id": "JRN-4", "date": "2025-08-20", "description": "Pelunasan INV-0001", "lines": [{"account": "1-2000", "debit": 36000, "credit": 0}, {"account": "1-3000", "debit": 0, "credit": 36000}]},
    {"id": "JRN-5", "date": "2026-07-02", "description": "Faktur INV-0002", "lines": [{"account": "1-3000", "debit": 100000, "credit": 0}, {"account": "4-1000", "debit": 0, "credit": 100000}]},
    {"id": "JRN-6", "date": "2025-08-03", "description": "Pembelian BILL-0001", "lines": [{"account": "5-2000", "debit": 90000, "credit": 0}, {"account": "2-1000", "debit": 0, "credit": 90000}]}
  ],
  "invoices": [
    {"id": "INV-1", "date": "2025-08-02", "due_date": "2025-09-01", "contact_id": "C001", "status": "paid",
     "items": [{"product_id": "P001", "qty": 3, "unit_price": 12000, "amount": 36000}], "total": 36000},
    {"id": "INV-2", "date": "2026-07-02", "due_date": "2026-08-01", "contact_id": "C001", "status": "unpaid",
     "items": [{"description": "Konsultasi", "qty": 2, "price": 50000, "total": 1}, {"qty": 1}]}
  ],
  "bills": [
    {"id": "BIL-1", "date": "2025-08-03", "due_date": "2025-09-02", "contact_id": "S001", "status": "unpaid",
     "items": [{"description": "Biji kopi", "qty": 10, "unit_price": 9000, "amount": 90000}], "total": 90000}
  ],
  "bank_transactions": [
    {"id": "BT-1", "date": "2025-08-01", "description": "Setoran", "amount": 1000000, "type": "deposit", "reference": "JRN-1"},
    {"id": "BT-2", "date": "2025-08-02", "description": "Masuk", "amount": 5, "type": "credit", "contact_id": null},
    {"id": "BT-3", "date": "2025-08-05", "description": "Sewa", "amount": 200000, "type": "payment"},
    {"id": "BT-4", "date": "2025-08-06", "description": "Tabungan", "amount": 7, "type": "Deposit"}
  ]
})";

// Imports over seeded books, so the same run shows both that the old data goes and how each odd
// value of the scenario is read.
TEST(ImportSampleJson, ReplacesTheTransactionDataWithTheScenario) {
  Books b;
  ASSERT_EQ(b.app.ok("seed_sample_data"), kSeeded);
  const std::string reply =
      "Berhasil import data sampel: 3 kontak, 2 produk, 6 jurnal, 2 faktur, 1 tagihan, 4 transaksi bank.";
  EXPECT_EQ(b.app.ok("import_sample_json", {{"jsonContent", kScenario}}), reply);

  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM contacts WHERE id LIKE 'seed-%'"), 0);
  // Numbers follow the order of the file and not the dates: JRN-3 is dated before JRN-2, yet comes
  // after it. The kind is taken from the description, so "Faktur", "Pelunasan" and "Pembelian"
  // with a document number give invoice, payment and bill, and the other entries have none.
  EXPECT_EQ(b.app.texts("SELECT entry_number || ' ' || COALESCE(source_type, '-') FROM journal_entries ORDER BY "
                        "entry_number"),
            (std::vector<std::string>{"1 -", "2 -", "3 invoice", "4 payment", "5 invoice", "6 bill"}));
  // The type shown fits the first digit of the code: 2 is a liability and 5 an expense. An
  // account_name that is absent (2-3000) or empty (5-6000) gives the name "Akun" plus the code.
  // 5-3000 is named twice in JRN-2 and ends up with the first name, not "Nama Lain".
  EXPECT_EQ(b.app.texts("SELECT name || '|' || account_type FROM accounts WHERE code IN ('5-3000', '5-6000', "
                        "'2-3000') ORDER BY code"),
            (std::vector<std::string>{"Akun 2-3000|liability", "Beban Sewa|expense", "Akun 5-6000|expense"}));
  // Codes of the chart keep their stored names.
  EXPECT_EQ(b.app.texts("SELECT name FROM accounts WHERE code = '1-2000'"), std::vector<std::string>{"Bank"});

  // The second invoice states no total, so it takes the sum of its lines: 2 × 50,000 + 0 =
  // 100,000. Numbers come from the position in the file, not from ids such as INV-1.
  EXPECT_EQ(b.app.texts("SELECT invoice_number || '|' || total_amount FROM invoices ORDER BY invoice_number"),
            (std::vector<std::string>{"INV-0001|36000.0", "INV-0002|100000.0"}));
  EXPECT_EQ(b.app.texts("SELECT bill_number FROM bills"), std::vector<std::string>{"BILL-0001"});
  // An item without a description is stored with an empty one, and one without a price at 0. The
  // "total": 1 on the Konsultasi item is ignored in favour of quantity times price.
  EXPECT_EQ(b.app.texts("SELECT description || '|' || quantity || '|' || unit_price || '|' || amount FROM "
                        "invoice_lines ORDER BY amount"),
            (std::vector<std::string>{"|1.0|0.0|0.0", "|3.0|12000.0|36000.0", "Konsultasi|2.0|50000.0|100000.0"}));
  // The first item names product P001, but the imported lines carry no link to a product.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM invoice_lines WHERE product_id IS NOT NULL"), 0);
  // Both invoices belong to the later contact with the file id C001.
  EXPECT_EQ(b.app.texts("SELECT DISTINCT c.name FROM invoices i JOIN contacts c ON c.id = i.contact_id"),
            std::vector<std::string>{"Pelanggan Dua"});
  // The average cost is the file's price, not its cost: 12,000 and not 9,000 for Kopi. That makes
  // the stock worth 100 × 12,000 = 1,200,000, which is what JRN-1 debits to 1-4000. A product
  // without a stock figure starts at 0.
  EXPECT_EQ(b.app.texts("SELECT quantity_on_hand || '|' || average_cost FROM products ORDER BY name"),
            (std::vector<std::string>{"0.0|50000.0", "100.0|12000.0"}));
  // "deposit" and "credit" are stored as positive amounts, other types as negative. The match is
  // case-sensitive, so "Deposit" with a capital counts as money going out and gives -7.
  EXPECT_EQ(b.app.texts("SELECT amount FROM bank_transactions ORDER BY date"),
            (std::vector<std::string>{"1000000.0", "5.0", "-200000.0", "-7.0"}));
  EXPECT_EQ(b.app.texts("SELECT DISTINCT import_batch_id FROM bank_transactions"),
            std::vector<std::string>{"sample-import"});

  // A second load leaves one copy, numbered from the start again.
  EXPECT_EQ(b.app.ok("import_sample_json", {{"jsonContent", kScenario}}), reply);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries"), 6);
  // Together with the count of 6, this shows that the numbering ran from 1 again and did not
  // continue at 7.
  EXPECT_EQ(b.app.count("SELECT MAX(entry_number) FROM journal_entries"), 6);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM invoices"), 2);

  // The removal of demo data leaves a loaded scenario alone.
  EXPECT_EQ(b.app.ok("remove_sample_data"), kRemoved);
  // Imported rows do not carry "seed-" ids, so the removal passes them by. The three contacts
  // include both that share the file id C001.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM contacts"), 3);
}

// Covers texts the JSON parser refuses and rows that the database itself refuses. In the second
// group the import has already begun writing, so unchanged counts show that the old data was
// restored.
TEST(ImportSampleJson, ARefusedTextOrRowChangesNothing) {
  Books b;
  ASSERT_EQ(b.app.ok("seed_sample_data"), kSeeded);
  auto before = b.counts();
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  std::string unknown_contact = kScenario;
  // The count of 20 is the length of the replaced text and must change with it. If the fixture no
  // longer held the text, find would give npos and replace would throw.
  unknown_contact.replace(unknown_contact.find(R"("contact_id": "S001")"), 20, R"("contact_id": "S999")");
  std::string bad_line = kScenario;
  // Both sides above zero on a balanced entry: the journal table's own check refuses it.
  bad_line.replace(bad_line.find(R"("debit": 1, "credit": 0)"), 23, R"("debit": 2, "credit": 1)");
  std::string bad_contact = kScenario;
  bad_contact.replace(bad_contact.find(R"("type": "supplier")"), 18, R"("type": "vendor")");
  std::string too_large = kScenario;
  too_large.resize(kFileContentLimit + 1, ' ');  // blank after the value: only its size refuses it
  // The column counts from 1, so "nulx" fails at its fourth character. A database refusal has no
  // "Baris" number; it says which insert failed and, for a contact, its name.
  const std::vector<Case> cases{
      {"not JSON", "bukan json", "Gagal parse JSON: expected value at line 1 column 1"},
      {"larger than a file may be", too_large, "Gagal parse JSON: ukuran file melebihi batas 20 MB"},
      {"misspelt literal", "nulx", "Gagal parse JSON: expected ident at line 1 column 4"},
      {"byte-order mark", "\xEF\xBB\xBF{}", "Gagal parse JSON: expected value at line 1 column 1"},
      {"unknown contact", unknown_contact, "Insert bill: FOREIGN KEY constraint failed"},
      {"line with both sides", bad_line,
       "Insert journal line: CHECK constraint failed: NOT (debit_amount > 0 AND credit_amount > 0)"},
      {"contact type", bad_contact,
       "Insert contact Pemasok Satu: CHECK constraint failed: contact_type IN ('customer','supplier','both')"},
  };
  for (const auto& c : cases) {
    auto outcome = b.app.call("import_sample_json", {{"jsonContent", c.text}});
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.text, c.error) << c.name;
    EXPECT_EQ(b.counts(), before) << c.name;
  }

  // The text is valid here, so the lack of an organisation is what refuses it.
  TestApp empty{parse_utc("2026-03-05T08:00:00")};
  auto none = empty.call("import_sample_json", {{"jsonContent", kScenario}});
  EXPECT_EQ(none.text, "Belum ada organisasi.");
}

// The file with the first `from` replaced by `to`; the fixture must hold `from`.
std::string scenario_with(const std::string& from, const std::string& to) {
  std::string text = kScenario;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Every value the import keeps is read as a command would read it, and a
// file holding one the reader refuses is refused whole, naming the line of
// its record, before anything is written.
TEST(ImportSampleJson, AValueItsReaderRefusesRefusesTheWholeFile) {
  // The books hold the demo data, so an import that deleted before it had read the whole file
  // would change the fingerprint.
  Books b;
  ASSERT_EQ(b.app.ok("seed_sample_data"), kSeeded);
  const std::string before = b.app.fingerprint();
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases{
      {"unbalanced journal", scenario_with(R"("debit": 0, "credit": 200000)", R"("debit": 0, "credit": 199000)"),
       "Baris 17: Debit dan kredit tidak seimbang"},
      {"journal a sen out", scenario_with(R"("debit": 0, "credit": 200000)", R"("debit": 0, "credit": 199999.99)"),
       "Baris 17: Debit dan kredit tidak seimbang"},
      {"journal line beyond a double's sums",
       scenario_with(R"("debit": 1000000, "credit": 0)", R"("debit": 1e308, "credit": 0)"),
       "Baris 15: Jumlah tidak valid: 1e+308 (harus di bawah 10.000.000.000.000)"},
      {"negative journal line", scenario_with(R"("debit": 0, "credit": 1})", R"("debit": -1, "credit": 0})"),
       "Baris 20: Jumlah tidak valid: -1"},
      {"month 13", scenario_with(R"("date": "2025-08-01", "description": "Modal awal")",
                                 R"("date": "2025-13-45", "description": "Modal awal")"),
       "Baris 14: Tanggal tidak valid: 2025-13-45"},
      {"negative stock", scenario_with(R"("stock": 100)", R"("stock": -500)"), "Baris 10: Kuantitas tidak valid: -500"},
      {"invoice total beyond the ceiling", scenario_with(R"(}], "total": 36000})", R"(}], "total": 1e308})"),
       "Baris 28: Jumlah tidak valid: 1e+308 (harus di bawah 10.000.000.000.000)"},
      {"invoice of nothing", scenario_with(R"(}], "total": 36000})", R"(}], "total": 0})"),
       "Baris 28: Faktur harus memiliki nilai"},
      {"negative quantity", scenario_with(R"("qty": 3,)", R"("qty": -10,)"), "Baris 29: Kuantitas tidak valid: -10"},
      {"invoice dated abc", scenario_with(R"("id": "INV-1", "date": "2025-08-02")", R"("id": "INV-1", "date": "abc")"),
       "Baris 28: Tanggal tidak valid: abc"},
      {"bill due on a day the month lacks", scenario_with(R"("due_date": "2025-09-02")", R"("due_date": "2025-09-31")"),
       "Baris 34: Tanggal tidak valid: 2025-09-31"},
      {"quantity times price beyond the ceiling", scenario_with(R"("qty": 2, "price": 50000)", R"("qty": 2, "price": 6e12)"),
       "Baris 31: Jumlah tidak valid: 12000000000000 (harus di bawah 10.000.000.000.000)"},
      {"lines that add up beyond the ceiling",
       scenario_with(R"({"qty": 1}]})", R"({"qty": 1, "price": 9999999999999}]})"),
       "Baris 30: Jumlah tidak valid: 10000000099999 (harus di bawah 10.000.000.000.000)"},
      {"bank line on 30 February", scenario_with(R"("date": "2025-08-05", "description": "Sewa", "amount")",
                                                 R"("date": "2025-02-30", "description": "Sewa", "amount")"),
       "Baris 40: Tanggal tidak valid: 2025-02-30"},
      {"negative bank line", scenario_with(R"("amount": 5,)", R"("amount": -5,)"), "Baris 39: Jumlah tidak valid: -5"},
      {"bank line finer than a sen", scenario_with(R"("amount": 5,)", R"("amount": 5.004,)"),
       "Baris 39: Jumlah tidak valid: 5.004 (paling banyak dua angka di belakang koma)"},
      {"5 MB contact name", scenario_with("Pelanggan Dua", std::string(5 << 20, 'x')),
       "Baris 7: Teks name terlalu panjang (paling banyak 1.000 karakter)"},
      {"overlong account name", scenario_with("Nama Lain", std::string(1001, 'x')),
       "Baris 21: Teks account_name terlalu panjang (paling banyak 1.000 karakter)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = b.app.call("import_sample_json", {{"jsonContent", c.text}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, c.error);
    EXPECT_EQ(b.app.fingerprint(), before);
  }
}

// One run, one time: every row the demo business or an import writes carries
// the time the run began, however long the run takes.
TEST(SampleData, EveryRowOfARunCarriesTheTimeItBegan) {
  // The clock moves on by 1 ms at each reading, so code that read it again for a later row would
  // write a second, different time. The lambda shares ownership of the counter, which stays valid
  // for as long as the clock holds the lambda.
  auto tick = std::make_shared<TimePoint>(parse_utc("2026-03-05T08:00:00"));
  TestApp app(Clock([tick] { return *tick += std::chrono::milliseconds(1); }));
  app.create_org();
  const char* kStamped[] = {"contacts", "products", "journal_entries", "invoices", "bills", "bank_accounts",
                            "bank_transactions", "notifications"};
  // UNION drops duplicates, so the count is the number of distinct times across all these tables.
  // An empty table adds nothing, and listing journal_entries twice does no harm.
  auto stamps = [&] {
    std::string rows = "SELECT created_at FROM journal_entries UNION SELECT updated_at FROM journal_entries";
    for (const char* table : kStamped) rows += std::string(" UNION SELECT created_at FROM ") + table;
    return app.count("SELECT COUNT(*) FROM (" + rows + ")");
  };
  ASSERT_EQ(app.ok("seed_sample_data"), kSeeded);
  EXPECT_EQ(stamps(), 1);
  ASSERT_TRUE(app.call("import_sample_json", {{"jsonContent", kScenario}}).ok);
  // Still 1 because the import replaced the demo rows. Any that were left would add the time of
  // the first run and give 2.
  EXPECT_EQ(stamps(), 1);
}

// Gives each scenario fresh books, so accounts created by one cannot hide those another needs.
TEST(ImportSampleJson, LoadsEachEmbeddedScenarioIntoBooksThatAddUp) {
  struct Case {
    const char* id;
    const char* reply;
    std::vector<std::string> created;  // accounts the default chart lacks
  };
  const std::vector<Case> cases{
      {"toko-perdagangan",
       "Berhasil import data sampel: 9 kontak, 7 produk, 192 jurnal, 28 faktur, 13 tagihan, 60 transaksi bank.",
       {"1-2100|Rekening Tabungan"}},
      {"restoran-kuliner",
       "Berhasil import data sampel: 9 kontak, 8 produk, 193 jurnal, 25 faktur, 20 tagihan, 64 transaksi bank.", {}},
      {"jasa-konsultan",
       "Berhasil import data sampel: 9 kontak, 6 produk, 160 jurnal, 37 faktur, 21 tagihan, 87 transaksi bank.", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Books b;
    // Read before the import, so the accounts the import adds can be told from the default chart
    // afterwards.
    const auto chart = b.app.texts("SELECT code FROM accounts ORDER BY code");
    const std::string text = testing::read_sample_scenario(c.id);
    // Stops here if the scenario was read empty or cut short, before the checks below fail for a
    // less obvious reason.
    ASSERT_GT(text.size(), 42000u);
    EXPECT_EQ(b.app.ok("import_sample_json", {{"jsonContent", text}}), c.reply);

    // Starting with an empty string lets each code be added with a leading comma and keeps the SQL
    // list valid even for an empty chart.
    std::string known = "''";
    for (const auto& code : chart) known += ", '" + code + "'";
    EXPECT_EQ(b.app.texts("SELECT code || '|' || name FROM accounts WHERE code NOT IN (" + known + ") ORDER BY code"),
              c.created);
    // No two accounts may share a name, so an account created by the import must not repeat one of
    // the chart's.
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM (SELECT name FROM accounts GROUP BY name HAVING COUNT(*) > 1)"), 0);
    // Balanced books, and every document total the sum of its line amounts.
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM (SELECT journal_entry_id FROM journal_lines GROUP BY "
                          "journal_entry_id HAVING ABS(SUM(debit_amount) - SUM(credit_amount)) > 0.001)"),
              0);
    // The singular word builds the table names and the key column: invoice gives invoices,
    // invoice_lines and invoice_id.
    for (const std::string doc : {"invoice", "bill"}) {
      EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM " + doc + "s d WHERE total_amount <= 0 OR ABS(total_amount - "
                            "(SELECT SUM(amount) FROM " + doc + "_lines l WHERE l." + doc + "_id = d.id)) > 0.001"),
                0);
    }
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE date < '2025-08-01' OR date > '2026-07-28'"), 0);

    // Cash, bank and stock never below zero, entry after entry.
    for (const char* code : {"1-1000", "1-2000", "1-4000"}) {
      // Ordering the window by entry number alone makes SQLite add all lines of one entry
      // together, since rows with equal order values are peers. The running sum is thus the
      // balance after a complete entry and does not depend on the order of its lines. The margin
      // of 0.001 absorbs rounding of doubles.
      EXPECT_EQ(b.app.count(std::string("SELECT COUNT(*) FROM (SELECT SUM(l.debit_amount - l.credit_amount) OVER "
                                        "(ORDER BY e.entry_number) AS running FROM journal_lines l JOIN "
                                        "journal_entries e ON e.id = l.journal_entry_id JOIN accounts a ON a.id = "
                                        "l.account_id WHERE a.code = '") +
                            code + "') WHERE running < -0.001"),
                0)
          << code;
    }

    // The balance sheet, the trial balance and the products screen agree:
    // receivables and payables are the open documents, and the stock on
    // hand at its average cost is the inventory account.
    const Json sheet = b.app.ok("generate_balance_sheet", {{"organizationId", b.org}, {"asOfDate", "2026-07-31"}});
    // Looking up a code the sheet does not list gives 0, which is the right balance for the
    // comparisons below.
    std::map<std::string, double> balance;
    for (const char* side : {"asset_lines", "liability_lines", "equity_lines"}) {
      for (const auto& line : sheet[side]) balance[line["account_code"].get<std::string>()] = line["balance"].get<double>();
    }
    for (const char* code : {"1-1000", "1-2000"}) EXPECT_GT(balance[code], 0) << code;
    // Counts unpaid documents at their full total, so it matches the ledger as long as none is
    // part settled. No open documents gives 0 through COALESCE, and a query that fails gives -1,
    // which is too far from 0 to pass.
    auto open = [&](const std::string& table) {
      auto db = b.app.db().lock();
      auto stmt = db->conn().query("SELECT COALESCE(SUM(total_amount), 0) FROM " + table + " WHERE status <> 'paid'");
      return stmt && *stmt->step() ? stmt->real_or_zero(0) : -1.0;
    };
    EXPECT_NEAR(balance["1-3000"], open("invoices"), 0.01);
    // The sheet shows payables as a positive amount, unlike balances() above, so no sign has to be
    // turned.
    EXPECT_NEAR(balance["2-1000"], open("bills"), 0.01);
    const Json products = b.app.ok("get_product_summary", {{"organizationId", b.org}});
    EXPECT_NEAR(products["total_inventory_value"].get<double>(), balance["1-4000"], 0.01);
    EXPECT_NEAR(sheet["total_assets"].get<double>(),
                sheet["total_liabilities"].get<double>() + sheet["total_equity"].get<double>(), 0.01);
    // The range covers all the entry dates checked above, so movements in the period equal the
    // closing balances and can be held against the sheet.
    const Json trial = b.app.ok("generate_trial_balance",
                                {{"organizationId", b.org}, {"startDate", "2025-08-01"}, {"endDate", "2026-07-31"}});
    EXPECT_NEAR(trial["total_debit"].get<double>(), trial["total_credit"].get<double>(), 0.01);
    // Nets the two columns into debit minus credit, the sign the sheet uses for assets. An account
    // absent from the trial balance counts as 0.
    const auto tb_line = [&](const std::string& code) {
      for (const auto& line : trial["lines"])
        if (line["account_code"] == code) return line["debit_balance"].get<double>() - line["credit_balance"].get<double>();
      return 0.0;
    };
    EXPECT_NEAR(tb_line("1-4000"), balance["1-4000"], 0.01);
    EXPECT_NEAR(tb_line("1-2000"), balance["1-2000"], 0.01);

    // The statement lines are the bank account's own movements.
    const auto bank = b.app.ok("list_bank_accounts", {{"organizationId", b.org}});
    // Exactly one account is expected, and the check has to stop the test because bank[0] is read
    // next.
    ASSERT_EQ(bank.size(), 1u);
    const Json summary = b.app.ok("get_reconciliation_summary", {{"bankAccountId", bank[0]["id"]}});
    // Ties the imported bank lines, with their signs, to the ledger: their sum must be the balance
    // of 1-2000. A type read in the wrong direction would put it out by twice the amount.
    EXPECT_NEAR(summary["statement_balance"].get<double>(), balance["1-2000"], 0.01);
    EXPECT_NEAR(summary["difference"].get<double>(), 0, 0.01);
  }
}

}  // namespace
}  // namespace bukira
