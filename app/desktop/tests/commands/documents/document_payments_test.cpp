#include "commands/documents/document_payments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/clock.h"
#include "support/trade_books.h"

namespace bukira {
namespace {

using command::Json;
using testing::TradeBooks;

// What a document of one kind is read by: its payment, the ledger's account,
// the dashboard's and the contact's figure, and the notice of it due.
struct Kind {
  const char* name;      // "invoice"
  const char* contact_type;
  const char* account;   // the ledger's account of what it leaves owed
  const char* dashboard;
  const char* contact_balance;
  const char* due_notice;  // the id of its notification while it is owed
  const char* due_day;     // a day on which that notification shows
  const char* number;
  const char* partial;  // the description of a partial payment's entry
};

const Kind kKinds[] = {
    {"invoice", "customer", "1-3000", "total_receivables", "outstanding_receivable", "overdue-INV-0001",
     "2025-04-20T08:00:00", "INV-0001", "Terima sebagian "},
    {"bill", "supplier", "2-1000", "total_payables", "outstanding_payable", "due-BILL-0001", "2025-04-07T08:00:00",
     "BILL-0001", "Bayar sebagian "},
};

struct Books : TradeBooks {
  const Kind& kind;
  std::string contact_id;
  std::string id;

  Books(const Kind& k, double total) : kind(k), contact_id(contact(k.name, k.contact_type)) {
    const Json lines = Json::array({TradeBooks::line("Jasa", 1, total)});
    auto made = std::string(kind.name) == "invoice" ? invoice(contact_id, lines) : bill(contact_id, lines, nullptr);
    EXPECT_TRUE(made.ok) << made.text;
    id = made.ok ? made.json()["id"].get<std::string>() : std::string();
  }

  testing::CallOutcome pay(double amount) {
    return std::string(kind.name) == "invoice" ? pay_invoice(id, amount) : pay_bill(id, amount);
  }

  Json detail() { return app.ok(std::string("get_") + kind.name + "_detail", {{std::string(kind.name) + "Id", id}}); }

  // What every reader leaves owed on the document: "{status} paid {x} left
  // {y} | ledger {z} dashboard {d} contact {c} | notice {yes|no}".
  std::string owed() {
    const auto d = detail();
    std::string listed_status;
    for (const auto& row : app.ok(std::string("list_") + kind.name + "s", {{"organizationId", org}})) {
      if (row["id"] == id) listed_status = row["status"].get<std::string>();
    }
    const double ledger = real(std::string("SELECT COALESCE(SUM(jl.debit_amount - jl.credit_amount), 0) FROM "
                                           "journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE a.code = '") +
                               kind.account + "'");
    const double dashboard = app.ok("get_dashboard_metrics", {{"organizationId", org}})[kind.dashboard].get<double>();
    double contact_balance = 0;
    for (const auto& c : app.ok("list_contacts", {{"organizationId", org}})) {
      if (c["id"] == contact_id) contact_balance = c[kind.contact_balance].get<double>();
    }
    bool notice = false;
    for (const auto& n : app.ok("get_notifications", {{"organizationId", org}})) {
      notice = notice || n["id"] == kind.due_notice;
    }
    return listed_status + " paid " + money(d["total_paid"]) + " left " + money(d["remaining"]) + " | ledger " +
           money(std::fabs(ledger)) + " dashboard " + money(dashboard) + " contact " + money(contact_balance) +
           " | notice " + (notice ? "yes" : "no");
  }

  static std::string money(const Json& value) { return money(value.get<double>()); }
  static std::string money(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value + 0.0);
    return text;
  }
};

// A payment of 1.000.000 on a document of 1.000.000,01 leaves a sen owed, and
// every reader says so: the document stays "partial" with Rp 0,01 left, and
// the ledger, the dashboard, the contact and the notice of it due agree.
// "Lunasi" then pays the sen and settles it everywhere; nothing may be paid
// beyond it.
TEST(RecordDocumentPayment, ASenLeftIsOwedByEveryReaderUntilItIsPaid) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Books b(kind, 1000000.01);
    b.app.set_now(parse_utc(kind.due_day));
    EXPECT_EQ(b.pay(1000000).text, "\"partial\"");
    EXPECT_EQ(b.owed(), "partial paid 1000000.00 left 0.01 | ledger 0.01 dashboard 0.01 contact 0.01 | notice yes");
    EXPECT_EQ(b.detail()[kind.name]["overpaid_amount"], 0.0);

    const auto before = b.fingerprint();
    EXPECT_EQ(b.pay(0.02).text, "Jumlah bayar (Rp 0,02) melebihi sisa tagihan (Rp 0,01).");
    EXPECT_EQ(b.fingerprint(), before);

    // "Lunasi" sends what is left, as the detail gives it.
    EXPECT_EQ(b.pay(b.detail()["remaining"].get<double>()).text, "\"paid\"");
    EXPECT_EQ(b.owed(), "paid paid 1000000.01 left 0.00 | ledger 0.00 dashboard 0.00 contact 0.00 | notice no");
    EXPECT_EQ(b.app.texts("SELECT description FROM journal_entries WHERE source_type = 'payment' ORDER BY "
                          "entry_number"),
              (std::vector<std::string>{kind.partial + std::string(kind.number) + " (Rp 1000000)",
                                        "Pelunasan " + std::string(kind.number)}));
  }
}

// Settled means nothing left, to the sen: a payment may not pass what is
// left by a sen, and what binary arithmetic leaves of sums of whole sen
// (60000 + 39999.99 is 99999.98999999999) is neither owed nor beyond.
TEST(RecordDocumentPayment, SettlesWithNothingLeftToTheSen) {
  struct Case {
    const char* name;
    std::vector<double> payments;
    std::string last_reply;  // the reply to the last payment
  };
  const std::vector<Case> cases = {
      {"exactly what is left", {100000}, "\"paid\""},
      {"a sen beyond what is left", {100000.01}, "Jumlah bayar (Rp 100.000,01) melebihi sisa tagihan (Rp 100.000)."},
      {"the message names both figures to the sen", {150000.75},
       "Jumlah bayar (Rp 150.000,75) melebihi sisa tagihan (Rp 100.000)."},
      {"what is left with its sen", {0.02, 500000},
       "Jumlah bayar (Rp 500.000) melebihi sisa tagihan (Rp 99.999,98)."},
      {"a sen short stays partial", {99990, 5, 4.99}, "\"partial\""},
      {"the sen then settles it", {99990, 5, 4.99, 0.01}, "\"paid\""},
      {"a sum that binary arithmetic leaves short settles", {60000, 39999.99, 0.01}, "\"paid\""},
      {"half a sen is no sum to pay", {99990, 5, 4.995},
       "Jumlah tidak valid: 4.995 (paling banyak dua angka di belakang koma)"},
  };
  for (const auto& kind : kKinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
      Books b(kind, 100000);
      testing::CallOutcome out;
      for (double amount : c.payments) out = b.pay(amount);
      EXPECT_EQ(out.text, c.last_reply);
      if (c.last_reply == "\"paid\"") {
        EXPECT_EQ(b.detail()["remaining"], 0.0);
      }
    }
  }
}

}  // namespace
}  // namespace bukira
