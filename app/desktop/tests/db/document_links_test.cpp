// A book whose sample documents an earlier version stored without their
// entries and payments gets them at its next start, where its entries name
// them, and nothing where they do not.
#include "db/document_links.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/document_figures.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::shown_documents;
using testing::TestApp;

// Both the book's first opening and its next start run at this clock, months after kRun, so a row
// stamped with the start's own time would stand out from the imported ones.
const TimePoint kNow = parse_utc("2026-09-01T08:00:00");
// The one time stamp of the earlier import's run.
const std::string kRun = "2026-01-10T09:00:00.5+00:00";

// One side of a journal entry's posting. The code must be a key of OldBook::account, and the lines
// in these tests fill one of debit and credit and leave the other 0.
struct Line {
  const char* code;
  double debit;
  double credit;
};

// Rows written as the earlier import wrote them: entries without a source,
// documents without their entry, no payment rows, one time stamp.
struct OldBook {
  // The order of these members matters: customer and supplier are written to the database while
  // the book is still being built, through sql(), so app and org must come before them. The two
  // counters are set only afterwards, which is why contact() builds its id from the name and not
  // from a counter.
  TestApp app{kNow};
  std::string org = app.create_org();
  std::map<std::string, std::string> account;
  std::string customer = contact("Pelanggan", "customer");
  std::string supplier = contact("Pemasok", "supplier");
  int entries = 0;
  int rows = 0;

  // Account ids are made by the app, so entry() can find them only through this map from code to
  // id, filled before any entry is written.
  OldBook() {
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}}))
      account[a["code"].get<std::string>()] = a["id"].get<std::string>();
  }

  // The lock is held for one statement only. ASSERT_TRUE leaves just this function, so after a
  // failed statement the test is marked failed but the caller runs on.
  void sql(const std::string& statement) {
    auto db = app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(statement)) << statement;
  }
  std::string quoted(const std::string& text) { return "'" + text + "'"; }

  std::string contact(const std::string& name, const std::string& type) {
    const std::string id = "c-" + name;
    sql("INSERT INTO contacts (id, organization_id, name, contact_type, email, created_at, updated_at) VALUES (" +
        quoted(id) + ", " + quoted(org) + ", " + quoted(name) + ", " + quoted(type) + ", '', " + quoted(kRun) +
        ", " + quoted(kRun) + ")");
    return id;
  }

  // The source goes into the statement as it stands: a caller passes bare NULL, or a literal with
  // its own quotes such as "'manual'". The time stamp and date default to those of the import's
  // run.
  std::string entry(const std::string& description, const std::vector<Line>& lines, const char* source = "NULL",
                    const std::string& created = kRun, const std::string& date = "2026-01-05") {
    const std::string id = "e-" + std::to_string(++entries);
    sql("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, source_type, "
        "source_id, is_posted, created_at, updated_at) VALUES (" +
        quoted(id) + ", " + quoted(org) + ", " + std::to_string(entries) + ", " + quoted(date) + ", " +
        quoted(description) + ", " + source + ", NULL, 1, " + quoted(created) + ", " + quoted(created) + ")");
    for (const auto& line : lines) {
      // An account code missing from the chart makes at() throw here, so no line is written
      // against a wrong account.
      sql("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount, description) "
          "VALUES (" +
          quoted("l-" + std::to_string(++rows)) + ", " + quoted(id) + ", " + quoted(account.at(line.code)) + ", " +
          std::to_string(line.debit) + ", " + std::to_string(line.credit) + ", '')");
    }
    return id;
  }

  std::string document(const std::string& kind, const std::string& number, double total, const std::string& status,
                       const std::string& created = kRun) {
    // The counter, shared with the journal lines, keeps ids apart when two documents carry one
    // number: written first in a book, two BILL-0001 become d-BILL-0001-1 and d-BILL-0001-2.
    const std::string id = "d-" + number + "-" + std::to_string(++rows);
    const bool invoice = kind == "invoice";
    sql(std::string("INSERT INTO ") + (invoice ? "invoices (id, organization_id, invoice_number" :
                                                 "bills (id, organization_id, bill_number") +
        ", contact_id, date, due_date, status, total_amount, journal_entry_id, notes, created_at, updated_at) VALUES "
        "(" + quoted(id) + ", " + quoted(org) + ", " + quoted(number) + ", " + quoted(invoice ? customer : supplier) +
        ", '2026-01-05', '2026-02-04', " + quoted(status) + ", " + std::to_string(total) + ", NULL, '', " +
        quoted(created) + ", " + quoted(created) + ")");
    return id;
  }

  // An invoice with its entry, and its settlement through the bank when paid.
  std::string invoice(const std::string& number, double total, bool paid) {
    const std::string id = document("invoice", number, total, paid ? "paid" : "unpaid");
    // For 500000 paid, this entry debits 1-3000 and the next credits it by the same 500000, so the
    // account returns to zero. Only the descriptions tie the two entries to the invoice.
    entry("Faktur " + number, {{"1-3000", total, 0}, {"4-1000", 0, total}});
    if (paid) entry("Pelunasan " + number, {{"1-2000", total, 0}, {"1-3000", 0, total}}, "NULL", kRun, "2026-01-20");
    return id;
  }
  std::string bill(const std::string& number, double total, bool paid) {
    const std::string id = document("bill", number, total, paid ? "paid" : "unpaid");
    // The mirror of invoice(): 2-1000 is credited here and debited again by the settlement, dated
    // five days after an invoice's so that the expected payment lines differ.
    entry("Pembelian " + number, {{"5-2000", total, 0}, {"2-1000", 0, total}});
    if (paid) entry("Pelunasan " + number, {{"2-1000", total, 0}, {"1-2000", 0, total}}, "NULL", kRun, "2026-01-25");
    return id;
  }

  // The void as the earlier version made it: the entry reversed, its document untouched.
  void void_entry(const std::string& id) { app.ok("delete_journal_entry", {{"journalEntryId", id}}); }
  std::string entry_named(const std::string& description) {
    // The description must match exactly and belong to one entry, since the first row is taken
    // without an order; at(0) throws when there is none.
    return app.texts("SELECT id FROM journal_entries WHERE description = " + quoted(description)).at(0);
  }
};

