/*
 * Exercises create_expense and list_expenses, whose shared state is the journal: creating an
 * expense posts an entry, and the list is rebuilt from posted entries. The creation tests check
 * the entry, its lines and the audit row, and that refused input adds none of these. The listing
 * tests check which entries appear, in what order and with which paid flag. For entries that
 * create_expense cannot make, they post through the ledger directly, in a transaction that must be
 * committed before the list is read. A second, simpler query serves as the reference for the
 * list's exact text.
 */
#include "commands/purchases/expenses.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ledger/posting.h"
#include "reply/encode.h"
#include "support/org_books.h"

namespace bukira {
namespace {

using command::Json;

// Adds shorthand for the two commands to the organisation's books. create hands back the outcome
// whether or not it succeeded, so refusals can be examined, while list goes through app.ok and is
// meant for calls that must succeed.
struct Books : testing::OrgBooks {
  Json input(const std::string& date, const std::string& code, const std::string& description, double amount,
             bool paid) {
    return {{"organization_id", org}, {"date", date},     {"account_code", code},
            {"description", description}, {"amount", amount}, {"is_paid", paid}};
  }
  testing::CallOutcome create(const Json& input) { return app.call("create_expense", {{"input", input}}); }
  Json list() { return app.ok("list_expenses", {{"organizationId", org}}); }
  // Adds up the rows an expense leaves behind: one entry, two lines and one audit row, so an
  // accepted expense raises the sum by 4. A refusal that left even part of that would change it.
  int64_t written() {
    return app.count("SELECT (SELECT COUNT(*) FROM journal_entries) + (SELECT COUNT(*) FROM journal_lines) + "
                     "(SELECT COUNT(*) FROM audit_log WHERE entity_type = 'expense')");
  }
};

// Covers both credit sides: a paid expense credits cash (1-1000) with the text "Kas keluar: "
// before the description, an unpaid one credits payables (2-1000) with "Utang: ". The debit line
// carries the description unchanged.
TEST(CreateExpense, PostsPaidAndUnpaidExpensesWithTheirLineTextsAndAuditRow) {
  Books b;
  const auto paid = b.create(b.input("2025-03-10", "5-1002", "Listrik Maret", 750000, true));
  ASSERT_TRUE(paid.ok) << paid.text;
  const Json reply = paid.json();
  std::vector<std::string> keys;
  for (const auto& [key, value] : reply.items()) keys.push_back(key);
  // The names are compared in sequence, so the order of the reply's keys is fixed here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "organization_id", "date", "account_code", "account_name",
                                            "description", "amount", "is_paid", "journal_entry_id", "created_at"}));
  EXPECT_EQ(reply["account_name"], "Beban Listrik");
  EXPECT_EQ(reply["created_at"], "2025-03-15T08:00:00+00:00");
  EXPECT_EQ(reply["is_paid"], true);

  // The entry's source_id must be the id given in the reply, which is how the list later recovers
  // the expense's own id from the journal.
  const std::string entry = reply["journal_entry_id"];
  EXPECT_EQ(b.app.texts("SELECT source_type || '|' || source_id || '|' || entry_number || '|' || description FROM "
                        "journal_entries WHERE id = '" + entry + "'"),
            std::vector<std::string>{"expense|" + reply["id"].get<std::string>() + "|1|Listrik Maret"});
  // Sorting by debit, largest first, puts the expense line (750000) ahead of the cash line (0)
  // whatever order the rows were stored in.
  EXPECT_EQ(b.app.texts("SELECT a.code || '|' || jl.debit_amount || '|' || jl.credit_amount || '|' || jl.description "
                        "FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE jl.journal_entry_id = '" +
                        entry + "' ORDER BY jl.debit_amount DESC"),
            (std::vector<std::string>{"5-1002|750000.0|0.0|Listrik Maret", "1-1000|0.0|750000.0|Kas keluar: Listrik Maret"}));
  EXPECT_EQ(b.app.texts("SELECT action || '|' || entity_id || '|' || description FROM audit_log WHERE entity_type = "
                        "'expense'"),
            std::vector<std::string>{"create|" + reply["id"].get<std::string>() + "|Biaya: Listrik Maret"});

  // An empty description is accepted, which leaves the credit text as the bare prefix.
  const auto owed = b.create(b.input("2025-03-11", "5-1001", "", 2000000, false));
  ASSERT_TRUE(owed.ok) << owed.text;
  EXPECT_EQ(owed.json()["journal_entry_id"].get<std::string>().size(), 36u);
  EXPECT_EQ(b.app.texts("SELECT a.code || '|' || jl.description FROM journal_lines jl JOIN accounts a ON a.id = "
                        "jl.account_id WHERE jl.credit_amount > 0 AND jl.journal_entry_id = '" +
                        owed.json()["journal_entry_id"].get<std::string>() + "'"),
            std::vector<std::string>{"2-1000|Utang: "});
  EXPECT_EQ(b.app.count("SELECT MAX(entry_number) FROM journal_entries"), 2);
}

