// The ledger's inventory between installations: whatever each one booked
// when it wrote (a sale at the cost it knew then, a count's difference from
// what it held), after any cycles in any order every installation holds the
// same stock, its inventory account says what that stock is worth, and the
// trial balances agree.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/shops.h"

namespace bukira {
namespace {

using command::Json;
using testing::Cloud;
using testing::id_of;
using testing::Installation;
using testing::Shops;

// One installation buys while another sells, each before it knew of the
// other's write: the purchase, made first, changes the cost the sale's goods
// left at, and both ledgers follow, in either cycle order.
TEST(StockLedgerSync, APurchaseLearnedLateCorrectsTheCostASaleBookedOnBoth) {
  for (const bool buyer_first : {true, false}) {
    SCOPED_TRACE(buyer_first ? "the buyer cycles first" : "the seller cycles first");
    Shops s;
    s.clocks({"2025-03-15T10:00:00", "2025-03-15T10:05:00"});
    s.buy(0, 5, 20000);
    s.sell(1, 5);
    s.cycles(buyer_first ? std::vector<size_t>{0, 1} : std::vector<size_t>{1, 0});
    // 10 at 15,000 and 5 at 20,000, then 5 sold: 10 at 16,666.67.
    EXPECT_EQ(s[0].figures(s.product).substr(0, 5), "10.0 ");
    EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "1-4000"), 166666.67, 0.01);
    EXPECT_NEAR(Shops::balance(s[1].trial_balance(), "1-4000"), 166666.67, 0.01);
    EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "5-2000"), 83333.33, 0.01);
    s.expect_books_agree();
    // The sale's correction is one entry on each side, dated as the sale.
    for (size_t side : {0u, 1u}) {
      EXPECT_EQ(s[side].app.texts("SELECT date || ' ' || description FROM journal_entries WHERE description LIKE "
                                  "'Koreksi%'"),
                std::vector<std::string>{"2025-03-10 Koreksi nilai persediaan Gula 1 kg"});
    }
  }
}

// The cases of two installations writing between cycles: each ends with the
// same stock, an inventory account worth it and equal trial balances.
TEST(StockLedgerSync, WhateverBothWriteBetweenCyclesTheLedgersFollowTheStock) {
  struct Case {
    const char* name;
    std::function<void(Shops&)> writes;
    double value;  // what the stock is worth at the end
  };
  const std::vector<Case> cases = {
      {"both count 8 of the 10: losses of 2 in all",
       [](Shops& s) {
         s.count(0, 8);
         s.count(1, 8);
       },
       120000},
      {"a sale, then a count of what was left, beside a purchase made before both",
       [](Shops& s) {
         s.buy(0, 5, 20000);
         s.sell(1, 4);
         s[1].app.set_now(parse_utc("2025-03-15T10:06:00"));
         s.count(1, 5);
       },
       // 15 at 16,666.67, 4 sold, then 5 counted: the count finds what was
       // there after the purchase too.
       5 * (10 * 15000.0 + 5 * 20000.0) / 15},
      {"one side offline while the other buys twice and cycles each time",
       [](Shops& s) {
         s.sell(1, 3);
         s.sell(1, 2);
         s.buy(0, 5, 20000);
         EXPECT_EQ(s.cloud.cycle(s[0])["errors"], Json::array());
         s[0].app.set_now(parse_utc("2025-03-15T10:01:00"));
         s.buy(0, 10, 12000);
         EXPECT_EQ(s.cloud.cycle(s[0])["errors"], Json::array());
       },
       // The seller's clock is ahead: both sales come after both purchases.
       (10 * 15000.0 + 5 * 20000.0 + 10 * 12000.0) / 25 * 20},
      {"a sale voided before its seller learned of a purchase made before it",
       [](Shops& s) {
         s.buy(0, 5, 20000);
         s.sell(1, 5);
         const std::string sale =
             s[1].app.texts("SELECT id FROM journal_entries WHERE source_type = 'invoice'").at(0);
         s[1].app.set_now(parse_utc("2025-03-15T10:06:00"));
         s[1].app.ok("delete_journal_entry", {{"journalEntryId", sale}});
       },
       10 * 15000.0 + 5 * 20000.0},
  };
  for (const auto& c : cases) {
    for (const auto& order : {std::vector<size_t>{0, 1}, std::vector<size_t>{1, 0}}) {
      SCOPED_TRACE(std::string(c.name) + (order[0] == 0 ? ", the first cycling first" : ", the second first"));
      Shops s;
      s.clocks({"2025-03-15T10:00:00", "2025-03-15T10:05:00"});
      c.writes(s);
      s.cycles(order);
      EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "1-4000"), c.value, 0.01);
      s.expect_books_agree();
    }
  }
}