// The book's next start, as a second process opening its folder.
TestApp next_start(OldBook& book) { return TestApp(TestApp::ExistingFolder{book.app.dir()}, kNow); }

TEST(DocumentLinks, ABookOfTheEarlierImportGetsItsLinksAndPaymentsAtItsNextStart) {
  OldBook old;
  // This entry names no document, so it must stay without a source; the list of source types below
  // has no place for it.
  old.entry("Modal awal", {{"1-2000", 5000000, 0}, {"3-1000", 0, 5000000}});
  old.invoice("INV-0001", 500000, true);
  old.invoice("INV-0002", 300000, false);
  old.invoice("INV-0003", 200000, false);
  old.bill("BILL-0001", 400000, true);
  old.bill("BILL-0002", 100000, true);
  // Voided before the upgrade: the open invoice's own entry (the fault), and
  // a bill's settlement, which leaves the bill owing.
  old.void_entry(old.entry_named("Faktur INV-0003"));
  old.void_entry(old.entry_named("Pelunasan BILL-0002"));
  // Shows that the links are really absent beforehand, so that what follows is the work of the
  // next start.
  ASSERT_EQ(old.app.count("SELECT COUNT(*) FROM invoices WHERE journal_entry_id IS NOT NULL"), 0);

  TestApp app = next_start(old);
  EXPECT_EQ(shown_documents(app, old.org, "invoice"),
            (std::vector<std::string>{"INV-0001 paid rest 0 | Faktur INV-0001 | paid by Pelunasan INV-0001 "
                                      "500000.0 2026-01-20",
                                      "INV-0002 unpaid rest 300000 | Faktur INV-0002",
                                      "INV-0003 voided rest 0 | [BATAL] Faktur INV-0003"}));
  // BILL-0002 was stored as paid, but its settlement is voided, so it comes back as unpaid with
  // the full 100000 owing, while the voided payment is still listed.
  EXPECT_EQ(shown_documents(app, old.org, "bill"),
            (std::vector<std::string>{"BILL-0001 paid rest 0 | Pembelian BILL-0001 | paid by Pelunasan BILL-0001 "
                                      "400000.0 2026-01-25",
                                      "BILL-0002 unpaid rest 100000 | Pembelian BILL-0002 | paid by [BATAL] "
                                      "Pelunasan BILL-0002 100000.0 2026-01-25"}));
  for (const char* kind : {"invoice", "bill"}) {
    EXPECT_EQ(testing::document_figures(app, old.org, kind), testing::agreed_figures(app, old.org, kind)) << kind;
  }
  // Each entry names its document back, as the payment flow's and the
  // document's own entries do.
  EXPECT_EQ(app.texts("SELECT source_type FROM journal_entries WHERE source_id IS NOT NULL AND source_type <> "
                      "'reversal' ORDER BY description"),
            (std::vector<std::string>{"invoice", "invoice", "payment", "payment", "bill", "bill", "voided", "voided"}));
  // Only INV-0001 is a paid invoice, hence one row, and it carries the time of the import's run
  // and not that of this start.
  EXPECT_EQ(app.texts("SELECT created_at FROM invoice_payments"), std::vector<std::string>{kRun});

  // The voids now reach the documents.
  auto refused = app.call("delete_journal_entry", {{"journalEntryId", old.entry_named("Faktur INV-0001")}});
  // The refusal depends on the payment row the start has just added.
  EXPECT_EQ(refused.text,
            "Faktur INV-0001 masih memiliki pembayaran. Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu "
            "batalkan jurnal faktur ini.");
  const Json voided = app.ok("delete_journal_entry", {{"journalEntryId", old.entry_named("Faktur INV-0002")}});
  // INV-0002 has no payment, so its void goes through, and the answer names the kind of document
  // it reached.
  EXPECT_EQ(voided["document_type"], "invoice");

  // A later start finds nothing more to do.
  const std::string settled = app.fingerprint();
  // The fingerprint was taken after the void of INV-0002, so this start must leave that result
  // alone as well as the links.
  TestApp again = next_start(old);
  EXPECT_EQ(again.fingerprint(), settled);
}

