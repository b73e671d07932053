// What voiding a journal entry takes with it. A payment's entry: the payment
// no longer counts and its document's status, rest and contact balance
// follow the payments left. A document's own entry: refused while payments
// of it count, else the document is voided. Afterwards the contact's
// balance, the document's rest and the ledger agree, here and on an
// installation that pulls the void.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/test_app.h"
#include "support/trade_books.h"
#include "support/two_installations.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;
using testing::TradeBooks;

// What tells an invoice's void from a bill's.
struct Kind {
  std::string name;  // "invoice" or "bill"
  const char* contact_type;
  const char* balance;  // the contact's field
  const char* ledger;   // the dashboard's figure
  const char* number;
  const char* refusal;  // of the document's own void while a payment counts
  const char* voided;   // a payment on the voided document
};

const std::vector<Kind> kKinds{
    {"invoice", "customer", "outstanding_receivable", "total_receivables", "INV-0001",
     "Faktur INV-0001 masih memiliki pembayaran. Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu "
     "batalkan jurnal faktur ini.",
     "Faktur sudah dibatalkan, tidak bisa dibayar."},
    {"bill", "supplier", "outstanding_payable", "total_payables", "BILL-0001",
     "Tagihan BILL-0001 masih memiliki pembayaran. Batalkan dulu jurnal pembayarannya di menu Jurnal Umum, lalu "
     "batalkan jurnal tagihan ini.",
     "Tagihan sudah dibatalkan, tidak bisa dibayar."},
};

std::string whole(const Json& value) {
  return std::to_string(static_cast<long long>(value.get<double>()));
}

// The document as each reader tells it, in one line: its status, what its
// detail shows paid and remaining, what its contact still owes or is owed,
// and the ledger's receivables or payables.
std::string standing(TestApp& app, const Kind& kind, const std::string& org, const std::string& id) {
  const Json detail = app.ok("get_" + kind.name + "_detail", {{kind.name + "Id", id}});
  const Json contacts = app.ok("list_contacts", {{"organizationId", org}});
  const Json metrics = app.ok("get_dashboard_metrics", {{"organizationId", org}});
  std::string contact = "?";
  for (const auto& c : contacts) {
    if (c["id"] == detail[kind.name]["contact_id"]) contact = whole(c[kind.balance]);
  }
  return detail[kind.name]["status"].get<std::string>() + " paid " + whole(detail["total_paid"]) + " rest " +
         whole(detail["remaining"]) + " contact " + contact + " ledger " + whole(metrics[kind.ledger]);
}

struct Trade {
  explicit Trade(TradeBooks& b, const Kind& kind) : b(b), kind(kind) {
    const auto contact = b.contact("Pak Budi", kind.contact_type);
    const Json lines = Json::array({TradeBooks::line("Jasa", 1, 1000000)});
    auto created = kind.name == "bill" ? b.bill(contact, lines, "expense") : b.invoice(contact, lines);
    EXPECT_TRUE(created.ok) << created.text;
    id = created.json()["id"].get<std::string>();
  }

  TradeBooks& b;
  const Kind& kind;
  std::string id;

  testing::CallOutcome pay(double amount) {
    return kind.name == "bill" ? b.pay_bill(id, amount) : b.pay_invoice(id, amount);
  }
  std::string own_entry() {
    return b.app.texts("SELECT journal_entry_id FROM " + kind.name + "s WHERE id = '" + id + "'").at(0);
  }
  std::vector<std::string> payment_entries() {
    return b.app.texts("SELECT id FROM journal_entries WHERE source_type = 'payment' AND source_id = '" + id +
                       "' ORDER BY entry_number");
  }
  testing::CallOutcome void_entry(const std::string& entry) {
    return b.app.call("delete_journal_entry", {{"journalEntryId", entry}});
  }
  std::string now() { return standing(b.app, kind, b.org, id); }
};

