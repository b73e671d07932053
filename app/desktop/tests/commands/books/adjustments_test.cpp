/*
 * Checks that create_adjustment_entry stores balanced entries with an audit row and refuses others
 * without a trace, and that list_adjustment_entries picks and orders the right entries of a
 * period. The Books fixture sends adjustments through the command, and writes entries of other
 * source types straight through ledger::post_entry. Refusals are checked by comparing the next
 * entry number and the row counts before and after. Entry numbers follow the order of posting, so
 * moving a post within a test changes the numbers and the order it expects.
 */
#include "commands/books/adjustments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/posting.h"
#include "support/org_books.h"

namespace bukira {
namespace {

using command::Json;

struct Books : testing::OrgBooks {
  // Asks the application for the number the next entry would get. Tests use it to show that a
  // refused entry has not used one up.
  int64_t next_number() { return app.ok("get_next_entry_number", {{"organizationId", org}}).get<int64_t>(); }
  // Counts one organisation's rows. Journal lines are reached through their entries, while other
  // tables are filtered by their own organization_id column. The table name is pasted into the SQL
  // as it is, so pass only fixed names.
  int64_t rows(const std::string& table) {
    const std::string key = table == "journal_lines" ? "journal_entry_id IN (SELECT id FROM journal_entries WHERE "
                                                       "organization_id = '" +
                                                           org + "')"
                                                     : "organization_id = '" + org + "'";
    return app.count("SELECT COUNT(*) FROM " + table + " WHERE " + key);
  }
  // Hands back the raw outcome without asserting success, because many callers expect a refusal
  // and read its text.
  testing::CallOutcome adjust(const std::string& date, const std::string& description, const Json& lines) {
    return app.call(
        "create_adjustment_entry",
        {{"input", {{"organization_id", org}, {"date", date}, {"description", description}, {"lines", lines}}}});
  }
  // Writes an entry the way other posters do, through the one posting routine.
  std::string post(const std::string& date, const char* source_type, std::vector<ledger::PostingLine> lines) {
    auto db = app.db().lock();
    // EXPECT is used here because the fatal ASSERT macros of GoogleTest compile only in functions
    // that return void.
    EXPECT_TRUE(db.ok());
    auto posted = ledger::post_entry(
        *db, {org, date, std::string("Entri ") + source_type, source_type, std::nullopt, std::move(lines)});
    EXPECT_TRUE(posted.ok()) << posted.error().message;
    return posted->id;
  }
};

// Builds one line in the command's input form. Both amounts are always sent, with 0 on the unused
// side, and the description is always null.
Json line(const std::string& account, double debit, double credit) {
  return {{"account_id", account}, {"debit_amount", debit}, {"credit_amount", credit}, {"description", nullptr}};
}

TEST(CreateAdjustmentEntry, RefusalsLeaveTheBooksExactlyAsTheyWere) {
  Books b;
  const auto cash = b.account("1-1000");
  const auto expense = b.account("5-1002");
  // One accepted entry comes first, so the counts below start above zero and a rollback that
  // removed too much would be noticed as well.
  ASSERT_TRUE(b.adjust("2025-03-31", "Akrual listrik", Json::array({line(expense, 500, 0), line(cash, 0, 500)})).ok);

  struct Case {
    const char* name;
    Json lines;
    std::string organization;  // empty: the books' own
    std::string error;         // the whole text, or a part of the engine's message
  };
  // The amounts steer a case to the check it is meant for. -100 against -100 is balanced and not
  // zero, so it gets as far as the amount check. A single line with 100 on both sides is balanced
  // too, so it is stopped only by the table's CHECK constraint. A lone credit of 50 is reported as
  // unbalanced, not as having no value.
  const std::vector<Case> cases = {
      {"no lines", Json::array(), "", "Jurnal penyesuaian harus memiliki nilai"},
      {"all amounts zero", Json::array({line(expense, 0, 0), line(cash, 0, 0)}), "",
       "Jurnal penyesuaian harus memiliki nilai"},
      {"a sen out", Json::array({line(expense, 100, 0), line(cash, 0, 99.99)}), "", "Debit dan kredit tidak seimbang"},
      {"a sen out of a million", Json::array({line(expense, 1000000, 0), line(cash, 0, 999999.99)}), "",
       "Debit dan kredit tidak seimbang"},
      {"a single debit of a sen", Json::array({line(expense, 0.01, 0)}), "", "Debit dan kredit tidak seimbang"},
      {"only a credit: balance is tested first", Json::array({line(cash, 0, 50)}), "",
       "Debit dan kredit tidak seimbang"},
      {"negative amounts", Json::array({line(expense, -100, 0), line(cash, 0, -100)}), "", "Jumlah tidak valid: -100"},
      {"a line with both sides", Json::array({line(expense, 100, 100)}), "", "CHECK constraint failed"},
      {"second line fails after the first was written",
       Json::array({line(expense, 100, 0), line("no-such-account", 0, 100)}), "", "FOREIGN KEY constraint failed"},
      {"unknown organisation", Json::array({line(expense, 100, 0), line(cash, 0, 100)}), "no-such-org",
       "FOREIGN KEY constraint failed"},
  };
  // The baselines are read once, before the loop, so something left behind by one case also fails
  // the cases after it.
  const int64_t number = b.next_number();
  const int64_t entries = b.rows("journal_entries");
  const int64_t lines = b.rows("journal_lines");
  const int64_t audit = b.app.count("SELECT COUNT(*) FROM audit_log");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The command is called directly because adjust() always sends the fixture's own organisation,
    // and one case needs an unknown one.
    auto out =
        b.app.call("create_adjustment_entry", {{"input",
                                                {{"organization_id", c.organization.empty() ? b.org : c.organization},
                                                 {"date", "2025-03-31"},
                                                 {"description", "Salah"},
                                                 {"lines", c.lines}}}});
    ASSERT_FALSE(out.ok);
    // Texts that begin with "Jurnal" or "Debit" are compared whole. The others, including the
    // negative amount, only have to occur somewhere in the reply, so a new case with a different
    // opening word gets this looser check.
    if (c.error.starts_with("Jurnal") || c.error.starts_with("Debit")) {
      EXPECT_EQ(out.text, c.error);
    } else {
      EXPECT_NE(out.text.find(c.error), std::string::npos) << out.text;
    }
    // A refusal must not use up an entry number, or the sequence would show a gap.
    EXPECT_EQ(b.next_number(), number);
    EXPECT_EQ(b.rows("journal_entries"), entries);
    // Matters most for the unknown account on the second line: the entry and its first line have
    // been written by then and must both be undone.
    EXPECT_EQ(b.rows("journal_lines"), lines);
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM audit_log"), audit);
  }
}

TEST(CreateAdjustmentEntry, RefusesADateThatIsNotACalendarDate) {
  Books b;
  const auto lines = Json::array({line(b.account("5-1002"), 500, 0), line(b.account("1-1000"), 0, 500)});
  // The lines balance, so the date is the only ground for refusal. The three forms are a month
  // without its leading zero, a day that April does not have, and a day-first date with slashes.
  for (const std::string date : {"2025-3-31", "2025-04-31", "31/03/2025"}) {
    auto out = b.adjust(date, "Akrual listrik", lines);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.text, "Tanggal tidak valid: " + date);
  }
  EXPECT_EQ(b.rows("journal_entries"), 0);
}

