/*
 * Exercises recurring transactions from creation through listing and deletion to the run that
 * posts them as journal entries. Books wraps the commands: create stores a row with its first due
 * date, run posts what is due by the clock's date, and next_due and entry_dates read the effect
 * back. A run works in passes, each posting one occurrence of the due rows and moving their dates
 * on, and begins no further pass once 100 entries are reached. An error undoes the whole run,
 * while stored rows with unreadable dates or amounts are passed over.
 */
#include "commands/books/scheduled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/machine_zone.h"
#include "support/org_books.h"

namespace bukira {
namespace {

using command::Json;

struct Books : testing::OrgBooks {
  using OrgBooks::OrgBooks;

  // Leaves success unchecked, so tests of refusals can read the error text. The defaults describe
  // a valid monthly row, and a test overrides just what it is about.
  testing::CallOutcome create(const std::string& start, const std::string& frequency = "monthly", int day = 1,
                              double amount = 750000, const std::string& code = "5-1002",
                              const std::string& description = "Listrik") {
    return app.call("create_scheduled_transaction", {{"input",
                                                      {{"organization_id", org},
                                                       {"description", description},
                                                       {"account_code", code},
                                                       {"amount", amount},
                                                       {"frequency", frequency},
                                                       {"day_of_month", day},
                                                       {"start_date", start}}}});
  }
  std::string create_ok(const std::string& start, const std::string& frequency = "monthly", int day = 1,
                        double amount = 750000, const std::string& code = "5-1002") {
    auto out = create(start, frequency, day, amount, code);
    // EXPECT is used because a fatal ASSERT returns without a value and cannot stand in a function
    // that returns a string. After a failed creation the id is empty and the test goes on.
    EXPECT_TRUE(out.ok) << out.text;
    return out.ok ? out.json()["id"].get<std::string>() : std::string();
  }
  // A run: its sentence, or its error text. Every run records exactly the
  // entries it posted, in posting order, for the page to take once.
  testing::CallOutcome run() {
    // Must be read before the command, since the entries a run posted are found as the difference
    // between the two lists.
    const auto before = entry_ids();
    auto out = app.call("run_scheduled_transactions", {{"organizationId", org}});
    auto posted = entry_ids();
    std::erase_if(posted, [&](const std::string& id) { return std::ranges::count(before, id) > 0; });
    EXPECT_EQ(take_run_entries("scheduled"), posted);
    // The take above must have emptied the record, so a second one finds nothing.
    EXPECT_EQ(take_run_entries("scheduled"), std::vector<std::string>{});
    // Together with the checks above, an empty posted list means that a failed run recorded no
    // entries either.
    if (!out.ok) {
      EXPECT_TRUE(posted.empty());
      return out;
    }
    const auto reply = out.json();
    EXPECT_TRUE(reply.is_string()) << out.text;
    // Unwraps the JSON string so that callers compare the plain sentence without its quotes. A
    // reply of another type is passed on as raw text after the failed expectation.
    return {true, reply.is_string() ? reply.get<std::string>() : out.text};
  }
  // The organisation's entries, by entry number.
  std::vector<std::string> entry_ids() {
    return app.texts("SELECT id FROM journal_entries WHERE organization_id = '" + org + "' ORDER BY entry_number");
  }
  std::string next_due(const std::string& id) {
    auto db = app.db().lock();
    auto stmt = db->conn().query("SELECT next_due_date FROM scheduled_transactions WHERE id = ?1", id);
    // No matching row makes step yield false, so an unknown id is reported here and does not pass
    // silently as an empty date.
    EXPECT_TRUE(*stmt->step());
    return stmt->text_or_empty(0);
  }
  // The organisation's entry dates, by entry number.
  std::vector<std::string> entry_dates() {
    auto db = app.db().lock();
    // Ordered by entry number and not by date, so the result shows the sequence of posting.
    auto stmt =
        db->conn().query("SELECT date FROM journal_entries WHERE organization_id = ?1 ORDER BY entry_number", org);
    std::vector<std::string> out;
    while (*stmt->step()) out.push_back(stmt->text_or_empty(0));
    return out;
  }
  int64_t entries() { return app.count("SELECT COUNT(*) FROM journal_entries WHERE organization_id = '" + org + "'"); }
};

std::string processed(int count) {
  return std::to_string(count) + " transaksi berulang berhasil diproses.";
}

TEST(CreateScheduledTransaction, RepliesTheStoredRowAndListsItByDueDate) {
  Books b;
  auto out = b.create("2025-04-05", "monthly", 5, 750000, "5-1002", "Listrik");
  ASSERT_TRUE(out.ok) << out.text;
  const auto reply = out.json();
  const auto id = reply["id"].get<std::string>();
  // Compares the whole serialized reply, so key order, the form 750000.0 of the amount and the
  // boolean is_active are all fixed. created_at is the fixture's clock time.
  EXPECT_EQ(reply.dump(),
            R"({"id":")" + id + R"(","organization_id":")" + b.org +
                R"(","description":"Listrik","account_code":"5-1002","account_name":"Beban Listrik",)"
                R"("amount":750000.0,"frequency":"monthly","day_of_month":5,"next_due_date":"2025-04-05",)"
                R"("is_active":true,"created_at":"2025-03-15T08:00:00+00:00"})");
  // Created second but due first, 20 March against 5 April, so a list in creation order would fail
  // below.
  const auto rent = b.create_ok("2025-03-20", "monthly", 20, 2000000, "5-1001");
  // A row whose code names no account of the organisation is kept but not listed.
  b.exec(
      "INSERT INTO scheduled_transactions (id, organization_id, description, account_code, amount, frequency, "
      "day_of_month, next_due_date, is_active, created_at, updated_at) VALUES ('orphan', '" +
      b.org + "', 'Hilang', '9-9999', 1, 'monthly', 1, '2025-01-01', 1, 'x', 'x')");

