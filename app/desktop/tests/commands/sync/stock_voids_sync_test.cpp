// A void takes its movement out of the stock's history, on one installation
// and on several: the product's quantity and average cost are what they would
// be had the voided write never been made (a count still finds what it
// found), the ledger follows, and one entry voided on two installations is
// one reversal, with one stamp and one date, whatever order the cycles run in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/shops.h"

namespace bukira {
namespace {

using command::Json;
using testing::Shops;

// A role of a case ("A", "B") on the installations there are: with fewer,
// one installation plays more than one role.
size_t side(const Shops& s, size_t role) {
  return std::min(role, s.sides.size() - 1);
}

void at(Shops& s, size_t role, const char* now) {
  s[side(s, role)].app.set_now(parse_utc(now));
}

void cycle(Shops& s, size_t role) {
  EXPECT_EQ(s.cloud.cycle(s[side(s, role)])["errors"], Json::array());
}

// Quantity and average cost of the product on the first installation.
std::pair<double, double> stock(Shops& s) {
  const auto row =
      s[0].app.texts("SELECT quantity_on_hand || ' ' || average_cost FROM products WHERE id = '" + s.product + "'")
          .at(0);
  return {std::stod(row.substr(0, row.find(' '))), std::stod(row.substr(row.find(' ') + 1))};
}

constexpr size_t A = 0, B = 1;

// A sells 10 with none in stock, B buys 20 at 1,000, then A voids the sale,
// having cycled after the purchase or not.
void short_sale_voided(Shops& s, bool told) {
  at(s, A, "2025-03-15T10:00:00");
  s.sell(side(s, A), 10);
  cycle(s, A);
  cycle(s, B);
  at(s, B, "2025-03-15T10:05:00");
  s.buy(side(s, B), 20, 1000);
  if (told) {
    cycle(s, B);
    cycle(s, A);
  }
  at(s, A, "2025-03-15T10:10:00");
  s.void_entry(side(s, A), s.entry_of(side(s, A), "invoice"));
}

struct Case {
  const char* name;
  double bought, price;  // the first purchase, before the case
  std::function<void(Shops&)> writes;
  double quantity, average, cost_of_goods;
};

// The voids of the examples, each on one, two and three
// installations in both orders of cycles: the second and third learn of what
// the first wrote only at their cycles.
TEST(StockVoidsSync, AVoidLeavesTheStockAsIfTheWriteWasNeverMade) {
  const std::vector<Case> cases = {
      {"a sale short of stock voided after the purchase that covered it", 0, 0,
       [](Shops& s) { short_sale_voided(s, true); }, 20, 1000, 0},
      {"a sale short of stock voided before its seller learned of the purchase", 0, 0,
       [](Shops& s) { short_sale_voided(s, false); }, 20, 1000, 0},
      {"a purchase voided after a count and a later purchase", 10, 10000,
       [](Shops& s) {
         at(s, A, "2025-03-15T10:00:00");
         s.buy(side(s, A), 5, 13000);
         const std::string dearer = s.entry_of(side(s, A), "bill");
         cycle(s, A);
         cycle(s, B);
         at(s, B, "2025-03-15T10:05:00");
         s.count(side(s, B), 1);
         cycle(s, B);
         cycle(s, A);
         at(s, A, "2025-03-15T10:10:00");
         s.buy(side(s, A), 5, 9000);
         at(s, B, "2025-03-15T10:15:00");
         s.void_entry(side(s, B), dearer);
       },
       // 10 at 10,000 counted down to 1, then 5 at 9,000: 55,000 for 6.
       6, 55000.0 / 6, 0},
  };
  for (const auto& c : cases) {
    for (int count : {1, 2, 3}) {
      for (bool first_first : {true, false}) {
        if (count == 1 && !first_first) continue;
        SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(count) + " installation(s)" +
                     (first_first ? "" : ", the last cycling first"));
        Shops s(count, c.bought, c.price);
        c.writes(s);
        std::vector<size_t> order;
        for (size_t i = 0; i < s.sides.size(); ++i) order.push_back(i);
        if (!first_first) std::reverse(order.begin(), order.end());
        s.cycles(order);
        const auto [quantity, average] = stock(s);
        EXPECT_DOUBLE_EQ(quantity, c.quantity);
        EXPECT_NEAR(average, c.average, 0.005);
        EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "5-2000"), c.cost_of_goods, 1e-6);
        s.expect_books_agree();
      }
    }
  }
  // The next sale of the Gula bought after the voided sale is costed at its price.
  Shops s(1, 0, 0);
  cases[0].writes(s);
  s.sell(0, 20);
  EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "5-2000"), 20000, 1e-6);
}

