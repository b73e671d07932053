/*
 * Checks how accounts are looked up and created in an in-memory SQLite table where two
 * organisations can use the same code. A lookup has three outcomes: the account, an empty optional
 * when no row matches, or an error when the query cannot run. require_account turns only the empty
 * one into the caller's sentence, and ensure_account inserts what it does not find.
 */
#include "db/chart.h"

#include <gtest/gtest.h>

#include "db/connection.h"

namespace bukira::db {
namespace {

// A bare accounts table of two organisations, without the rest of the schema.
Connection accounts_of_two(const char* name_column = "name") {
  auto conn = Connection::open_in_memory();
  EXPECT_TRUE(conn.ok());
  // The column name is spliced into the statement so that a test can create the table without a
  // "name" column and make the lookups fail. Both organisations hold code 1-1000, so a query that
  // ignored the organisation could return the wrong row.
  auto made = conn->execute_batch(std::string("CREATE TABLE accounts (id TEXT PRIMARY KEY, organization_id TEXT, "
                                               "code TEXT, ") +
                                  name_column +
                                  " TEXT);"
                                  "INSERT INTO accounts VALUES ('kas-a', 'org-a', '1-1000', 'Kas');"
                                  "INSERT INTO accounts VALUES ('kas-b', 'org-b', '1-1000', 'Kas B');");
  EXPECT_TRUE(made.ok()) << made.error().message;
  return std::move(conn).value();
}

TEST(FindAccount, ReadsTheOrganisationsOwnAccountByCode) {
  auto conn = accounts_of_two();
  auto found = find_account(conn, "org-b", "1-1000");
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->id, "kas-b");
  EXPECT_EQ((*found)->name, "Kas B");

  // No match is a success that holds nothing, so ok() alone does not mean an account was found.
  auto none = find_account(conn, "org-a", "1-2000");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  // The code exists, but only for other organisations, which counts as missing.
  auto required = require_account(conn, "org-c", "1-1000", "Akun Kas tidak ditemukan");
  ASSERT_FALSE(required.ok());
  EXPECT_EQ(required.error().message, "Akun Kas tidak ditemukan");
}

TEST(FindAccount, ALookupTheEngineCannotRunIsItsMessageNotAMissingAccount) {
  auto conn = accounts_of_two("title");
  // The caller's sentence must not appear here: it would report a missing account when in truth
  // nothing could be looked up.
  auto required = require_account(conn, "org-a", "1-1000", "Akun Kas tidak ditemukan");
  ASSERT_FALSE(required.ok());
  EXPECT_EQ(required.error().message, "no such column: name");
  auto in_group = find_account_in_group(conn, "org-a", "1-1");
  ASSERT_FALSE(in_group.ok());
  EXPECT_EQ(in_group.error().message, "no such column: name");
}

// The group is a prefix of the code: "1-1" matches 1-1000, while "1-2" and "3-2" match nothing.
TEST(FindAccount, InAGroupTakesTheOrganisationsAccountWhoseCodeBeginsSo) {
  auto conn = accounts_of_two();
  auto found = find_account_in_group(conn, "org-b", "1-1");
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->id, "kas-b");
  for (const char* group : {"1-2", "3-2"}) {
    auto none = find_account_in_group(conn, "org-b", group);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value()) << group;
  }
  auto other = find_account_in_group(conn, "org-c", "1-1");
  ASSERT_TRUE(other.ok());
  EXPECT_FALSE(other->has_value());
}

TEST(EnsureAccount, TakesTheOrganisationsAccountOrInsertsItOnce) {
  auto conn = Connection::open_in_memory();
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(conn->execute_batch("CREATE TABLE accounts (id TEXT PRIMARY KEY, organization_id TEXT, code TEXT, "
                                  "name TEXT, account_type TEXT, parent_id TEXT, is_active INTEGER, created_at TEXT, "
                                  "updated_at TEXT);"
                                  "INSERT INTO accounts VALUES ('diff-b', 'org-b', '5-4000', 'Selisih', 'expense', "
                                  "NULL, 1, 't0', 't0');")
                  .ok());
  // The stored account is called "Selisih", not the name passed here, so the match goes by
  // organisation and code.
  auto existing = ensure_account(*conn, "org-b", "5-4000", "Selisih Persediaan", "expense", "t1");
  ASSERT_TRUE(existing.ok()) << existing.error().message;
  EXPECT_EQ(*existing, "diff-b");

  // The account of org-b with the same code does not serve org-a, so this call inserts.
  auto made = ensure_account(*conn, "org-a", "5-4000", "Selisih Persediaan", "expense", "t1");
  ASSERT_TRUE(made.ok()) << made.error().message;
  auto again = ensure_account(*conn, "org-a", "5-4000", "Selisih Persediaan", "expense", "t2");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *made);
  // Joining with || gives NULL if any part is NULL, so this one comparison also proves all four
  // columns were filled. The time is t1, from the first call, not t2 from the second.
  auto row = conn->query("SELECT name || '|' || account_type || '|' || is_active || '|' || created_at FROM accounts "
                         "WHERE id = ?1",
                         *made);
  ASSERT_TRUE(row.ok());
  ASSERT_TRUE(row->first_row().ok());
  EXPECT_EQ(row->text_or_empty(0), "Selisih Persediaan|expense|1|t1");
  // The row the table began with and the single one inserted for org-a.
  auto count = conn->query_int("SELECT COUNT(*) FROM accounts");
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 2);
}

}  // namespace
}  // namespace bukira::db