  auto list = b.app.ok("list_scheduled_transactions", {{"organizationId", b.org}});
  // The orphan's due date, 2025-01-01, is the earliest of the three, so it would come first if it
  // were listed.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], rent);
  EXPECT_EQ(list[0]["account_name"], "Beban Sewa");
  EXPECT_EQ(list[1], reply);

  EXPECT_EQ(b.app.ok("delete_scheduled_transaction", {{"scheduledId", rent}}), nullptr);
  // Deleting an id that matches nothing gets the same null reply as a real deletion.
  EXPECT_EQ(b.app.ok("delete_scheduled_transaction", {{"scheduledId", "no-such-id"}}), nullptr);
  list = b.app.ok("list_scheduled_transactions", {{"organizationId", b.org}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], id);
}

TEST(CreateScheduledTransaction, RefusesAnUnknownAccountABadStartDateOrAnAmountOfZeroOrLess) {
  Books b;
  struct Case {
    std::string code;
    std::string start;
    double amount;
    std::string error;
  };
  // The date cases cover days and months missing from the calendar, missing zero padding, reversed
  // field order, year 0 and empty text. The last two have a valid account and date, so only the
  // amount can cause the refusal.
  const std::vector<Case> cases = {
      {"9-9999", "2025-04-01", 1000, "Akun 9-9999 tidak ditemukan"},
      {"5-1002", "2025-02-30", 1000, "Tanggal tidak valid: 2025-02-30"},
      {"5-1002", "2025-02-29", 1000, "Tanggal tidak valid: 2025-02-29"},
      {"5-1002", "2025-13-01", 1000, "Tanggal tidak valid: 2025-13-01"},
      {"5-1002", "2025-4-1", 1000, "Tanggal tidak valid: 2025-4-1"},
      {"5-1002", "01-04-2025", 1000, "Tanggal tidak valid: 01-04-2025"},
      {"5-1002", "0000-01-01", 1000, "Tanggal tidak valid: 0000-01-01"},
      {"5-1002", "", 1000, "Tanggal tidak valid: "},
      {"5-1002", "2025-04-01", 0, "Jumlah harus lebih dari 0."},
      {"5-1002", "2025-04-01", -5, "Jumlah harus lebih dari 0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code + " " + c.start);
    auto out = b.create(c.start, "monthly", 1, c.amount, c.code);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.text, c.error);
  }
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM scheduled_transactions"), 0);
  // 29 February is accepted in 2024, a leap year, though the same day of 2025 was refused above.
  EXPECT_TRUE(b.create("2024-02-29").ok);
  EXPECT_TRUE(b.create("2024-02-29", "monthly", 1, 0.01).ok);
}