TEST(CreateAdjustmentEntry, StoresAnEntryBalancedToTheSenAndWritesItsAuditRow) {
  Books b;
  const auto cash = b.account("1-1000");
  const auto expense = b.account("5-1002");
  // This invoice takes entry number 1, so the adjustment must get 2, both in its row and in its
  // audit text. It also shows that post() adds no audit row, since the log below holds a single
  // one.
  b.post("2025-01-10", "invoice", {{cash, 10, 0, std::nullopt}, {b.account("4-1000"), 0, 10, std::nullopt}});

  // Sides of whole sen that binary arithmetic sums a hair apart balance.
  auto first = b.adjust("2025-03-31", "Selisih pembulatan",
                        Json::array({line(expense, 1000000, 0), line(cash, 0, 999999.99), line(cash, 0, 0.01)}));
  ASSERT_TRUE(first.ok) << first.text;
  // The reply is a bare JSON string holding the new entry's id, not an object.
  const auto id = first.json().get<std::string>();
  EXPECT_EQ(b.app.count("SELECT entry_number FROM journal_entries WHERE id = '" + id + "'"), 2);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = '" + id +
                        "' AND source_type = 'adjustment' AND source_id IS NULL AND is_posted = 1 AND date = "
                        "'2025-03-31' AND description = 'Selisih pembulatan' AND created_at = updated_at"),
            1);
  // Lines are stored as they were sent: the two credits to the same account are not merged into
  // one of 1,000,000.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id = '" + id +
                        "' AND credit_amount = 999999.99 AND description IS NULL"),
            1);
  auto audit = b.app.ok("list_audit_log", {{"organizationId", b.org}});
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["action"], "create");
  EXPECT_EQ(audit[0]["entity_type"], "adjustment");
  EXPECT_EQ(audit[0]["entity_id"], id);
  EXPECT_EQ(audit[0]["description"], "Jurnal penyesuaian #2: Selisih pembulatan");
}

