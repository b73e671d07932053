#include "db/chart.h"

#include <gtest/gtest.h>

#include "db/connection.h"

namespace bukira::db {
namespace {

// A bare accounts table of two organisations, without the rest of the schema.
Connection accounts_of_two(const char* name_column = "name") {
  auto conn = Connection::open_in_memory();
  EXPECT_TRUE(conn.ok());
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

  auto none = find_account(conn, "org-a", "1-2000");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  auto required = require_account(conn, "org-c", "1-1000", "Akun Kas tidak ditemukan");
  ASSERT_FALSE(required.ok());
  EXPECT_EQ(required.error().message, "Akun Kas tidak ditemukan");
}

TEST(FindAccount, ALookupTheEngineCannotRunIsItsMessageNotAMissingAccount) {
  auto conn = accounts_of_two("title");
  auto required = require_account(conn, "org-a", "1-1000", "Akun Kas tidak ditemukan");
  ASSERT_FALSE(required.ok());
  EXPECT_EQ(required.error().message, "no such column: name");
}

}  // namespace
}  // namespace bukira::db
