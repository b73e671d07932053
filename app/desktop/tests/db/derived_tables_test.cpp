// The derived tables against the plain readings of the journal (sums of the
// lines, counts of the entries, the cash lines labelled afresh), on random
// books written by the commands and by direct changes of the kind
// synchronisation applies.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/money.h"
#include "core/uuid.h"
#include "db/database.h"
#include "db/derived_tables.h"
#include "reply/json.h"
#include "support/derived_tables.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;
using testing::expect_cash_flows_match;
using testing::expect_derived_tables_match;

// Every index of the file, as it is defined.
std::vector<std::string> indexes_of(TestApp& app) {
  return app.texts("SELECT name || ' ' || sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY "
                   "name");
}

// The derived tables filled again from the journal, as a large batch of
// writes does at its end.
void rebuild(TestApp& app) {
  auto db = app.db().lock();
  auto tx = db::Transaction::begin(db->conn());
  ASSERT_TRUE(tx);
  ASSERT_TRUE(db::pause_derived_tables(db->conn()));
  auto rebuilt = db::rebuild_derived_tables(db->conn());
  ASSERT_TRUE(rebuilt) << rebuilt.error().message;
  ASSERT_TRUE(tx->commit());
}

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
  std::string date() {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2023 + pick(3), 1 + pick(12), 1 + pick(28));
    return text;
  }
  // Rupiah with sen, so that the sums carry fractions.
  double amount() { return (1 + pick(100000)) / 100.0; }
  std::string random_entry() {
    auto ids = app.texts("SELECT id FROM journal_entries ORDER BY rowid");
    return ids.empty() ? std::string() : ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
  }
  void exec(const std::string& sql) {
    auto db = app.db().lock();
    auto done = db->conn().execute_batch(sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().message;
  }

  void post() {
    const std::string& org = orgs[static_cast<size_t>(pick(2))];
    const auto& ids = accounts[org];
    Json lines = Json::array();
    double total = 0;
    // Half of the entries move cash (the organisation's first account), on either side.
    const bool cash = pick(2) == 0;
    const bool cash_in = pick(2) == 0;
    auto any_account = [&] { return ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))]; };
    for (int i = 0, n = 1 + pick(3); i < n; ++i) {
      const double a = amount();
      total += a;
      lines.push_back({{"account_id", cash && cash_in && i == 0 ? ids[0] : any_account()},
                       {"debit_amount", a},
                       {"credit_amount", 0}});
    }
    lines.push_back({{"account_id", cash && !cash_in ? ids[0] : any_account()},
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
    data["is_posted"] = pick(3) == 0 ? 0 : 1;
    Json lines = Json::array();
    if (!data["lines"].empty()) {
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

  std::string random_line() {
    auto ids = app.texts("SELECT id FROM journal_lines ORDER BY rowid");
    return ids.empty() ? std::string() : ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
  }

  // An account written again by synchronisation (or changed in place) under
  // another code: the cash account leaves "1-1000" and comes back, another
  // account's code moves between the statement's sections. A pulled record
  // may not recode an account that posted lines hold, so such an account is
  // changed in place.
  void apply_recoded_account() {
    const std::string& org = orgs[static_cast<size_t>(pick(2))];
    auto accounts_now = app.ok("list_accounts", {{"organizationId", org}});
    Json account = accounts_now[static_cast<size_t>(pick(static_cast<int>(accounts_now.size())))];
    for (const auto& a : accounts_now) {
      if (a["code"] == "1-1009") account = a;  // the cash account comes back at once
    }
    std::string code = account["code"].get<std::string>();
    if (code == "1-1000") code = "1-1009";
    else if (code == "1-1009") code = "1-1000";
    else code = std::vector<std::string>{"1-7100", "3-1100", "2-2100", "5-1100", "4-1100", "9-9"}[static_cast<size_t>(pick(6))] +
                std::to_string(pick(100));
    const bool posted = app.count(
                            "SELECT COUNT(*) FROM journal_lines l JOIN journal_entries e ON e.id = "
                            "l.journal_entry_id WHERE e.is_posted = 1 AND l.account_id = '" +
                            account["id"].get<std::string>() + "'") > 0;
    if (pick(3) == 0 || posted) {
      // As another tool might change it.
      exec("UPDATE accounts SET code = '" + code + "' WHERE id = '" + account["id"].get<std::string>() + "'");
      return;
    }
    Json data = account;
    data["code"] = code;
    auto r = app.call("apply_remote_changes",
             {{"input", {{"entities", Json::array({{{"entity_type", "account"},
                                                     {"entity_id", account["id"]},
                                                     {"action", "update"},
                                                     {"data", data},
                                                     {"timestamp", "2025-06-15T09:00:00.000Z"}}})}}}});
    // Records refused by earlier pulls may wait and be tried again here too.
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.json()["applied"], 1);
    EXPECT_EQ(r.json()["errors"], Json::array());
  }

  void step() {
    switch (pick(16)) {
      case 11:
        apply_recoded_account();
        break;
      case 12:
        // A line written again under its id into another entry of the same organisation.
        if (auto line = random_line(), id = random_entry(); !line.empty() && !id.empty()) {
          exec("INSERT OR REPLACE INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount) "
               "SELECT l.id, '" + id + "', l.account_id, l.credit_amount, l.debit_amount FROM journal_lines l JOIN "
               "journal_entries e ON e.id = l.journal_entry_id WHERE l.id = '" + line + "' AND e.organization_id = "
               "(SELECT organization_id FROM journal_entries WHERE id = '" + id + "')");
        }
        break;
      case 13:
        if (auto line = random_line(); !line.empty()) exec("DELETE FROM journal_lines WHERE id = '" + line + "'");
        break;
      case 14:
        // An entry's description changes (a void does it too): it labels cash paid for no named purpose.
        if (auto id = random_entry(); !id.empty()) {
          exec("UPDATE journal_entries SET description = '" + std::vector<std::string>{"", "Setor bank", "Lain"}[static_cast<size_t>(pick(3))] +
               "' WHERE id = '" + id + "'");
        }
        break;
      case 15:
        // A number that is not a whole number; refused when another entry has it.
        if (auto id = random_entry(); !id.empty()) {
          auto db = app.db().lock();
          (void)db->conn().execute("UPDATE journal_entries SET entry_number = entry_number + 0.5 WHERE id = ?1", id);
        }
        break;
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
          exec("UPDATE journal_entries SET is_posted = 1 - is_posted WHERE id = '" + id + "'");
        }
        break;
      case 6:
        if (auto id = random_entry(); !id.empty()) {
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
          const auto& ids = accounts[orgs[0]];
          exec("UPDATE journal_lines SET account_id = '" + ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))] +
               "' WHERE rowid = (SELECT MIN(rowid) FROM journal_lines WHERE journal_entry_id = '" + id + "')");
        }
    }
  }
};

