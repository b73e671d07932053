#include "support/derived_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "db/derived_tables.h"

namespace bukira::testing {

namespace {

using Totals = std::map<std::pair<std::string, std::string>, std::pair<double, double>>;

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
    ASSERT_NE(found, kept.end());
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

void expect_counts_match(TestApp& app) {
  EXPECT_EQ(app.texts("SELECT organization_id || '|' || date || '|' || entries || '|' || other_numbers FROM "
                      "entry_day_counts ORDER BY 1"),
            app.texts("SELECT organization_id || '|' || date || '|' || COUNT(*) || '|' || "
                      "SUM(typeof(entry_number) <> 'integer') FROM journal_entries GROUP BY organization_id, date "
                      "ORDER BY 1"));
}

void expect_cash_flows_match(TestApp& app) {
  using Flows = std::map<std::string, std::pair<double, int64_t>>;
  auto read = [&](const std::string& sql) {
    Flows flows;
    auto db = app.db().lock();
    auto stmt = db->conn().prepare(sql);
    EXPECT_TRUE(stmt) << stmt.error().message;
    while (stmt) {
      auto row = stmt->step();
      if (!row || !*row) break;
      flows[stmt->text_or_empty(0)] = {stmt->real_or_zero(1), stmt->integer_or_zero(2)};
    }
    return flows;
  };
  const auto plain = read("SELECT account_id || '|' || date || '|' || section || '|' || label, SUM(amount), COUNT(*) "
                          "FROM (" + db::cash_flow_lines_sql("1") + ") GROUP BY account_id, date, section, label");
  const auto kept =
      read("SELECT account_id || '|' || date || '|' || section || '|' || label, amount, lines FROM cash_flow_days");
  EXPECT_EQ(kept.size(), plain.size());
  for (const auto& [key, flow] : kept) {
    if (!plain.contains(key)) ADD_FAILURE() << "left over " << key << ": " << flow.first << ", " << flow.second << " lines";
  }
  for (const auto& [key, flow] : plain) {
    SCOPED_TRACE(key);
    auto found = kept.find(key);
    ASSERT_NE(found, kept.end());
    EXPECT_NEAR(found->second.first, flow.first, 1e-6);
    EXPECT_EQ(found->second.second, flow.second);
  }
}

void expect_derived_tables_match(TestApp& app) {
  expect_totals_match(app);
  expect_counts_match(app);
  expect_cash_flows_match(app);
}

}  // namespace bukira::testing