TEST(CreateScheduledTransaction, RefusesAStartDateInAClosedPeriod) {
  Books b;
  b.app.set_now(parse_utc("2025-04-01T08:00:00"));  // March has ended
  // The clock had to move first: on the fixture's 15 March this closing would be refused, as the
  // period would not have ended.
  b.app.ok("finalize_closing", {{"organizationId", b.org},
                                {"periodStart", "2025-03-01"},
                                {"periodEnd", "2025-03-31"},
                                {"periodType", "monthly"}});
  // Both bounds belong to the closed month; 1 April, the day after it, is accepted below.
  for (const char* start : {"2025-03-01", "2025-03-31"}) {
    auto out = b.create(start);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.text, "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu.");
  }
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM scheduled_transactions"), 0);
  EXPECT_TRUE(b.create("2025-04-01").ok);
}

// Each case runs on its due date: one occurrence is posted and the row moves on.
TEST(RunScheduledTransactions, MovesEachFrequencyToItsNextDueDate) {
  struct Case {
    const char* frequency;
    int day;
    const char* due;
    const char* next;
  };
  // For monthly rows the next date is the stored day in the following month, held within 1 to 28:
  // day 31 gives 28 February, day 0 or -3 gives the 1st. Daily and weekly rows add 1 or 7 days and
  // ignore the stored day, so 2025-02-25 becomes 2025-03-04.
  const std::vector<Case> cases = {
      {"monthly", 31, "2025-01-31", "2025-02-28"},
      {"monthly", 15, "2025-01-31", "2025-02-15"},  // the due date's own day plays no part
      {"monthly", 0, "2025-01-15", "2025-02-01"},
      {"monthly", -3, "2025-01-15", "2025-02-01"},
      {"monthly", 10, "2024-12-10", "2025-01-10"},
      {"yearly", 29, "2024-02-29", "2025-02-28"},
      {"yearly", 10, "2024-12-10", "2025-12-10"},
      {"daily", 1, "2024-02-28", "2024-02-29"},
      {"daily", 1, "2025-12-31", "2026-01-01"},
      {"weekly", 1, "2025-02-25", "2025-03-04"},
      {"weekly", 1, "2024-12-30", "2025-01-06"},
      // Frequencies are matched exactly; anything else follows the monthly rule.
      {"Daily", 5, "2025-01-20", "2025-02-05"},
      {"mingguan", 5, "2025-01-20", "2025-02-05"},
      {"", 5, "2025-01-20", "2025-02-05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.frequency) + " " + std::to_string(c.day) + " " + c.due);
    // With the clock at 08:00 on the due date, the next date is still ahead and exactly one
    // occurrence is posted.
    Books b(std::string(c.due) + "T08:00:00");
    // Creation gets a day it accepts, 0 and -3 becoming 1; the case's own value is written in by
    // SQL afterwards.
    const auto id = b.create_ok(c.due, c.frequency, std::clamp(c.day, 1, 31));
    // A day outside 1..31 is no longer accepted, but an older row may hold one.
    b.sql("UPDATE scheduled_transactions SET day_of_month = ?1 WHERE id = ?2", c.day, id);
    auto out = b.run();
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_EQ(out.text, processed(1));
    EXPECT_EQ(b.next_due(id), c.next);
    EXPECT_EQ(b.entry_dates(), std::vector<std::string>{c.due});
  }
}

TEST(RunScheduledTransactions, MonthlyFromThe31stCatchesUpOnThe28th) {
  Books b("2025-01-20T08:00:00");
  const auto id = b.create_ok("2025-01-31", "monthly", 31, 1250000.5);
  EXPECT_EQ(b.run().text, processed(0));

  b.app.set_now(parse_utc("2025-04-10T09:30:00"));
  auto out = b.run();
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, processed(3));
  // Day 31 is capped at 28 in longer months too, so March falls on the 28th and not the 31st. The
  // catch-up stops before 28 April, which lies beyond the clock's 10 April.
  EXPECT_EQ(b.entry_dates(), (std::vector<std::string>{"2025-01-31", "2025-02-28", "2025-03-28"}));
  EXPECT_EQ(b.next_due(id), "2025-04-28");

  // Each occurrence: debit the row's account, credit cash, stamped with the run's time.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE organization_id = '" + b.org +
                        "' AND source_type = 'scheduled' AND source_id = '" + id +
                        "' AND description = 'Listrik' AND is_posted = 1 AND created_at = "
                        "'2025-04-10T09:30:00+00:00' AND updated_at = created_at"),
            3);
  // Account, amounts and text are tested together on one line, so a count of 3 needs three
  // complete debit lines, as many as there are occurrences. The next query does the same for the
  // cash side, account 1-1000.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE "
                        "a.code = '5-1002' AND jl.debit_amount = 1250000.5 AND jl.credit_amount = 0 AND "
                        "jl.description = 'Listrik'"),
            3);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE "
                        "a.code = '1-1000' AND jl.debit_amount = 0 AND jl.credit_amount = 1250000.5 AND "
                        "jl.description = 'Kas keluar: Listrik'"),
            3);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM scheduled_transactions WHERE updated_at = "
                        "'2025-04-10T09:30:00+00:00'"),
            1);
  // The due date has moved past the clock, so repeating the run posts nothing twice.
  EXPECT_EQ(b.run().text, processed(0));
}

