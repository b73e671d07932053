/*
 * Checks the commands that close, reopen and query bookkeeping periods, calling each through the
 * app and then reading the reply or the closing_periods table. A Locks fixture supplies an app,
 * one organisation and a clock set to 2 April 2025, which decides which periods have already
 * ended. The usual path is finalize to store a row, closed to ask about single dates, and unlock
 * to remove the rows whose bounds match. Refusal messages are compared in full, so their wording
 * is pinned as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

struct Locks {
  // March can be closed at this time and April cannot. The 250 milliseconds reappear in closed_at
  // when a row is stored.
  TestApp app{parse_utc("2025-04-02T01:30:00.250")};
  std::string org = app.create_org();

  // Hands back the raw outcome without requiring success, so it serves accepted and refused
  // closings alike.
  testing::CallOutcome finalize(const std::string& start, const std::string& end, const std::string& type = "monthly") {
    return app.call("finalize_closing",
                    {{"organizationId", org}, {"periodStart", start}, {"periodEnd", end}, {"periodType", type}});
  }
  testing::CallOutcome unlock(const std::string& start, const std::string& end) {
    return app.call("unlock_period", {{"organizationId", org}, {"periodStart", start}, {"periodEnd", end}});
  }
  bool closed(const std::string& date, const std::string& organization) {
    return app.ok("is_period_closed", {{"organizationId", organization}, {"date", date}}).get<bool>();
  }
  bool closed(const std::string& date) { return closed(date, org); }
  int64_t rows() { return app.count("SELECT COUNT(*) FROM closing_periods"); }
};

TEST(IsPeriodClosed, BothEndsOfAClosedMonthAreClosedAndNothingOutside) {
  Locks l;
  ASSERT_TRUE(l.finalize("2025-03-01", "2025-03-31").ok);
  // Has no closed period of its own, so each date must read as open for it even while March is
  // locked for l.org.
  const std::string other = l.app.create_org("Warung Lain");

  struct Case {
    const char* date;
    bool closed;
  };
  const std::vector<Case> cases{
      {"2025-02-28", false},
      {"2025-03-01", true},
      {"2025-03-15", true},
      {"2025-03-31", true},
      {"2025-04-01", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(l.closed(c.date), c.closed);
    EXPECT_FALSE(l.closed(c.date, other));
  }
}

TEST(IsPeriodClosed, ADateThatDoesNotReadIsRefused) {
  Locks l;
  ASSERT_TRUE(l.finalize("2025-03-01", "2025-03-31").ok);
  // Compared as text it would sort after "2025-03-31" and read as open.
  const auto out = l.app.call("is_period_closed", {{"organizationId", l.org}, {"date", "2025-3-5"}});
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.text, "Tanggal tidak valid: 2025-3-5");
}

TEST(IsPeriodClosed, AnnualRowsGuardLikeMonthlyOnes) {
  Locks l;
  ASSERT_TRUE(l.finalize("2024-01-01", "2024-12-31", "annual").ok);
  EXPECT_TRUE(l.closed("2024-01-01"));
  EXPECT_TRUE(l.closed("2024-07-15"));
  EXPECT_TRUE(l.closed("2024-12-31"));
  EXPECT_FALSE(l.closed("2025-01-01"));
}

TEST(IsPeriodClosed, AFailingGuardAnswersOpen) {
  Locks l;
  ASSERT_TRUE(l.finalize("2025-03-01", "2025-03-31").ok);
  {
    // The handle lives only in this block, so it is gone before the command below runs.
    auto db = l.app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch("ALTER TABLE closing_periods RENAME TO closing_periods_gone"));
  }
  // The row for March still exists under the new table name, but a lookup by the old name fails.
  // The reply is a successful false, not an error.
  auto outcome = l.app.call("is_period_closed", {{"organizationId", l.org}, {"date", "2025-03-15"}});
  ASSERT_TRUE(outcome.ok) << outcome.text;
  EXPECT_EQ(outcome.text, "false");
}

TEST(FinalizeClosing, StoresOneClosedRowAndRefusesTheSameBoundsAgain) {
  Locks l;
  auto first = l.finalize("2025-03-01", "2025-03-31");
  ASSERT_TRUE(first.ok) << first.text;
  const std::string id = first.json().get<std::string>();
  EXPECT_EQ(id.size(), 36u);
  // The expected columns all sit in the WHERE clause, so one wrong value turns the count into 0.
  // closed_at keeps the clock's milliseconds and gains an explicit +00:00 offset.
  EXPECT_EQ(l.app.count("SELECT COUNT(*) FROM closing_periods WHERE id = '" + id + "' AND organization_id = '" + l.org +
                        "' AND period_type = 'monthly' AND start_date = '2025-03-01' AND end_date = '2025-03-31' "
                        "AND status = 'closed' AND closed_at = '2025-04-02T01:30:00.250+00:00' AND "
                        "closing_journal_entry_id IS NULL"),
            1);

  // The bounds alone decide what is already closed: an annual request over March's dates is
  // refused just like a monthly one.
  for (const char* type : {"monthly", "annual"}) {
    SCOPED_TRACE(type);
    auto again = l.finalize("2025-03-01", "2025-03-31", type);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.text, "Periode ini sudah ditutup");
    EXPECT_EQ(l.rows(), 1);
  }
}

TEST(FinalizeClosing, RefusesBoundsThatAreNotCalendarDates) {
  Locks l;
  // In the last two cases the start is valid, so the message names the end. With an empty end
  // nothing follows the colon and space.
  for (const auto& [start, end, error] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"2025-3-1", "2025-03-31", "Tanggal tidak valid: 2025-3-1"},
           {"2025-02-01", "2025-02-30", "Tanggal tidak valid: 2025-02-30"},
           {"2025-02-01", "", "Tanggal tidak valid: "},
       }) {
    auto out = l.finalize(start, end);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, error);
  }
  EXPECT_EQ(l.rows(), 0);
}

TEST(FinalizeClosing, APeriodIsClosedOnlyAfterItEndsAndTheRefusalNamesTheFirstDay) {
  Locks l;
  ASSERT_TRUE(l.finalize("2025-03-01", "2025-03-31").ok);
  // Joins the columns of each row into one string, so a refused call that altered a stored row
  // would show, not just one that added a row.
  auto table = [&] {
    return l.app.texts("SELECT id || period_type || start_date || end_date || status || closed_at FROM closing_periods");
  };
  const auto before = table();
  // The clock stands at 2025-04-02 (UTC).
  for (const auto& [start, end, first_day] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"2025-04-01", "2025-04-30", "1 Mei 2025"},
           {"2025-03-03", "2025-04-02", "3 April 2025"},
           {"2025-12-01", "2025-12-31", "1 Januari 2026"},
           {"2028-02-01", "2028-02-29", "1 Maret 2028"},
           {"9999-12-01", "9999-12-31", "1 Januari 10000"},
       }) {
    // The day named is the one after the end. An end of 2025-04-02 is today and has not passed, so
    // it gives 3 April; 2028-02-29 gives 1 March, and 9999-12-31 needs a five-digit year.
    SCOPED_TRACE(end);
    for (const char* type : {"monthly", "annual"}) {
      auto out = l.finalize(start, end, type);
      EXPECT_FALSE(out.ok);
      EXPECT_EQ(out.text, "Periode ini baru dapat ditutup mulai " + first_day + ".");
    }
  }
  EXPECT_EQ(table(), before);

  // April closes from the first moment of May, by the UTC calendar.
  l.app.set_now(parse_utc("2025-04-30T23:59:59.999"));
  EXPECT_EQ(l.finalize("2025-04-01", "2025-04-30").text, "Periode ini baru dapat ditutup mulai 1 Mei 2025.");
  l.app.set_now(parse_utc("2025-05-01T00:00:00"));
  EXPECT_TRUE(l.finalize("2025-04-01", "2025-04-30").ok);
  EXPECT_EQ(l.rows(), 2);
}

TEST(FinalizeClosing, TheTableRefusesWhatItDoesNotAdmit) {
  Locks l;
  // 7 March has passed by the clock, so the request gets beyond the date checks and is stopped by
  // the table's CHECK constraint, whose message is the reply.
  auto weekly = l.finalize("2025-03-01", "2025-03-07", "weekly");
  EXPECT_FALSE(weekly.ok);
  EXPECT_EQ(weekly.text, "CHECK constraint failed: period_type IN ('monthly','annual')");
  l.org = "no-such-org";
  auto orphan = l.finalize("2025-03-01", "2025-03-31");
  EXPECT_FALSE(orphan.ok);
  EXPECT_EQ(orphan.text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(l.rows(), 0);
}

TEST(FinalizeClosing, AReversedRangeIsStoredAndEnclosesNothing) {
  Locks l;
  // The end, 1 March, has passed, so the closing is accepted. No date is both on or after the 31st
  // and on or before the 1st, so not even the stored bounds count as closed.
  ASSERT_TRUE(l.finalize("2025-03-31", "2025-03-01").ok);
  EXPECT_FALSE(l.closed("2025-03-15"));
  EXPECT_FALSE(l.closed("2025-03-01"));
}

TEST(UnlockPeriod, ReopensOnlyExactlyMatchingBounds) {
  Locks l;
  ASSERT_TRUE(l.finalize("2025-03-01", "2025-03-31").ok);
  // An end of 1 April is just admissible, as the clock stands on the day after it.
  ASSERT_TRUE(l.finalize("2025-03-15", "2025-04-01").ok);  // overlapping bounds are another period

  auto sub_range = l.unlock("2025-03-01", "2025-03-15");
  EXPECT_FALSE(sub_range.ok);
  EXPECT_EQ(sub_range.text, "Periode tidak ditemukan atau sudah terbuka");
  EXPECT_EQ(l.rows(), 2);

  auto march = l.unlock("2025-03-01", "2025-03-31");
  ASSERT_TRUE(march.ok) << march.text;
  EXPECT_EQ(march.json(), "Periode berhasil dibuka kembali");
  // 10 March lay only in the removed period, while 20 March was in both and stays closed.
  EXPECT_FALSE(l.closed("2025-03-10"));
  EXPECT_TRUE(l.closed("2025-03-20"));  // still inside the other period
  EXPECT_TRUE(l.closed("2025-04-01"));

  auto again = l.unlock("2025-03-01", "2025-03-31");
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.text, "Periode tidak ditemukan atau sudah terbuka");
}

TEST(UnlockPeriod, RemovesEveryClosedRowWithTheBoundsWhateverItsType) {
  Locks l;
  {
    // Another poster may have stored an annual row beside a monthly one with the same bounds.
    auto db = l.app.db().lock();
    for (const char* type : {"monthly", "annual"}) {
      ASSERT_TRUE(
          db->conn().execute("INSERT INTO closing_periods (id, organization_id, period_type, start_date, "
                             "end_date, status, closed_at) VALUES (?1, ?2, ?3, '2024-01-01', '2024-12-31', "
                             "'closed', '2025-01-01T00:00:00+00:00')",
                             std::string("p-") + type, l.org, type));
    }
  }
  // One call has to remove both rows; if either survived, 2024-06-30 would still read as closed.
  ASSERT_TRUE(l.unlock("2024-01-01", "2024-12-31").ok);
  EXPECT_EQ(l.rows(), 0);
  EXPECT_FALSE(l.closed("2024-06-30"));
}

}  // namespace
}  // namespace bukira
