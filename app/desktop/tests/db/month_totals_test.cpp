// The per-account, per-month posted totals against the plain sums of the
// lines, on random books written by the commands and by direct changes of
// the kind synchronisation applies.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "command/json.h"
#include "core/clock.h"
#include "core/uuid.h"
#include "db/database.h"
#include "db/schema.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

using Totals = std::map<std::pair<std::string, std::string>, std::pair<double, double>>;

// The query must give account, month, debit sum and credit sum in that order, with one row per
// account and month: a second row for the same pair would overwrite the first in the map.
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

// Every (account, month) of posted lines has its sums in the table, and every
// other row of the table stands at zero.
void expect_totals_match(TestApp& app) {
  // The first seven characters of a date are its month, so a line of 2025-06-15 counts under
  // 2025-06. Lines of unposted entries are left out.
  const auto plain = read_totals(app,
                                 "SELECT jl.account_id, substr(je.date, 1, 7), SUM(jl.debit_amount), "
                                 "SUM(jl.credit_amount) FROM journal_lines jl JOIN journal_entries je ON je.id = "
                                 "jl.journal_entry_id WHERE je.is_posted = 1 GROUP BY 1, 2");
  const auto kept =
      read_totals(app, "SELECT account_id, month, debit_total, credit_total FROM account_month_totals");
  for (const auto& [key, sums] : plain) {
    SCOPED_TRACE(key.first + " " + key.second);
    auto found = kept.find(key);
    // ASSERT leaves this function when the row is missing, before found is dereferenced below. It
    // does not end the calling test, which goes on unless it looks at HasFailure itself.
    ASSERT_NE(found, kept.end());
    EXPECT_NEAR(found->second.first, sums.first, 1e-6);
    EXPECT_NEAR(found->second.second, sums.second, 1e-6);
  }
  // The loop above cannot see rows whose account and month have no posted line left, such as after
  // an entry moved to another month; those may stay, but only at zero.
  for (const auto& [key, sums] : kept) {
    if (plain.contains(key)) continue;
    SCOPED_TRACE("left over " + key.first + " " + key.second);
    EXPECT_NEAR(sums.first, 0, 1e-6);
    EXPECT_NEAR(sums.second, 0, 1e-6);
  }
}