// One entry voided on two installations, each before it learned of the
// other's void, with a count or a sale made between the two: one reversal
// with one movement, dated the earlier of the two days on both, and the same
// stock and ledger every month, whichever cycles first, with a third
// installation that only cycles or without it.
TEST(StockVoidsSync, OneEntryVoidedOnTwoInstallationsIsOneReversal) {
  struct Twice {
    const char* name;
    const char* source_type;
    std::function<void(Shops&)> made;     // the entry both will void, cycled to both
    std::function<void(Shops&)> between;  // what B writes after its void
    double quantity, average, cost_of_goods, differences;
  };
  const std::vector<Twice> cases = {
      {"a sale of 3 of 10, voided by B, who counts 2, and by A", "invoice", [](Shops& s) { s.sell(A, 3); },
       [](Shops& s) { s.count(B, 2); }, 2, 15000, 0, 120000},
      {"a purchase, voided by B, who sells 4, and by A", "bill", [](Shops& s) { s.buy(A, 5, 20000); },
       [](Shops& s) { s.sell(B, 4); }, 6, 15000, 60000, 0},
  };
  struct Days {
    const char* a;
    const char* b;
    const char* kept;
  };
  for (const auto& c : cases) {
    for (const Days& days : {Days{"2025-04-02T09:00:00", "2025-03-20T09:00:00", "2025-03-20"},
                             Days{"2025-03-18T09:00:00", "2025-04-03T09:00:00", "2025-03-18"}}) {
      for (const auto& order : {std::vector<size_t>{A, B}, std::vector<size_t>{B, A}, std::vector<size_t>{A, B, 2},
                                std::vector<size_t>{2, B, A}}) {
        SCOPED_TRACE(std::string(c.name) + ", A voiding on " + days.a + ", B on " + days.b + ", cycles from " +
                     std::to_string(order[0] + 1) + " of " + std::to_string(order.size()));
        Shops s(static_cast<int>(order.size()));
        s.clocks({"2025-03-15T10:00:00", "2025-03-15T10:05:00"});
        c.made(s);
        cycle(s, A);
        cycle(s, B);
        const std::string entry = s.entry_of(A, c.source_type);
        s.clocks({days.a, days.b});
        s.void_entry(B, entry);
        s[B].app.set_now(parse_utc(days.b) + std::chrono::minutes(5));
        c.between(s);
        s.void_entry(A, entry);
        s.cycles(order);
        EXPECT_EQ(stock(s), (std::pair<double, double>{c.quantity, c.average}));
        EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "5-2000"), c.cost_of_goods, 1e-6);
        EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "5-4000"), c.differences, 1e-6);
        for (size_t i = 0; i < s.sides.size(); ++i) {
          SCOPED_TRACE("installation " + std::to_string(i + 1));
          EXPECT_EQ(s[i].app.texts("SELECT date FROM journal_entries WHERE source_type = 'reversal'"),
                    std::vector<std::string>{days.kept});
          EXPECT_EQ(s[i].app.texts("SELECT m.created_at = o.created_at FROM stock_movements m JOIN stock_movements o "
                                   "ON o.id = m.reverses"),
                    std::vector<std::string>{"1"});
        }
        s.expect_books_agree();
      }
    }
  }
}

// Where the earlier day of a void made on two installations lies in a month
// one of them closed after its own void, that one dates the reversal there
// too, as it would had it learned of the other's void first: whichever
// cycles first, both hold one reversal on one day, and every month agrees.
TEST(StockVoidsSync, AReversalKeepsTheEarlierDayInAMonthClosedHereToo) {
  for (const auto& order : {std::vector<size_t>{B, A}, std::vector<size_t>{A, B}}) {
    SCOPED_TRACE(order[0] == A ? "A cycles first" : "B cycles first");
    Shops s;
    s.clocks({"2025-03-15T10:00:00", "2025-03-15T10:05:00"});
    s.sell(A, 3);
    cycle(s, A);
    cycle(s, B);
    const std::string sale = s.entry_of(A, "invoice");
    s.clocks({"2025-04-02T09:00:00", "2025-03-20T09:00:00"});
    s.void_entry(B, sale);
    s.void_entry(A, sale);
    s[A].app.ok("finalize_closing", {{"organizationId", s[A].org},
                                     {"periodStart", "2025-03-01"},
                                     {"periodEnd", "2025-03-31"},
                                     {"periodType", "monthly"}});
    s.cycles(order);
    for (size_t i : {A, B}) {
      EXPECT_EQ(s[i].app.texts("SELECT date FROM journal_entries WHERE source_type = 'reversal'"),
                std::vector<std::string>{"2025-03-20"});
    }
    EXPECT_EQ(stock(s), (std::pair<double, double>{10, 15000}));
    s.expect_books_agree();
  }
}

}  // namespace
}  // namespace bukira
