// Corrections of what an entry booked for a movement, on one book: where the
// replay gives a movement another value than its entry booked, the ledger
// follows the stock, and a correction is never voided by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/json.h"
#include "support/trade_books.h"

namespace bukira {
namespace {

using command::Json;
using testing::TradeBooks;

struct Books : TradeBooks {
  std::string customer = contact("Bu Sari");
  std::string supplier = contact("CV Pemasok", "supplier");

  Books() { product("p", "Kopi", 0, 0); }

  double balance(const std::string& code) {
    return real("SELECT COALESCE(SUM(debit_amount - credit_amount), 0) FROM journal_lines WHERE account_id = '" +
                account(code) + "'");
  }

  // "date description: lines" of the corrections, each line "code debit
  // credit", the debit first.
  std::vector<std::string> corrections() {
    return app.texts(
        "SELECT e.date || ' ' || e.description || ':' || (SELECT GROUP_CONCAT(line, ', ') FROM (SELECT a.code || ' ' "
        "|| l.debit_amount || ' ' || l.credit_amount AS line FROM journal_lines l JOIN accounts a ON a.id = "
        "l.account_id WHERE l.journal_entry_id = e.id ORDER BY l.debit_amount DESC)) FROM journal_entries e WHERE "
        "e.source_type = 'adjustment' AND e.source_id IN (SELECT id FROM stock_movements) ORDER BY e.entry_number");
  }
};

// Goods sold short were sold at the cost that stood then; the purchase that
// makes the shortfall good carries a cost of its own, and the stock left
// takes it: the difference on the goods sold short goes to cost of goods, so
// the inventory account holds what the stock is worth. In order, nothing
// else is corrected.
TEST(StockCorrections, APurchaseOnAShortfallCorrectsTheCostOfTheGoodsSoldShort) {
  Books b;
  ASSERT_TRUE(b.bill(b.supplier, Json::array({TradeBooks::line("Kopi", 10, 1000, "p")}), "inventory").ok);
  b.app.set_now(parse_utc("2025-03-15T09:00:00"));
  ASSERT_TRUE(b.invoice(b.customer, Json::array({TradeBooks::line("Kopi", 15, 5000, "p")})).ok);
  EXPECT_EQ(b.corrections(), std::vector<std::string>{});
  b.app.set_now(parse_utc("2025-03-15T10:00:00"));
  ASSERT_TRUE(b.bill(b.supplier, Json::array({TradeBooks::line("Kopi", 10, 1200, "p")}), "inventory", false,
                     "2025-03-12")
                  .ok);
  EXPECT_EQ(b.app.texts("SELECT quantity_on_hand || ' ' || average_cost FROM products"),
            std::vector<std::string>{"5.0 1200.0"});
  EXPECT_EQ(b.corrections(), std::vector<std::string>{"2025-03-12 Koreksi nilai persediaan Kopi:5-2000 1000.0 0.0, "
                                                      "1-4000 0.0 1000.0"});
  EXPECT_NEAR(b.balance("1-4000"), 5 * 1200.0, 1e-6);
  EXPECT_NEAR(b.balance("5-2000"), 15 * 1000.0 + 1000, 1e-6);
  // Recorded for the page's next cycle to carry up, once.
  const Json take = {{"organizationId", b.org}, {"kind", "correction"}};
  EXPECT_EQ(b.app.ok("take_run_entries", take),
            Json(b.app.texts("SELECT id FROM journal_entries WHERE source_type = 'adjustment'")));
  EXPECT_EQ(b.app.ok("take_run_entries", take), Json::array());
}

TEST(StockCorrections, ACorrectionIsNeverVoidedByHand) {
  Books b;
  ASSERT_TRUE(b.bill(b.supplier, Json::array({TradeBooks::line("Kopi", 1, 1000, "p")}), "inventory").ok);
  b.app.set_now(parse_utc("2025-03-15T09:00:00"));
  ASSERT_TRUE(b.invoice(b.customer, Json::array({TradeBooks::line("Kopi", 3, 5000, "p")})).ok);
  b.app.set_now(parse_utc("2025-03-15T10:00:00"));
  ASSERT_TRUE(b.bill(b.supplier, Json::array({TradeBooks::line("Kopi", 2, 1500, "p")}), "inventory").ok);
  const auto ids = b.app.texts("SELECT id FROM journal_entries WHERE source_type = 'adjustment'");
  ASSERT_EQ(ids.size(), 1u);
  const auto before = b.app.count("SELECT COUNT(*) FROM journal_entries");
  const auto refused = b.app.call("delete_journal_entry", {{"journalEntryId", ids[0]}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "Koreksi nilai persediaan tidak dapat dibatalkan: nilainya mengikuti stok produknya.");
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries"), before);
}

}  // namespace
}  // namespace bukira
