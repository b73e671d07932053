#pragma once
// Installations of one shop selling one product, and the cloud between them,
// for the tests of what stock writes on several installations leave: each
// ends with the same stock, an inventory account worth it, and the same
// ledger.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/installations.h"

namespace bukira::testing {

// Installations of one shop: the first has a customer, a supplier and a
// product with no opening stock, and buys `bought` of it at `price` (10 at
// 15,000 unless told); every other takes the books over from the cloud.
struct Shops {
  std::vector<std::unique_ptr<Installation>> sides;
  Cloud cloud;
  std::string customer, supplier, product;

  explicit Shops(int count = 2, double bought = 10, double price = 15000) {
    for (int i = 0; i < count; ++i) sides.push_back(std::make_unique<Installation>("2025-03-15T08:00:00"));
    Installation& first = *sides[0];
    customer = first.contact("Bu Sari");
    supplier = first.contact("CV Pemasok", "supplier");
    product = first.product("Gula 1 kg", 0, 0, 18000);
    first.app.set_now(parse_utc("2025-03-15T08:30:00"));
    if (bought > 0) first.goods("bill", supplier, product, bought, price);
    EXPECT_EQ(cloud.cycle(first)["errors"], Json::array());
    for (size_t i = 1; i < sides.size(); ++i) EXPECT_EQ(cloud.pull(*sides[i])["errors"], Json::array());
  }

  Installation& operator[](size_t i) { return *sides[i]; }

  // Each side's clock.
  void clocks(const std::vector<const char*>& nows) {
    for (size_t i = 0; i < nows.size(); ++i) sides[i]->app.set_now(parse_utc(nows[i]));
  }

  void sell(size_t side, double quantity) { sides[side]->goods("invoice", customer, product, quantity, 18000); }
  void buy(size_t side, double quantity, double price) {
    sides[side]->goods("bill", supplier, product, quantity, price);
  }
  void count(size_t side, double counted) { sides[side]->count(product, counted); }

  // A cycle of each side in the order given, twice.
  void cycles(const std::vector<size_t>& order) {
    for (int round = 0; round < 2; ++round) {
      for (size_t side : order) EXPECT_EQ(cloud.cycle(*sides[side])["errors"], Json::array());
    }
  }

  // The balance of an account (debit less credit) in a trial balance.
  static double balance(const Json& trial, const std::string& code) {
    for (const auto& line : trial["lines"]) {
      if (line["account_code"] == code)
        return line["debit_balance"].get<double>() - line["credit_balance"].get<double>();
    }
    return 0;
  }

  // The last entry of the source type the side posted.
  std::string entry_of(size_t side, const std::string& source_type) {
    return sides[side]
        ->app
        .texts("SELECT id FROM journal_entries WHERE source_type = '" + source_type +
               "' ORDER BY entry_number DESC LIMIT 1")
        .at(0);
  }

  void void_entry(size_t side, const std::string& id) {
    sides[side]->app.ok("delete_journal_entry", {{"journalEntryId", id}});
  }

  // The trial balance of the side from one day to another.
  Json trial(size_t side, const std::string& from, const std::string& to) {
    return sides[side]->app.ok("generate_trial_balance",
                               {{"organizationId", sides[side]->org}, {"startDate", from}, {"endDate", to}});
  }

  // What every case must leave: nothing waiting, the same stock on every
  // side, an inventory account worth exactly what that stock is worth (the
  // products' whole-sen values), every line the books hold in whole sen, and
  // the same trial balance in each month from March to May.
  void expect_books_agree() {
    for (size_t i = 0; i < sides.size(); ++i) {
      SCOPED_TRACE("installation " + std::to_string(i + 1));
      Installation& side = *sides[i];
      EXPECT_EQ(side.waiting()["count"], 0);
      EXPECT_EQ(side.figures(product), sides[0]->figures(product));
      const double value = std::stod(side.app.texts("SELECT SUM(stock_value) FROM products").at(0));
      EXPECT_NEAR(balance(side.trial_balance(), "1-4000"), value, 1e-6);
      // A whole-sen amount times 100 is whole but for binary arithmetic's
      // rest (76681.82 * 100 is 7668182.000000001).
      EXPECT_EQ(side.app.count("SELECT COUNT(*) FROM journal_lines WHERE ABS(ROUND(debit_amount * 100) - debit_amount * "
                               "100) > 1e-6 OR ABS(ROUND(credit_amount * 100) - credit_amount * 100) > 1e-6"),
                0);
      for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
               {"2025-03-01", "2025-03-31"}, {"2025-04-01", "2025-04-30"}, {"2025-05-01", "2025-05-31"}}) {
        SCOPED_TRACE(from);
        const Json own = trial(i, from, to);
        const Json first = trial(0, from, to);
        ASSERT_EQ(own["lines"].size(), first["lines"].size());
        for (size_t l = 0; l < first["lines"].size(); ++l) {
          const Json& line = own["lines"][l];
          EXPECT_EQ(line["account_code"], first["lines"][l]["account_code"]);
          EXPECT_NEAR(line["debit_balance"].get<double>(), first["lines"][l]["debit_balance"].get<double>(), 1e-6)
              << line["account_code"];
          EXPECT_NEAR(line["credit_balance"].get<double>(), first["lines"][l]["credit_balance"].get<double>(), 1e-6)
              << line["account_code"];
        }
      }
    }
  }
};

}  // namespace bukira::testing