// Two organisations and a seeded source of random changes. Each step() tries one change, through a
// command or by plain SQL, and the tests compare the totals after a run of them.
struct RandomBook {
  explicit RandomBook(unsigned seed) : rng(seed) {
    for (const auto& org : {app.create_org("Toko A"), app.create_org("Toko B")}) {
      orgs.push_back(org);
      for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
        accounts[org].push_back(a["id"].get<std::string>());
      }
    }
  }

  TestApp app{parse_utc("2025-06-15T09:00:00")};
  std::mt19937 rng;
  std::vector<std::string> orgs;
  std::map<std::string, std::vector<std::string>> accounts;

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // Years run from 2023 to 2025, and the day stops at 28 so that it exists in every month: picks
  // of 2 for the year, 1 for the month and 27 for the day give 2025-02-28.
  std::string date() {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2023 + pick(3), 1 + pick(12), 1 + pick(28));
    return text;
  }
  // Rupiah with sen, so that the sums carry fractions.
  double amount() { return (1 + pick(100000)) / 100.0; }
  // Returns an empty string when the book has no entries, which each caller must test for. Entries
  // of either organisation can come up, closing entries included.
  std::string random_entry() {
    auto ids = app.texts("SELECT id FROM journal_entries");
    return ids.empty() ? std::string() : ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
  }
  // Writes past the commands, so the totals have only the database's own triggers to follow the
  // change.
  void exec(const std::string& sql) {
    auto db = app.db().lock();
    auto done = db->conn().execute_batch(sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().message;
  }

  // Posts one to three debit lines and a single credit line for their sum, so the entry balances:
  // debits of 10.25 and 4.50 give a credit of 14.75. One account may be drawn for several lines.
  void post() {
    const std::string& org = orgs[static_cast<size_t>(pick(2))];
    const auto& ids = accounts[org];
    Json lines = Json::array();
    double total = 0;
    for (int i = 0, n = 1 + pick(3); i < n; ++i) {
      const double a = amount();
      total += a;
      lines.push_back({{"account_id", ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))]},
                       {"debit_amount", a},
                       {"credit_amount", 0}});
    }
    lines.push_back({{"account_id", ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))]},
                     {"debit_amount", 0},
                     {"credit_amount", total}});
    // A closed date is refused: the refusal must leave the totals as they were.
    app.call("create_journal_entry",
             {{"input", {{"organization_id", org}, {"date", date()}, {"description", "Acak"}, {"lines", lines}}}});
  }

  // A remote change of a stored entry: another date, perhaps unposted, its
  // lines replaced (one kept under its id, one new), written as
  // synchronisation writes it.
  void apply_changed_entry() {
    auto id = random_entry();
    if (id.empty()) return;
    auto payload = app.ok("get_journal_sync_payload", {{"journalEntryId", id}});
    if (!payload.is_object()) return;
    Json data = payload["data"];
    data["date"] = date();
    // Unposted one time in three; the entry's old sums must then leave the table without new ones
    // coming in.
    data["is_posted"] = pick(3) == 0 ? 0 : 1;
    Json lines = Json::array();
    if (!data["lines"].empty()) {
      // Only the first line survives, under its own id and with 1.5 more debit; the other stored
      // lines are absent from the new list. The added line credits the kept line's new debit, so a
      // debit of 200.25 becomes 201.75 on both.
      Json kept = data["lines"][0];
      kept["debit_amount"] = kept["debit_amount"].get<double>() + 1.5;
      lines.push_back(kept);
      const std::string org = data["organization_id"].get<std::string>();
      lines.push_back({{"id", new_uuid()},
                       {"account_id", accounts[org][0]},
                       {"debit_amount", 0},
                       {"credit_amount", kept["debit_amount"]},
                       {"description", nullptr}});
    }
    data["lines"] = lines;
    app.call("apply_remote_changes",
             {{"input", {{"entities", Json::array({{{"entity_type", "journal_entry"},
                                                     {"entity_id", id},
                                                     {"action", "update"},
                                                     {"data", data},
                                                     {"timestamp", "2025-06-15T09:00:00.000Z"}}})}}}});
  }

  // Draws 0 to 10: posting has three of the eleven and every other change has one, so posting is
  // tried more often than removal. A change that needs an entry does nothing while the book has
  // none.
  void step() {
    switch (pick(11)) {
      case 0:
      case 1:
      case 2:
        post();
        break;
      case 3:
        if (auto id = random_entry(); !id.empty()) app.call("delete_journal_entry", {{"journalEntryId", id}});
        break;
      case 4:
        app.call("generate_annual_closing_entry",
                 {{"organizationId", orgs[static_cast<size_t>(pick(2))]}, {"fiscalYear", 2023 + pick(3)}});
        break;
      case 5:
        // Synchronisation may bring an entry as unposted, or post it again.
        if (auto id = random_entry(); !id.empty()) {
          // 1 - is_posted turns 1 into 0 and 0 into 1. No line changes, yet all the entry's sums
          // must leave the table or enter it.
          exec("UPDATE journal_entries SET is_posted = 1 - is_posted WHERE id = '" + id + "'");
        }
        break;
      case 6:
        if (auto id = random_entry(); !id.empty()) {
          // Moving to another month has to take the sums from one row and add them to another, for
          // every account on the entry.
          exec("UPDATE journal_entries SET date = '" + date() + "' WHERE id = '" + id + "'");
        }
        break;
      case 7:
        // A remote change replaces an entry's lines.
        if (auto id = random_entry(); !id.empty()) {
          exec("UPDATE journal_lines SET debit_amount = debit_amount * 2, credit_amount = credit_amount * 2 WHERE "
               "journal_entry_id = '" + id + "'");
        }
        break;
      case 8:
        if (auto id = random_entry(); !id.empty()) {
          // Whatever names the entry is cleared or removed first, so that nothing refers to it
          // when its own row is deleted last.
          exec("UPDATE closing_periods SET closing_journal_entry_id = NULL WHERE closing_journal_entry_id = '" + id +
               "'; DELETE FROM journal_lines WHERE journal_entry_id = '" + id +
               "'; UPDATE journal_entries SET source_id = NULL WHERE source_id = '" + id +
               "'; DELETE FROM journal_entries WHERE id = '" + id + "'");
        }
        break;
      case 9:
        apply_changed_entry();
        break;
      default:
        if (auto id = random_entry(); !id.empty()) {
          // The accounts are those of Toko A even for an entry of Toko B; the totals are keyed by
          // account and month, not by organisation, so the comparison still holds.
          const auto& ids = accounts[orgs[0]];
          // MIN(rowid) picks a single line of the entry. An entry without lines gives NULL, which
          // matches no row.
          exec("UPDATE journal_lines SET account_id = '" + ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))] +
               "' WHERE rowid = (SELECT MIN(rowid) FROM journal_lines WHERE journal_entry_id = '" + id + "')");
        }
    }
  }
};

TEST(AccountMonthTotals, FollowThePlainSumsThroughRandomBooks) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomBook book(seed);
    for (int round = 0; round < 6; ++round) {
      for (int i = 0; i < 40; ++i) book.step();
      expect_totals_match(book.app);
      if (::testing::Test::HasFailure()) return;
    }
    // Removing an organisation removes its totals with its accounts.
    book.app.ok("delete_organization", {{"organizationId", book.orgs[1]}});
    expect_totals_match(book.app);
    // The comparison above accepts a leftover row that stands at zero, so rows whose account is
    // gone are looked for separately.
    EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM account_month_totals t LEFT JOIN accounts a ON a.id = "
                             "t.account_id WHERE a.id IS NULL"),
              0);
  }
}

