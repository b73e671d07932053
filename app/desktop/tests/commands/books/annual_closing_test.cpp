/*
 * Checks that generate_annual_closing_entry brings a year's revenue and expense accounts to zero,
 * carries the difference to retained earnings and locks the year, or else writes nothing. Tests
 * post entries through the Books fixture, run close() for 2024 and read the lines back in the
 * order they were stored. Refusals are checked by their exact text and by row counts that must not
 * move. The clock matters as well, because a year can be closed only once it has ended.
 */
#include "commands/books/annual_closing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ledger/posting.h"
#include "support/org_books.h"

namespace bukira {
namespace {

using command::Json;

// The inherited constructors let a test choose the current time, as Books b(now) does. Without an
// argument the clock stands at a fixed time after the year being closed, the one expected in
// created_at below.
struct Books : testing::OrgBooks {
  using OrgBooks::OrgBooks;
  // Debits the first account and credits the second, through the one posting routine.
  std::string post(const std::string& date, const std::string& debit_code, const std::string& credit_code,
                   double amount, const char* source_type = "invoice") {
    // Both ids are looked up before the database lock is taken, so account() does not run while it
    // is held.
    auto debit = account(debit_code);
    auto credit = account(credit_code);
    auto db = app.db().lock();
    EXPECT_TRUE(db.ok());
    auto posted = ledger::post_entry(*db, {org,
                                           date,
                                           "Transaksi",
                                           source_type,
                                           std::nullopt,
                                           {{debit, amount, 0, std::nullopt}, {credit, 0, amount, std::nullopt}}});
    EXPECT_TRUE(posted.ok()) << posted.error().message;
    return posted->id;
  }
  // Returns the outcome unchecked, so the same helper serves tests that expect a refusal.
  testing::CallOutcome close(int year) {
    return app.call("generate_annual_closing_entry", {{"organizationId", org}, {"fiscalYear", year}});
  }
  // The entry's lines in stored order as "code debit credit description".
  std::vector<std::string> lines_of(const std::string& entry_id) {
    auto db = app.db().lock();
    // Ordering by rowid gives the order of insertion, which the tests rely on to tell the revenue,
    // expense and result lines apart.
    auto stmt = db->conn().query(
        "SELECT a.code, jl.debit_amount, jl.credit_amount, jl.description FROM "
        "journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE "
        "jl.journal_entry_id = ?1 ORDER BY jl.rowid",
        entry_id);
    std::vector<std::string> out;
    while (*stmt->step()) {
      // The casts cut off decimals, so use this only for whole amounts. The test on sen reads the
      // real columns itself.
      out.push_back(stmt->text_or_empty(0) + " " + std::to_string(static_cast<int64_t>(stmt->real_or_zero(1))) + " " +
                    std::to_string(static_cast<int64_t>(stmt->real_or_zero(2))) + " " + stmt->text_or_empty(3));
    }
    return out;
  }
  // Works only for tables with an organization_id column. Journal lines are counted separately for
  // that reason.
  int64_t rows(const std::string& table) {
    return app.count("SELECT COUNT(*) FROM " + table + " WHERE organization_id = '" + org + "'");
  }
};

TEST(GenerateAnnualClosingEntry, ClosesAProfitableYearIntoRetainedEarningsAndLocksIt) {
  Books b;
  // The first two sales fall on the first and the last day of the year, and both must count:
  // 6,000,000 + 4,000,000 gives revenue of 10,000,000. Less expenses of 7,500,000, that leaves a
  // profit of 2,500,000.
  b.post("2024-01-01", "1-1000", "4-1000", 6000000);
  b.post("2024-12-31", "1-1000", "4-1000", 4000000);
  b.post("2024-06-30", "5-1000", "1-1000", 7500000, "expense");
  // Outside the year, or not posted: no effect on the balances.
  b.post("2023-12-31", "1-1000", "4-1000", 111);
  b.post("2025-01-01", "1-1000", "4-1000", 222);
  const auto draft = b.post("2024-07-01", "5-1000", "1-1000", 333, "expense");
  // post() has no option for a draft, so the flag is cleared by SQL afterwards.
  b.exec("UPDATE journal_entries SET is_posted = 0 WHERE id = '" + draft + "'");
  // A closed December does not stand in the way of the entry dated 31 December.
  b.app.ok("finalize_closing", {{"organizationId", b.org},
                                {"periodStart", "2024-12-01"},
                                {"periodEnd", "2024-12-31"},
                                {"periodType", "monthly"}});

  auto out = b.close(2024);
  ASSERT_TRUE(out.ok) << out.text;
  const auto id = out.json().get<std::string>();
  // An account is closed by booking its balance on the opposite side: revenue is debited and
  // expenses are credited. The profit is then credited to 3-2000, which makes both sides
  // 10,000,000.
  EXPECT_EQ(b.lines_of(id),
            (std::vector<std::string>{"4-1000 10000000 0 Tutup pendapatan", "5-1000 0 7500000 Tutup beban",
                                      "3-2000 0 2500000 Laba bersih ke Laba Ditahan"}));
  // Number 7 follows the six posts above. The draft and the entries of other years have numbers
  // too, while closing December used none.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = '" + id +
                        "' AND entry_number = 7 AND date = '2024-12-31' AND description = 'Jurnal Penutup Tahun "
                        "2024' AND source_type = 'closing' AND source_id IS NULL AND is_posted = 1 AND "
                        "created_at = '2025-03-15T08:00:00+00:00' AND updated_at = created_at"),
            1);
  // The link runs from the period row to the entry. The entry's own source_id stays null.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM closing_periods WHERE organization_id = '" + b.org +
                        "' AND period_type = 'annual' AND start_date = '2024-01-01' AND end_date = '2024-12-31' "
                        "AND status = 'closed' AND closed_at = '2025-03-15T08:00:00+00:00' AND "
                        "closing_journal_entry_id = '" +
                        id + "'"),
            1);
  // The annual closing leaves no row in the audit log.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST(GenerateAnnualClosingEntry, ClosesALossAndAccountsAgainstTheirNormalSide) {
  Books b;
  b.post("2024-03-01", "1-1000", "4-1000", 3000000);
  b.post("2024-03-02", "4-2000", "1-1000", 200000);  // a revenue account left with more debits
  b.post("2024-03-03", "5-1001", "1-1000", 4000000, "expense");
  b.post("2024-03-04", "1-1000", "5-1002", 100000, "expense");  // an expense account left with more credits

  // Revenue is 3,000,000 - 200,000 = 2,800,000 and expenses are 4,000,000 - 100,000 = 3,900,000.
  // The loss of 1,100,000 is debited to retained earnings, the opposite side from a profit.
  auto out = b.close(2024);
  ASSERT_TRUE(out.ok) << out.text;
  auto lines = b.lines_of(out.json().get<std::string>());
  ASSERT_EQ(lines.size(), 5u);
  // Revenue lines first, then expense lines, each group in account-id order.
  std::vector<std::string> revenue(lines.begin(), lines.begin() + 2);
  std::vector<std::string> expense(lines.begin() + 2, lines.begin() + 4);
  // The order inside a group depends on account ids, not codes, so each group is sorted before it
  // is compared.
  std::sort(revenue.begin(), revenue.end());
  std::sort(expense.begin(), expense.end());
  EXPECT_EQ(revenue,
            (std::vector<std::string>{"4-1000 3000000 0 Tutup pendapatan", "4-2000 0 200000 Tutup pendapatan"}));
  EXPECT_EQ(expense, (std::vector<std::string>{"5-1001 0 4000000 Tutup beban", "5-1002 100000 0 Tutup beban"}));
  // Revenue 2,800,000 against expenses 3,900,000.
  EXPECT_EQ(lines[4], "3-2000 1100000 0 Rugi bersih dari Laba Ditahan");
}

