/*
 * Checks the depreciation run: which months it posts, with which amounts and accounts, and what it
 * leaves behind when a month is closed or a write fails. A test creates assets through the
 * command, sometimes overwrites stored columns with SQL to imitate older rows, runs the command up
 * to a date and then reads the journal and the asset's schedule. The two must agree month by
 * month, except that a closed month has a schedule row without an entry. Runs build on what
 * earlier runs stored, so repeating one with the same date must add nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/assets/assets.h"
#include "core/values.h"
#include "support/org_books.h"

namespace bukira {
namespace {

using command::Json;

struct Books : testing::OrgBooks {
  // Fields in extra replace the defaults of the same name. A refused creation is recorded as a
  // failure and gives an empty id, so the test goes on and its later checks fail too.
  std::string asset(const std::string& acquired, double cost, int life, Json extra = Json::object()) {
    Json input = {{"organization_id", org},
                  {"name", "Mesin"},
                  {"category", "equipment"},
                  {"acquisition_date", acquired},
                  {"acquisition_cost", cost},
                  {"useful_life_months", life}};
    input.update(extra);
    auto out = app.call("create_fixed_asset", {{"input", input}});
    EXPECT_TRUE(out.ok) << out.text;
    return out.ok ? out.json()["id"].get<std::string>() : std::string();
  }
  // Hands back the raw outcome, for the tests that expect a refusal; run_ok() is the one that
  // insists on success.
  testing::CallOutcome run(const std::string& up_to) {
    return app.call("run_depreciation", {{"organizationId", org}, {"upToDate", up_to}});
  }
  // A run that succeeds: its sentence counts `made` entries, and it records
  // exactly the entries it posted, in posting order, for the page to take
  // once.
  void run_ok(const std::string& up_to, int made) {
    // Has to be read before the run, because the new entries are found as the difference between
    // the two lists.
    const auto before = entry_ids();
    auto out = run(up_to);
    // A fatal assertion leaves only this helper, so the calling test still goes on to its own
    // checks.
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_EQ(out.json(), std::to_string(made) + " jurnal penyusutan berhasil dibuat.") << up_to;
    EXPECT_EQ(take_run_entries("depreciation"), posted_since(before)) << up_to;
    // Taking the list empties it: the second call must find nothing, or the page would show the
    // same entries again.
    EXPECT_EQ(take_run_entries("depreciation"), std::vector<std::string>{}) << up_to;
  }
  // The entries posted after those listed, in posting order.
  std::vector<std::string> posted_since(const std::vector<std::string>& before) {
    auto posted = entry_ids();
    std::erase_if(posted, [&](const std::string& id) { return std::ranges::count(before, id) > 0; });
    return posted;
  }
  // Entry numbers grow with posting, so ordering by them gives the posting order that run_ok()
  // compares against.
  std::vector<std::string> entry_ids() { return texts("SELECT id FROM journal_entries ORDER BY entry_number"); }
  std::vector<std::string> texts(const std::string& sql) { return app.texts(sql); }
  // Reads the schedule, which also holds the placeholder rows of closed months; entry_dates()
  // reads the journal, where those months do not appear.
  std::vector<std::string> periods(const std::string& id) {
    return texts("SELECT period_date FROM asset_depreciation WHERE asset_id = '" + id + "' ORDER BY period_date");
  }
  std::vector<std::string> entry_dates(const std::string& id) {
    return texts("SELECT date FROM journal_entries WHERE source_id = '" + id + "' ORDER BY entry_number");
  }
  std::string status(const std::string& id) {
    return texts("SELECT status FROM fixed_assets WHERE id = '" + id + "'").at(0);
  }
  // Writes the period straight into the table, bypassing the closing command. The id is built from
  // the start date, so a book can't hold two periods that start on the same day.
  void close(const std::string& start, const std::string& end) {
    exec("INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status) VALUES ('p-" +
         start + "', '" + org + "', 'monthly', '" + start + "', '" + end + "', 'closed')");
  }
};

using Dates = std::vector<std::string>;

// A month becomes due once the run date lies in a later month, whatever the day: runs on 1 April
// and on 10 April both post January to March, while 31 December stops at November.
TEST(RunDepreciation, PostsEachMonthBeforeTheRunMonthOnThe28th) {
  struct Case {
    const char* what;
    const char* acquired;  // as stored: an older or synchronised row may hold any text
    const char* up_to;
    Dates periods;
  };
  const std::vector<Case> cases = {
      {"three months", "2025-01-15", "2025-04-10", {"2025-01-28", "2025-02-28", "2025-03-28"}},
      {"the year turns after December", "2025-11-05", "2026-02-01", {"2025-11-28", "2025-12-28", "2026-01-28"}},
      {"the first of the month posts the month before", "2025-01-15", "2025-04-01",
       {"2025-01-28", "2025-02-28", "2025-03-28"}},
      {"the 31st of December posts up to November", "2025-10-01", "2025-12-31", {"2025-10-28", "2025-11-28"}},
      {"the first of January posts December", "2025-11-01", "2026-01-01", {"2025-11-28", "2025-12-28"}},
      {"the acquisition month of the run month is not due", "2025-03-01", "2025-03-31", {}},
      {"the 28th may lie before the acquisition day", "2024-01-31", "2024-02-15", {"2024-01-28"}},
      {"a run date before the acquisition posts nothing", "2025-06-01", "2025-01-01", {}},
      {"an unreadable acquisition month reads as January", "2025-xx-15", "2025-03-01", {"2025-01-28", "2025-02-28"}},
      {"an acquisition date without hyphens is skipped", "20250115", "2025-06-01", {}},
  };
  for (const auto& c : cases) {
    Books b;
    // The life of 24 months is longer than the span of any case, so it never limits the result.
    // The acquisition date is replaced afterwards in SQL, so that the run meets the text of the
    // case exactly as stored.
    const auto id = b.asset("2025-01-01", 2400000, 24);
    b.sql("UPDATE fixed_assets SET acquisition_date = ?1 WHERE id = ?2", std::string(c.acquired), id);
    b.run_ok(c.up_to, static_cast<int>(c.periods.size()));
    EXPECT_EQ(b.periods(id), c.periods) << c.what;
    EXPECT_EQ(b.entry_dates(id), c.periods) << c.what;
    b.run_ok(c.up_to, 0);  // a second run with the same date adds nothing
  }
}

TEST(RunDepreciation, ARunDateThatNamesNoDayIsRefusedAndPostsNothing) {
  Books b;
  const auto id = b.asset("2025-01-15", 2400000, 24);
  // The run date is checked more strictly than a stored acquisition date: a date without hyphens
  // skips one asset there but refuses the whole run here. A month of 13 and a year of five digits
  // are refused too, and the message repeats the text as given.
  for (const char* up_to : {"20250410", "abcd-01-01", "2026-x", "2025-13-01", "10000-01-01"}) {
    const auto out = b.run(up_to);
    ASSERT_FALSE(out.ok) << up_to;
    EXPECT_EQ(out.text, std::string("Tanggal tidak valid: ") + up_to);
  }
  EXPECT_TRUE(b.periods(id).empty());
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries"), 0);
}

TEST(RunDepreciation, EntriesOfAFixedAssetAndOfPrepaidRent) {
  Books b;
  const auto machine = b.asset("2025-02-10", 10000000, 8, {{"name", "Oven"}, {"salvage_value", 2000000}});
  const auto rent = b.asset("2025-02-10", 10000000, 8,
                            {{"name", "Ruko"}, {"asset_type", "prepaid"}, {"salvage_value", 2000000}});
  // Creation stores no salvage value for prepaid rent, so one is forced into the row. The run must
  // still spread the full cost: 10000000 / 8 = 1250000, whereas the machine gives (10000000 -
  // 2000000) / 8 = 1000000.
  b.exec("UPDATE fixed_assets SET salvage_value = 2000000 WHERE id = '" + rent + "'");  // ignored for rent
  // Only February is due for assets acquired on 10 February, so two assets make two entries.
  b.run_ok("2025-03-05", 2);

  // Joins an entry's heading and its lines into single strings. Ordering by the debit, largest
  // first, puts the debit line ahead of the credit line.
  const auto lines = [&](const std::string& id) {
    return b.texts(
        "SELECT je.description || '|' || je.source_type || '|' || a.code || '|' || jl.debit_amount || '|' || "
        "jl.credit_amount || '|' || jl.description FROM journal_entries je JOIN journal_lines jl ON "
        "jl.journal_entry_id = je.id JOIN accounts a ON a.id = jl.account_id WHERE je.source_id = '" +
        id + "' ORDER BY jl.debit_amount DESC");
  };
  EXPECT_EQ(lines(machine), Dates({"Penyusutan Oven|depreciation|5-3000|1000000.0|0.0|Beban penyusutan Oven",
                                   "Penyusutan Oven|depreciation|1-7001|0.0|1000000.0|Akum. penyusutan Oven"}));
  EXPECT_EQ(lines(rent), Dates({"Amortisasi Ruko|amortization|5-1001|1250000.0|0.0|Beban sewa Ruko",
                                "Amortisasi Ruko|amortization|1-6000|0.0|1250000.0|Amortisasi aset hak guna Ruko"}));
  EXPECT_EQ(b.texts("SELECT name || '|' || account_type || '|' || is_active FROM accounts WHERE code IN "
                    "('5-3000','1-7001') ORDER BY code"),
            Dates({"Akumulasi Penyusutan|asset|1", "Beban Penyusutan|expense|1"}));
  // The entry and its schedule row carry the same time, taken from the pinned clock, so DISTINCT
  // leaves a single pair for both assets.
  EXPECT_EQ(b.texts("SELECT DISTINCT je.created_at || ' ' || ad.created_at FROM journal_entries je JOIN "
                    "asset_depreciation ad ON ad.journal_entry_id = je.id"),
            Dates({"2025-03-15T08:00:00+00:00 2025-03-15T08:00:00+00:00"}));
  // Entries number on from the organisation's largest.
  EXPECT_EQ(b.texts("SELECT group_concat(entry_number) FROM (SELECT entry_number FROM journal_entries ORDER BY 1)"),
            Dates({"1,2"}));
}

TEST(RunDepreciation, NoAssetStillCreatesTheDepreciationAccountsOnce) {
  Books b;
  // The accounts are created even when there is nothing to post, and the second run must find them
  // again; creating them anew would make the count 4.
  b.run_ok("2025-04-01", 0);
  b.run_ok("2025-04-01", 0);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM accounts WHERE code IN ('5-3000','1-7001')"), 2);
}

TEST(RunDepreciation, StopsAtTheUsefulLifeAndMarksTheAssetFullyDepreciated) {
  Books b;
  const auto id = b.asset("2025-01-10", 12000000, 12);
  b.run_ok("2025-07-01", 6);
  EXPECT_EQ(b.status(id), "active");
  // Eighteen more months are due by this date, but six of the twelve were posted by the first run,
  // so only July to December 2025 follow. The status changes when the amounts reach the base.
  b.run_ok("2027-01-01", 6);
  EXPECT_EQ(b.status(id), "fully_depreciated");
  EXPECT_EQ(b.texts("SELECT SUM(amount) FROM asset_depreciation WHERE asset_id = '" + id + "'"), Dates({"12000000.0"}));
  b.run_ok("2028-01-01", 0);
}

// Every month posts whole sen: what the straight line has reached by its end
// less what it had reached before, each to the sen. The months differ by a
// sen at most and the life adds up to the base exactly, a salvage value
// finer than the months' share included.
TEST(RunDepreciation, EveryMonthIsWholeSenAndTheLifeAddsUpToTheBase) {
  struct Case {
    const char* name;
    double cost;
    int life;
    double salvage;
    std::vector<std::string> months;  // the schedule's amounts, in order
  };
  // For a million over three months the totals reached are 333333.33, 666666.67 and 1000000, so
  // the middle month gets the odd sen. Dividing and rounding each month alone would give 333333.33
  // three times and lose a sen.
  const Case cases[] = {
      {"a million over three months", 1000000, 3, 0, {"333333.33", "333333.34", "333333.33"}},
      {"a hundred over seven months", 100, 7, 0,
       {"14.29", "14.28", "14.29", "14.28", "14.29", "14.28", "14.29"}},
      {"a salvage value of sen", 1000, 3, 0.01, {"333.33", "333.33", "333.33"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books b;
    const auto id = b.asset("2025-01-10", c.cost, c.life, {{"salvage_value", c.salvage}});
    // Twelve months are due by this date, more than any life here, so the life decides how many
    // are posted.
    b.run_ok("2026-01-01", static_cast<int>(c.months.size()));
    EXPECT_EQ(b.texts("SELECT printf('%.2f', amount) FROM asset_depreciation WHERE asset_id = '" + id +
                      "' ORDER BY period_date"),
              c.months);
    EXPECT_EQ(b.texts("SELECT printf('%.2f', jl.debit_amount) FROM journal_lines jl JOIN journal_entries je ON "
                      "je.id = jl.journal_entry_id WHERE je.source_id = '" + id +
                      "' AND jl.debit_amount > 0 ORDER BY je.date"),
              c.months);
    // One side of a line is 0, so the sum is the amount posted on it. This covers the credits as
    // well, which the debit query above leaves out.
    for (const auto& amount : b.texts("SELECT debit_amount + credit_amount FROM journal_lines")) {
      EXPECT_TRUE(is_whole_sen(std::stod(amount))) << amount;
    }
    EXPECT_EQ(b.status(id), "fully_depreciated");
  }
}

TEST(RunDepreciation, SkipsAssetsWithoutAnAmountOrAccounts) {
  struct Case {
    const char* what;
    double cost;
    int life;
    double salvage;  // as stored
    Json extra;
    int made;
  };
  // Two months, January and February, are due in each case. A base of 6 over 1200 months reaches
  // 0.01 after two of them, so exactly one month posts a sen. A base of 1000 - 999.996 = 0.004 is
  // less than a sen and posts nothing.
  const std::vector<Case> cases = {
      {"a sen a month is posted", 12, 1200, 0, Json::object(), 2},
      {"two sen a month are posted", 24, 1200, 0, Json::object(), 2},
      {"half a sen a month posts the months that reach a sen", 6, 1200, 0, Json::object(), 1},
      {"a base worth less than a sen is no amount", 1000, 10, 999.996, Json::object(), 0},
      {"a life of 0, as an older row may hold", 1000, 0, 0, Json::object(), 0},
      {"a negative base, as an older row may hold", 1000, 10, 5000, Json::object(), 0},
      {"a capital P is a fixed asset", 1000, 10, 0, {{"asset_type", "Prepaid"}}, 2},
  };
  for (const auto& c : cases) {
    Books b;
    // Creation accepts no life below 1, so the asset starts with a valid one, and the values of
    // the case are written to the row afterwards.
    const auto id = b.asset("2025-01-10", c.cost, std::max(c.life, 1), c.extra);
    b.sql("UPDATE fixed_assets SET useful_life_months = ?1, salvage_value = ?2 WHERE id = ?3", c.life, c.salvage, id);
    b.run_ok("2025-03-01", c.made);
    if (c.made > 0) {
      // The source type also shows that "Prepaid" with a capital went down the fixed asset path;
      // an amortization entry would not be counted here.
      EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'depreciation'"), c.made)
          << c.what;
    }
  }

  // Without the right-of-use account prepaid rent waits; fixed assets go on.
  Books b;
  const auto machine = b.asset("2025-01-10", 1200, 12);
  const auto rent = b.asset("2025-01-10", 1200, 12, {{"asset_type", "prepaid"}});
  // Renaming the code makes the account impossible to find while its row stays in place.
  b.exec("UPDATE accounts SET code = '1-6999' WHERE code = '1-6000'");
  b.run_ok("2025-03-01", 2);
  EXPECT_EQ(b.periods(machine).size(), 2u);
  EXPECT_TRUE(b.periods(rent).empty());
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM accounts WHERE code = '1-6000'"), 0) << "never created by the run";
}

TEST(RunDepreciation, AClosedMonthGetsAPlaceholderForGood) {
  Books b;
  const auto id = b.asset("2025-01-10", 300000, 3);
  // The month is closed before the run. The closed month still uses up one of the asset's three
  // months: nothing is posted in April to make up for it, although the run reaches May.
  b.close("2025-02-01", "2025-02-28");
  b.run_ok("2025-06-01", 2);
  // The last column is 1 when the schedule row has no entry. Amounts of 100000 + 0 + 100000 stay
  // below the base of 300000, which is why the status remains active.
  EXPECT_EQ(b.texts("SELECT period_date || ' ' || amount || ' ' || (journal_entry_id IS NULL) FROM "
                    "asset_depreciation WHERE asset_id = '" +
                    id + "' ORDER BY period_date"),
            Dates({"2025-01-28 100000.0 0", "2025-02-28 0.0 1", "2025-03-28 100000.0 0"}));
  EXPECT_EQ(b.entry_dates(id), Dates({"2025-01-28", "2025-03-28"}));
  EXPECT_EQ(b.status(id), "active") << "a placeholder keeps the asset short of its base";

  // Reopening the month does not bring it back.
  b.exec("UPDATE closing_periods SET status = 'open'");
  b.run_ok("2025-12-01", 0);
}

TEST(RunDepreciation, AFailedMonthLeavesNothingHalfWrittenAndEarlierMonthsStay) {
  Books b;
  const auto id = b.asset("2025-01-10", 1200000, 12);
  // The trigger lets the run fail at one chosen point, the schedule row for March, so an entry
  // already written for that month has to be taken back with it. Its message comes out as the
  // command's error.
  b.exec("CREATE TRIGGER fail_march BEFORE INSERT ON asset_depreciation WHEN NEW.period_date = '2025-03-28' "
         "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  auto out = b.run("2025-06-01");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "disk says no");
  EXPECT_EQ(b.periods(id), Dates({"2025-01-28", "2025-02-28"}));
  EXPECT_EQ(b.entry_dates(id), Dates({"2025-01-28", "2025-02-28"})) << "no entry without its schedule row";
  // Compared with an empty earlier list, posted_since() gives every entry of the book, here
  // January and February. A failed run must still hand over what it kept.
  EXPECT_EQ(b.take_run_entries("depreciation"), b.posted_since({})) << "the months that stay are recorded";
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id NOT IN (SELECT id FROM "
                        "journal_entries)"),
            0);

  b.exec("DROP TRIGGER fail_march");
  // The next run picks up at the month that failed and posts March, April and May, without
  // repeating the two that stayed.
  b.run_ok("2025-06-01", 3);
  EXPECT_EQ(b.entry_dates(id), Dates({"2025-01-28", "2025-02-28", "2025-03-28", "2025-04-28", "2025-05-28"}));
}

TEST(RunDepreciation, AnUnknownOrganisationFailsOnTheAccountItCannotCreate) {
  Books b;
  // The run creates its accounts before anything else can stop it, and the foreign key to the
  // organisation refuses them. The last check makes sure neither account is left behind.
  auto out = b.app.call("run_depreciation", {{"organizationId", "nope"}, {"upToDate", "2025-04-01"}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM accounts WHERE organization_id = 'nope'"), 0);
}

}  // namespace
}  // namespace bukira