TEST(CreateAdjustmentEntry, IsRefusedOnBothEndsOfAClosedPeriodButNotAroundIt) {
  Books b;
  const auto cash = b.account("1-1000");
  const auto expense = b.account("5-1002");
  b.app.set_now(parse_utc("2025-04-01T08:00:00"));  // March has ended
  b.app.ok("finalize_closing", {{"organizationId", b.org},
                                {"periodStart", "2025-03-01"},
                                {"periodEnd", "2025-03-31"},
                                {"periodType", "monthly"}});
  const auto lines = Json::array({line(expense, 100, 0), line(cash, 0, 100)});
  // Both the first and the last day of the closed period count as inside it.
  for (const char* date : {"2025-03-01", "2025-03-31"}) {
    SCOPED_TRACE(date);
    auto out = b.adjust(date, "Terlambat", lines);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.text,
              "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu untuk menambah penyesuaian.");
    // The number is still 1 because nothing has been posted in these books yet. The empty audit
    // log also shows that finalize_closing itself writes no row there.
    EXPECT_EQ(b.next_number(), 1);
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM audit_log"), 0);
  }
  // The days directly before and after the period stay open, which pins both limits to the day.
  EXPECT_TRUE(b.adjust("2025-02-28", "Sebelum", lines).ok);
  EXPECT_TRUE(b.adjust("2025-04-01", "Sesudah", lines).ok);

  b.app.ok("unlock_period", {{"organizationId", b.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}});
  // The same date that was refused in the loop is accepted once the period is unlocked with the
  // bounds it was closed with.
  EXPECT_TRUE(b.adjust("2025-03-31", "Setelah dibuka", lines).ok);
}

