#pragma once
// A year of books kept through the commands with prices finer than a sen and
// amounts whose sums binary arithmetic leaves a hair off whole sen: documents
// of 3 × 333,333 and 1,5 × 12.345,67 paid with what their details leave,
// expenses of 100,10 + 200,20 + 300,30 + 399,40 (999.9999999999999 as
// doubles add them), a manual entry and an adjustment, a fixed asset of a
// million over three months and prepaid rent of 100 over seven, a recurring
// expense, a voided payment and the year's closing. Every poster but the
// stock's is used.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/clock.h"
#include "support/trade_books.h"

namespace bukira::testing {

struct FractionalBook : TradeBooks {
  using Json = command::Json;

  FractionalBook() {
    app.set_now(parse_utc("2026-02-15T08:00:00"));
    const auto customer = contact("Bu Sari");
    const auto supplier = contact("Pak Budi", "supplier");
    auto made = [](const CallOutcome& out) {
      EXPECT_TRUE(out.ok) << out.text;
      return out.ok ? out.json()["id"].get<std::string>() : std::string();
    };
    const auto pay_rest = [&](const std::string& kind, const std::string& id) {
      const auto rest = app.ok("get_" + kind + "_detail", {{kind + "Id", id}})["remaining"].get<double>();
      EXPECT_TRUE((kind == "invoice" ? pay_invoice(id, rest) : pay_bill(id, rest)).ok);
    };
    const auto thirds = made(invoice(customer, Json::array({line("Jasa", 3, 333.333)})));
    pay_rest("invoice", thirds);
    const auto halves = made(invoice(customer, Json::array({line("Kain", 1.5, 12345.67), line("Benang", 7, 0.125)})));
    const auto first = pay_invoice(halves, 10000);
    EXPECT_TRUE(first.ok) << first.text;
    pay_rest("invoice", halves);
    const auto sevenths = made(bill(supplier, Json::array({line("Servis", 7, 142.857)}), nullptr));
    pay_rest("bill", sevenths);
    made(bill(supplier, Json::array({line("Paku", 2, 0.125)}), "expense", true));

    for (const double amount : {100.10, 200.20, 300.30, 399.40}) {
      app.ok("create_expense", {{"input",
                                 {{"organization_id", org},
                                  {"date", "2025-03-20"},
                                  {"account_code", "5-1002"},
                                  {"description", "Listrik"},
                                  {"amount", amount},
                                  {"is_paid", true}}}});
    }
    entry("create_journal_entry", "2025-03-21", {{"5-1003", 0.1, 0}, {"5-1004", 0.2, 0}, {"1-1000", 0, 0.3}});
    entry("create_adjustment_entry", "2025-03-31", {{"5-1001", 1234.56, 0}, {"1-1000", 0, 1234.56}});

    for (const auto& [kind, cost, life] : {std::tuple{"fixed", 1000000.0, 3}, std::tuple{"prepaid", 100.0, 7}}) {
      made(app.call("create_fixed_asset", {{"input",
                                            {{"organization_id", org},
                                             {"name", kind},
                                             {"category", "equipment"},
                                             {"acquisition_date", "2025-01-10"},
                                             {"acquisition_cost", cost},
                                             {"useful_life_months", life},
                                             {"asset_type", kind}}}}));
    }
    app.ok("run_depreciation", {{"organizationId", org}, {"upToDate", "2025-12-01"}});
    app.ok("create_scheduled_transaction", {{"input",
                                             {{"organization_id", org},
                                              {"description", "Kebersihan"},
                                              {"account_code", "5-1005"},
                                              {"amount", 333.33},
                                              {"frequency", "monthly"},
                                              {"day_of_month", 5},
                                              {"start_date", "2025-04-05"}}}});
    app.ok("run_scheduled_transactions", {{"organizationId", org}});

    // The first payment of the second invoice is voided, and paid again.
    const auto payment = app.texts("SELECT journal_entry_id FROM invoice_payments WHERE invoice_id = '" + halves +
                                   "' ORDER BY created_at LIMIT 1");
    app.ok("delete_journal_entry", {{"journalEntryId", payment.at(0)}});
    pay_rest("invoice", halves);
    app.ok("generate_annual_closing_entry", {{"organizationId", org}, {"fiscalYear", 2025}});
  }

  struct Line {
    const char* code;
    double debit;
    double credit;
  };
  void entry(const char* command, const char* date, const std::vector<Line>& lines) {
    Json sent = Json::array();
    for (const auto& l : lines) {
      sent.push_back({{"account_id", account(l.code)}, {"debit_amount", l.debit}, {"credit_amount", l.credit}});
    }
    app.ok(command, {{"input", {{"organization_id", org}, {"date", date}, {"description", "Koreksi"}, {"lines", sent}}}});
  }
};

}  // namespace bukira::testing
