#include "ledger/posting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/money.h"
#include "core/values.h"
#include "support/fractional_book.h"
#include "support/report_book.h"

namespace bukira::testing {
namespace {

// Whoever computes an entry's lines (a document, a payment, a depreciation
// run, a recurring transaction), the posting routine writes it only when
// every line is whole sen and its debits and credits agree to the sen, and
// writes nothing of one that is not: the refusal comes before the entry's
// number is taken. A reversal restating a stored entry keeps its fractions,
// and balances to the sen as every entry does.
TEST(PostEntry, WritesOnlyEntriesOfWholeSenWhoseSidesAgreeToTheSen) {
  constexpr const char* kUnbalanced = "Debit dan kredit tidak seimbang";
  struct Case {
    const char* name;
    std::vector<BookLine> lines;
    std::string refusal;  // empty: written
    ledger::LineAmounts amounts = ledger::LineAmounts::whole_sen;
  };
  const Case cases[] = {
      {"equal sides", {{"1-1000", 150000, 0}, {"4-1000", 0, 150000}}, ""},
      {"sums of decimals that are not exact", {{"5-1000", 0.1, 0}, {"5-1000", 0.2, 0}, {"1-1000", 0, 0.3}}, ""},
      {"sides a product left a hair from the sen",
       {{"1-1000", 1800000 * 0.9, 0}, {"4-1000", 0, 0.1 + 0.2}, {"4-1000", 0, 1619999.7}}, ""},
      {"a side finer than a sen", {{"1-1000", 1000000, 0}, {"4-1000", 0, 999999.995}},
       "Jumlah tidak valid: 999999.995 (paling banyak dua angka di belakang koma)"},
      {"a cost of goods of a third", {{"5-2000", 8333.333333333343, 0}, {"1-4000", 0, 8333.333333333343}},
       "Jumlah tidak valid: 8333.333333333343 (paling banyak dua angka di belakang koma)"},
      {"a stored entry's fractions restated", {{"5-2000", 0, 8333.333333333343}, {"1-4000", 8333.333333333343, 0}},
       "", ledger::LineAmounts::as_stored},
      {"a sen apart", {{"1-1000", 1000000, 0}, {"4-1000", 0, 999999.99}}, kUnbalanced},
      {"a sen apart on a sen", {{"1-1000", 0.01, 0}}, kUnbalanced},
      {"a restated entry a sen apart", {{"5-2000", 0, 100.004}, {"1-4000", 100.014, 0}}, kUnbalanced,
       ledger::LineAmounts::as_stored},
      {"credits above debits", {{"1-1000", 100, 0}, {"4-1000", 0, 200}}, kUnbalanced},
      {"one side only", {{"1-1000", 0, 800}}, kUnbalanced},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBook b;
    const auto before = b.app.fingerprint();
    ledger::NewEntry entry{b.org, "2025-06-01", "Transaksi", "manual", std::nullopt, {}};
    entry.amounts = c.amounts;
    for (const auto& l : c.lines) entry.lines.push_back({b.accounts.at(l.code), l.debit, l.credit, std::nullopt});
    const bool written = c.refusal.empty();
    {
      auto db = b.app.db().lock();
      ASSERT_TRUE(db);
      auto tx = db::Transaction::begin(db->conn());
      ASSERT_TRUE(tx);
      auto posted = ledger::post_entry(*db, entry);
      EXPECT_EQ(posted.ok(), written);
      if (!posted) {
        EXPECT_EQ(posted.error().message, c.refusal);
      }
      // Committed either way: a refusal must have written nothing to roll back.
      ASSERT_TRUE(tx->commit());
    }
    if (written) {
      EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines"), static_cast<int64_t>(c.lines.size()));
      EXPECT_EQ(b.app.count("SELECT entry_number FROM journal_entries"), 1);
      // Each side stored as it reads, whole sen as written (what a peer
      // takes from it), or, restated, as stored.
      auto db = b.app.db().lock();
      ASSERT_TRUE(db);
      auto stmt = db->conn().query("SELECT debit_amount, credit_amount FROM journal_lines ORDER BY rowid");
      ASSERT_TRUE(stmt);
      for (const auto& l : c.lines) {
        auto row = stmt->step();
        ASSERT_TRUE(row.ok() && *row);
        const bool restated = c.amounts == ledger::LineAmounts::as_stored;
        EXPECT_EQ(stmt->real_or_zero(0), restated ? l.debit : round_to_sen(l.debit));
        EXPECT_EQ(stmt->real_or_zero(1), restated ? l.credit : round_to_sen(l.credit));
        if (!restated) {
          EXPECT_TRUE(check_sen_amount(stmt->real_or_zero(0)) && check_sen_amount(stmt->real_or_zero(1)));
        }
      }
    } else {
      EXPECT_EQ(b.app.fingerprint(), before);
    }
  }
}

// Every poster of computed amounts (documents of fractional prices and the
// payments of what they leave, depreciation and amortisation, a recurring
// expense, a void's reversal, the year's closing) posts whole sen, so the
// documents' totals, the ledger and every report agree to the sen.
TEST(PostEntry, EveryPosterOfABookWithFractionalPricesPostsWholeSen) {
  FractionalBook b;
  EXPECT_GT(b.app.count("SELECT COUNT(DISTINCT source_type) FROM journal_entries"), 8);
  for (const auto& side : b.app.texts("SELECT je.source_type || ' ' || jl.debit_amount || ' ' || jl.credit_amount "
                                      "FROM journal_lines jl JOIN journal_entries je ON je.id = jl.journal_entry_id")) {
    const auto first = side.find(' ');
    const auto second = side.find(' ', first + 1);
    EXPECT_TRUE(is_whole_sen(std::stod(side.substr(first + 1, second - first - 1))) &&
                is_whole_sen(std::stod(side.substr(second + 1))))
        << side;
  }
  EXPECT_EQ(b.app.texts("SELECT invoice_number || ' ' || printf('%.2f', total_amount) || ' ' || status FROM invoices "
                        "ORDER BY invoice_number"),
            (std::vector<std::string>{"INV-0001 1000.00 paid", "INV-0002 18519.38 paid"}));
  EXPECT_EQ(b.app.texts("SELECT bill_number || ' ' || printf('%.2f', total_amount) || ' ' || status FROM bills "
                        "ORDER BY bill_number"),
            (std::vector<std::string>{"BILL-0001 1000.00 paid", "BILL-0002 0.25 paid"}));
  // Nothing is left on the documents, so nothing is left in the ledger.
  EXPECT_EQ(b.app.texts("SELECT a.code || ' ' || printf('%.2f', ABS(SUM(jl.debit_amount - jl.credit_amount))) FROM "
                        "journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE a.code IN ('1-3000', '2-1000') "
                        "GROUP BY a.code ORDER BY a.code"),
            (std::vector<std::string>{"1-3000 0.00", "2-1000 0.00"}));
}

}  // namespace
}  // namespace bukira::testing