TEST(VoidingAnEntry, APaymentsVoidTakesThePaymentOutAndTheDocumentsOwnWaitsForItsPayments) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TradeBooks b;
    Trade t(b, kind);
    ASSERT_TRUE(t.pay(400000).ok);
    ASSERT_TRUE(t.pay(100000).ok);
    EXPECT_EQ(t.now(), "partial paid 500000 rest 500000 contact 500000 ledger 500000");

    // The payment of 400,000 is voided: the rest is back, and can be paid.
    const std::string first = t.payment_entries().at(0);
    auto voided = t.void_entry(first);
    ASSERT_TRUE(voided.ok) << voided.text;
    const auto reversal =
        b.app.texts("SELECT id FROM journal_entries WHERE source_type = 'reversal' AND source_id = '" + first + "'");
    EXPECT_EQ(voided.json(),
              Json({{"reversal_entry_id", reversal.at(0)}, {"document_type", kind.name}, {"document_id", t.id}}));
    EXPECT_EQ(t.now(), "partial paid 100000 rest 900000 contact 900000 ledger 900000");
    EXPECT_EQ(b.app.ok("get_" + kind.name + "_detail", {{kind.name + "Id", t.id}})["payments"].size(), 1u);
    EXPECT_EQ(t.pay(900000.02).text, "Jumlah bayar (Rp 900.000,02) melebihi sisa tagihan (Rp 900.000).");
    EXPECT_EQ(t.pay(900000).text, "\"paid\"");
    EXPECT_EQ(t.now(), "paid paid 1000000 rest 0 contact 0 ledger 0");

    // The document's own entry waits until no payment of it counts.
    const auto before = b.fingerprint();
    EXPECT_EQ(t.void_entry(t.own_entry()).text, kind.refusal);
    EXPECT_EQ(b.fingerprint(), before);
    for (const auto& entry : t.payment_entries()) {
      if (entry != first) {
        ASSERT_TRUE(t.void_entry(entry).ok);
      }
    }
    EXPECT_EQ(t.now(), "unpaid paid 0 rest 1000000 contact 1000000 ledger 1000000");

    voided = t.void_entry(t.own_entry());
    ASSERT_TRUE(voided.ok) << voided.text;
    EXPECT_EQ(voided.json()["document_type"], kind.name);
    EXPECT_EQ(voided.json()["document_id"], t.id);
    EXPECT_EQ(t.now(), "voided paid 0 rest 0 contact 0 ledger 0");
    EXPECT_EQ(b.app.ok("list_" + kind.name + "s", {{"organizationId", b.org}})[0]["status"], "voided");
    const auto settled = b.fingerprint();
    EXPECT_EQ(t.pay(1000).text, kind.voided);
    EXPECT_EQ(b.fingerprint(), settled);
  }
}

TEST(VoidingAnEntry, AManualEntryOrADocumentWithoutPaymentsNamesNoDocumentOrItself) {
  TradeBooks b;
  const auto supplier = b.contact("Pak Budi", "supplier");
  // A bill created paid posts cash at once and has no payment rows to wait for.
  const auto bill = b.bill(supplier, Json::array({TradeBooks::line("Sewa", 1, 250000)}), "expense", true).json();
  const auto entry = b.app.texts("SELECT journal_entry_id FROM bills").at(0);
  auto voided = b.app.call("delete_journal_entry", {{"journalEntryId", entry}});
  ASSERT_TRUE(voided.ok) << voided.text;
  EXPECT_EQ(voided.json()["document_id"], bill["id"]);
  const Json detail = b.app.ok("get_bill_detail", {{"billId", bill["id"]}});
  EXPECT_EQ(detail["bill"]["status"], "voided");
  EXPECT_EQ(detail["remaining"], 0.0);

  const Json manual = b.app.ok(
      "create_journal_entry",
      {{"input",
        {{"organization_id", b.org},
         {"date", "2025-03-10"},
         {"description", "Beli ATK"},
         {"lines",
          Json::array({{{"account_id", b.account("5-1003")}, {"debit_amount", 50}, {"credit_amount", 0}},
                       {{"account_id", b.account("1-1000")}, {"debit_amount", 0}, {"credit_amount", 50}}})}}}});
  voided = b.app.call("delete_journal_entry", {{"journalEntryId", manual["id"]}});
  ASSERT_TRUE(voided.ok) << voided.text;
  EXPECT_EQ(voided.json()["document_type"], nullptr);
  EXPECT_EQ(voided.json()["document_id"], nullptr);
}

// Every reader of open documents leaves a voided one out: the overdue and
// due-soon notifications, the closing checklist's counts and the bills
// awaiting an asset record.
TEST(VoidingAnEntry, AVoidedDocumentIsOpenNowhere) {
  TradeBooks b;
  const auto customer = b.contact("Bu Sari");
  const auto supplier = b.contact("Pak Budi", "supplier");
  const Json lines = Json::array({TradeBooks::line("Barang", 1, 300000)});
  ASSERT_TRUE(b.invoice(customer, lines).ok);
  ASSERT_TRUE(b.bill(supplier, lines, "fixed_asset").ok);
  auto open_everywhere = [&] {
    std::vector<std::string> seen;
    b.app.set_now(parse_utc("2025-04-20T08:00:00"));  // the invoice, due 9 April, is overdue
    for (const auto& n : b.app.ok("get_notifications", {{"organizationId", b.org}})) {
      seen.push_back(n["id"].get<std::string>());
    }
    b.app.set_now(parse_utc("2025-04-07T08:00:00"));  // the bill falls due within three days
    for (const auto& n : b.app.ok("get_notifications", {{"organizationId", b.org}})) {
      seen.push_back(n["id"].get<std::string>());
    }
    const Json period = {{"organizationId", b.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}};
    const Json checklist = b.app.ok("get_closing_checklist", period);
    for (const auto& item : checklist["items"]) {
      if (item["item_type"] != "balance" && item["item_type"] != "entries") {
        seen.push_back(item["description"].get<std::string>());
      }
    }
    for (const auto& row : b.app.ok("list_bills_needing_amortization", period)) {
      seen.push_back(row["bill_number"].get<std::string>());
    }
    return seen;
  };
  const auto open = open_everywhere();
  for (const std::string expected :
       {"overdue-INV-0001", "due-BILL-0001", "1 faktur belum dilunasi", "1 tagihan belum dibayar", "BILL-0001"}) {
    EXPECT_NE(std::find(open.begin(), open.end(), expected), open.end()) << expected;
  }

  for (const char* table : {"invoices", "bills"}) {
    const auto entry = b.app.texts(std::string("SELECT journal_entry_id FROM ") + table).at(0);
    ASSERT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", entry}}).ok);
  }
  const auto voided = open_everywhere();
  for (const std::string gone :
       {"overdue-INV-0001", "due-BILL-0001", "1 faktur belum dilunasi", "1 tagihan belum dibayar", "BILL-0001"}) {
    EXPECT_EQ(std::find(voided.begin(), voided.end(), gone), voided.end()) << gone;
  }
}