TEST(GenerateAnnualClosingEntry, EqualRevenueAndExpensesCloseWithAZeroProfitLine) {
  Books b;
  b.post("2024-03-01", "1-1000", "4-1000", 500000);
  b.post("2024-03-02", "5-1002", "1-1000", 500000, "expense");
  auto out = b.close(2024);
  ASSERT_TRUE(out.ok) << out.text;
  // A zero result still gets its line, with 0 on both sides and the wording used for a profit.
  EXPECT_EQ(b.lines_of(out.json().get<std::string>()).back(), "3-2000 0 0 Laba bersih ke Laba Ditahan");
}

TEST(GenerateAnnualClosingEntry, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    // Runs on fresh books before the baseline counts are taken, so whatever it posts belongs to
    // the "before" state.
    std::function<void(Books&)> setup;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no entries at all", [](Books&) {}, "Tidak ada saldo pendapatan/beban untuk ditutup"},
      {"only balance-sheet accounts moved", [](Books& b) { b.post("2024-05-05", "1-2000", "1-1000", 1000); },
       "Tidak ada saldo pendapatan/beban untuk ditutup"},
      {"revenue only in other years",
       [](Books& b) {
         b.post("2023-12-31", "1-1000", "4-1000", 1000);
         b.post("2025-01-01", "1-1000", "4-1000", 1000);
       },
       "Tidak ada saldo pendapatan/beban untuk ditutup"},
      {"revenue that nets to zero",
       [](Books& b) {
         b.post("2024-02-01", "1-1000", "4-1000", 1000);
         b.post("2024-02-02", "4-1000", "1-1000", 1000);
       },
       "Tidak ada saldo pendapatan/beban untuk ditutup"},
      {"no retained-earnings account",
       [](Books& b) {
         b.post("2024-02-01", "1-1000", "4-1000", 1000);
         // Changes the code so that it no longer begins with 3-2, the pattern named in the
         // message. The balance to close exists, so the missing account is the only obstacle.
         b.exec("UPDATE accounts SET code = '3-9000' WHERE code = '3-2000'");
       },
       "Akun Laba Ditahan (3-2xxx) tidak ditemukan"},
      {"period row refused after the entry was written",
       [](Books& b) {
         b.post("2024-02-01", "1-1000", "4-1000", 1000);
         // The trigger makes the insert of the period row fail once the entry has been written.
         // The entry and its lines must then be rolled back with it, and the trigger's own text
         // must reach the caller unchanged.
         b.exec(
             "CREATE TRIGGER refuse BEFORE INSERT ON closing_periods BEGIN SELECT RAISE(ABORT, 'disk "
             "penuh'); END");
       },
       "disk penuh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books b;
    c.setup(b);
    const int64_t entries = b.rows("journal_entries");
    const int64_t lines = b.app.count("SELECT COUNT(*) FROM journal_lines");
    auto out = b.close(2024);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.text, c.error);
    EXPECT_EQ(b.rows("journal_entries"), entries);
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines"), lines);
    EXPECT_EQ(b.rows("closing_periods"), 0);
  }
}

