// The replay's values in whole sen: whatever a book does with stock, every
// line its entries hold is whole sen and its inventory account is exactly
// the products' stock value; a book stored by an earlier version, with
// fractions of a sen in its entries, replays without corrections of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/inventory/stock_movements.h"
#include "reply/json.h"
#include "support/shops.h"

namespace bukira {
namespace {

using command::Json;
using testing::Shops;

// Movements whose average cost runs in fractions of a sen: 3 bought at
// 1,000 and 1 at 1,001 (1,000.25 each), sales of 1 and 2, counts, a bill of
// two lines whose amounts are fractions of a sen that add up to whole sen,
// and the void of the first sale, which revalues all that follows.
TEST(StockReplay, EveryLineIsWholeSenAndInventoryIsTheStocksValue) {
  Shops s(1, 3, 1000);
  auto& book = s[0];
  auto tick = [&, minute = 0]() mutable {
    book.app.set_now(parse_utc("2025-03-15T09:00:00") + std::chrono::minutes(++minute));
  };
  tick();
  s.buy(0, 1, 1001);
  tick();
  s.sell(0, 1);
  const std::string first_sale = s.entry_of(0, "invoice");
  tick();
  s.sell(0, 2);
  tick();
  s.count(0, 3);
  tick();
  const Json bill = book.app.ok(
      "create_bill",
      {{"input",
        {{"organization_id", book.org},
         {"contact_id", s.supplier},
         {"date", "2025-03-10"},
         {"due_date", "2025-04-09"},
         {"category", "inventory"},
         {"lines",
          Json::array(
              {{{"product_id", s.product}, {"description", "Gula"}, {"quantity", 1}, {"unit_price", 0.125}},
               {{"product_id", s.product}, {"description", "Gula"}, {"quantity", 3}, {"unit_price", 333.625}}})}}}});
  // The bill's two purchases share its 1,001 to the sen: 0.13 and 1,000.87.
  EXPECT_EQ(book.app.texts("SELECT ROUND(quantity * unit_cost, 2) FROM stock_movements WHERE journal_entry_id = '" +
                           bill["journal_entry_id"].get<std::string>() + "' ORDER BY place"),
            (std::vector<std::string>{"0.13", "1000.87"}));
  tick();
  s.count(0, 5.5);
  tick();
  s.sell(0, 4);
  s.expect_books_agree();
  tick();
  s.void_entry(0, first_sale);
  s.expect_books_agree();
  EXPECT_GT(book.app.count("SELECT COUNT(*) FROM journal_entries WHERE description LIKE 'Koreksi%'"), 0);
  // The count of 3 after the voided sale finds 1 more instead of 2, and
  // what follows it is as it was: 1.5 at 571.68 (the average keeps its
  // fraction), worth 857.52.
  EXPECT_EQ(book.app.texts("SELECT quantity_on_hand || ' ' || stock_value FROM products"),
            std::vector<std::string>{"1.5 857.52"});
  EXPECT_NEAR(Shops::balance(book.trial_balance(), "5-4000"), 857.52 - 1000.25, 1e-6);
}

// A count to 0 after a short sale takes all the value that stood, which the
// sales left as their costs rounded one by one: a sen away from the
// shortfall at the average cost in some histories. 5 at 12.500, 4 at 9.000
// and 2 at 11.000 (11 worth 120.500), a count of 9, sales that run the stock
// short, a count of 0: its entry books what its movement says, so nothing
// needs correcting, and the inventory account is the stock's value, 0, on
// both installations.
TEST(StockReplay, ACountToZeroAfterAShortSaleBooksWhatItsMovementSays) {
  const std::vector<std::vector<double>> histories = {{2, 8, 7}, {2, 8, 1}, {1, 9, 7}};
  for (const auto& sales : histories) {
    SCOPED_TRACE("sales " + std::to_string(sales[0]) + ", " + std::to_string(sales[1]) + ", " +
                 std::to_string(sales[2]));
    Shops s(2, 5, 12500);
    auto& book = s[0];
    auto tick = [&, minute = 0]() mutable {
      book.app.set_now(parse_utc("2025-03-15T09:00:00") + std::chrono::minutes(++minute));
    };
    tick();
    s.buy(0, 4, 9000);
    tick();
    s.buy(0, 2, 11000);
    tick();
    s.count(0, 9);
    for (const double sold : sales) {
      tick();
      s.sell(0, sold);
    }
    tick();
    s.count(0, 0);
    s.cycles({0, 1});
    s.expect_books_agree();
    for (size_t side = 0; side < 2; ++side) {
      SCOPED_TRACE("installation " + std::to_string(side + 1));
      EXPECT_EQ(s[side].app.count("SELECT COUNT(*) FROM journal_entries WHERE description LIKE 'Koreksi%'"), 0);
      EXPECT_EQ(s[side].app.texts("SELECT quantity_on_hand || ' ' || stock_value FROM products"),
                std::vector<std::string>{"0.0 0.0"});
      EXPECT_NEAR(Shops::balance(s[side].trial_balance(), "1-4000"), 0, 1e-6);
    }
  }
}

// A book whose movements an earlier version replayed: no stock value kept,
// its sale booked at a fraction of a sen, and a correction of a fraction of
// a sen posted for it. Replayed again from its first movement, it posts
// nothing: the fractions it holds are its entries', and what differs by less
// than half a sen is no correction.
TEST(StockReplay, ABookOfAnEarlierVersionReplaysWithoutCorrectionsOfFractions) {
  Shops s(1, 3, 1000.3333333);
  auto& book = s[0];
  book.app.set_now(parse_utc("2025-03-15T09:00:00"));
  s.sell(0, 1);
  const std::string sale = book.app.texts("SELECT id FROM stock_movements WHERE kind = 'sale'").at(0);
  const std::string inventory = book.account("1-4000");
  const std::string cost_of_goods = book.account("5-2000");
  {
    auto db = book.app.db().lock();
    ASSERT_TRUE(db.ok());
    auto& conn = db->conn();
    // As an earlier version left it: the sale's cost unrounded in its entry
    // and on the movement, a correction of 0.0031 beside it.
    ASSERT_TRUE(
        conn.execute_batch("UPDATE stock_movements SET value = NULL, unit_cost = 1000.3333333, need = 0.0031 "
                           "WHERE kind = 'sale'; UPDATE stock_movements SET value = NULL; "
                           "UPDATE journal_lines SET debit_amount = 1000.3333333 WHERE debit_amount = 1000.33; "
                           "UPDATE journal_lines SET credit_amount = 1000.3333333 WHERE credit_amount = 1000.33;")
            .ok());
    ASSERT_TRUE(conn.execute("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                             "source_type, source_id, is_posted, created_at, updated_at) VALUES ('old-correction', ?1, "
                             "99, '2025-03-10', 'Koreksi nilai persediaan Gula 1 kg', 'adjustment', ?2, 1, 't', 't')",
                             book.org, sale)
                    .ok());
    ASSERT_TRUE(
        conn.execute("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount, "
                     "description) VALUES ('old-1', 'old-correction', ?1, 0.0031, 0, ''), ('old-2', "
                     "'old-correction', ?2, 0, 0.0031, '')",
                     inventory, cost_of_goods)
            .ok());
  }
  const auto entries = book.app.count("SELECT COUNT(*) FROM journal_entries");
  {
    auto db = book.app.db().lock();
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(inventory::replay_product(*db, s.product).ok());
  }
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM journal_entries"), entries);
  EXPECT_EQ(book.app.texts("SELECT quantity_on_hand || ' ' || stock_value FROM products"),
            std::vector<std::string>{"2.0 2000.67"});
}

}  // namespace
}  // namespace bukira
