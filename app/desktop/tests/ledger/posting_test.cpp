#include "ledger/posting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/report_book.h"

namespace bukira::testing {
namespace {

// Whoever computes an entry's lines (a document, a payment, a depreciation
// run, a recurring transaction), the posting routine writes it only when its
// debits and credits agree to the sen, and writes nothing of one that does
// not: the refusal comes before the entry's number is taken.
TEST(PostEntry, WritesOnlyEntriesWhoseSidesAgreeToTheSen) {
  struct Case {
    const char* name;
    std::vector<BookLine> lines;
    bool written;
  };
  const Case cases[] = {
      {"equal sides", {{"1-1000", 150000, 0}, {"4-1000", 0, 150000}}, true},
      {"half a sen apart, stored as given", {{"1-1000", 1000000, 0}, {"4-1000", 0, 999999.995}}, true},
      {"sums of decimals that are not exact", {{"5-1000", 0.1, 0}, {"5-1000", 0.2, 0}, {"1-1000", 0, 0.3}}, true},
      {"two sen apart", {{"1-1000", 1000000, 0}, {"4-1000", 0, 999999.98}}, false},
      {"credits above debits", {{"1-1000", 100, 0}, {"4-1000", 0, 200}}, false},
      {"one side only", {{"1-1000", 0, 800}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBook b;
    const auto before = b.app.fingerprint();
    ledger::NewEntry entry{b.org, "2025-06-01", "Transaksi", "manual", std::nullopt, {}};
    for (const auto& l : c.lines) entry.lines.push_back({b.accounts.at(l.code), l.debit, l.credit, std::nullopt});
    {
      auto db = b.app.db().lock();
      ASSERT_TRUE(db);
      auto tx = db::Transaction::begin(db->conn());
      ASSERT_TRUE(tx);
      auto posted = ledger::post_entry(*db, entry);
      EXPECT_EQ(posted.ok(), c.written);
      if (!posted) {
        EXPECT_EQ(posted.error().message, "Debit dan kredit tidak seimbang");
      }
      // Committed either way: a refusal must have written nothing to roll back.
      ASSERT_TRUE(tx->commit());
    }
    if (c.written) {
      EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines"), static_cast<int64_t>(c.lines.size()));
      EXPECT_EQ(b.app.count("SELECT entry_number FROM journal_entries"), 1);
    } else {
      EXPECT_EQ(b.app.fingerprint(), before);
    }
  }
}

}  // namespace
}  // namespace bukira::testing