// Closing a year before it has ended would lock its remaining days and zero
// its revenue and expenses while sales are still being made.
TEST(GenerateAnnualClosingEntry, AYearIsClosedOnlyAfterItEnds) {
  // The times pin the limit to the second: the last second of the year is still refused, and the
  // following midnight is accepted.
  for (const auto& [now, closes] : std::vector<std::pair<const char*, bool>>{
           {"2024-06-15T08:00:00", false}, {"2024-12-31T23:59:59", false}, {"2025-01-01T00:00:00", true}}) {
    SCOPED_TRACE(now);
    Books b(now);
    b.post("2024-02-01", "1-1000", "4-1000", 1000);
    auto out = b.close(2024);
    EXPECT_EQ(out.ok, closes) << out.text;
    // A successful closing adds an entry and a period row, so the checks below apply only to
    // refusals. The one entry they expect is the sale posted above.
    if (closes) continue;
    EXPECT_EQ(out.text, "Tahun fiskal ini baru dapat ditutup mulai 1 Januari 2025.");
    EXPECT_EQ(b.rows("journal_entries"), 1);
    EXPECT_EQ(b.rows("closing_periods"), 0);
  }
}

// Sums of doubles leave remainders: 0.1 + 0.2 - 0.3 is 5.55e-17, not zero.
TEST(GenerateAnnualClosingEntry, ClosesToTheSen) {
  Books b;
  b.post("2024-02-01", "1-1000", "4-2000", 0.1);
  b.post("2024-02-02", "1-1000", "4-2000", 0.2);
  b.post("2024-02-03", "4-2000", "1-1000", 0.3);
  // Without rounding, the tiny remainder would count as a balance and the year would be closed
  // with a meaningless line. Rounded to the sen it is zero, so there is nothing to close.
  auto nothing = b.close(2024);
  ASSERT_FALSE(nothing.ok);
  EXPECT_EQ(nothing.text, "Tidak ada saldo pendapatan/beban untuk ditutup");

  b.post("2024-03-01", "1-1000", "4-1000", 0.1);
  b.post("2024-03-02", "1-1000", "4-1000", 0.2);
  b.post("2024-03-03", "5-1002", "1-1000", 0.07);
  auto closed = b.close(2024);
  ASSERT_TRUE(closed.ok) << closed.text;
  const std::string id = closed.json().get<std::string>();
  // db keeps the lock until the end of the test, so commands belong before this line.
  auto db = b.app.db().lock();
  auto stmt = db->conn().query(
      "SELECT a.code, jl.debit_amount, jl.credit_amount FROM journal_lines jl JOIN accounts a ON a.id = "
      "jl.account_id WHERE jl.journal_entry_id = ?1 ORDER BY jl.rowid",
      id);
  std::vector<std::tuple<std::string, double, double>> lines;
  while (*stmt->step()) lines.emplace_back(stmt->text_or_empty(0), stmt->real_or_zero(1), stmt->real_or_zero(2));
  // 4-2000 nets to nothing and gets no line; the amounts are exact to the sen.
  const std::vector<std::tuple<std::string, double, double>> expected{
      {"4-1000", 0.3, 0}, {"5-1002", 0, 0.07}, {"3-2000", 0, 0.23}};
  // The doubles are compared for exact equality. 0.1 + 0.2 summed plainly gives
  // 0.30000000000000004, which is not equal to 0.3, so an amount stored without rounding fails
  // here.
  EXPECT_EQ(lines, expected);
}

