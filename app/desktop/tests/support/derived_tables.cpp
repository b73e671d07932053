/*
 * Works out afresh from the journal what each derived table should hold and compares it with the
 * rows kept, in both directions, so that a missing row fails as well as a stale one. The two sides
 * are read by separate statements, so the book must not change between them. Cash flows take one
 * step more: both sides pass through the same labelling rule before they are compared, as the kept
 * sums hold a counterpart and a description but no label.
 */
#include "support/derived_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>


namespace bukira::testing {

namespace {

using Totals = std::map<std::pair<std::string, std::string>, std::pair<double, double>>;

// The SQL must give two key texts and two sums, one row for each key, since a later row with the
// same key would replace the earlier. The database stays locked until the function returns.
Totals read_totals(TestApp& app, const std::string& sql) {
  auto db = app.db().lock();
  auto stmt = db->conn().prepare(sql);
  EXPECT_TRUE(stmt) << stmt.error().message;
  Totals totals;
  while (stmt) {
    auto row = stmt->step();
    if (!row || !*row) break;
    totals[{stmt->text_or_empty(0), stmt->text_or_empty(1)}] = {stmt->real_or_zero(2), stmt->real_or_zero(3)};
  }
  return totals;
}

}  // namespace

// Only lines whose account is stored count: an account removed takes its
// totals with it.
void expect_totals_match(TestApp& app) {
  // The month is the date's first seven characters: "2025-03-20" counts towards "2025-03".
  const auto plain = read_totals(app,
                                 "SELECT jl.account_id, substr(je.date, 1, 7), SUM(jl.debit_amount), "
                                 "SUM(jl.credit_amount) FROM journal_lines jl JOIN journal_entries je ON je.id = "
                                 "jl.journal_entry_id JOIN accounts a ON a.id = jl.account_id "
                                 "WHERE je.is_posted = 1 GROUP BY 1, 2");
  const auto kept =
      read_totals(app, "SELECT account_id, month, debit_total, credit_total FROM account_month_totals");
  for (const auto& [key, sums] : plain) {
    SCOPED_TRACE(key.first + " " + key.second);
    auto found = kept.find(key);
    // Ends this check at a missing row, since the lines below read through the iterator.
    ASSERT_NE(found, kept.end());
    // The two sides may have added the same doubles in a different order, so the last bits can
    // differ.
    EXPECT_NEAR(found->second.first, sums.first, 1e-6);
    EXPECT_NEAR(found->second.second, sums.second, 1e-6);
  }
  for (const auto& [key, sums] : kept) {
    if (plain.contains(key)) continue;
    SCOPED_TRACE("left over " + key.first + " " + key.second);
    EXPECT_NEAR(sums.first, 0, 1e-6);
    EXPECT_NEAR(sums.second, 0, 1e-6);
  }
}

// Each row is joined into one text and both lists are sorted by it, so one comparison finds
// missing, extra and differing rows. Entries not posted count here, unlike in the other two
// checks. The last number counts the entries whose number is not stored as an integer, a null
// included.
void expect_counts_match(TestApp& app) {
  EXPECT_EQ(app.texts("SELECT organization_id || '|' || date || '|' || entries || '|' || other_numbers FROM "
                      "entry_day_counts ORDER BY 1"),
            app.texts("SELECT organization_id || '|' || date || '|' || COUNT(*) || '|' || "
                      "SUM(typeof(entry_number) <> 'integer') FROM journal_entries GROUP BY organization_id, date "
                      "ORDER BY 1"));
}

// The first rule that matches decides, so the order matters: "5-2" has to be tested before "5-",
// or a payment against "5-2001" would be labelled an expense instead of a supplier's. Without a
// code no prefix matches, and money going out takes the entry's description as its label. An
// amount of zero counts as coming in.
std::pair<int, std::string> cash_flow_label_by_rule(double amount, const std::optional<std::string>& code,
                                                    const std::string& description) {
  auto begins = [&](std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
      if (code && code->starts_with(p)) return true;
    return false;
  };
  const bool in = amount >= 0;
  if (begins({"1-6", "1-7"})) return {1, in ? "Penjualan aset tetap" : "Pembelian aset tetap"};
  if (begins({"3-"})) return {2, in ? "Setoran modal" : "Penarikan modal / dividen"};
  if (begins({"2-2"})) return {2, in ? "Penerimaan pinjaman" : "Pembayaran pinjaman"};
  if (in) return {0, begins({"1-3", "4-"}) ? "Penerimaan dari pelanggan" : "Penerimaan operasional lain"};
  if (begins({"2-1", "1-4", "5-2"})) return {0, "Pembayaran kepada pemasok"};
  if (begins({"5-", "6-"})) return {0, "Pembayaran beban operasional"};
  if (begins({"2-3"})) return {0, "Pembayaran pajak"};
  return {0, description.empty() ? "Pembayaran operasional lain" : description};
}

void expect_cash_flows_match(TestApp& app) {
  struct Flow {
    double amount = 0;
    int64_t lines = 0;
    int64_t first_row = INT64_MAX;
  };
  using Flows = std::map<std::string, Flow>;
  // Rows of (account, date, outflow, code, description, amount, lines, first row). A line
  // whose id is not text, as another tool may write, is nobody's counterpart and has none.
  auto read = [&](const std::string& sql) {
    Flows flows;
    auto db = app.db().lock();
    auto stmt = db->conn().prepare(sql);
    EXPECT_TRUE(stmt) << stmt.error().message;
    while (stmt) {
      auto row = stmt->step();
      if (!row || !*row) break;
      const double direction = stmt->integer_or_zero(2) ? -1 : 1;
      auto code = stmt->optional_text(3);
      const auto [section, label] =
          cash_flow_label_by_rule(direction, code ? *code : std::nullopt, stmt->text_or_empty(4));
      // Rows whose labels agree fall together here: payments against 5-1002 and 6-1000 on one day
      // are two rows but one flow, with amounts and lines added and the lower first row kept.
      auto& flow = flows[stmt->text_or_empty(0) + "|" + stmt->text_or_empty(1) + "|" + std::to_string(section) +
                         "|" + label];
      flow.amount += stmt->real_or_zero(5);
      flow.lines += stmt->integer_or_zero(6);
      flow.first_row = std::min(flow.first_row, stmt->integer_or_zero(7));
    }
    return flows;
  };
  // One row for each posted cash line. Its counterpart is the other line with the smallest debit,
  // then the smallest credit: for 300 paid out against debits of 100 and 200, the line of 100.
  // Other lines whose account is not stored are passed over.
  const auto plain = read(
      "SELECT cl.account_id, je.date, cl.debit_amount - cl.credit_amount < 0, (SELECT a2.code FROM journal_lines "
      "l2 JOIN accounts a2 ON a2.id = l2.account_id WHERE l2.journal_entry_id = cl.journal_entry_id AND l2.id <> "
      "cl.id AND typeof(cl.id) = 'text' AND typeof(l2.id) = 'text' ORDER BY l2.debit_amount, l2.credit_amount, "
      "l2.rowid LIMIT 1), je.description, cl.debit_amount - "
      "cl.credit_amount, 1, cl.rowid FROM journal_lines cl JOIN journal_entries je ON je.id = cl.journal_entry_id "
      "JOIN accounts ca ON ca.id = cl.account_id WHERE ca.code = '1-1000' AND je.is_posted = 1");
  // The left join keeps sums without a stored counterpart; their code is null, as it is above when
  // no other line is found.
  const auto kept = read(
      "SELECT s.account_id, s.date, s.outflow, a.code, s.description, s.amount, s.lines, s.first_row FROM "
      "cash_flow_sums s LEFT JOIN accounts a ON a.id = s.counterpart_id");
  EXPECT_EQ(kept.size(), plain.size());
  for (const auto& [key, flow] : kept) {
    if (!plain.contains(key)) ADD_FAILURE() << "left over " << key << ": " << flow.amount << ", " << flow.lines << " lines";
  }
  for (const auto& [key, flow] : plain) {
    SCOPED_TRACE(key);
    auto found = kept.find(key);
    ASSERT_NE(found, kept.end());
    EXPECT_NEAR(found->second.amount, flow.amount, 1e-6);
    EXPECT_EQ(found->second.lines, flow.lines);
    EXPECT_EQ(found->second.first_row, flow.first_row);
  }
}

void expect_derived_tables_match(TestApp& app) {
  expect_totals_match(app);
  expect_counts_match(app);
  expect_cash_flows_match(app);
}

}  // namespace bukira::testing