TEST(RunScheduledTransactions, YearlyFromThe29thOfFebruaryFallsOnThe28th) {
  Books b("2026-03-01T08:00:00");
  const auto id = b.create_ok("2024-02-29", "yearly", 29);
  // The occurrences of 2024, 2025 and 2026 are all due by 1 March 2026; that of 2027 is not.
  EXPECT_EQ(b.run().text, processed(3));
  EXPECT_EQ(b.entry_dates(), (std::vector<std::string>{"2024-02-29", "2025-02-28", "2026-02-28"}));
  EXPECT_EQ(b.next_due(id), "2027-02-28");
}

TEST(RunScheduledTransactions, ADailyRow199DaysBehindIsPostedInRunsOf100And100AndThenNothing) {
  Books b;  // today is 2025-03-15
  const auto id = b.create_ok("2024-08-28", "daily");
  // 28 August to 15 March is 199 days, which makes 200 occurrences counting both ends. A lone
  // daily row gives one entry a pass, so the first run ends after 100 passes, having posted 28
  // August to 5 December.
  EXPECT_EQ(b.run().text, processed(100));
  EXPECT_EQ(b.next_due(id), "2024-12-06");
  EXPECT_EQ(b.run().text, processed(100));
  EXPECT_EQ(b.next_due(id), "2025-03-16");
  EXPECT_EQ(b.run().text, processed(0));

  const auto dates = b.entry_dates();
  ASSERT_EQ(dates.size(), 200u);
  EXPECT_EQ(dates.front(), "2024-08-28");
  EXPECT_EQ(dates[99], "2024-12-05");
  EXPECT_EQ(dates.back(), "2025-03-15");
  // The highest number equals the number of entries, so numbering carries on from the first run
  // into the second.
  EXPECT_EQ(b.app.count("SELECT MAX(entry_number) FROM journal_entries"), 200);
}

TEST(RunScheduledTransactions, APassIsPostedWholeEvenBeyondTheLimit) {
  Books b;
  // These 150 rows and the daily one are all due in the first pass, which makes 151 entries. The
  // limit of 100 does not cut a pass short; it only keeps the daily row's second occurrence, 16
  // January, out of this run.
  for (int i = 0; i < 150; ++i) b.create_ok("2025-03-15");
  b.create_ok("2025-01-15", "daily");  // a second pass would be its second occurrence
  EXPECT_EQ(b.run().text, processed(151));
  EXPECT_EQ(b.entries(), 151);
}

