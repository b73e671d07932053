// The invoices and bills of the demo business and of every sample scenario
// are documents like any other: each names its entry, its payments are
// payment rows with entries of their own, so the dashboard, the open
// documents and the ledger agree, and a void of their entries reaches them.
// Their products' stock is their inventory account.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/document_figures.h"
#include "support/report_files.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

// A sample book: the demo business, or one of the embedded scenarios loaded
// into a fresh organisation. The clock stands after every due date, so each
// open invoice is reminded as overdue.
struct SampleBook {
  std::string name;
  std::function<void(TestApp&)> load;
};

const std::vector<SampleBook> kBooks{
    {"demo business", [](TestApp& app) { app.ok("seed_sample_data"); }},
    {"toko-perdagangan",
     [](TestApp& app) { app.ok("import_sample_json", {{"jsonContent", testing::read_sample_scenario("toko-perdagangan")}}); }},
    {"restoran-kuliner",
     [](TestApp& app) { app.ok("import_sample_json", {{"jsonContent", testing::read_sample_scenario("restoran-kuliner")}}); }},
    {"jasa-konsultan",
     [](TestApp& app) { app.ok("import_sample_json", {{"jsonContent", testing::read_sample_scenario("jasa-konsultan")}}); }},
};

// What tells invoices from bills in these checks.
struct Kind {
  std::string name;           // "invoice"
  const char* refusal_start;  // of the void of a paid document's entry, before the number
  const char* refusal_end;
  const char* voided;  // a payment on a voided document
};

const std::vector<Kind> kKinds{
    {"invoice", "Faktur ",
     " masih memiliki pembayaran. Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu batalkan jurnal "
     "faktur ini.",
     "Faktur sudah dibatalkan, tidak bisa dibayar."},
    {"bill", "Tagihan ",
     " masih memiliki pembayaran. Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu batalkan jurnal "
     "tagihan ini.",
     "Tagihan sudah dibatalkan, tidak bisa dibayar."},
};

struct Loaded {
  TestApp app{parse_utc("2026-09-01T08:00:00")};
  std::string org = app.create_org();

  explicit Loaded(const SampleBook& book) { book.load(app); }

  Json documents(const Kind& kind) { return app.ok("list_" + kind.name + "s", {{"organizationId", org}}); }
  std::string number(const Kind& kind, const Json& document) {
    return document[kind.name + "_number"].get<std::string>();
  }

  std::string figures(const Kind& kind) { return testing::document_figures(app, org, kind.name); }
  std::string agreed(const Kind& kind) { return testing::agreed_figures(app, org, kind.name); }

  // The document of the kind with the highest number among those with
  // payments that count, or among those without.
  Json last_with(const Kind& kind, bool payments) {
    Json found;
    for (const auto& document : documents(kind)) {
      const Json detail = app.ok("get_" + kind.name + "_detail", {{kind.name + "Id", document["id"]}});
      if (detail["payments"].empty() == payments) continue;
      if (found.is_null() || number(kind, document) > number(kind, found)) found = document;
    }
    if (found.is_null()) ADD_FAILURE() << "no " << kind.name << (payments ? " with" : " without") << " payments";
    return found;
  }

  testing::CallOutcome void_entry(const Json& document) {
    return app.call("delete_journal_entry", {{"journalEntryId", document["journal_entry_id"]}});
  }

  bool reminded(const std::string& number) {
    for (const auto& notification : app.ok("get_notifications", {{"organizationId", org}})) {
      if (notification["message"].get<std::string>().rfind(number + " ", 0) == 0) return true;
    }
    return false;
  }
};

// Sen as a whole number, so that figures compare to the sen exactly.
int64_t sen(double value) { return std::llround(value * 100); }