// Years without four digits would give dates outside every period and report.
TEST(GenerateAnnualClosingEntry, RefusesAYearThatGivesNoCalendarDate) {
  Books b;
  b.post("2024-02-01", "1-1000", "4-1000", 1000);
  // The year is printed without padding, so year 0 appears as "0-01-01" in the message. Year 10000
  // has not ended either, yet the date error is reported, so the date is checked before that rule.
  for (const auto& [year, error] : std::vector<std::pair<int, std::string>>{
           {0, "Tanggal tidak valid: 0-01-01"}, {999, "Tanggal tidak valid: 999-01-01"},
           {-2024, "Tanggal tidak valid: -2024-01-01"}, {10000, "Tanggal tidak valid: 10000-01-01"}}) {
    auto out = b.close(year);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.text, error);
  }
  // The single entry is the sale posted at the start.
  EXPECT_EQ(b.rows("journal_entries"), 1);
  EXPECT_EQ(b.rows("closing_periods"), 0);
}

TEST(GenerateAnnualClosingEntry, ASecondRunIsRefusedUntilTheYearIsUnlockedAndThenFindsNothingNew) {
  Books b;
  b.post("2024-04-01", "1-1000", "4-1000", 900000);
  auto first = b.close(2024);
  ASSERT_TRUE(first.ok) << first.text;
  const int64_t entries = b.rows("journal_entries");

  // The balances are already zero at this point, yet the reply speaks of a closed year, so the
  // lock is tested before the balances.
  auto again = b.close(2024);
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.text, "Tahun fiskal ini sudah ditutup");
  EXPECT_EQ(b.rows("journal_entries"), entries);
  EXPECT_EQ(b.rows("closing_periods"), 1);

  // Unlocking removes the lock but keeps the closing entry, which already zeroed the year.
  b.app.ok("unlock_period", {{"organizationId", b.org}, {"periodStart", "2024-01-01"}, {"periodEnd", "2024-12-31"}});
  // The closing entry is dated inside the year and so counts in its balances: 900,000 of sales
  // less the 900,000 it debited leaves nothing to close.
  auto after_unlock = b.close(2024);
  ASSERT_FALSE(after_unlock.ok);
  EXPECT_EQ(after_unlock.text, "Tidak ada saldo pendapatan/beban untuk ditutup");

  // Only what was booked since is closed the next time.
  b.post("2024-12-20", "1-1000", "4-2000", 50000);
  // 4-1000 still nets to zero and gets no line, so the second closing entry holds just the new
  // 50,000 and its transfer to retained earnings.
  auto reclosed = b.close(2024);
  ASSERT_TRUE(reclosed.ok) << reclosed.text;
  EXPECT_EQ(
      b.lines_of(reclosed.json().get<std::string>()),
      (std::vector<std::string>{"4-2000 50000 0 Tutup pendapatan", "3-2000 0 50000 Laba bersih ke Laba Ditahan"}));
}

}  // namespace
}  // namespace bukira