// A pull of many entries writes the totals in one pass at its end; a refused
// record among them still counts for nothing, and the totals follow later
// postings as before.
TEST(AccountMonthTotals, FollowTheLinesThroughALargePull) {
  RandomBook book(7);
  for (int i = 0; i < 30; ++i) book.post();
  const std::string org = book.orgs[0];
  const auto& ids = book.accounts[org];
  Json records = Json::array();
  for (int i = 0; i < 1500; ++i) {
    const std::string id = "pulled-" + std::to_string(i);
    const double a = book.amount();
    // pick(10) requires at least ten accounts in the organisation. The two draws are independent,
    // so debit and credit may fall on the same account and must still be summed separately.
    Json lines = Json::array({{{"id", id + "-d"}, {"account_id", ids[static_cast<size_t>(book.pick(10))]},
                               {"debit_amount", a}, {"credit_amount", 0}, {"description", nullptr}},
                              {{"id", id + "-c"}, {"account_id", ids[static_cast<size_t>(book.pick(10))]},
                               {"debit_amount", 0}, {"credit_amount", a}, {"description", nullptr}}});
    // One entry in the middle names an account that does not exist.
    if (i == 700) lines[1]["account_id"] = "no-such-account";
    records.push_back({{"entity_type", "journal_entry"},
                       {"entity_id", id},
                       {"action", "create"},
                       {"data",
                        {{"id", id}, {"organization_id", org}, {"entry_number", 10000 + i}, {"date", book.date()},
                         {"description", "Tarik"}, {"is_posted", book.pick(4) == 0 ? 0 : 1}, {"lines", lines}}},
                       {"timestamp", "2025-06-15T09:00:00.000Z"}});
  }
  auto result = book.app.ok("apply_remote_changes", {{"input", {{"entities", records}, {"organization_id", org}}}});
  EXPECT_EQ(result["applied"], 1499);
  EXPECT_EQ(result["errors"], Json::array({"journal_entry/pulled-700: Akun no-such-account tidak ditemukan"}));
  // The refused entry's first line named a real account, so this also shows that its valid half
  // was not kept.
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id = 'pulled-700'"), 0);
  expect_totals_match(book.app);

  for (int i = 0; i < 40; ++i) book.step();
  expect_totals_match(book.app);
}

// The triggers dropped for a large batch come back when its transaction is
// rolled back.
TEST(AccountMonthTotals, APausedBatchThatRollsBackKeepsTheTriggers) {
  TestApp app;
  const auto triggers = [&] {
    return app.count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'account_month_totals%'");
  };
  const int64_t before = triggers();
  // Without any trigger to begin with, the comparison at the end would hold for nothing.
  ASSERT_GT(before, 0);
  {
    // The block ends without a commit. Locals are destroyed in reverse order, so the transaction
    // ends before the lock is given up.
    auto db = app.db().lock();
    auto tx = db::Transaction::begin(db->conn());
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db::pause_month_totals(db->conn()));
  }
  EXPECT_EQ(triggers(), before);
}

// A file written before the totals existed gets them built at the next start.
TEST(AccountMonthTotals, AreBuiltForAnExistingFileAtStartUp) {
  auto dir = testing::make_temp_dir();
  {
    TestApp::ExistingFolder folder{dir};
    TestApp app(folder);
    const std::string org = app.create_org();
    std::map<std::string, std::string> account;
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) account[a["code"].get<std::string>()] = a["id"].get<std::string>();
    // One entry on the tenth of January, February and March, each on the same two accounts: three
    // months times two accounts make the six rows expected below.
    for (int i = 0; i < 3; ++i) {
      app.ok("create_journal_entry",
             {{"input",
               {{"organization_id", org},
                {"date", "2025-0" + std::to_string(i + 1) + "-10"},
                {"description", "Penjualan"},
                {"lines",
                 {{{"account_id", account["1-1000"]}, {"debit_amount", 100.25}, {"credit_amount", 0}},
                  {{"account_id", account["4-1000"]}, {"debit_amount", 0}, {"credit_amount", 100.25}}}}}}});
    }
    auto db = app.db().lock();
    // Triggers go before the table they write to, so that none is left naming a missing table; the
    // file then has neither, like one from before the totals.
    ASSERT_TRUE(db->conn().execute_batch(
        "DROP TRIGGER account_month_totals_line_insert; DROP TRIGGER account_month_totals_line_delete; "
        "DROP TRIGGER account_month_totals_line_update; DROP TRIGGER account_month_totals_entry_update; "
        "DROP TRIGGER account_month_totals_entry_delete; DROP TRIGGER account_month_totals_account_delete; "
        "DROP TABLE account_month_totals;"));
  }
  TestApp reopened(TestApp::ExistingFolder{dir});
  EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM account_month_totals"), 6);
  expect_totals_match(reopened);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bukira