// The fault this pins: the demo business held 17.750.000 of inventory in its
// ledger and 13.900.000 in its products.
TEST(SampleDocuments, EveryBookAgreesWithItsLedger) {
  for (const auto& book : kBooks) {
    SCOPED_TRACE(book.name);
    Loaded b(book);
    // Its stock, each product's quantity at its average cost, is the
    // inventory account, on the products screen too.
    int64_t stock = 0;
    for (const auto& product : b.app.ok("list_products", {{"organizationId", b.org}})) {
      stock += sen(product["quantity_on_hand"].get<double>() * product["average_cost"].get<double>());
    }
    const auto inventory = b.app.texts("SELECT COALESCE(SUM(l.debit_amount - l.credit_amount), 0) FROM journal_lines l "
                                       "JOIN accounts a ON a.id = l.account_id WHERE a.code = '1-4000'");
    EXPECT_EQ(sen(std::stod(inventory.at(0))), stock);
    EXPECT_EQ(sen(b.app.ok("get_product_summary", {{"organizationId", b.org}})["total_inventory_value"].get<double>()),
              stock);
    // Everything it posts is whole sen.
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines WHERE ABS(ROUND(debit_amount * 100) - debit_amount * "
                          "100) > 1e-6 OR ABS(ROUND(credit_amount * 100) - credit_amount * 100) > 1e-6"),
              0);
    for (const auto& kind : kKinds) {
      SCOPED_TRACE(kind.name);
      EXPECT_EQ(b.figures(kind), b.agreed(kind));
      // Each document names its entry, and that entry names it back.
      const std::string table = kind.name + "s";
      EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM " + table + " d WHERE NOT EXISTS (SELECT 1 FROM journal_entries e "
                            "WHERE e.id = d.journal_entry_id AND e.source_type = '" + kind.name +
                            "' AND e.source_id = d.id)"),
                0);
      // Each payment row has an entry of its own, of the payment flow.
      EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM " + kind.name + "_payments p WHERE NOT EXISTS (SELECT 1 FROM "
                            "journal_entries e WHERE e.id = p.journal_entry_id AND e.source_type = 'payment' AND "
                            "e.source_id = p." + kind.name + "_id)"),
                0);
      EXPECT_EQ(b.app.count("SELECT COUNT(DISTINCT journal_entry_id) FROM " + kind.name + "_payments"),
                b.app.count("SELECT COUNT(*) FROM " + kind.name + "_payments"));
    }
  }
}

// A scenario's settlements are payment rows, one for each settlement its file
// books, the rest of its journals plain entries; the demo business's two
// part payments are rows too.
TEST(SampleDocuments, EverySettlementIsAPaymentRow) {
  for (const char* id : {"toko-perdagangan", "restoran-kuliner", "jasa-konsultan"}) {
    SCOPED_TRACE(id);
    const std::string text = testing::read_sample_scenario(id);
    const Json journals = command::parse_json(text)["journals"];
    int settlements = 0;
    for (const auto& journal : journals) {
      if (journal["description"].get<std::string>().rfind("Pelunasan ", 0) == 0) ++settlements;
    }
    ASSERT_GT(settlements, 0);
    TestApp app{parse_utc("2026-09-01T08:00:00")};
    app.create_org();
    app.ok("import_sample_json", {{"jsonContent", text}});
    EXPECT_EQ(app.count("SELECT (SELECT COUNT(*) FROM invoice_payments) + (SELECT COUNT(*) FROM bill_payments)"),
              settlements);
    EXPECT_EQ(app.count("SELECT COUNT(*) FROM journal_entries"), static_cast<int64_t>(journals.size()));
    // Every document the file calls paid is paid; every other one owes its total.
    EXPECT_EQ(app.count("SELECT COUNT(*) FROM invoices WHERE status = 'paid' AND id NOT IN (SELECT invoice_id FROM "
                        "invoice_payments)"),
              0);
  }

  TestApp app{parse_utc("2026-09-01T08:00:00")};
  app.create_org();
  app.ok("seed_sample_data");
  EXPECT_EQ(app.texts("SELECT p.invoice_id || '|' || p.amount || '|' || e.description FROM invoice_payments p JOIN "
                      "journal_entries e ON e.id = p.journal_entry_id"),
            std::vector<std::string>{"seed-inv-01|3000000.0|Terima sebagian INV-2025-001 (Rp 3000000)"});
  EXPECT_EQ(app.texts("SELECT p.bill_id || '|' || p.amount || '|' || e.description FROM bill_payments p JOIN "
                      "journal_entries e ON e.id = p.journal_entry_id"),
            std::vector<std::string>{"seed-bill-02|5000000.0|Bayar sebagian BILL-2025-002 (Rp 5000000)"});
}

