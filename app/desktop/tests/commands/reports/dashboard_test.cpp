/*
 * Checks the two dashboard commands, get_dashboard_metrics and get_dashboard_extra, against small
 * books with a known clock. A test builds the book for a given moment, posts entries by account
 * code and compares the replies. What counts as this month, last month and the six trend points
 * follows from that clock, so the dates of the entries only have meaning relative to it. Posting
 * goes straight to the ledger under the database lock, while deleting, closing the year and
 * reading the figures go through the app's commands.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "command/json.h"
#include "core/clock.h"
#include "ledger/posting.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

// An organisation whose entries are posted through the shared routine on the
// accounts named by code; the clock is fixed per test.
struct Books {
  // The map turns the codes that tests write into the account ids that ledger lines need. It is
  // filled in the body, after the organisation exists.
  explicit Books(const std::string& now) : app(parse_utc(now)) {
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      account[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
  }

  TestApp app;
  // Must stay below app: members are initialised in the order of declaration, and creating the
  // organisation needs a running app.
  std::string org = app.create_org();
  std::map<std::string, std::string> account;

  // Each line used here fills one side and leaves the other 0. The debits and credits of an entry
  // have to balance.
  struct Line {
    const char* code;
    double debit;
    double credit;
  };

  // Returns the id of the new entry, or an empty string when posting was refused, which also fails
  // the test. Passing nullopt as the source stores an entry without a source type.
  std::string post(const std::string& date, std::vector<Line> lines,
                   std::optional<std::string> source = std::string("manual")) {
    // The lock is held until this function returns, so a caller must not be holding it already.
    auto db = app.db().lock();
    auto tx = db::Transaction::begin(db->conn());
    ledger::NewEntry e{org, date, "Entri " + date, std::move(source), std::nullopt, {}};
    // Looking up a code that is not in the chart throws instead of posting to a wrong account.
    for (const auto& l : lines) e.lines.push_back({account.at(l.code), l.debit, l.credit, std::nullopt});
    auto posted = ledger::post_entry(*db, e);
    EXPECT_TRUE(posted) << posted.error().message;
    EXPECT_TRUE(tx->commit());
    return posted ? posted->id : std::string();
  }

  // A cash sale: cash is debited and revenue credited.
  std::string sale(const std::string& date, double amount) {
    return post(date, {{"1-1000", amount, 0}, {"4-1000", 0, amount}});
  }
  // A cash expense, with cash on the credit side, so it lowers the cash position by the same
  // amount.
  std::string expense(const std::string& date, double amount) {
    return post(date, {{"5-1000", amount, 0}, {"1-1000", 0, amount}});
  }

  Json metrics() { return app.ok("get_dashboard_metrics", {{"organizationId", org}}); }
  Json extra() { return app.ok("get_dashboard_extra", {{"organizationId", org}}); }

  std::vector<std::string> labels() {
    std::vector<std::string> out;
    // The reply gets a name to keep it alive during the loop. Iterating over a member of a
    // temporary would leave the loop with a dangling reference.
    const auto reply = extra();
    for (const auto& p : reply["monthly_trends"]) out.push_back(p["month"].get<std::string>());
    return out;
  }
};

TEST(Dashboard, EmptyOrganisationHasZerosAndSixLabelledPoints) {
  Books b("2026-12-15T09:00:00");
  // Comparing the dumped text also fixes the order of the fields and the number types: the amounts
  // are written as 0.0 and the count as 0.
  EXPECT_EQ(b.metrics().dump(),
            R"({"cash_position":0.0,"monthly_profit":0.0,"total_receivables":0.0,"total_payables":0.0,)"
            R"("recent_entries_count":0})");
  const auto extra = b.extra();
  ASSERT_EQ(extra["monthly_trends"].size(), 6u);
  for (const auto& p : extra["monthly_trends"]) {
    EXPECT_EQ(p["revenue"], 0.0);
    EXPECT_EQ(p["expense"], 0.0);
  }
  EXPECT_TRUE(extra["recent_transactions"].empty());
  EXPECT_EQ(extra["prev_month_revenue"], 0.0);
  EXPECT_EQ(extra["prev_month_expense"], 0.0);
}

// One point per calendar month: 30-day steps would repeat or skip months at
// month ends and around February.
TEST(Dashboard, TrendHasOnePointPerCalendarMonth) {
  // The points run from oldest to newest and end with the current month. Steps of 30 days back
  // from 31 August would land on 1 August, 2 July, 2 June, 3 May and 3 April, showing August twice
  // and losing March. From 1 March 2027 the first step would land on 30 January and skip February.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"2026-12-15T09:00:00", {"Jul", "Agu", "Sep", "Okt", "Nov", "Des"}},
      {"2026-08-31T23:59:59", {"Mar", "Apr", "Mei", "Jun", "Jul", "Agu"}},
      {"2027-03-01T00:00:00", {"Okt", "Nov", "Des", "Jan", "Feb", "Mar"}},
      {"2027-01-01T00:00:00", {"Agu", "Sep", "Okt", "Nov", "Des", "Jan"}},
  };
  for (const auto& [now, expected] : cases) {
    Books b(now);
    EXPECT_EQ(b.labels(), expected) << now;
  }
}

TEST(Dashboard, MonthFiguresCountTheirOwnCalendarMonth) {
  Books b("2027-01-10T08:00:00");
  b.sale("2026-12-01", 1000);
  b.sale("2026-12-31", 500);
  b.expense("2026-12-15", 300);
  b.sale("2027-01-01", 2000);
  b.expense("2027-01-09", 250.5);
  b.sale("2027-02-01", 9999);  // next month: not this month's profit

  const auto m = b.metrics();
  // Only the two January entries count. The cash position below has no such limit and includes the
  // February sale too, which makes 12948.5.
  EXPECT_DOUBLE_EQ(m["monthly_profit"].get<double>(), 2000 - 250.5);
  EXPECT_DOUBLE_EQ(m["cash_position"].get<double>(), 1000 + 500 - 300 + 2000 - 250.5 + 9999);
  EXPECT_EQ(m["recent_entries_count"], 6);

  const auto extra = b.extra();
  EXPECT_EQ(extra["prev_month_revenue"], 1500.0);
  EXPECT_EQ(extra["prev_month_expense"], 300.0);
  // With six points ending in the current month, index 5 is January and index 4 is December. The
  // December point has to equal the previous month's figures above.
  const auto& points = extra["monthly_trends"];
  EXPECT_EQ(points[4]["month"], "Des");
  EXPECT_EQ(points[4]["revenue"], 1500.0);
  EXPECT_EQ(points[5]["month"], "Jan");
  EXPECT_EQ(points[5]["revenue"], 2000.0);
  EXPECT_EQ(points[5]["expense"], 250.5);
}

TEST(Dashboard, ReceivablesPayablesAndUnpostedEntries) {
  // The first entry is a credit sale, the second a purchase on credit and the third a part payment
  // of it. That leaves payables of 400 - 100 = 300 and cash of -100, while revenue of 700 counts
  // as profit although no money came in.
  Books b("2026-06-20T08:00:00");
  b.post("2026-06-01", {{"1-3000", 700, 0}, {"4-1000", 0, 700}});
  b.post("2026-06-02", {{"1-4000", 400, 0}, {"2-1000", 0, 400}});
  b.post("2026-06-03", {{"2-1000", 100, 0}, {"1-1000", 0, 100}});
  const std::string draft = b.sale("2026-06-04", 5000);
  {
    // The flag is cleared directly in the table after a normal posting. The inner block gives the
    // lock back before metrics() runs its command.
    auto db = b.app.db().lock();
    ASSERT_TRUE(db->conn().execute("UPDATE journal_entries SET is_posted = 0 WHERE id = ?1", draft));
  }
  const auto m = b.metrics();
  EXPECT_EQ(m["total_receivables"], 700.0);
  EXPECT_EQ(m["total_payables"], 300.0);
  EXPECT_EQ(m["cash_position"], -100.0);
  EXPECT_EQ(m["monthly_profit"], 700.0);
  EXPECT_EQ(m["recent_entries_count"], 4);  // the unposted entry counts here only
}

TEST(Dashboard, RecentEntriesNewestFirstWithoutVoidedOnes) {
  Books b("2026-06-20T08:00:00");
  b.sale("2026-06-01", 150000);
  b.expense("2026-06-01", 75000);
  const std::string voided = b.sale("2026-06-02", 999);
  // Deleting a posted entry adds a reversal dated by the clock, 2026-06-20, which is why four
  // entries are expected although one of the four posted is gone.
  b.app.ok("delete_journal_entry", {{"journalEntryId", voided}});
  b.post("2026-06-03", {{"1-1000", 10, 0}, {"3-1000", 0, 10}}, "manual");

  // Copies the list out of the temporary reply, so it stays valid afterwards.
  const auto recent = b.extra()["recent_transactions"];
  std::vector<std::pair<std::string, bool>> seen;
  // The flag is true where revenue is involved. The deposit of capital on 2026-06-03 raises cash
  // and is still not income.
  for (const auto& r : recent) seen.emplace_back(r["date"].get<std::string>(), r["is_income"].get<bool>());
  // The reversal (dated today, reversing revenue) leads; the voided entry is left out.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"2026-06-20", true}, {"2026-06-03", false}, {"2026-06-01", false}, {"2026-06-01", true}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(recent[2]["amount"], 75000.0);  // same date: the higher entry number first
  EXPECT_EQ(recent[3]["amount"], 150000.0);
  // Position 1 is directly after the opening brace.
  EXPECT_EQ(recent[0].dump().find("\"id\""), 1u);  // field order starts with the id
}

// An imported book's entries carry no source type: they are listed like any
// other, and only the voided one is left out.
TEST(Dashboard, RecentEntriesWithoutSourceTypeAreListed) {
  // In SQL a comparison with NULL is not true, so a filter on the source type can drop such
  // entries without any error. This book has no source type on its posted entries, which would
  // bring that to light.
  Books b("2026-06-20T08:00:00");
  b.post("2026-06-01", {{"1-1000", 150000, 0}, {"4-1000", 0, 150000}}, std::nullopt);
  b.post("2026-06-02", {{"5-1000", 75000, 0}, {"1-1000", 0, 75000}}, std::nullopt);
  const std::string voided = b.post("2026-06-03", {{"1-1000", 999, 0}, {"4-1000", 0, 999}}, std::nullopt);
  b.app.ok("delete_journal_entry", {{"journalEntryId", voided}});

  const auto recent = b.extra()["recent_transactions"];
  std::vector<std::pair<std::string, double>> seen;
  for (const auto& r : recent) seen.emplace_back(r["date"].get<std::string>(), r["amount"].get<double>());
  // The first item is the reversal of the voided 999, dated by the clock. The voided entry of
  // 2026-06-03 is the one that must not appear.
  const std::vector<std::pair<std::string, double>> expected = {
      {"2026-06-20", 999.0}, {"2026-06-02", 75000.0}, {"2026-06-01", 150000.0}};
  EXPECT_EQ(seen, expected);
}

TEST(Dashboard, AtMostFiveRecentEntries) {
  Books b("2026-06-20T08:00:00");
  // Seven sales on seven days, so the two oldest, 1 and 2 June, have to fall off the end of the
  // list.
  for (int day = 1; day <= 7; ++day) b.sale("2026-06-0" + std::to_string(day), day);
  const auto recent = b.extra()["recent_transactions"];
  ASSERT_EQ(recent.size(), 5u);
  EXPECT_EQ(recent[0]["date"], "2026-06-07");
  EXPECT_EQ(recent[4]["date"], "2026-06-03");
}

TEST(Dashboard, TheYearsClosingEntryLeavesDecembersFiguresStanding) {
  // The clock stands in January 2026, which makes December 2025 the previous month and the trend
  // point at index 4.
  Books b("2026-01-10T08:00:00");
  b.sale("2025-06-02", 4000);  // closed with the year too, so the closing outweighs December
  b.sale("2025-12-05", 1000);
  b.expense("2025-12-06", 300);
  // The closing clears the whole year's revenue of 5000. Were it counted, December would show 1000
  // - 5000 = -4000 instead of 1000.
  b.app.ok("generate_annual_closing_entry", {{"organizationId", b.org}, {"fiscalYear", 2025}});

  const auto extra = b.extra();
  EXPECT_EQ(extra["prev_month_revenue"], 1000.0);
  EXPECT_EQ(extra["prev_month_expense"], 300.0);
  EXPECT_EQ(extra["monthly_trends"][4].dump(), R"({"month":"Des","revenue":1000.0,"expense":300.0})");
  // Turning the clock back into December makes it the current month, so the monthly profit is
  // tested against the same closing entry: 1000 - 300 = 700.
  b.app.set_now(parse_utc("2025-12-31T20:00:00"));
  EXPECT_EQ(b.metrics()["monthly_profit"], 700.0);
}

}  // namespace
}  // namespace bukira