// A row stored before amounts were whole sen posts its amount to the sen; one
// worth less than a sen posts nothing and holds no other row back.
TEST(RunScheduledTransactions, ARowOfAnEarlierVersionPostsItsAmountToTheSen) {
  Books b;
  const auto kept = b.create_ok("2025-03-15");
  b.sql("UPDATE scheduled_transactions SET amount = 150000.004 WHERE id = ?1", kept);
  const auto nothing = b.create_ok("2025-03-15");
  b.sql("UPDATE scheduled_transactions SET amount = 0.004 WHERE id = ?1", nothing);
  EXPECT_EQ(b.run().text, processed(1));
  // One side of each line is 0, so the sum is the line's amount. Three decimals would expose a
  // leftover .004, and two lines in all mean that the second row posted no entry.
  EXPECT_EQ(b.app.texts("SELECT printf('%.3f', debit_amount + credit_amount) FROM journal_lines ORDER BY rowid"),
            (std::vector<std::string>{"150000.000", "150000.000"}));
  EXPECT_EQ(b.next_due(kept), "2025-04-01");
  // A row that posts nothing is not advanced either and stays due on its old date.
  EXPECT_EQ(b.next_due(nothing), "2025-03-15");
}

TEST(RunScheduledTransactions, TheFirstFailingRowLeavesNothingOfTheWholeRun) {
  struct Case {
    const char* name;
    std::string setup;  // SQL run before the run
    std::string error;
  };
  // Takes the organisation id from the organizations table, because the cases are built before any
  // Books exists.
  const std::string blocked_row =
      "INSERT INTO scheduled_transactions (id, organization_id, description, account_code, amount, frequency, "
      "day_of_month, next_due_date, is_active, created_at, updated_at) SELECT 'blocked', id, 'Hilang', {}, {}, "
      "'monthly', 1, '2025-03-15', 1, 'x', 'x' FROM organizations";
  auto row = [&](const std::string& code, const std::string& amount) {
    std::string sql = blocked_row;
    sql.replace(sql.find("{}"), 2, code);
    // The first {} is already replaced, so the same search now finds the second. A text value has
    // to bring its own SQL quotes.
    sql.replace(sql.find("{}"), 2, amount);
    return sql;
  };
  // The two triggers strike late. The daily row is due on 13, 14 and 15 March, so both the entry
  // dated the 15th and the move to 16 March belong to the third pass, after two passes have done
  // their work.
  const std::vector<Case> cases = {
      {"account code without account", row("'9-9999'", "1"), "Akun 9-9999 tidak ditemukan"},
      {"no cash account", "UPDATE accounts SET code = '1-1999' WHERE code = '1-1000'", "Akun Kas tidak ditemukan"},
      {"negative amount", row("'5-1001'", "-5"), "CHECK constraint failed"},
      {"third pass refused by the database",
       "CREATE TRIGGER refuse BEFORE INSERT ON journal_entries WHEN NEW.date = '2025-03-15' BEGIN "
       "SELECT RAISE(ABORT, 'disk penuh'); END",
       "disk penuh"},
      {"due date cannot be moved",
       "CREATE TRIGGER refuse BEFORE UPDATE OF next_due_date ON scheduled_transactions WHEN "
       "NEW.next_due_date = '2025-03-16' BEGIN SELECT RAISE(ABORT, 'disk penuh'); END",
       "disk penuh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books b;
    const auto daily = b.create_ok("2025-03-13", "daily");  // due three times, one per pass
    b.exec(c.setup);
    auto out = b.run();
    ASSERT_FALSE(out.ok);
    EXPECT_NE(out.text.find(c.error), std::string::npos) << out.text;
    // Entries of completed passes must be gone and the due date back at its first value, so the
    // passes have to succeed or be undone together.
    EXPECT_EQ(b.entries(), 0);
    EXPECT_EQ(b.next_due(daily), "2025-03-13");
  }

  // The blockage stays until the row is deleted; then the others are posted.
  Books b;
  b.create_ok("2025-03-13", "daily");
  b.exec(row("'9-9999'", "1"));
  EXPECT_EQ(b.run().text, "Akun 9-9999 tidak ditemukan");
  EXPECT_EQ(b.run().text, "Akun 9-9999 tidak ditemukan");
  b.app.ok("delete_scheduled_transaction", {{"scheduledId", "blocked"}});
  EXPECT_EQ(b.run().text, processed(3));
}

TEST(RunScheduledTransactions, PostsOnlyActiveDueRowsOfTheOrganisationUpToTheLocalDate) {
  // 23:59:59 on the 14th in Jakarta: the row due on the 15th waits until
  // midnight there, when the UTC day is still the 14th.
  const testing::MachineZone jakarta("Asia/Jakarta");
  Books b("2025-03-14T16:59:59", TimeZone::machine());
  b.create_ok("2025-03-15");
  const auto deleted = b.create_ok("2025-03-01");
  b.app.ok("delete_scheduled_transaction", {{"scheduledId", deleted}});
  b.exec("UPDATE scheduled_transactions SET is_active = 0 WHERE id = '" + b.create_ok("2025-03-02") + "'");
  const auto other = b.app.create_org("Toko Lain");
  // Overdue and active but owned by another organisation, so only the organisation filter keeps
  // this row from being posted.
  b.exec("UPDATE scheduled_transactions SET organization_id = '" + other + "' WHERE id = '" +
         b.create_ok("2025-03-03") + "'");

  auto out = b.run();
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, processed(0));
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries"), 0);
  // The row can still be read after deletion: deleting takes it out of lists and runs but keeps
  // its data.
  EXPECT_EQ(b.next_due(deleted), "2025-03-01");

  // Midnight in Jakarta, still the 14th in UTC.
  b.app.set_now(parse_utc("2025-03-14T17:00:00"));
  // Jakarta is seven hours ahead of UTC, so 17:00 UTC is 00:00 on the 15th there. Judged by the
  // UTC date, the row would still wait.
  EXPECT_EQ(b.run().text, processed(1));
  EXPECT_EQ(b.entry_dates(), std::vector<std::string>{"2025-03-15"});
}