// A file's journal is a document's entry when it bears the document's name,
// and its payment when it bears its settlement's; anything else is a plain
// entry, which moves no receivable or payable.
const char* kNamedJournals = R"({
  "meta": {"name": "Uji", "industry": "dagang", "period_start": "2026-01-01", "period_end": "2026-01-31",
           "description": "Skenario uji"},
  "contacts": [
    {"id": "C1", "name": "Pelanggan", "type": "customer", "phone": "0812", "address": "Jl. Satu"},
    {"id": "S1", "name": "Pemasok", "type": "supplier", "phone": "0813", "address": "Jl. Dua"}
  ],
  "products": [],
  "journals": [
    {"id": "J1", "date": "2026-01-02", "description": "Faktur INV-0001", "lines": [
      {"account": "1-3000", "debit": 100000, "credit": 0}, {"account": "4-1000", "debit": 0, "credit": 100000}]},
    {"id": "J2", "date": "2026-01-03", "description": "Faktur INV-0002", "lines": [
      {"account": "1-3000", "debit": 70000, "credit": 0}, {"account": "4-1000", "debit": 0, "credit": 70000}]},
    {"id": "J3", "date": "2026-01-04", "description": "Pembelian BILL-0001", "lines": [
      {"account": "5-2000", "debit": 40000, "credit": 0}, {"account": "1-1000", "debit": 0, "credit": 40000}]},
    {"id": "J4", "date": "2026-01-05", "description": "Pembelian BILL-0002", "lines": [
      {"account": "5-2000", "debit": 60000, "credit": 0}, {"account": "2-1000", "debit": 0, "credit": 60000}]},
    {"id": "J5", "date": "2026-01-10", "description": "Pelunasan INV-0001", "lines": [
      {"account": "1-2000", "debit": 100000, "credit": 0}, {"account": "1-3000", "debit": 0, "credit": 100000}]},
    {"id": "J6", "date": "2026-01-11", "description": "Pelunasan INV-0002", "lines": [
      {"account": "1-1000", "debit": 30000, "credit": 0}, {"account": "1-3000", "debit": 0, "credit": 30000}]},
    {"id": "J7", "date": "2026-01-13", "description": "Pelunasan BILL-0002", "lines": [
      {"account": "2-1000", "debit": 60000, "credit": 0}, {"account": "1-2000", "debit": 0, "credit": 60000}]},
    {"id": "J8", "date": "2026-01-16", "description": "Faktur INV-0009", "lines": [
      {"account": "1-1000", "debit": 1, "credit": 0}, {"account": "4-1000", "debit": 0, "credit": 1}]}
  ],
  "invoices": [
    {"id": "I1", "date": "2026-01-02", "due_date": "2026-02-01", "contact_id": "C1", "status": "paid",
     "items": [{"qty": 1, "price": 100000}]},
    {"id": "I2", "date": "2026-01-03", "due_date": "2026-02-02", "contact_id": "C1", "status": "partial",
     "items": [{"qty": 1, "price": 70000}]}
  ],
  "bills": [
    {"id": "B1", "date": "2026-01-04", "due_date": "2026-01-04", "contact_id": "S1", "status": "paid",
     "items": [{"qty": 1, "price": 40000}]},
    {"id": "B2", "date": "2026-01-05", "due_date": "2026-02-04", "contact_id": "S1", "status": "paid",
     "items": [{"qty": 1, "price": 60000}]}
  ],
  "bank_transactions": []
})";