TEST(ListAdjustmentEntries, ListsThePeriodsAdjustmentsDepreciationAndStockCountsInDateOrder) {
  Books b;
  const auto cash = b.account("1-1000");
  const auto stock = b.account("1-4000");
  const auto rent = b.account("5-1001");
  const auto power = b.account("5-1002");
  const auto cogs = b.account("5-2000");
  const auto prepaid = b.account("1-6000");

  // Lines stored credit first, so the listing has to put the debits first.
  auto manual =
      b.adjust("2025-03-31", "Akrual", Json::array({line(cash, 0, 1500), line(power, 1000, 0), line(rent, 500, 0)}));
  ASSERT_TRUE(manual.ok) << manual.text;
  // The manual entry above took number 1, so this one is number 2, the figure expected in the full
  // text further down.
  const auto depreciation = b.post("2025-03-28", "depreciation", {{power, 200, 0, "x"}, {cash, 0, 200, "y"}});
  const auto stock_count =
      b.post("2025-03-01", "stock_opname", {{cogs, 75, 0, std::nullopt}, {stock, 0, 75, std::nullopt}});
  // Shares its date with the depreciation entry but has number 4 against 2, so it must be listed
  // after it.
  const auto same_day = b.post("2025-03-28", "adjustment", {{cogs, 10, 0, std::nullopt}, {stock, 0, 10, std::nullopt}});
  // Not listed: other source types, and adjustments outside the period.
  b.post("2025-03-28", "amortization", {{rent, 300, 0, std::nullopt}, {prepaid, 0, 300, std::nullopt}});
  // The remaining posts test two filters: source types that the listing leaves out although their
  // date fits, and listed types dated one day before or after the period.
  b.post("2025-03-10", "manual", {{rent, 1, 0, std::nullopt}, {cash, 0, 1, std::nullopt}});
  b.post("2025-03-10", "scheduled", {{rent, 1, 0, std::nullopt}, {cash, 0, 1, std::nullopt}});
  b.post("2025-02-28", "adjustment", {{rent, 1, 0, std::nullopt}, {cash, 0, 1, std::nullopt}});
  b.post("2025-04-01", "depreciation", {{rent, 1, 0, std::nullopt}, {cash, 0, 1, std::nullopt}});

  auto list = b.app.ok("list_adjustment_entries",
                       {{"organizationId", b.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}});
  ASSERT_EQ(list.size(), 4u) << list.dump();
  std::vector<std::string> ids;
  for (const auto& e : list) ids.push_back(e["id"].get<std::string>());
  // Date decides first and entry number second: the stock count (3) has the earliest date, then
  // come depreciation (2) and the adjustment of the same day (4). The manual entry comes last by
  // date although it has number 1.
  EXPECT_EQ(ids, (std::vector<std::string>{stock_count, depreciation, same_day, manual.json().get<std::string>()}));

  const auto& accrual = list[3];
  EXPECT_EQ(accrual["source_type"], "adjustment");
  // The total is one side of the entry, 1000 + 500, not debits and credits added together.
  EXPECT_EQ(accrual["total"], 1500.0);
  ASSERT_EQ(accrual["lines"].size(), 3u);
  // The larger debit comes first. Account code order, or the reverse of the order of writing,
  // would have put 5-1001 ahead of it.
  EXPECT_EQ(accrual["lines"][0].dump(),
            R"({"account_code":"5-1002","account_name":"Beban Listrik","debit_amount":1000.0,"credit_amount":0.0,)"
            R"("description":null})");
  EXPECT_EQ(accrual["lines"][1]["account_code"], "5-1001");
  EXPECT_EQ(accrual["lines"][2]["account_code"], "1-1000");
  // Compared as text to pin the key order and the decimal form of whole amounts, such as 200.0.
  EXPECT_EQ(list[1].dump(),
            R"({"id":")" + depreciation +
                R"(","entry_number":2,"date":"2025-03-28","description":"Entri depreciation",)"
                R"("source_type":"depreciation","total":200.0,"lines":[{"account_code":"5-1002",)"
                R"("account_name":"Beban Listrik","debit_amount":200.0,"credit_amount":0.0,"description":"x"},)"
                R"({"account_code":"1-1000","account_name":"Kas","debit_amount":0.0,"credit_amount":200.0,)"
                R"("description":"y"}]})");

  // A voided adjustment drops out, and its reversal (dated today, in the period) is not listed either.
  b.app.ok("delete_journal_entry", {{"journalEntryId", manual.json().get<std::string>()}});
  list = b.app.ok("list_adjustment_entries",
                  {{"organizationId", b.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}});
  EXPECT_EQ(list.size(), 3u);

  // An unknown organisation gives an empty array, not an error.
  EXPECT_EQ(b.app.ok("list_adjustment_entries",
                     {{"organizationId", "other"}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}}),
            Json::array());
}

// Lines of equal amounts are listed last written first, whichever way their
// accounts' ids sort.
TEST(ListAdjustmentEntries, EqualLinesKeepTheirOrderWhateverTheirAccounts) {
  for (const bool larger_id_first : {true, false}) {
    Books b;
    std::vector<std::string> codes{"1-1000", "2-1000"};
    // Ids are looked up anew for each Books, so the codes are swapped until the first credit has
    // the larger id in one pass and the smaller in the other. A listing sorted by account id would
    // fail one of the two passes.
    if ((b.account(codes[0]) > b.account(codes[1])) != larger_id_first) std::swap(codes[0], codes[1]);
    b.post("2025-03-28", "adjustment",
           {{b.account("5-1001"), 100, 0, std::nullopt},
            {b.account(codes[0]), 0, 50, std::nullopt},
            {b.account(codes[1]), 0, 50, std::nullopt}});
    const auto list = b.app.ok("list_adjustment_entries",
                               {{"organizationId", b.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}});
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0]["lines"].size(), 3u);
    // codes[1] was written last and is listed ahead of codes[0]. The debit holds position 0.
    EXPECT_EQ(list[0]["lines"][1]["account_code"], codes[1]) << larger_id_first;
    EXPECT_EQ(list[0]["lines"][2]["account_code"], codes[0]) << larger_id_first;
  }
}

}  // namespace
}  // namespace bukira