TEST(DerivedTables, FollowThePlainReadingsThroughRandomBooks) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomBook book(seed);
    for (int round = 0; round < 6; ++round) {
      // The cash movements after every change: a row left empty by one change
      // would be swept away by the next.
      for (int i = 0; i < 40; ++i) {
        book.step();
        expect_cash_flows_match(book.app);
      }
      expect_derived_tables_match(book.app);
      if (::testing::Test::HasFailure()) return;
    }
    // Removing an organisation removes its totals with its accounts.
    book.app.ok("delete_organization", {{"organizationId", book.orgs[1]}});
    expect_derived_tables_match(book.app);
    EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM account_month_totals t LEFT JOIN accounts a ON a.id = "
                             "t.account_id WHERE a.id IS NULL"),
              0);
    // A tool that does not enforce the references removes an entry before
    // its lines, and an account that lines still name.
    book.exec("PRAGMA foreign_keys = OFF");
    book.exec("DELETE FROM journal_entries WHERE id = (SELECT journal_entry_id FROM journal_lines jl JOIN accounts a "
              "ON a.id = jl.account_id WHERE a.code = '1-1000' LIMIT 1)");
    expect_derived_tables_match(book.app);
    book.exec("DELETE FROM accounts WHERE id = (SELECT account_id FROM journal_lines GROUP BY account_id "
              "ORDER BY COUNT(*) DESC LIMIT 1)");
    book.exec("DELETE FROM accounts WHERE code = '1-1000'");
    book.exec("PRAGMA foreign_keys = ON");
    expect_derived_tables_match(book.app);
  }
}