TEST(RunScheduledTransactions, SkipsStoredRowsThatCannotBeAdvancedAndStillEnds) {
  Books b;
  const auto good = b.create_ok("2025-03-15");
  const std::string insert =
      "INSERT INTO scheduled_transactions (id, organization_id, description, account_code, amount, frequency, "
      "day_of_month, next_due_date, is_active, created_at, updated_at) VALUES ";
  const std::string tail = ", 1, 'x', 'x')";
  b.exec(insert + "('no-such-day', '" + b.org + "', 'A', '5-1002', 1, 'daily', 1, '2025-02-30'" + tail);
  b.exec(insert + "('empty-date', '" + b.org + "', 'B', '5-1002', 1, 'monthly', 1, ''" + tail);
  // As text, 2025-03-1 sorts before 2025-03-15, so comparison alone would take this row as due; it
  // is the unpadded day that rules it out.
  b.exec(insert + "('unpadded', '" + b.org + "', 'C', '5-1002', 1, 'monthly', 1, '2025-03-1'" + tail);
  // SQLite keeps text that is not a number as text even in a numeric column, so this amount cannot
  // be read as one.
  b.exec(insert + "('text-amount', '" + b.org + "', 'D', '5-1002', 'banyak', 'monthly', 1, '2025-03-01'" + tail);

  EXPECT_EQ(b.run().text, processed(1));
  // The four unusable rows are still stored, and the run again ends without posting them or
  // failing.
  EXPECT_EQ(b.run().text, processed(0));
  EXPECT_EQ(b.entries(), 1);
  EXPECT_EQ(b.next_due(good), "2025-04-01");
  EXPECT_EQ(b.next_due("no-such-day"), "2025-02-30");
  EXPECT_EQ(b.next_due("unpadded"), "2025-03-1");
}

}  // namespace
}  // namespace bukira
