// One installation voids a document while the other takes its payment,
// between the same two cycles. Whichever reaches the cloud first, both end
// with the document voided and the payment counting: the contact's balance
// shows it as a credit equal to the ledger's receivables (payables for a
// bill), the document's list row and detail show what was paid beyond what
// it owes, and each side holds one notice per payment saying what to do.
// An installation that learns of both at once holds the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reply/json.h"
#include "support/installations.h"

namespace bukira {
namespace {

using command::Json;
using testing::id_of;
using testing::Installation;
using testing::Peers;

struct Case {
  const char* kind;  // "invoice" or "bill"
  const char* contact_type;
  const char* balance;  // the contact's field
  const char* ledger;   // the dashboard's figure of the same account
  std::vector<double> payments;
  // The notice of each payment: on the side that voided (the payment
  // arrived), and on the side that paid (the void arrived).
  std::vector<std::string> payment_arrived;
  std::vector<std::string> void_arrived;
};

const std::vector<Case> kCases{
    {"invoice",
     "customer",
     "outstanding_receivable",
     "total_receivables",
     {50000},
     {"Faktur batal sudah dibayar: Faktur INV-0001 sudah dibatalkan, tetapi pembayaran Rp 50.000 tercatat di "
      "perangkat lain: kembalikan dananya atau buat faktur baru."},
     {"Faktur batal sudah dibayar: Faktur INV-0001 dibatalkan di perangkat lain, tetapi pembayaran Rp 50.000 sudah "
      "tercatat: kembalikan dananya atau buat faktur baru."}},
    // Two payments: a notice for each.
    {"bill",
     "supplier",
     "outstanding_payable",
     "total_payables",
     {20000, 30000},
     {"Tagihan batal sudah dibayar: Tagihan BILL-0001 sudah dibatalkan, tetapi pembayaran Rp 20.000 tercatat di "
      "perangkat lain: minta pemasok mengembalikan dananya atau buat tagihan baru.",
      "Tagihan batal sudah dibayar: Tagihan BILL-0001 sudah dibatalkan, tetapi pembayaran Rp 30.000 tercatat di "
      "perangkat lain: minta pemasok mengembalikan dananya atau buat tagihan baru."},
     {"Tagihan batal sudah dibayar: Tagihan BILL-0001 dibatalkan di perangkat lain, tetapi pembayaran Rp 20.000 sudah "
      "tercatat: minta pemasok mengembalikan dananya atau buat tagihan baru.",
      "Tagihan batal sudah dibayar: Tagihan BILL-0001 dibatalkan di perangkat lain, tetapi pembayaran Rp 30.000 sudah "
      "tercatat: minta pemasok mengembalikan dananya atau buat tagihan baru."}},
};

std::string whole(const Json& value) {
  return std::to_string(static_cast<long long>(value.get<double>()));
}

// The document as every reader tells it, in one line: its listed status and
// excess, its detail's paid, rest and excess, its contact's balance and the
// ledger's figure.
std::string standing(Installation& side, const Case& c, const std::string& id) {
  const std::string kind = c.kind;
  const Json listed = side.app.ok("list_" + kind + "s", {{"organizationId", side.org}});
  const Json detail = side.detail(kind, id);
  std::string contact = "?";
  for (const auto& row : side.app.ok("list_contacts", {{"organizationId", side.org}})) {
    if (row["id"] == detail[kind]["contact_id"]) contact = whole(row[c.balance]);
  }
  const Json metrics = side.app.ok("get_dashboard_metrics", {{"organizationId", side.org}});
  return "listed " + listed.at(0)["status"].get<std::string>() + " over " + whole(listed.at(0)["overpaid_amount"]) +
         " | detail paid " + whole(detail["total_paid"]) + " rest " + whole(detail["remaining"]) + " over " +
         whole(detail[kind]["overpaid_amount"]) + " | contact " + contact + " | ledger " + whole(metrics[c.ledger]);
}

// "title: message" of every notification about a voided document paid, and
// the ids of the computed reminders of an overpaid document, sorted.
std::vector<std::string> notices(Installation& side) {
  std::vector<std::string> out;
  for (const auto& n : side.app.ok("get_notifications", {{"organizationId", side.org}})) {
    const std::string id = n["id"].get<std::string>();
    if (n["notification_type"] == "voided_document_paid") {
      EXPECT_EQ(n["severity"], "warning");
      out.push_back(n["title"].get<std::string>() + ": " + n["message"].get<std::string>());
    } else if (id.starts_with("overpaid-")) {
      out.push_back(id);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AVoidedDocumentPaidElsewhere, StaysVoidedWithThePaymentAsACreditAndATellingOnEachSide) {
  for (const Case& c : kCases) {
    for (const bool void_first : {true, false}) {
      SCOPED_TRACE(std::string(c.kind) + (void_first ? ", the void's cycle first" : ", the payment's cycle first"));
      Peers p;
      const std::string contact = p.here.contact("Pak Budi", c.contact_type);
      double total = 0;
      for (double amount : c.payments) total += amount;
      const std::string id = id_of(p.here.document(c.kind, contact, total));
      p.two_cycles();

      // Here voids the document's own entry; there pays it.
      const std::string entry =
          p.here.app.texts(std::string("SELECT journal_entry_id FROM ") + c.kind + "s WHERE id = '" + id + "'").at(0);
      p.here.app.ok("delete_journal_entry", {{"journalEntryId", entry}});
      for (double amount : c.payments) p.there.pay(c.kind, id, amount, "2025-03-20");

      Installation& first = void_first ? p.here : p.there;
      Installation& second = void_first ? p.there : p.here;
      for (Installation* side : {&first, &second, &first}) {
        EXPECT_EQ(p.cloud.cycle(*side)["errors"], Json::array());
      }
      // Later cycles tell nothing again.
      p.two_cycles();

      const std::string expected = "listed voided over " + whole(Json(total)) + " | detail paid " +
                                   whole(Json(total)) + " rest 0 over " + whole(Json(total)) + " | contact -" +
                                   whole(Json(total)) + " | ledger -" + whole(Json(total));
      EXPECT_EQ(standing(p.here, c, id), expected);
      EXPECT_EQ(standing(p.there, c, id), expected);
      EXPECT_EQ(p.here.trial_balance(), p.there.trial_balance());
      EXPECT_EQ(notices(p.here), c.payment_arrived);
      EXPECT_EQ(notices(p.there), c.void_arrived);

      // An installation that learns of the void and the payments in one pull.
      Installation third{"2025-03-15T10:00:00"};
      EXPECT_EQ(p.cloud.pull(third)["errors"], Json::array());
      EXPECT_EQ(standing(third, c, id), expected);
      EXPECT_EQ(notices(third), c.payment_arrived);
    }
  }
}

}  // namespace
}  // namespace bukira