TEST(SampleDocuments, AJournalNamingADocumentIsItsEntryOrItsPayment) {
  TestApp app{parse_utc("2026-02-10T08:00:00")};
  const std::string org = app.create_org();
  app.ok("import_sample_json", {{"jsonContent", kNamedJournals}});

  EXPECT_EQ(testing::shown_documents(app, org, "invoice"),
            (std::vector<std::string>{
                "INV-0001 paid rest 0 | Faktur INV-0001 | paid by Pelunasan INV-0001 100000.0 2026-01-10",
                "INV-0002 partial rest 40000 | Faktur INV-0002 | paid by Terima sebagian INV-0002 (Rp 30000) "
                "30000.0 2026-01-11"}));
  // A bill paid at once in cash keeps its status without a payment row.
  EXPECT_EQ(testing::shown_documents(app, org, "bill"),
            (std::vector<std::string>{
                "BILL-0001 paid rest 0 | Pembelian BILL-0001",
                "BILL-0002 paid rest 0 | Pembelian BILL-0002 | paid by Pelunasan BILL-0002 60000.0 2026-01-13"}));
  // The money moves through the account the file names, with the payment
  // flow's line texts; the file's other journals stand as they are, in file order.
  EXPECT_EQ(app.texts("SELECT a.code || ' ' || l.debit_amount || ' ' || l.credit_amount || ' ' || l.description FROM "
                      "journal_lines l JOIN accounts a ON a.id = l.account_id JOIN journal_entries e ON e.id = "
                      "l.journal_entry_id WHERE e.date = '2026-01-10' ORDER BY l.rowid"),
            (std::vector<std::string>{"1-2000 100000.0 0.0 Kas masuk INV-0001", "1-3000 0.0 100000.0 Pelunasan piutang INV-0001"}));
  EXPECT_EQ(app.texts("SELECT entry_number || ' ' || COALESCE(source_type, '-') || ' ' || description FROM "
                      "journal_entries ORDER BY entry_number"),
            (std::vector<std::string>{
                "1 invoice Faktur INV-0001", "2 invoice Faktur INV-0002", "3 bill Pembelian BILL-0001",
                "4 bill Pembelian BILL-0002", "5 payment Pelunasan INV-0001",
                "6 payment Terima sebagian INV-0002 (Rp 30000)", "7 payment Pelunasan BILL-0002",
                "8 - Faktur INV-0009"}));
}

// The fault this pins: on a loaded sample book the void of an open invoice's
// entry was accepted while the invoice stayed open and reminded, and a
// payment then drove its receivable below zero.
TEST(SampleDocuments, AVoidOfASampleDocumentsEntryReachesTheDocument) {
  for (const auto& book : kBooks) {
    SCOPED_TRACE(book.name);
    Loaded b(book);
    for (const auto& kind : kKinds) {
      SCOPED_TRACE(kind.name);
      // A document with payments that count keeps its entry.
      const Json paid = b.last_with(kind, true);
      auto refused = b.void_entry(paid);
      EXPECT_FALSE(refused.ok);
      EXPECT_EQ(refused.text, kind.refusal_start + b.number(kind, paid) + kind.refusal_end);

      // One without is voided with its entry: shown voided, reminded no more,
      // and no payment is taken on it.
      const Json open = b.last_with(kind, false);
      const std::string number = b.number(kind, open);
      EXPECT_EQ(b.reminded(number), kind.name == "invoice");
      auto voided = b.void_entry(open);
      ASSERT_TRUE(voided.ok) << voided.text;
      EXPECT_EQ(voided.json()["document_id"], open["id"]);
      for (const auto& document : b.documents(kind)) {
        if (document["id"] == open["id"]) {
          EXPECT_EQ(document["status"], "voided");
        }
      }
      EXPECT_FALSE(b.reminded(number));
      auto payment = b.app.call("record_" + kind.name + "_payment",
                                {{"input",
                                  {{kind.name + "_id", open["id"]},
                                   {"amount", open["total_amount"]},
                                   {"date", "2026-09-01"},
                                   {"organization_id", b.org}}}});
      EXPECT_FALSE(payment.ok);
      EXPECT_EQ(payment.text, kind.voided);
      EXPECT_EQ(b.figures(kind), b.agreed(kind));
    }
  }
}

}  // namespace
}  // namespace bukira