// The refusals share one set of books, so each case also depends on the earlier ones having
// written nothing.
TEST(CreateExpense, RefusalsWriteNothing) {
  Books b;
  b.app.ok("finalize_closing", {{"organizationId", b.org},
                                {"periodStart", "2025-01-01"},
                                {"periodEnd", "2025-01-31"},
                                {"periodType", "monthly"}});
  struct Case {
    const char* name;
    Json input;
    std::string error;  // the whole text, or part of the engine's message
  };
  // An unknown organisation is reported as a missing expense account, because accounts are looked
  // up within the organisation and it has none. 2025-01-31 is the last day of the closed period,
  // so the end date counts as closed. 2025-02-30 has the right form but is no real day, and is
  // refused like a date in the wrong form.
  const std::vector<Case> cases = {
      {"unknown code", b.input("2025-03-10", "5-1009", "x", 100, true), "Akun beban (5-1009) tidak ditemukan"},
      {"negative amount", b.input("2025-03-10", "5-1002", "x", -100, true), "Jumlah tidak valid: -100"},
      {"closed period", b.input("2025-01-31", "5-1002", "x", 100, true),
       "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu."},
      {"date that does not read", b.input("10/03/2025", "5-1002", "x", 100, true), "Tanggal tidak valid: 10/03/2025"},
      {"impossible date", b.input("2025-02-30", "5-1002", "x", 100, false), "Tanggal tidak valid: 2025-02-30"},
      {"unknown organisation", {{"organization_id", "nope"}, {"date", "2025-03-10"}, {"account_code", "5-1002"},
                                {"description", "x"}, {"amount", 1}, {"is_paid", true}},
       "Akun beban (5-1002) tidak ditemukan"},
  };
  // Counted after the closing above, so rows the closing may have written are part of the starting
  // figure.
  const int64_t before = b.written();
  for (const auto& c : cases) {
    const auto outcome = b.create(c.input);
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_NE(outcome.text.find(c.error), std::string::npos) << c.name << ": " << outcome.text;
    EXPECT_EQ(b.written(), before) << c.name;
  }
}

