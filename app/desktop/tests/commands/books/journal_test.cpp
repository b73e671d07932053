/*
 * The journal commands are driven through the test app: entries are created, numbered, listed and
 * voided, and periods are closed to see what that blocks. Books holds one organisation and maps
 * account codes to ids, so a test can state an entry as code, debit and credit. Most refusals are
 * checked by taking a snapshot of the next number and three row counts before the call and
 * comparing it afterwards. Where a command cannot produce the state a test needs, the test locks
 * the database and writes it with SQL, releasing the lock before the next command.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "ledger/posting.h"
#include "reply/json.h"
#include "support/machine_zone.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

// An organisation with the default chart and a clock fixed at 20:00 UTC on
// 31 March 2025, which is already 1 April in Western Indonesia; the day is
// UTC's unless a zone is given.
struct Books {
  TestApp app;
  // Initialised by a call on app, so it has to stay declared after app: members are initialised in
  // the order of their declaration.
  std::string org = app.create_org();
  std::map<std::string, std::string> account;  // code -> id

  // The default chart is read once through list_accounts. Only accounts of this organisation get
  // into the map, and a code that the chart lacks makes account.at throw in the helpers below.
  explicit Books(TimeZone zone = TimeZone::utc()) : app(parse_utc("2025-03-31T20:00:00"), zone) {
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      account[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
  }

  Json line(const std::string& code, double debit, double credit, Json description = nullptr) {
    return {{"account_id", account.at(code)},
            {"debit_amount", debit},
            {"credit_amount", credit},
            {"description", description}};
  }
  Json input(const std::string& date, const std::string& description, Json lines) {
    return {{"organization_id", org}, {"date", date}, {"description", description}, {"lines", std::move(lines)}};
  }
  // For calls that may be refused: the outcome carries either the reply or the error text.
  // created() below is for entries that must succeed and gives the reply record directly.
  testing::CallOutcome create(const std::string& date, const std::string& description, Json lines) {
    return app.call("create_journal_entry", {{"input", input(date, description, std::move(lines))}});
  }
  Json created(const std::string& date, const std::string& description, Json lines) {
    return app.ok("create_journal_entry", {{"input", input(date, description, std::move(lines))}});
  }
  int64_t next_number() { return app.ok("get_next_entry_number", {{"organizationId", org}}).get<int64_t>(); }

  // Posts through the shared routine, as the other posters of the system do.
  int64_t post_direct(const std::string& source_type, const std::string& date, double amount) {
    auto db = app.db().lock();
    EXPECT_TRUE(db);
    // The transaction belongs to the caller of post_entry, so begin and commit stand here around
    // the call.
    auto tx = db::Transaction::begin(db->conn());
    EXPECT_TRUE(tx);
    // The entry debits 1-3000 and credits 4-1000 with the same amount, and always names "doc-1" as
    // its source document.
    ledger::NewEntry entry{
        org,
        date,
        source_type + " " + date,
        source_type,
        "doc-1",
        {{account.at("1-3000"), amount, 0, std::nullopt}, {account.at("4-1000"), 0, amount, std::nullopt}}};
    auto posted = ledger::post_entry(*db, entry);
    EXPECT_TRUE(posted) << posted.error().message;
    EXPECT_TRUE(tx->commit());
    // No entry is numbered -1, so after a failed posting the caller's comparison fails too.
    return posted ? posted->entry_number : -1;
  }

  // Debits count as positive and credits as negative, so an account that is mostly credited comes
  // out below zero. Voided and unposted entries are included, which means a voided entry cancels
  // out only through its reversal. An account without lines gives 0.
  double balance(const std::string& code) {
    auto db = app.db().lock();
    auto stmt = db->conn().query(
        "SELECT COALESCE(SUM(debit_amount - credit_amount), 0) FROM journal_lines WHERE "
        "account_id = ?1",
        account.at(code));
    EXPECT_TRUE(stmt && stmt->first_row());
    return stmt->real_or_zero(0);
  }

  // What a refusal must leave exactly as it was.
  struct Snapshot {
    // These are counts, not contents: a row changed in place does not show here, so a test that
    // cares about texts or source types has to check them separately.
    int64_t next_number, entries, lines, audit_rows;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    return {next_number(), app.count("SELECT COUNT(*) FROM journal_entries"),
            app.count("SELECT COUNT(*) FROM journal_lines"), app.count("SELECT COUNT(*) FROM audit_log")};
  }
};

// GoogleTest finds this function through the namespace of its argument and uses it to print both
// snapshots when they differ. It must stay in the same namespace as Books.
void PrintTo(const Books::Snapshot& s, std::ostream* os) {
  *os << "{next " << s.next_number << ", entries " << s.entries << ", lines " << s.lines << ", audit " << s.audit_rows
      << "}";
}

TEST(CreateJournalEntry, StoresEntryWithAuditRowAndRepliesRecord) {
  Books b;
  // Takes number 1, so that the entry under test must get number 2.
  b.created("2025-03-01", "Setoran modal", Json::array({b.line("1-1000", 5000000, 0), b.line("3-1000", 0, 5000000)}));

  auto reply = b.created("2025-03-05", "Beli ATK",
                         Json::array({b.line("5-1003", 150000, 0, "Kertas"), b.line("1-1000", 0, 150000)}));

  ASSERT_TRUE(reply.is_object());
  const std::string id = reply["id"].get<std::string>();
  // Only the ids are copied from the reply. account_name and account_code are null in the reply to
  // a creation, although a listing fills them in.
  Json expected = {{"id", id},
                   {"organization_id", b.org},
                   {"entry_number", 2},
                   {"date", "2025-03-05"},
                   {"description", "Beli ATK"},
                   {"source_type", "manual"},
                   {"source_id", nullptr},
                   {"lines", Json::array({{{"id", reply["lines"][0]["id"]},
                                           {"account_id", b.account["5-1003"]},
                                           {"account_name", nullptr},
                                           {"account_code", nullptr},
                                           {"debit_amount", 150000.0},
                                           {"credit_amount", 0.0},
                                           {"description", "Kertas"}},
                                          {{"id", reply["lines"][1]["id"]},
                                           {"account_id", b.account["1-1000"]},
                                           {"account_name", nullptr},
                                           {"account_code", nullptr},
                                           {"debit_amount", 0.0},
                                           {"credit_amount", 150000.0},
                                           {"description", nullptr}}})},
                   {"is_voided", false},
                   {"warnings", Json::array()},
                   {"created_at", "2025-03-31T20:00:00+00:00"}};
  // Comparing the text also tells 150000.0 from 150000, which are equal as JSON values.
  EXPECT_EQ(command::to_json_text(reply), command::to_json_text(expected));
  EXPECT_NE(reply["lines"][0]["id"], reply["lines"][1]["id"]);

  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'manual' AND source_id IS NULL "
                        "AND is_posted = 1 AND created_at = updated_at"),
            2);
  auto audit = b.app.ok("list_audit_log", {{"organizationId", b.org}});
  ASSERT_EQ(audit.size(), 2u);
  // The clock stands still, so both audit rows carry the same timestamp and their order is not
  // relied on.
  const Json& row = audit[0]["entity_id"] == id ? audit[0] : audit[1];
  EXPECT_EQ(row["action"], "create");
  EXPECT_EQ(row["entity_type"], "journal");
  EXPECT_EQ(row["entity_id"], id);
  EXPECT_EQ(row["description"], "Jurnal #2: Beli ATK");
}

TEST(CreateJournalEntry, RefusalsLeaveTheBooksExactlyAsTheyWere) {
  Books b;
  b.created("2025-03-01", "Setoran modal", Json::array({b.line("1-1000", 1000, 0), b.line("3-1000", 0, 1000)}));
  const auto before = b.snapshot();
  ASSERT_EQ(before.next_number, 2);

  struct Case {
    const char* name;
    // A function rather than a finished value, because the account ids become known only once a
    // Books exists.
    std::function<Json(Books&)> input;
    std::string error;
  };
  const double huge = 1.7e308;  // two of them add up to infinity
  const std::vector<Case> cases{
      {"no lines", [](Books& b) { return b.input("2025-03-02", "x", Json::array()); }, "Jurnal harus memiliki nilai"},
      {"every amount zero",
       [](Books& b) {
         return b.input("2025-03-02", "x", Json::array({b.line("1-1000", 0, 0), b.line("3-1000", 0, 0)}));
       },
       "Jurnal harus memiliki nilai"},
      {"debit 0 against credit 50: the balance test comes first",
       [](Books& b) { return b.input("2025-03-02", "x", Json::array({b.line("1-1000", 0, 50)})); },
       "Debit dan kredit tidak seimbang"},
      {"off by a sen",
       [](Books& b) {
         // One sen is the smallest difference two sides of whole sen can have, and it must already
         // be refused.
         return b.input("2025-03-02", "x", Json::array({b.line("1-1000", 100, 0), b.line("3-1000", 0, 100.01)}));
       },
       "Debit dan kredit tidak seimbang"},
      {"a line finer than a sen, balanced or not",
       [](Books& b) {
         // The sides differ by 0.002, which a comparison rounded to sen would let through. The
         // error names the amount and not the balance, so the precision of a line is tested before
         // the totals are compared.
         return b.input("2025-03-02", "x", Json::array({b.line("1-1000", 100, 0), b.line("3-1000", 0, 100.002)}));
       },
       "Jumlah tidak valid: 100.002 (paling banyak dua angka di belakang koma)"},
      {"amounts whose totals would overflow to infinity",
       [huge](Books& b) {
         // Each side would add up to infinity, and two infinities compare as equal. The upper
         // limit on a single amount refuses the entry before that can matter.
         return b.input("2025-03-02", "x",
                        Json::array({b.line("1-1000", huge, 0), b.line("1-2000", huge, 0), b.line("3-1000", 0, huge),
                                     b.line("2-2000", 0, huge)}));
       },
       "Jumlah tidak valid: 1.7e+308 (harus di bawah 10.000.000.000.000)"},
      {"one line with both sides passes the totals but not the table",
       [](Books& b) { return b.input("2025-03-02", "x", Json::array({b.line("5-1000", 100, 100)})); },
       "CHECK constraint failed: NOT (debit_amount > 0 AND credit_amount > 0)"},
      {"negative amounts",
       [](Books& b) {
         // Both sides total -100 and therefore balance; only the test on the sign of each amount
         // refuses them.
         return b.input("2025-03-02", "x", Json::array({b.line("5-1000", -100, 0), b.line("1-1000", 0, -100)}));
       },
       "Jumlah tidak valid: -100"},
      {"unknown account on the second line, after the first was written",
       [](Books& b) {
         Json lines = Json::array({b.line("5-1000", 100, 0), b.line("1-1000", 0, 100)});
         lines[1]["account_id"] = "no-such-account";
         return b.input("2025-03-02", "x", lines);
       },
       "FOREIGN KEY constraint failed"},
      {"unknown organisation",
       [](Books& b) {
         Json in = b.input("2025-03-02", "x", Json::array({b.line("5-1000", 100, 0), b.line("1-1000", 0, 100)}));
         in["organization_id"] = "no-such-org";
         return in;
       },
       "FOREIGN KEY constraint failed"},
      {"a line without credit_amount",
       [](Books& b) {
         Json lines = Json::array({b.line("5-1000", 100, 0), b.line("1-1000", 0, 100)});
         // A missing amount is not read as zero: the arguments are refused before an entry is
         // built from them.
         lines[0].erase("credit_amount");
         return b.input("2025-03-02", "x", lines);
       },
       "invalid args `input` for command `create_journal_entry`: missing field `credit_amount`"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run on the same book, so the first snapshot holds for the whole loop and anything
    // one case left behind would also show in the cases after it.
    auto outcome = b.app.call("create_journal_entry", {{"input", c.input(b)}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, c.error);
    EXPECT_EQ(b.snapshot(), before);
  }
}

// "2025-3-15" compares as text after every March date, so it would escape
// the closing of March; a closed month keeps its books as they were closed.
TEST(CreateJournalEntry, RefusesADateThatIsNotACalendarDateOrLiesInAClosedPeriod) {
  Books b;
  b.app.set_now(parse_utc("2025-04-01T08:00:00"));  // March has ended
  b.app.ok("finalize_closing", {{"organizationId", b.org},
                                {"periodStart", "2025-03-01"},
                                {"periodEnd", "2025-03-31"},
                                {"periodType", "monthly"}});
  // Taken after the closing, so that whatever finalize_closing writes is not mistaken for a trace
  // of a refused entry.
  const auto before = b.snapshot();
  const std::string closed = "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu.";
  // The first four are refused as dates: a month of one digit, a day that February lacks, the day
  // written first, and an empty text. The last two are the bounds of the closed period, and both
  // belong to it.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"2025-3-15", "Tanggal tidak valid: 2025-3-15"},   {"2025-02-30", "Tanggal tidak valid: 2025-02-30"},
      {"15-03-2025", "Tanggal tidak valid: 15-03-2025"}, {"", "Tanggal tidak valid: "},
      {"2025-03-01", closed},                            {"2025-03-31", closed},
  };
  for (const auto& [date, error] : cases) {
    SCOPED_TRACE(date);
    auto outcome = b.create(date, "Beli ATK", Json::array({b.line("5-1003", 10, 0), b.line("1-1000", 0, 10)}));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, error);
    EXPECT_EQ(b.snapshot(), before);
  }
  // 1 April and 28 February lie one day outside the closed month on either side. A closing blocks
  // its own days only, not the ones before it.
  EXPECT_TRUE(b.create("2025-04-01", "Beli ATK", Json::array({b.line("5-1003", 10, 0), b.line("1-1000", 0, 10)})).ok);
  EXPECT_TRUE(b.create("2025-02-28", "Beli ATK", Json::array({b.line("5-1003", 10, 0), b.line("1-1000", 0, 10)})).ok);
}

// Lines are whole sen, so sides that balance are equal; what binary
// arithmetic leaves of their sums (0.1 + 0.2 against 0.3) is no difference.
TEST(CreateJournalEntry, BalancesSidesOfWholeSenThatBinaryArithmeticLeavesApart) {
  Books b;
  // As doubles, 0.1 + 0.2 gives 0.30000000000000004, so a plain comparison with 0.3 would refuse
  // this entry.
  auto reply = b.created("2025-03-02", "Selisih kecil",
                         Json::array({b.line("5-1000", 0.1, 0), b.line("5-1001", 0.2, 0), b.line("3-1000", 0, 0.3)}));
  EXPECT_EQ(reply["entry_number"], 1);
}

TEST(CreateJournalEntry, FailedCommitLeavesNothingStored) {
  Books b;
  const auto before = b.snapshot();
  {
    // Foreign keys checked only at COMMIT make the COMMIT itself fail.
    auto db = b.app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch("PRAGMA defer_foreign_keys = ON"));
  }
  Json lines = Json::array({b.line("5-1000", 100, 0), b.line("1-1000", 0, 100)});
  lines[1]["account_id"] = "no-such-account";
  auto outcome = b.create("2025-03-02", "x", lines);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(b.snapshot(), before);
  auto db = b.app.db().lock();
  // When deferred foreign keys make a COMMIT fail, SQLite leaves the transaction open. The command
  // has to roll back itself, or the connection would stay inside that transaction.
  EXPECT_FALSE(db->conn().in_transaction());
}

TEST(EntryNumbering, FollowsTheLargestNumberAcrossEveryPoster) {
  Books b;
  EXPECT_EQ(b.next_number(), 1);
  auto line_pair = [&] { return Json::array({b.line("5-1000", 10, 0), b.line("1-1000", 0, 10)}); };

  // Manual entries and those posted directly share one sequence whatever their source type: 1 and
  // 4 go to the command, 2, 3 and 5 to the shared routine.
  EXPECT_EQ(b.created("2025-03-01", "Manual 1", line_pair())["entry_number"], 1);
  EXPECT_EQ(b.post_direct("invoice", "2025-03-02", 500), 2);
  EXPECT_EQ(b.post_direct("expense", "2025-03-03", 70), 3);
  EXPECT_EQ(b.next_number(), 4);
  EXPECT_EQ(b.created("2025-03-04", "Manual 2", line_pair())["entry_number"], 4);
  EXPECT_EQ(b.post_direct("payment", "2025-03-05", 500), 5);

  // Another subsystem removes the highest entry: its number is taken again.
  {
    auto db = b.app.db().lock();
    // The lines are deleted first because they refer to the entry.
    ASSERT_TRUE(db->conn().execute(
        "DELETE FROM journal_lines WHERE journal_entry_id IN (SELECT id FROM journal_entries WHERE entry_number = 5)"));
    ASSERT_TRUE(db->conn().execute("DELETE FROM journal_entries WHERE entry_number = 5"));
  }
  // The next number is the largest one present plus one. With 5 gone the largest is 4, so 5 is
  // given out a second time.
  EXPECT_EQ(b.next_number(), 5);
  EXPECT_EQ(b.created("2025-03-06", "Manual 3", line_pair())["entry_number"], 5);

  // Every organisation counts on its own.
  const std::string other = b.app.create_org("Warung Lain");
  // An organisation without entries starts at 1. An unknown id gets the same answer and no error.
  EXPECT_EQ(b.app.ok("get_next_entry_number", {{"organizationId", other}}), 1);
  EXPECT_EQ(b.app.ok("get_next_entry_number", {{"organizationId", "no-such-org"}}), 1);
}

TEST(CreateJournalEntry, WarnsForEachCreditThatDrivesAnAssetBelowZero) {
  Books b;
  struct Step {
    const char* name;
    std::vector<Json> lines;
    std::vector<std::string> warnings;
  };
  // The steps build on each other in one book. The balance of 1-1000 runs 1000, 600, -0.4,
  // -250000.75, -249900.75, the same again, and -249950.75. Warnings print it cut toward zero, so
  // -0.4 becomes "Rp 0" and -250000.75 becomes "Rp -250000".
  const std::vector<Step> steps{
      {"capital paid in", {b.line("1-1000", 1000, 0), b.line("3-1000", 0, 1000)}, {}},
      {"cash still covers the credit", {b.line("5-1000", 400, 0), b.line("1-1000", 0, 400)}, {}},
      {"a balance just under zero is truncated toward zero",
       {b.line("5-1000", 600.4, 0), b.line("1-1000", 0, 600.4)},
       {"Saldo Kas (1-1000) menjadi negatif: Rp 0"}},
      {"two credits on one asset warn twice with the balance after both",
       {b.line("5-1000", 250000.35, 0), b.line("1-1000", 0, 100000), b.line("1-1000", 0, 150000.35)},
       {"Saldo Kas (1-1000) menjadi negatif: Rp -250000", "Saldo Kas (1-1000) menjadi negatif: Rp -250000"}},
      {"credit on revenue; a debit on a negative asset is not examined",
       {b.line("1-1000", 100, 0), b.line("4-1000", 0, 100)},
       {}},
      {"credit on a liability", {b.line("5-1000", 10, 0), b.line("2-1000", 0, 10)}, {}},
      {"an asset already below zero warns again",
       {b.line("1-4000", 50, 0), b.line("1-1000", 0, 50)},
       {"Saldo Kas (1-1000) menjadi negatif: Rp -249950"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    auto reply = b.created("2025-03-10", step.name, Json(step.lines));
    // An empty vector turns into an empty array, so a step without warnings expects [] and not
    // null.
    EXPECT_EQ(reply["warnings"], Json(step.warnings));
  }
  // Warnings are no refusal: every entry was stored.
  EXPECT_EQ(b.next_number(), static_cast<int64_t>(steps.size()) + 1);
}

TEST(CreateJournalEntry, UnpostedEntriesStayOutOfTheWarningBalance) {
  Books b;
  b.created("2025-03-01", "Setoran modal", Json::array({b.line("1-1000", 1000, 0), b.line("3-1000", 0, 1000)}));
  // Writes an unposted entry with a single line on 1-1000, bypassing the command. Its number is
  // 100 plus the number of entries: 101 for the first draft and 103 for the second, which keeps it
  // clear of numbers in use. The count is read before the lock is taken.
  auto unposted = [&](const std::string& id, double debit, double credit) {
    // Entries received from another device may arrive unposted.
    const int64_t number = 100 + b.app.count("SELECT COUNT(*) FROM journal_entries");
    auto db = b.app.db().lock();
    ASSERT_TRUE(
        db->conn().execute("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                           "is_posted, created_at, updated_at) VALUES (?1, ?2, ?3, '2025-03-02', 'Draf', 0, "
                           "'now', 'now')",
                           id, b.org, number));
    // The line reuses the entry's id as its own, which works because each draft has just one line.
    ASSERT_TRUE(
        db->conn().execute("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
                           "credit_amount) VALUES (?1, ?1, ?2, ?3, ?4)",
                           id, b.account["1-1000"], debit, credit));
  };

  // Posted entries leave 1000 - 100 = 900 after the next creation, so no warning is due. If the
  // draft counted, the balance would be -4100.
  unposted("draft-credit", 0, 5000);
  EXPECT_EQ(
      b.created("2025-03-03", "Gaji", Json::array({b.line("5-1000", 100, 0), b.line("1-1000", 0, 100)}))["warnings"],
      Json::array());
  // The opposite case: posted entries now reach 900 - 1000 = -100 and must warn. Counting both
  // drafts would give 4900 and hide it.
  unposted("draft-debit", 10000, 0);
  EXPECT_EQ(
      b.created("2025-03-04", "Sewa", Json::array({b.line("5-1001", 1000, 0), b.line("1-1000", 0, 1000)}))["warnings"],
      Json::array({"Saldo Kas (1-1000) menjadi negatif: Rp -100"}));
}

// Every test starts from a fresh book of 45 entries, which at the default page size of 20 makes
// two full pages and a last one of 5. A test may therefore change the stored numbers without
// affecting the others.
class ListJournalEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = b.app.db().lock();
    ASSERT_TRUE(db);
    auto tx = db::Transaction::begin(db->conn());
    // The book is empty at first, so i is also the entry number. Entry 45 is thus "Entri 45" with
    // 450 on each side.
    for (int i = 1; i <= 45; ++i) {
      ledger::NewEntry entry{
          b.org,
          "2025-03-01",
          "Entri " + std::to_string(i),
          "manual",
          std::nullopt,
          {{b.account["5-1000"], 10.0 * i, 0, "beban"}, {b.account["1-1000"], 0, 10.0 * i, std::nullopt}}};
      ASSERT_TRUE(ledger::post_entry(*db, entry));
    }
    ASSERT_TRUE(tx->commit());
  }

  std::vector<int64_t> numbers(const Json& args) {
    std::vector<int64_t> out;
    for (const auto& e : b.app.ok("list_journal_entries", args)) out.push_back(e["entry_number"].get<int64_t>());
    return out;
  }

  // Both ends are included: descending(45, 26) holds 20 numbers.
  static std::vector<int64_t> descending(int64_t from, int64_t to) {
    std::vector<int64_t> out;
    for (int64_t n = from; n >= to; --n) out.push_back(n);
    return out;
  }

  Books b;
};

TEST_F(ListJournalEntries, PagesCountFromOneAndSaturateInsteadOfOverflowing) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* name;
    Json page;  // null: key left out
    Json page_size;
    std::vector<int64_t> expected;
  };
  // A page skips (page - 1) * size entries, so page 2 of 10 skips 10 and starts at 35. Anything
  // that would skip fewer than zero starts at the top, which covers page 0, negative pages and
  // page 2 with size -1. At the limits of int64_t both the subtraction and the product would
  // overflow, and the result must stay at the nearest limit instead.
  const std::vector<Case> cases{
      {"defaults: the 20 highest", nullptr, nullptr, descending(45, 26)},
      {"page 2", 2, nullptr, descending(25, 6)},
      {"the last page is short", 3, nullptr, descending(5, 1)},
      {"page 0 is the first", 0, nullptr, descending(45, 26)},
      {"a negative page is the first", -3, nullptr, descending(45, 26)},
      {"page size 0 lists nothing", nullptr, 0, {}},
      {"a negative page size is no limit", nullptr, -1, descending(45, 1)},
      {"page 2 of 10", 2, 10, descending(35, 26)},
      {"page 2 without a limit starts at the top", 2, -1, descending(45, 1)},
      {"the largest page lies beyond the end", kMax, nullptr, {}},
      {"the largest page of the largest size", kMax, kMax, {}},
      {"the smallest page is the first", kMin, nullptr, descending(45, 26)},
      {"the smallest page of the largest size lists all", kMin, kMax, descending(45, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json args = {{"organizationId", b.org}};
    if (!c.page.is_null()) args["page"] = c.page;
    if (!c.page_size.is_null()) args["pageSize"] = c.page_size;
    EXPECT_EQ(numbers(args), c.expected);
  }
  // A key that is present with the value null means the same as a key left out.
  EXPECT_EQ(numbers({{"organizationId", b.org}, {"page", nullptr}, {"pageSize", nullptr}}), descending(45, 26));
}

// A page far from the newest is found by its numbers or from the oldest end:
// the same entries as an offset reads, whether the numbers run without a gap
// from 1, from another number, with a gap, or include one not whole.
TEST_F(ListJournalEntries, EveryPageHoldsTheEntriesAnOffsetReads) {
  // A page holding the entry numbered 10.5 fails, as any page whose row cannot be read.
  auto ids = [&](const Json& args) {
    std::vector<std::string> out;
    auto listed = b.app.call("list_journal_entries", args);
    // A refused call yields its error text as the only element, so a page that must fail can be
    // compared just like one that lists ids.
    if (!listed.ok) return std::vector<std::string>{listed.text};
    for (const auto& e : listed.json()) out.push_back(e["id"].get<std::string>());
    return out;
  };
  // This is the reference the command is measured against: a plain LIMIT and OFFSET over the same
  // order. It produces the error text itself when the page reaches a number that is not stored as
  // an integer.
  auto by_offset = [&](int64_t size, int64_t offset) {
    auto db = b.app.db().lock();
    auto stmt = db->conn().query(
        "SELECT id, typeof(entry_number) FROM journal_entries WHERE organization_id = ?1 ORDER BY entry_number DESC "
        "LIMIT ?2 OFFSET ?3",
        b.org, size, offset);
    std::vector<std::string> out;
    while (*stmt->step()) {
      if (stmt->text_or_empty(1) != "integer") return std::vector<std::string>{"Invalid column type Real at index: 2, name: entry_number"};
      out.push_back(stmt->text_or_empty(0));
    }
    return out;
  };
  // Each change is made on the book the one before left.
  const std::pair<const char*, const char*> shapes[] = {
      {"numbers 1 to 45", ""},
      {"20 becomes 10.5", "UPDATE journal_entries SET entry_number = 10.5 WHERE entry_number = 20;"},
      {"numbers 2 to 45", "UPDATE journal_entries SET entry_number = 20 WHERE entry_number = 10.5; "
                          "DELETE FROM journal_lines WHERE journal_entry_id IN (SELECT id FROM journal_entries WHERE "
                          "entry_number = 1); DELETE FROM journal_entries WHERE entry_number = 1;"},
      {"a gap at 10", "DELETE FROM journal_lines WHERE journal_entry_id IN (SELECT id FROM journal_entries WHERE "
                      "entry_number = 10); DELETE FROM journal_entries WHERE entry_number = 10;"},
  };
  for (const auto& [shape, change] : shapes) {
    SCOPED_TRACE(shape);
    {
      auto db = b.app.db().lock();
      // The first shape has an empty batch and leaves the book alone. The second moves one entry
      // from 20 to between 11 and 10. The third puts it back and removes number 1, so the run is
      // unbroken again but starts at 2. The last leaves a gap inside the run.
      ASSERT_TRUE(db->conn().execute_batch(change));
    }
    for (int64_t size : {1, 7, 20, 45}) {
      // The upper bound takes in at least one page beyond the end. With size 20 it is 45 / 20 + 2
      // = 4, and entries fill only three pages; with size 45 it is 3, and entries fill one.
      for (int64_t page = 1; page <= 45 / size + 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page) + " of " + std::to_string(size));
        EXPECT_EQ(ids({{"organizationId", b.org}, {"page", page}, {"pageSize", size}}), by_offset(size, (page - 1) * size));
      }
    }
  }
}

TEST_F(ListJournalEntries, ListsLinesWithTheirAccountsAndOnlyTheOrganisationsEntries) {
  const std::string other = b.app.create_org("Warung Lain");
  EXPECT_EQ(b.app.ok("list_journal_entries", {{"organizationId", other}}), Json::array());

  auto page = b.app.ok("list_journal_entries", {{"organizationId", b.org}, {"pageSize", 1}});
  ASSERT_EQ(page.size(), 1u);
  const Json& e = page[0];
  EXPECT_EQ(e["description"], "Entri 45");
  EXPECT_EQ(e["source_type"], "manual");
  EXPECT_EQ(e["is_voided"], false);
  EXPECT_EQ(e["warnings"], Json::array());
  EXPECT_EQ(e["created_at"], "2025-03-31T20:00:00+00:00");
  ASSERT_EQ(e["lines"].size(), 2u);
  // Unlike the reply to a creation, a listing carries the code and name of each account. The lines
  // keep the order in which they were posted.
  EXPECT_EQ(e["lines"][0]["account_code"], "5-1000");
  EXPECT_EQ(e["lines"][0]["account_name"], "Beban Gaji");
  EXPECT_EQ(e["lines"][0]["debit_amount"], 450.0);
  EXPECT_EQ(e["lines"][0]["description"], "beban");
  EXPECT_EQ(e["lines"][1]["account_code"], "1-1000");
  EXPECT_EQ(e["lines"][1]["account_name"], "Kas");
  EXPECT_EQ(e["lines"][1]["credit_amount"], 450.0);
  EXPECT_EQ(e["lines"][1]["description"], nullptr);
}

TEST(DeleteJournalEntry, VoidsTheEntryAndPostsASwappedReversalDatedTodayWhereTheBookIsKept) {
  // Declared before the book, so the zone is in place when TimeZone::machine() is asked for on the
  // next line, and it outlives the book.
  const testing::MachineZone jakarta("Asia/Jakarta");
  Books b(TimeZone::machine());
  b.app.set_now(parse_utc("2025-03-15T09:00:00"));
  b.created("2025-03-01", "Setoran modal", Json::array({b.line("1-1000", 500000, 0), b.line("3-1000", 0, 500000)}));
  auto salary =
      b.created("2025-03-15", "Gaji Maret",
                Json::array({b.line("5-1000", 100000, 0, "Gaji"), b.line("1-1000", 0, 100000, "Kas keluar")}));
  const std::string id = salary["id"].get<std::string>();
  // Counted after the two creations, which write audit rows of their own, so that the comparison
  // at the end covers the void alone.
  const auto audit_rows = b.app.count("SELECT COUNT(*) FROM audit_log");

  // 20:00 UTC on 31 March is 1 April 03:00 in Jakarta: the reversal takes
  // Jakarta's day; its time stamps stay UTC.
  b.app.set_now(parse_utc("2025-03-31T20:00:00"));
  auto outcome = b.app.call("delete_journal_entry", {{"journalEntryId", id}});
  ASSERT_TRUE(outcome.ok) << outcome.text;

  auto list = b.app.ok("list_journal_entries", {{"organizationId", b.org}});
  ASSERT_EQ(list.size(), 3u);
  // The listing runs from the highest number down: the reversal is 3, the voided entry keeps 2,
  // and the capital entry is 1.
  const Json& reversal = list[0];
  EXPECT_EQ(outcome.json(), Json({{"reversal_entry_id", reversal["id"]}, {"document_type", nullptr}, {"document_id", nullptr}}));
  EXPECT_EQ(reversal["entry_number"], 3);
  EXPECT_EQ(reversal["date"], "2025-04-01");
  EXPECT_EQ(reversal["description"], "[KOREKSI] Pembatalan: Gaji Maret");
  EXPECT_EQ(reversal["source_type"], "reversal");
  EXPECT_EQ(reversal["source_id"], id);
  EXPECT_EQ(reversal["is_voided"], false);
  EXPECT_EQ(reversal["created_at"], "2025-03-31T20:00:00+00:00");
  // Each reversal line has the sides of the original swapped and stands in the same place. The
  // original texts "Gaji" and "Kas keluar" are not carried over.
  Json expected_lines =
      Json::array({{{"account_code", "5-1000"}, {"debit", 0.0}, {"credit", 100000.0}, {"text", "Reversal"}},
                   {{"account_code", "1-1000"}, {"debit", 100000.0}, {"credit", 0.0}, {"text", "Reversal"}}});
  Json lines = Json::array();
  for (const auto& l : reversal["lines"]) {
    lines.push_back({{"account_code", l["account_code"]},
                     {"debit", l["debit_amount"]},
                     {"credit", l["credit_amount"]},
                     {"text", l["description"]}});
  }
  EXPECT_EQ(lines, expected_lines);

  // The voided entry stays in the books with its number, date, lines and creation time. Only its
  // description gets a prefix, its source type changes and its updated_at moves.
  const Json& voided = list[1];
  EXPECT_EQ(voided["id"], id);
  EXPECT_EQ(voided["entry_number"], 2);
  EXPECT_EQ(voided["date"], "2025-03-15");
  EXPECT_EQ(voided["description"], "[BATAL] Gaji Maret");
  EXPECT_EQ(voided["source_type"], "voided");
  EXPECT_EQ(voided["source_id"], nullptr);
  EXPECT_EQ(voided["is_voided"], true);
  EXPECT_EQ(voided["created_at"], "2025-03-15T09:00:00+00:00");
  EXPECT_EQ(voided["lines"][0]["description"], "Gaji");
  EXPECT_EQ(voided["lines"][1]["description"], "Kas keluar");
  // It also stays posted. Its lines go on counting, and the reversal cancels them; unposting it as
  // well would take the amounts back twice.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'voided' AND is_posted = 1 AND "
                        "updated_at = '2025-03-31T20:00:00+00:00'"),
            1);

  // Every balance is back where it stood before the voided entry; no audit row for a void.
  EXPECT_EQ(b.balance("1-1000"), 500000.0);
  EXPECT_EQ(b.balance("5-1000"), 0.0);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM audit_log"), audit_rows);
}

TEST(DeleteJournalEntry, RefusalsChangeNothing) {
  Books b;
  auto entry = b.created("2025-03-10", "Beli ATK", Json::array({b.line("5-1003", 50, 0), b.line("1-1000", 0, 50)}));
  const std::string id = entry["id"].get<std::string>();
  // One successful void provides both kinds of entry that may not be voided: the voided one and
  // its reversal, which is the newest and so comes first in the listing.
  ASSERT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", id}}).ok);
  const auto reversal_id = b.app.ok("list_journal_entries", {{"organizationId", b.org}})[0]["id"].get<std::string>();
  const auto before = b.snapshot();

  struct Case {
    const char* name;
    std::string id;
    std::string error;
  };
  const std::vector<Case> cases{
      {"void again", id, "Jurnal ini sudah dibatalkan sebelumnya."},
      {"void the reversal", reversal_id, "Jurnal koreksi tidak dapat dibatalkan lagi."},
      {"unknown id", "no-such-entry", "Jurnal tidak ditemukan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = b.app.call("delete_journal_entry", {{"journalEntryId", c.id}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, c.error);
    EXPECT_EQ(b.snapshot(), before);
  }
  // Makes sure the prefix was not added a second time. Square brackets are ordinary characters to
  // LIKE in SQLite.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE description LIKE '[BATAL] [BATAL]%'"), 0);
}

TEST(DeleteJournalEntry, ClosedPeriodRefusesUntilUnlocked) {
  Books b;
  auto march = b.created("2025-03-31", "Sewa Maret", Json::array({b.line("5-1001", 75, 0), b.line("1-1000", 0, 75)}));
  auto february = b.created("2025-02-28", "Listrik", Json::array({b.line("5-1002", 20, 0), b.line("1-1000", 0, 20)}));
  // The same three arguments serve unlock_period below; finalize_closing needs periodType in
  // addition, so it gets a copy.
  const Json period = {{"organizationId", b.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}};
  Json finalize = period;
  finalize["periodType"] = "monthly";
  b.app.set_now(parse_utc("2025-04-01T08:00:00"));  // March has ended
  b.app.ok("finalize_closing", finalize);
  // A clock set back puts today inside the closed month again.
  b.app.set_now(parse_utc("2025-03-31T20:00:00"));
  const auto before = b.snapshot();

  auto refused = b.app.call("delete_journal_entry", {{"journalEntryId", march["id"]}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "Tidak bisa membatalkan jurnal pada periode yang sudah ditutup.");
  EXPECT_EQ(b.snapshot(), before);

  // The reversal's own date (31 March, closed) is not tested.
  EXPECT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", february["id"]}}).ok);

  // Unlocking alone makes the refused void possible. Together with the February entry that gives
  // the two reversals counted below.
  b.app.ok("unlock_period", period);
  EXPECT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", march["id"]}}).ok);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'reversal'"), 2);
}

TEST(DeleteJournalEntry, AtDawnOnTheFirstTheMachinesDayDecidesWhetherMarchHasEndedAndDatesTheVoid) {
  // 23:30 UTC on 31 March: 06:30 on 1 April in Jakarta.
  struct Case {
    const char* zone;
    std::string today;
    std::string closing;  // finalize_closing's refusal of March, empty when it closes
  };
  const std::vector<Case> cases{
      {"Asia/Jakarta", "2025-04-01", ""},
      {"UTC", "2025-03-31", "Periode ini baru dapat ditutup mulai 1 April 2025."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // Each round sets its zone before it builds its book, and both end with the round, so the
    // cases do not share a zone or any entries.
    const testing::MachineZone zone(c.zone);
    Books b(TimeZone::machine());
    b.app.set_now(parse_utc("2025-03-31T23:30:00"));
    b.created("2025-03-10", "Sewa Maret", Json::array({b.line("5-1001", 75, 0), b.line("1-1000", 0, 75)}));
    // The sale is dated on the day the zone gives. In Jakarta that is 1 April, outside the March
    // just closed; under UTC it is 31 March, but there the closing is refused and March stays
    // open. So the void below succeeds in both cases, and its reversal must bear that same day.
    auto sale =
        b.created(c.today, "Penjualan pagi", Json::array({b.line("1-1000", 50000, 0), b.line("4-1000", 0, 50000)}));
    auto closing = b.app.call("finalize_closing", {{"organizationId", b.org},
                                                   {"periodStart", "2025-03-01"},
                                                   {"periodEnd", "2025-03-31"},
                                                   {"periodType", "monthly"}});
    // A closing that succeeds is compared as an empty text, so one check covers both outcomes.
    EXPECT_EQ(closing.ok ? "" : closing.text, c.closing);
    ASSERT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", sale["id"]}}).ok);
    EXPECT_EQ(b.app.texts("SELECT date FROM journal_entries WHERE source_type = 'reversal'"),
              std::vector<std::string>{c.today});
  }
}

TEST(DeleteJournalEntry, VoidsEntriesOfOtherPosters) {
  Books b;
  const int64_t number = b.post_direct("invoice", "2025-03-03", 1200);
  ASSERT_EQ(number, 1);
  auto list = b.app.ok("list_journal_entries", {{"organizationId", b.org}});
  ASSERT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", list[0]["id"]}}).ok);
  EXPECT_EQ(b.balance("1-3000"), 0.0);
  // The voided entry keeps its source_id, so it can still be traced to its document even though
  // its source type is no longer "invoice".
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'voided' AND source_id = 'doc-1'"),
            1);
}

// A book kept before amounts were whole sen holds entries finer than a sen
// (an invoice of 3 × 333,333 booked 999,999): its void takes back exactly
// what the entry booked, though nothing is posted finer than a sen now.
TEST(DeleteJournalEntry, AnEntryStoredFinerThanASenIsTakenBackExactly) {
  Books b;
  b.post_direct("invoice", "2025-03-03", 1000);
  {
    auto db = b.app.db().lock();
    // The conditions leave the zero side of each line alone, so both lines still have one side
    // only and the entry still balances, now at 999.999.
    ASSERT_TRUE(db->conn().execute_batch("UPDATE journal_lines SET debit_amount = 999.999 WHERE debit_amount > 0; "
                                         "UPDATE journal_lines SET credit_amount = 999.999 WHERE credit_amount > 0"));
  }
  const auto list = b.app.ok("list_journal_entries", {{"organizationId", b.org}});
  ASSERT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", list[0]["id"]}}).ok);
  // A reversal rounded to whole sen would take back 1000.00 and leave a difference of 0.001 on
  // each account.
  EXPECT_EQ(b.balance("1-3000"), 0.0);
  EXPECT_EQ(b.balance("4-1000"), 0.0);
}

TEST(DeleteJournalEntry, AFailingReversalLineLeavesNothingHalfWritten) {
  Books b;
  auto entry = b.created("2025-03-10", "Beli ATK", Json::array({b.line("5-1003", 50, 0), b.line("1-1000", 0, 50)}));
  {
    auto db = b.app.db().lock();
    // The reversal swaps sides, so its first line is a credit of 50 and passes, and its second is
    // a debit of 50 and is refused. The failure thus comes when part of the reversal has already
    // been written.
    ASSERT_TRUE(db->conn().execute_batch(
        "CREATE TRIGGER refuse_second_reversal_line BEFORE INSERT ON journal_lines "
        "WHEN NEW.description = 'Reversal' AND NEW.debit_amount > 0 BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
  }
  const auto before = b.snapshot();
  auto outcome = b.app.call("delete_journal_entry", {{"journalEntryId", entry["id"]}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.text, "disk penuh");
  EXPECT_EQ(b.snapshot(), before);
  // The snapshot only counts rows, so the original entry is read back to show that its description
  // and source type do not bear the marks of a void.
  auto listed = b.app.ok("list_journal_entries", {{"organizationId", b.org}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["description"], "Beli ATK");
  EXPECT_EQ(listed[0]["source_type"], "manual");
}

}  // namespace
}  // namespace bukira