// What the step leaves alone: entries that do not name one document of
// their run, and settlements that are not one whole payment.
TEST(DocumentLinks, WhereNoEntryNamesItsDocumentNothingIsGuessed) {
  // The writer is a plain function pointer, so its lambda captures nothing and works only on the
  // book it is given. The two lists are complete: an empty one means the book has no document of
  // that kind.
  struct Case {
    const char* name;
    void (*write)(OldBook&);
    std::vector<std::string> invoices;
    std::vector<std::string> bills;
  };
  const std::vector<Case> cases{
      {"an entry the user typed under the invoice's name",
       [](OldBook& b) {
         b.document("invoice", "INV-0001", 500000, "unpaid");
         // Apart from its source, 'manual' in place of NULL, this is the entry invoice() would
         // write. Unlinked, the invoice is shown without an entry after its rest.
         b.entry("Faktur INV-0001", {{"1-3000", 500000, 0}, {"4-1000", 0, 500000}}, "'manual'");
       },
       {"INV-0001 unpaid rest 500000"},
       {}},
      {"an entry of another run",
       [](OldBook& b) {
         b.document("invoice", "INV-0001", 500000, "unpaid");
         // Only the time stamp differs from the invoice's, and that is enough to keep them apart.
         b.entry("Faktur INV-0001", {{"1-3000", 500000, 0}, {"4-1000", 0, 500000}}, "NULL",
                 "2026-01-11T10:00:00+00:00");
       },
       {"INV-0001 unpaid rest 500000"},
       {}},
      {"two bills under one number",
       [](OldBook& b) {
         b.document("bill", "BILL-0001", 100000, "unpaid");
         b.document("bill", "BILL-0001", 200000, "unpaid");
         // The amount fits the first bill alone, yet neither is linked, because the number names
         // both.
         b.entry("Pembelian BILL-0001", {{"5-2000", 100000, 0}, {"2-1000", 0, 100000}});
       },
       {},
       {"BILL-0001 unpaid rest 100000", "BILL-0001 unpaid rest 200000"}},
      {"two settlements of one invoice",
       [](OldBook& b) {
         b.invoice("INV-0001", 500000, true);
         // invoice() has already written a settlement with this description and amount through
         // 1-2000. With two to choose from no payment is recorded, while the invoice's own entry
         // is still linked and its status stays paid.
         b.entry("Pelunasan INV-0001", {{"1-1000", 500000, 0}, {"1-3000", 0, 500000}});
       },
       {"INV-0001 paid rest 0 | Faktur INV-0001"},
       {}},
      {"a settlement of another amount",
       [](OldBook& b) {
         b.invoice("INV-0001", 500000, false);
         // 450000 against 500000 is not taken as a part payment: the rest stays at the full
         // 500000.
         b.entry("Pelunasan INV-0001", {{"1-1000", 450000, 0}, {"1-3000", 0, 450000}});
       },
       {"INV-0001 unpaid rest 500000 | Faktur INV-0001"},
       {}},
      {"a settlement that is not the document's",
       [](OldBook& b) {
         b.bill("BILL-0001", 100000, false);
         // Name and amount fit, but the debit goes to 5-1000 and not to 2-1000, the account the
         // bill's own entry credited.
         b.entry("Pelunasan BILL-0001", {{"5-1000", 100000, 0}, {"1-2000", 0, 100000}});
       },
       {},
       {"BILL-0001 unpaid rest 100000 | Pembelian BILL-0001"}},
      {"a voided entry of a document whose payment counts",
       [](OldBook& b) {
         b.invoice("INV-0001", 500000, true);
         // Unlike the unpaid INV-0003 above, this invoice has a settlement that still stands. The
         // payment is linked, but the voided entry is not, and the invoice stays paid.
         b.void_entry(b.entry_named("Faktur INV-0001"));
       },
       {"INV-0001 paid rest 0 | paid by Pelunasan INV-0001 500000.0 2026-01-20"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh book for each case, so the counters and rows of one cannot reach the next.
    OldBook old;
    c.write(old);
    TestApp app = next_start(old);
    EXPECT_EQ(shown_documents(app, old.org, "invoice"), c.invoices);
    EXPECT_EQ(shown_documents(app, old.org, "bill"), c.bills);
  }
}

// The step alone, on the open connection: run twice, it writes once.
TEST(DocumentLinks, ASecondRunChangesNothing) {
  OldBook old;
  // The paid invoice gives the step both an entry and a payment to link, the open bill an entry
  // alone.
  old.invoice("INV-0001", 500000, true);
  old.bill("BILL-0001", 400000, false);
  {
    // The book was opened before these rows existed, so this call is the first to see them. The
    // braces give the lock back before the book is read below.
    auto db = old.app.db().lock();
    ASSERT_TRUE(db::link_named_documents(db->conn()));
  }
  const std::string linked = old.app.fingerprint();
  // Without this check, two runs that both did nothing would pass as well.
  ASSERT_EQ(old.app.count("SELECT COUNT(*) FROM invoice_payments"), 1);
  {
    auto db = old.app.db().lock();
    // Finding nothing left to link still counts as success.
    ASSERT_TRUE(db::link_named_documents(db->conn()));
  }
  EXPECT_EQ(old.app.fingerprint(), linked);
}

}  // namespace
}  // namespace bukira