// Two sums of 1e308 add up to 2e308, beyond the largest double of about 1.8e308, so a total over
// them would be infinite. The limit on a single amount stops that at entry.
TEST(CreateExpense, TwoHugeExpensesNoLongerMakeTheMonthlyTotalsInfinite) {
  Books b;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(b.create(b.input("2025-03-10", "5-1002", "x", 1e308, true)).text,
              "Jumlah tidak valid: 1e+308 (harus di bawah 10.000.000.000.000)");
  }
  // The largest amount with two decimals that is still below the limit of 10,000,000,000,000.
  constexpr double kLargest = 9999999999999.99;
  ASSERT_TRUE(b.create(b.input("2025-03-10", "5-1002", "x", kLargest, true)).ok);
  ASSERT_TRUE(b.create(b.input("2025-03-10", "5-1002", "x", kLargest, true)).ok);
  const Json trial = b.app.ok("generate_trial_balance",
                              {{"organizationId", b.org}, {"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}});
  // Exact comparison is sound here: adding a double to itself only doubles it, which loses no
  // digits in binary.
  EXPECT_EQ(trial["total_debit"], 2 * kLargest);
  EXPECT_EQ(trial["total_credit"], 2 * kLargest);
}

// A negative zero is an amount of zero, and an expense of nothing is refused.
TEST(CreateExpense, NegativeZeroIsAnAmountOfZero) {
  Books b;
  const auto before = b.written();
  // -0.0 is not less than 0, so a test for negative amounts does not catch it. The message must be
  // the one for an expense without value, not the "Jumlah tidak valid" that -100 gets.
  const auto out = b.create(b.input("2025-03-10", "5-1002", "x", -0.0, true));
  EXPECT_EQ(out.text, "Biaya harus memiliki nilai");
  EXPECT_EQ(b.written(), before);
}

TEST(CreateExpense, NamesTheMissingCreditAccount) {
  Books b;
  // With foreign keys enforced, deleting an account that other rows refer to could fail. This
  // matters most for 2-1000, which the unpaid expense below posts to just before the account is
  // deleted.
  b.exec("PRAGMA foreign_keys = OFF");
  b.exec("DELETE FROM accounts WHERE code = '1-1000' AND organization_id = '" + b.org + "'");
  const auto paid = b.create(b.input("2025-03-10", "5-1002", "x", 100, true));
  EXPECT_EQ(paid.text, "Akun Kas (1-1000) tidak ditemukan");
  // Cash is still missing at this point, yet an unpaid expense goes through: only the credit
  // account that the paid flag calls for has to exist.
  ASSERT_TRUE(b.create(b.input("2025-03-10", "5-1002", "x", 100, false)).ok);
  b.exec("DELETE FROM accounts WHERE code = '2-1000' AND organization_id = '" + b.org + "'");
  EXPECT_EQ(b.create(b.input("2025-03-10", "5-1002", "x", 100, false)).text,
            "Akun Utang Usaha (2-1000) tidak ditemukan");
}

// The input may also be an array, its values in the order organisation, date, account code,
// description, amount, paid. Too few elements are refused with a message naming the expected
// count, and an amount given as text is not converted to a number.
TEST(CreateExpense, DecodesTheInputArrayForm) {
  Books b;
  EXPECT_TRUE(b.app.call("create_expense", {{"input", Json::array({b.org, "2025-03-10", "5-1002", "x", 5, true})}}).ok);
  const auto short_array = b.app.call("create_expense", {{"input", Json::array({b.org, "2025-03-10"})}});
  EXPECT_NE(short_array.text.find("struct CreateExpenseInput with 6 elements"), std::string::npos) << short_array.text;
  const auto text_amount = b.app.call("create_expense", {{"input", {{"organization_id", b.org},
                                                                    {"date", "2025-03-10"},
                                                                    {"account_code", "5-1002"},
                                                                    {"description", "x"},
                                                                    {"amount", "5"},
                                                                    {"is_paid", true}}}});
  EXPECT_FALSE(text_amount.ok);
}

// Listed rows are compared whole with the replies of create_expense, so each field has to survive
// the trip through the journal.
TEST(ListExpenses, ReadsExpensesBackFromTheJournal) {
  Books b;
  EXPECT_EQ(b.list(), Json::array());
  const Json first = b.create(b.input("2025-03-10", "5-1002", "Listrik", 100, true)).json();
  const Json second = b.create(b.input("2025-03-10", "5-1000", "Gaji", 200, false)).json();
  const Json older = b.create(b.input("2025-03-01", "5-1004", "Bensin", 300, true)).json();
  EXPECT_EQ(b.create(b.input("2025-03-12", "5-1003", "Nol", 0, true)).text, "Biaya harus memiliki nilai");
  // create_expense accepts an account that is not an expense account, here Bank, and posts the
  // entry. The list takes only lines on accounts of type "expense", so this one must stay out.
  const Json on_bank = b.create(b.input("2025-03-12", "1-2000", "Bukan beban", 50, true)).json();
  ASSERT_EQ(on_bank["account_name"], "Bank");

  Json listed = b.list();
  ASSERT_EQ(listed.size(), 3u);  // the one on an asset account is posted, never listed
  EXPECT_EQ(listed[0], second);  // same date: the later number first
  EXPECT_EQ(listed[1], first);
  EXPECT_EQ(listed[2], older);
  EXPECT_EQ(listed[0]["is_paid"], false);

  // The list follows a rename of the account; a voided expense disappears and
  // its reversal is not listed.
  b.exec("UPDATE accounts SET name = 'Listrik & Air' WHERE code = '5-1002'");
  // Voids the newest listed expense, leaving two. The first one is then compared by id and name,
  // since its account name no longer matches the reply it was created with.
  b.app.ok("delete_journal_entry", {{"journalEntryId", second["journal_entry_id"]}});
  listed = b.list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["account_name"], "Listrik & Air");
  EXPECT_EQ(listed[0]["id"], first["id"]);
}

// The list read the plain way: one row per expense line, each asking
// whether its entry credits cash.
std::string expenses_read_plainly(Books& b) {
  auto db = b.app.db().lock();
  // Columns are read by position below: 0 to 8 are source id, organisation, date, account code and
  // name, description, debit, entry id and creation time, and 9 is the paid flag. EXISTS gives one
  // yes or no per expense line, so two cash credits in an entry do not repeat its rows. A cash
  // debit or a cash line of zero does not make it paid.
  auto stmt = db->conn().query(
      "SELECT je.source_id, je.organization_id, je.date, a.code, a.name, je.description, jl.debit_amount, je.id, "
      "je.created_at, EXISTS (SELECT 1 FROM journal_lines jl2 JOIN accounts a2 ON a2.id = jl2.account_id "
      "WHERE jl2.journal_entry_id = je.id AND a2.code = '1-1000' AND jl2.credit_amount > 0) "
      "FROM journal_entries je JOIN journal_lines jl ON jl.journal_entry_id = je.id "
      "JOIN accounts a ON a.id = jl.account_id AND a.account_type = 'expense' "
      "WHERE je.organization_id = ?1 AND je.source_type = 'expense' AND je.is_posted = 1 "
      "ORDER BY je.date DESC, je.entry_number DESC",
      b.org);
  std::vector<commands::Expense> out;
  while (*stmt->step()) {
    // An entry without a source id is listed under its own entry id.
    const std::string entry = stmt->text_or_empty(7);
    out.push_back({stmt->is_null(0) ? entry : stmt->text_or_empty(0), stmt->text_or_empty(1), stmt->text_or_empty(2),
                   stmt->text_or_empty(3), stmt->text_or_empty(4), stmt->text_or_empty(5), stmt->real_or_zero(6),
                   stmt->integer_or_zero(9) != 0, entry, stmt->text_or_empty(8)});
  }
  // Encoded as reply text, so the comparison also covers key order and the way numbers are
  // written.
  return command::to_reply_text(out);
}

// Expense entries of every shape the journal can hold: paid and unpaid, with
// several expense lines, cash credited twice or on the debit side, a zero
// cash line, without a document id, unposted, voided, and another
// organisation's: the list is the plain reading's, byte for byte.
TEST(ListExpenses, SameListAsReadLineByLine) {
  // Twelve ordinary expenses come first, four on each of three dates. Those with i divisible by 3
  // fall on 2025-03-10 and are unpaid; the others are paid.
  Books b;
  for (int i = 0; i < 12; ++i) {
    b.create(b.input("2025-03-" + std::to_string(10 + i % 3), i % 2 ? "5-1002" : "5-1000", "Biaya " + std::to_string(i),
                     1000.0 * (i + 1), i % 3 != 0));
  }
  // Posts straight through the ledger, because create_expense makes only one expense line and one
  // credit line per entry. Passing 0 for posted clears is_posted inside the same transaction.
  auto post = [&](const std::string& date, std::vector<std::tuple<std::string, double, double>> lines,
                  const std::optional<std::string>& source_id, int posted = 1) {
    // Account ids are looked up before the database is locked, so no lookup runs while this
    // function holds it.
    std::vector<std::string> accounts;
    for (const auto& line : lines) accounts.push_back(b.account(std::get<0>(line)));
    auto db = b.app.db().lock();
    auto tx = db::Transaction::begin(db->conn());
    ledger::NewEntry e{b.org, date, "Campuran", "expense", source_id, {}};
    for (size_t i = 0; i < lines.size(); ++i)
      e.lines.push_back({accounts[i], std::get<1>(lines[i]), std::get<2>(lines[i]), std::nullopt});
    auto posted_entry = ledger::post_entry(*db, e);
    ASSERT_TRUE(posted_entry);
    if (!posted) {
      ASSERT_TRUE(db->conn().execute("UPDATE journal_entries SET is_posted = 0 WHERE id = ?1", posted_entry->id));
    }
    ASSERT_TRUE(tx->commit());
  };
  // Two expense lines and two cash credits: a join on the cash lines would list four rows where
  // two are due, both paid.
  post("2025-03-11", {{"5-1000", 300, 0}, {"5-1003", 200, 0}, {"1-1000", 0, 250}, {"1-1000", 0, 250}}, "exp-a");
  // Cash appears with a credit of 0, so the expense counts as unpaid, and the missing source id
  // brings in the fallback to the entry's id.
  post("2025-03-11", {{"5-1001", 100, 0}, {"1-1000", 0, 0}, {"2-1000", 0, 100}}, std::nullopt);
  // A reversed entry: the expense line is on the credit side, so it is listed with amount 0, and
  // cash on the debit side leaves it unpaid.
  post("2025-03-12", {{"1-1000", 50, 0}, {"5-1002", 0, 50}}, "exp-b");
  post("2025-03-12", {{"5-1004", 70, 0}, {"1-1000", 0, 70}}, "exp-c", 0);
  // Without an ORDER BY, which entry is voided is left open. The check holds either way, since
  // both readings see the same journal.
  b.app.ok("delete_journal_entry",
           {{"journalEntryId", b.app.texts("SELECT id FROM journal_entries WHERE source_type = 'expense' LIMIT 1")[0]}});
  const std::string other = b.app.create_org("Toko Lain");
  b.app.call("create_expense", {{"input",
                                 {{"organization_id", other},
                                  {"date", "2025-03-11"},
                                  {"account_code", "5-1000"},
                                  {"description", "Lain"},
                                  {"amount", 5},
                                  {"is_paid", true}}}});
  EXPECT_EQ(b.app.call("list_expenses", {{"organizationId", b.org}}).text, expenses_read_plainly(b));
}

// Two expense lines of one entry with equal amounts are listed in the order
// they were written, whichever way their accounts' ids sort.
TEST(ListExpenses, EqualLinesOfAnEntryKeepTheOrderTheyWereWrittenIn) {
  // Date and entry number are equal for lines of one entry, so they cannot settle the order.
  // Running with the larger account id first and then second shows that the ids do not settle it
  // either.
  for (const bool larger_id_first : {true, false}) {
    Books b;
    std::vector<std::string> codes{"5-1000", "5-1002"};
    // Swaps the two codes when their ids do not already stand in the order this round needs, so
    // the test does not depend on how ids are assigned.
    if ((b.account(codes[0]) > b.account(codes[1])) != larger_id_first) std::swap(codes[0], codes[1]);
    {
      ledger::NewEntry e{b.org, "2025-03-11", "Dua beban", "expense", "exp-dua", {}};
      e.lines = {{b.account(codes[0]), 40, 0, std::nullopt},
                 {b.account(codes[1]), 40, 0, std::nullopt},
                 {b.account("1-1000"), 0, 80, std::nullopt}};
      // The lock and the transaction live only to the end of this block, so both are gone before
      // the list is read.
      auto db = b.app.db().lock();
      auto tx = db::Transaction::begin(db->conn());
      ASSERT_TRUE(ledger::post_entry(*db, e));
      ASSERT_TRUE(tx->commit());
    }
    const Json listed = b.list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["account_code"], codes[0]) << larger_id_first;
    EXPECT_EQ(listed[1]["account_code"], codes[1]) << larger_id_first;
    // One cash credit of 80 covers both lines of 40, and the paid flag belongs to the entry, so
    // the second line is paid as well.
    EXPECT_EQ(listed[1]["is_paid"], true);
  }
}

}  // namespace
}  // namespace bukira