// The tables filled again at the end of a large batch give the plain
// readings: on random books, and with rows only other tools write (a line
// whose id is not text, a line whose entry or account is gone, an amount that
// is not a number, a key that is neither text nor null).
TEST(DerivedTables, RebuiltAfterABatchGiveThePlainReadings) {
  // The first line (by storage order) of the first posted cash entry.
  const std::string cash_line =
      "(SELECT MIN(jl.rowid) FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id JOIN journal_entries je "
      "ON je.id = jl.journal_entry_id WHERE a.code = '1-1000' AND je.is_posted = 1)";
  const std::string other_line_of_cash_entry =
      "(SELECT MAX(rowid) FROM journal_lines WHERE journal_entry_id = (SELECT journal_entry_id FROM journal_lines "
      "WHERE rowid = " + cash_line + "))";
  struct Case {
    const char* name;
    unsigned seed;
    std::vector<std::string> changes;  // made with the references unchecked
  };
  const std::vector<Case> cases{
      {"random book", 4, {}},
      {"rows of other tools", 5,
       {"UPDATE journal_lines SET id = CAST(id AS BLOB) WHERE rowid = " + cash_line,
        "DELETE FROM journal_entries WHERE id = (SELECT journal_entry_id FROM journal_lines ORDER BY rowid DESC "
        "LIMIT 1)",
        "DELETE FROM accounts WHERE id = (SELECT account_id FROM journal_lines jl JOIN accounts a ON a.id = "
        "jl.account_id WHERE a.code <> '1-1000' GROUP BY account_id ORDER BY COUNT(*) DESC LIMIT 1)"}},
      {"an amount that is not a number", 7,
       {"UPDATE journal_lines SET debit_amount = 'banyak', credit_amount = 0 WHERE rowid = " +
        other_line_of_cash_entry}},
      {"an entry id that is not text", 6,
       {"UPDATE journal_lines SET journal_entry_id = CAST(journal_entry_id AS BLOB) WHERE rowid = " + cash_line}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RandomBook book(c.seed);
    for (int i = 0; i < 150; ++i) book.step();
    book.exec("PRAGMA foreign_keys = OFF");
    for (const auto& change : c.changes) book.exec(change);
    book.exec("PRAGMA foreign_keys = ON");
    rebuild(book.app);
    expect_derived_tables_match(book.app);
  }
}

// A pull of many entries fills the derived tables (and builds the journal's
// read indexes) once at its end; a refused record among them still counts
// for nothing, and the tables follow later postings as before.
TEST(DerivedTables, FollowTheLinesThroughALargePull) {
  RandomBook book(7);
  for (int i = 0; i < 30; ++i) book.post();
  const auto indexes_before = indexes_of(book.app);
  const std::string org = book.orgs[0];
  const auto& ids = book.accounts[org];
  Json records = Json::array();
  for (int i = 0; i < 1500; ++i) {
    const std::string id = "pulled-" + std::to_string(i);
    const double a = book.amount();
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
  EXPECT_EQ(result["errors"], Json::array({"journal_entry/pulled-700: Jurnal #10700 (Tarik): akun salah satu barisnya "
                                           "belum ada di buku ini"}));
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id = 'pulled-700'"), 0);
  expect_derived_tables_match(book.app);
  EXPECT_EQ(indexes_of(book.app), indexes_before) << "the indexes set aside for the pull are back";

  for (int i = 0; i < 40; ++i) book.step();
  expect_derived_tables_match(book.app);
}

// Into a journal without entries, a record of a large pull that meets an
// entry of the same pull (a new entry refused after its first line, an entry
// written again, one removed) leaves the book as a pull record by record
// does.
TEST(DerivedTables, FollowTheLinesThroughALargePullIntoAnEmptyJournal) {
  const auto entry = [](const std::string& id, const std::string& org, const std::string& debit_account,
                        const std::string& credit_account, double amount, const std::string& date) {
    Json lines = Json::array({{{"id", id + "-d"}, {"account_id", debit_account}, {"debit_amount", amount},
                               {"credit_amount", 0}, {"description", nullptr}},
                              {{"id", id + "-c"}, {"account_id", credit_account}, {"debit_amount", 0},
                               {"credit_amount", amount}, {"description", nullptr}}});
    return Json{{"entity_type", "journal_entry"},
                {"entity_id", id},
                {"action", "create"},
                {"data",
                 {{"id", id}, {"organization_id", org}, {"entry_number", 0}, {"date", date},
                  {"description", "Tarik"}, {"is_posted", 1}, {"lines", lines}}},
                {"timestamp", "2025-06-15T09:00:00.000Z"}};
  };
  struct Case {
    const char* name;
    // The record after the pulled entries, from the first pulled entry's record.
    Json (*last)(Json first);
    const char* error;  // "" when applied
    std::vector<std::string> lines_of_first;
  };
  const std::vector<Case> cases{
      {"refused after its first line",
       [](Json first) {
         first["entity_id"] = first["data"]["id"] = "late";
         first["data"]["entry_number"] = 99999;
         first["data"]["lines"][0]["id"] = "late-d";  // the second line keeps the first entry's id
         return first;
       },
       "journal_entry/late: Jurnal #99999 (Tarik): salah satu barisnya sudah tercatat pada jurnal lain",
       {"pulled-0-c", "pulled-0-d"}},
      {"written again",
       [](Json first) {
         first["action"] = "update";
         first["data"]["date"] = "2024-02-29";
         first["data"]["lines"][1]["id"] = "pulled-0-x";
         return first;
       },
       "",
       {"pulled-0-d", "pulled-0-x"}},
      {"removed",
       [](Json first) {
         first["action"] = "delete";
         return first;
       },
       "",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RandomBook book(9);
    ASSERT_EQ(book.app.count("SELECT COUNT(*) FROM journal_entries"), 0);
    const auto indexes_before = indexes_of(book.app);
    const std::string org = book.orgs[0];
    const auto& ids = book.accounts[org];
    Json records = Json::array();
    for (int i = 0; i < 1200; ++i) {
      Json record = entry("pulled-" + std::to_string(i), org, ids[static_cast<size_t>(book.pick(10))],
                          ids[static_cast<size_t>(book.pick(10))], book.amount(), book.date());
      record["data"]["entry_number"] = i + 1;
      records.push_back(std::move(record));
    }
    records.push_back(c.last(records[0]));
    auto result = book.app.ok("apply_remote_changes", {{"input", {{"entities", records}, {"organization_id", org}}}});
    EXPECT_EQ(result["errors"], std::string(c.error).empty() ? Json::array() : Json::array({c.error}));
    EXPECT_EQ(result["applied"], std::string(c.error).empty() ? 1201 : 1200);
    EXPECT_EQ(book.app.texts("SELECT id FROM journal_lines WHERE journal_entry_id = 'pulled-0' ORDER BY id"),
              c.lines_of_first);
    EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id = 'late'"), 0);
    EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM journal_lines"),
              2 * 1200 - 2 + static_cast<int64_t>(c.lines_of_first.size()));
    expect_derived_tables_match(book.app);
    EXPECT_EQ(indexes_of(book.app), indexes_before) << "the indexes set aside for the pull are back";
    for (int i = 0; i < 20; ++i) book.step();
    expect_derived_tables_match(book.app);
  }
}

// A large pull into an empty journal, with refusals among its records
// (before any write and part-way), unposted entries, an entry without lines,
// a date that is not plain ASCII and a line id given twice, leaves the tables
// holding the very sums, to the last bit, that filling them again from the
// journal gives.
TEST(DerivedTables, ALargePullIntoAnEmptyJournalCountsItsRowsAsReadingThemBackWould) {
  const auto derived = [](TestApp& app) {
    return app.texts(
        "SELECT 'm|' || account_id || '|' || month || '|' || quote(debit_total) || '|' || quote(credit_total) FROM "
        "account_month_totals UNION ALL SELECT 'c|' || account_id || '|' || date || '|' || outflow || '|' || "
        "counterpart_id || '|' || description || '|' || quote(amount) || '|' || lines || '|' || first_row FROM "
        "cash_flow_sums UNION ALL SELECT 'd|' || organization_id || '|' "
        "|| date || '|' || entries || '|' || other_numbers FROM entry_day_counts ORDER BY 1");
  };
  struct Case {
    const char* name;
    void (*change)(Json& records);  // of the 1,200 records, before the pull
    int applied;
    const char* also_refused = nullptr;  // the reason the 901st record is refused with
  };
  const std::vector<Case> cases{
      {"taken as written", [](Json&) {}, 1198},
      {"a date that is not plain ASCII", [](Json& records) { records[900]["data"]["date"] = "2024-0\u0663-05"; }, 1197,
       "tanggal tidak valid: 2024-0\u0663-05"},
      {"a line id given twice",
       [](Json& records) {
         Json& lines = records[900]["data"]["lines"];
         Json earlier = lines[0];
         earlier["debit_amount"] = 12.34;
         lines.insert(lines.begin(), earlier);
       },
       1198},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RandomBook book(12);
    ASSERT_EQ(book.app.count("SELECT COUNT(*) FROM journal_entries"), 0);
    const std::string org = book.orgs[0];
    const auto& ids = book.accounts[org];
    const std::vector<std::string> descriptions{"Tarik", "Setor", "Bayar listrik"};
    Json records = Json::array();
    for (int i = 0; i < 1200; ++i) {
      const std::string id = "pulled-" + std::to_string(i);
      // Cash (the first account) on one side of half of the entries.
      const bool cash = book.pick(2) == 0;
      const bool cash_in = book.pick(2) == 0;
      auto account = [&](bool cash_side) {
        return cash && cash_side ? ids[0] : ids[static_cast<size_t>(1 + book.pick(static_cast<int>(ids.size()) - 1))];
      };
      Json lines = Json::array();
      double total = 0;
      for (int n = 0, count = 1 + book.pick(3); n < count; ++n) {
        const double a = book.amount();
        total += a;
        lines.push_back({{"id", id + "-d" + std::to_string(n)}, {"account_id", account(cash_in && n == 0)},
                         {"debit_amount", a}, {"credit_amount", 0}, {"description", nullptr}});
      }
      // The sum to the sen, as a poster writes it: money as written is whole sen.
      lines.push_back({{"id", id + "-c"}, {"account_id", account(!cash_in)}, {"debit_amount", 0},
                       {"credit_amount", round_to_sen(total)}, {"description", "Lawan"}});
      records.push_back({{"entity_type", "journal_entry"},
                         {"entity_id", id},
                         {"action", "create"},
                         {"data",
                          {{"id", id}, {"organization_id", org}, {"entry_number", i + 1}, {"date", book.date()},
                           {"description", descriptions[static_cast<size_t>(book.pick(3))]},
                           {"is_posted", book.pick(5) == 0 ? 0 : 1}, {"lines", lines}}},
                         {"timestamp", "2025-06-15T09:00:00.000Z"}});
    }
    // Refused before its rows are written, and after its first line.
    records[300]["data"]["lines"][0]["account_id"] = "no-such-account";
    records[600]["data"]["lines"].back()["id"] = "pulled-10-c";
    records[600]["data"]["is_posted"] = 1;
    records[650]["data"].erase("lines");
    records[650]["data"]["is_posted"] = 1;
    c.change(records);
    auto result = book.app.ok("apply_remote_changes", {{"input", {{"entities", records}, {"organization_id", org}}}});
    EXPECT_EQ(result["applied"], c.applied);
    // Each named by its number and description.
    auto refusal = [&](int n, const std::string& reason) {
      return "journal_entry/pulled-" + std::to_string(n) + ": Jurnal #" + std::to_string(n + 1) + " (" +
             records[n]["data"]["description"].get<std::string>() + "): " + reason;
    };
    Json refused = Json::array({refusal(300, "akun salah satu barisnya belum ada di buku ini"),
                                refusal(600, "salah satu barisnya sudah tercatat pada jurnal lain")});
    if (c.also_refused) refused.push_back(refusal(900, c.also_refused));
    EXPECT_EQ(result["errors"], refused);
    EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id IN ('pulled-300', "
                             "'pulled-600')"),
              0);
    const auto pulled = derived(book.app);
    rebuild(book.app);
    EXPECT_EQ(pulled, derived(book.app));
    expect_derived_tables_match(book.app);
  }
}

// The triggers dropped for a large batch come back when its transaction is
// rolled back.
TEST(DerivedTables, APausedBatchThatRollsBackKeepsTheTriggers) {
  TestApp app;
  const auto triggers = [&] { return app.count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"); };
  const int64_t before = triggers();
  ASSERT_GT(before, 0);
  {
    auto db = app.db().lock();
    auto tx = db::Transaction::begin(db->conn());
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db::pause_derived_tables(db->conn()));
    EXPECT_EQ(db->conn().query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'").value(), 0);
  }
  EXPECT_EQ(triggers(), before);
}

// A file written before the derived tables existed, or holding the cash flow's
// earlier sums per label, gets them built at the next start.
TEST(DerivedTables, AreBuiltForAnExistingFileAtStartUp) {
  auto dir = testing::make_temp_dir();
  {
    TestApp::ExistingFolder folder{dir};
    TestApp app(folder);
    const std::string org = app.create_org();
    std::map<std::string, std::string> account;
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) account[a["code"].get<std::string>()] = a["id"].get<std::string>();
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
    ASSERT_TRUE(db::pause_derived_tables(db->conn()));
    ASSERT_TRUE(db->conn().execute_batch(
        "DROP TABLE account_month_totals; DROP TABLE entry_day_counts; DROP TABLE cash_flow_lines; DROP TABLE cash_flow_sums;"));
    // The cash flow's sums per label of the earlier layout, with a trigger reading them.
    ASSERT_TRUE(db->conn().execute_batch(
        "CREATE TABLE cash_flow_days (account_id TEXT NOT NULL, date TEXT NOT NULL, section INTEGER NOT NULL, "
        "label TEXT NOT NULL, amount REAL NOT NULL DEFAULT 0, lines INTEGER NOT NULL DEFAULT 0, PRIMARY KEY "
        "(account_id, date, section, label)) WITHOUT ROWID; CREATE TRIGGER cash_flow_days_entry_delete AFTER DELETE "
        "ON journal_entries BEGIN DELETE FROM cash_flow_days WHERE lines = 0; END;"));
  }
  TestApp reopened(TestApp::ExistingFolder{dir});
  EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM account_month_totals"), 6);
  EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM entry_day_counts"), 3);
  EXPECT_EQ(reopened.texts("SELECT s.date || ' ' || s.outflow || ' ' || a.code || ' ' || s.amount FROM cash_flow_sums "
                           "s JOIN accounts a ON a.id = s.counterpart_id ORDER BY s.date"),
            (std::vector<std::string>{"2025-01-10 0 4-1000 100.25", "2025-02-10 0 4-1000 100.25",
                                      "2025-03-10 0 4-1000 100.25"}));
  EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'cash_flow_days*'"), 0);
  expect_derived_tables_match(reopened);
  std::filesystem::remove_all(dir);
}

// Earlier files kept a count of each account's lines with triggers on the
// lines: at the next start both are gone, and postings and voids go on.
TEST(DerivedTables, TheLineCountsOfAnEarlierVersionAreDroppedAtStartUp) {
  auto dir = testing::make_temp_dir();
  {
    TestApp app(TestApp::ExistingFolder{dir});
    auto db = app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(R"SQL(
CREATE TABLE account_line_counts (account_id TEXT NOT NULL PRIMARY KEY, lines INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;
CREATE TRIGGER account_line_counts_line_insert AFTER INSERT ON journal_lines
BEGIN
  INSERT INTO account_line_counts (account_id, lines) VALUES (NEW.account_id, 1)
  ON CONFLICT (account_id) DO UPDATE SET lines = lines + 1;
END;
CREATE TRIGGER account_line_counts_line_delete AFTER DELETE ON journal_lines
BEGIN
  UPDATE account_line_counts SET lines = lines - 1 WHERE account_id = OLD.account_id;
END;
)SQL"));
  }
  TestApp reopened(TestApp::ExistingFolder{dir});
  EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'account_line_counts*'"), 0);
  const std::string org = reopened.create_org();
  std::map<std::string, std::string> account;
  for (const auto& a : reopened.ok("list_accounts", {{"organizationId", org}})) {
    account[a["code"].get<std::string>()] = a["id"].get<std::string>();
  }
  const auto entry = reopened.ok(
      "create_journal_entry",
      {{"input",
        {{"organization_id", org},
         {"date", "2025-01-10"},
         {"description", "Penjualan"},
         {"lines",
          {{{"account_id", account["1-1000"]}, {"debit_amount", 100.25}, {"credit_amount", 0}},
           {{"account_id", account["4-1000"]}, {"debit_amount", 0}, {"credit_amount", 100.25}}}}}}});
  reopened.ok("delete_journal_entry", {{"journalEntryId", entry["id"]}});
  EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM journal_lines"), 4);
  expect_derived_tables_match(reopened);
  std::filesystem::remove_all(dir);
}

// A file whose triggers an earlier version wrote gets this version's at the
// next start; a file that has them is not written to.
TEST(DerivedTables, TriggersOfAnEarlierVersionAreReplacedAtStartUp) {
  auto dir = testing::make_temp_dir();
  std::string current;
  {
    TestApp app(TestApp::ExistingFolder{dir});
    current = app.texts("SELECT sql FROM sqlite_master WHERE name = 'account_month_totals_line_replace'").at(0);
    auto db = app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(
        "DROP TRIGGER account_month_totals_line_replace; DROP TRIGGER cash_flow_line_insert; "
        "CREATE TRIGGER account_month_totals_line_replace BEFORE INSERT ON journal_lines BEGIN SELECT 1; END;"));
  }
  int64_t schema = 0;
  {
    TestApp reopened(TestApp::ExistingFolder{dir});
    EXPECT_EQ(reopened.texts("SELECT sql FROM sqlite_master WHERE name = 'account_month_totals_line_replace'"),
              std::vector<std::string>{current});
    EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'cash_flow_line_insert'"), 1);
    schema = reopened.count("PRAGMA schema_version");
  }
  TestApp again(TestApp::ExistingFolder{dir});
  EXPECT_EQ(again.count("PRAGMA schema_version"), schema);
  std::filesystem::remove_all(dir);
}

// The cash-flow triggers carry the rule that decides a cash line: a file
// whose lines were decided under other triggers (an earlier table of codes)
// has them decided again at the next start, and a file decided under this
// version's triggers keeps its decisions.
TEST(DerivedTables, CashLinesDecidedUnderEarlierTriggersAreDecidedAgainAtStartUp) {
  auto dir = testing::make_temp_dir();
  {
    TestApp app(TestApp::ExistingFolder{dir});
    const std::string org = app.create_org();
    std::map<std::string, std::string> account;
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      account[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
    for (const char* code : {"5-1001", "2-1000", "1-2000"}) {
      app.ok("create_journal_entry",
             {{"input",
               {{"organization_id", org},
                {"date", "2025-01-10"},
                {"description", std::string("Bayar ") + code},
                {"lines",
                 {{{"account_id", account[code]}, {"debit_amount", 100}, {"credit_amount", 0}},
                  {{"account_id", account["1-1000"]}, {"debit_amount", 0}, {"credit_amount", 100}}}}}}});
    }
    expect_cash_flows_match(app);
    // As a table that named no outflow would have kept them: every one by its description.
    auto db = app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(
        "UPDATE cash_flow_lines SET counterpart_id = '', description = (SELECT description FROM journal_entries WHERE "
        "id = entry_id); DELETE FROM cash_flow_sums; INSERT INTO cash_flow_sums SELECT account_id, date, outflow, "
        "counterpart_id, description, SUM(amount), COUNT(*), MIN(line_row) FROM cash_flow_lines GROUP BY 1, 2, 3, 4, "
        "5; DROP TRIGGER cash_flow_line_insert; CREATE TRIGGER cash_flow_line_insert AFTER INSERT ON journal_lines "
        "BEGIN SELECT 1; END;"));
  }
  {
    TestApp reopened(TestApp::ExistingFolder{dir});
    EXPECT_EQ(reopened.count("SELECT COUNT(*) FROM cash_flow_lines WHERE description = ''"), 2);
    expect_cash_flows_match(reopened);
    auto db = reopened.db().lock();
    ASSERT_TRUE(db->conn().execute_batch("UPDATE cash_flow_lines SET description = 'Dibiarkan'"));
  }
  TestApp again(TestApp::ExistingFolder{dir});
  EXPECT_EQ(again.count("SELECT COUNT(*) FROM cash_flow_lines WHERE description = 'Dibiarkan'"), 3);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bukira