// A void made on one installation reaches another as the voided entry, its
// reversal and the document's record, as the page queues them; there the
// document follows as it did here. Records of the entry and the document
// made before the void, arriving later, take nothing back.
TEST(VoidingAnEntry, APulledVoidTakesTheDocumentWithItThere) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    testing::TwoInstallations two;
    Trade t(two.here, kind);
    ASSERT_TRUE(t.pay(400000).ok);
    ASSERT_EQ(two.pull(two.everything())["errors"], Json::array());
    const std::string payment = t.payment_entries().at(0);
    const Json before_void = two.everything();

    // What the page queues after a void.
    auto queued_after = [&](const Json& reply) {
      return Json::array({two.here.app.ok("get_journal_sync_payload", {{"journalEntryId", reply["voided"]}}),
                          two.here.app.ok("get_journal_sync_payload", {{"journalEntryId", reply["reversal_entry_id"]}}),
                          two.here.app.ok("get_" + kind.name + "_sync_payload", {{kind.name + "Id", t.id}})});
    };
    auto void_here = [&](const std::string& entry) {
      Json reply = t.void_entry(entry).json();
      reply["voided"] = entry;
      return queued_after(reply);
    };
    auto there = [&] { return standing(two.there, kind, two.here.org, t.id); };

    // The entries alone take the document with them; its record changes nothing more.
    const Json queued = void_here(payment);
    EXPECT_EQ(two.pull(Json::array({queued[0], queued[1]}))["errors"], Json::array());
    EXPECT_EQ(t.now(), "unpaid paid 0 rest 1000000 contact 1000000 ledger 1000000");
    EXPECT_EQ(there(), t.now());
    EXPECT_EQ(two.pull(Json::array({queued[2]}))["errors"], Json::array());
    EXPECT_EQ(there(), t.now());
    EXPECT_EQ(two.trial_balance(two.there), two.trial_balance(two.here.app));

    // The books as they stood before the void, pulled again.
    EXPECT_EQ(two.pull(before_void)["errors"], Json::array());
    EXPECT_EQ(there(), t.now());
    EXPECT_EQ(
        two.there.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'voided' AND id = '" + payment + "'"),
        1);

    const Json document_void = void_here(t.own_entry());
    EXPECT_EQ(two.pull(Json::array({document_void[0], document_void[1]}))["errors"], Json::array());
    EXPECT_EQ(t.now(), "voided paid 0 rest 0 contact 0 ledger 0");
    EXPECT_EQ(there(), t.now());
    EXPECT_EQ(two.trial_balance(two.there), two.trial_balance(two.here.app));
    auto paid_there = two.there.call(
        "record_" + kind.name + "_payment",
        {{"input",
          {{kind.name + "_id", t.id}, {"amount", 1000}, {"date", "2025-03-26"}, {"organization_id", two.here.org}}}});
    EXPECT_EQ(paid_there.text, kind.voided);
  }
}

// The voided payment travels with its document's record for good: an
// installation that learns of the document only after the void stores the
// payment once and never counts it.
TEST(VoidingAnEntry, AVoidedPaymentNeverCountsOnAnInstallationThatLearnsOfItLater) {
  testing::TwoInstallations two;
  Trade t(two.here, kKinds[0]);
  ASSERT_TRUE(t.pay(400000).ok);
  ASSERT_TRUE(t.pay(100000).ok);
  ASSERT_TRUE(t.void_entry(t.payment_entries().at(0)).ok);
  EXPECT_EQ(two.pull(two.everything())["errors"], Json::array());
  EXPECT_EQ(t.now(), "partial paid 100000 rest 900000 contact 900000 ledger 900000");
  EXPECT_EQ(standing(two.there, kKinds[0], two.here.org, t.id), t.now());
  EXPECT_EQ(two.there.count("SELECT COUNT(*) FROM invoice_payments"), 2);
}

}  // namespace
}  // namespace bukira