// A book kept by an earlier version holds a correction under an id of that
// version's own: it still counts, and a later change of the movement's
// value is corrected by what is still missing only.
TEST(StockLedgerSync, ACorrectionStoredUnderAnEarlierIdStillCounts) {
  Shops s;
  s.clocks({"2025-03-15T10:00:00", "2025-03-15T10:05:00"});
  s.buy(0, 5, 20000);
  EXPECT_EQ(s.cloud.cycle(s[0])["errors"], Json::array());
  s.sell(1, 5);
  EXPECT_EQ(s.cloud.pull(s[1])["errors"], Json::array());
  const auto posted = s[1].app.texts("SELECT id FROM journal_entries WHERE description LIKE 'Koreksi%'");
  ASSERT_EQ(posted.size(), 1u);
  {
    auto db = s[1].app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(
        "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, source_type, source_id, "
        "is_posted, created_at, updated_at) SELECT 'earlier-version', organization_id, entry_number + 100, date, "
        "description, source_type, source_id, is_posted, created_at, updated_at FROM journal_entries WHERE id = '" +
        posted[0] + "'; UPDATE journal_lines SET journal_entry_id = 'earlier-version' WHERE journal_entry_id = '" +
        posted[0] + "'; DELETE FROM journal_entries WHERE id = '" + posted[0] + "';"));
  }
  // A second purchase, made before the sale, lowers the average again.
  s[0].app.set_now(parse_utc("2025-03-15T10:01:00"));
  s.buy(0, 5, 11000);
  s.cycles({0, 1});
  // 10 at 15,000, 5 at 20,000 and 5 at 11,000, then 5 sold at 15,250: the
  // sale's 75,000 wants 1,250 more, 8,333.33 of it corrected already.
  EXPECT_EQ(s[1].app.texts("SELECT printf('%.2f', SUM(l.debit_amount)) FROM journal_entries e JOIN journal_lines l "
                           "ON l.journal_entry_id = e.id AND l.debit_amount > 0 WHERE e.description LIKE 'Koreksi%' "
                           "GROUP BY e.id ORDER BY e.id = 'earlier-version' DESC"),
            (std::vector<std::string>{"8333.33", "7083.33"}));
  EXPECT_NEAR(Shops::balance(s[1].trial_balance(), "5-2000"), 5 * 15250.0, 0.01);
}

// An entry whose movement was corrected, deleted by an installation that
// still deletes entries: its movement leaves the log and its corrections
// are taken back, so nothing of it stays in the ledger.
TEST(StockLedgerSync, AnEntryDeletedElsewhereTakesItsCorrectionsBack) {
  Shops s;
  s.clocks({"2025-03-15T10:00:00", "2025-03-15T09:55:00"});
  s.count(0, 8);
  s.buy(1, 5, 20000);
  EXPECT_EQ(s.cloud.cycle(s[1])["errors"], Json::array());
  EXPECT_EQ(s.cloud.cycle(s[0])["errors"], Json::array());
  // The count found 8 of the 15 the purchase brought: 7 lost at 16,666.67.
  EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "5-4000"), 7 * 250000.0 / 15, 0.01);
  const std::string count = s[0].app.texts("SELECT journal_entry_id FROM stock_movements WHERE kind = 'count'").at(0);
  const Json deleted = {{"entity_type", "journal_entry"},
                        {"entity_id", count},
                        {"action", "delete"},
                        {"data", Json::object()},
                        {"timestamp", "2025-03-15T10:10:00.000Z"}};
  EXPECT_EQ(s[0].apply(Json::array({deleted}))["errors"], Json::array());
  EXPECT_EQ(s[0].figures(s.product).substr(0, 5), "15.0 ");
  EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "5-4000"), 0, 0.01);
  EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "1-4000"), 250000, 0.01);
}

// Three installations, each writing before it learned of the others, in
// two orders of cycles.
TEST(StockLedgerSync, ThreeInstallationsEndWithOneStockAndOneLedger) {
  for (const auto& order : {std::vector<size_t>{0, 1, 2}, std::vector<size_t>{2, 1, 0}}) {
    SCOPED_TRACE(order[0] == 0 ? "the first cycling first" : "the third cycling first");
    Shops s(3);
    s.clocks({"2025-03-15T10:00:00", "2025-03-15T10:05:00", "2025-03-15T10:10:00"});
    s.buy(0, 5, 20000);
    s.sell(1, 3);
    s.buy(2, 3, 17000);
    s[2].app.set_now(parse_utc("2025-03-15T10:11:00"));
    s.sell(2, 4);
    s.cycles(order);
    // 10 at 15,000, 5 at 20,000, 3 sold, 3 at 17,000, 4 sold.
    const double after_first = (10 * 15000.0 + 5 * 20000.0) / 15;
    const double average = (12 * after_first + 3 * 17000.0) / 15;
    EXPECT_NEAR(Shops::balance(s[0].trial_balance(), "1-4000"), 11 * average, 0.01);
    s.expect_books_agree();
  }
}

}  // namespace
}  // namespace bukira
