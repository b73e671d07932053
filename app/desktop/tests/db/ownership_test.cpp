/*
 * Runs refuse_other_organization against an in-memory database with one contact, c-a of org-a: a
 * row of another organisation fails with the caller's message, a failing query with the engine's
 * own.
 */
#include "db/ownership.h"

#include <gtest/gtest.h>

namespace bukira::db {
namespace {

TEST(RefuseOtherOrganization, OnlyAnotherOrganisationsRowIsRefused) {
  auto conn = Connection::open_in_memory();
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(conn->execute_batch("CREATE TABLE contacts (id TEXT PRIMARY KEY, organization_id TEXT);"
                                  "INSERT INTO contacts VALUES ('c-a', 'org-a');")
                  .ok());
  struct Case {
    const char* id;
    const char* organization;
    bool refused;
  };
  // The id "missing" has no row and passes even for org-b, so success does not prove that the row
  // exists.
  for (const auto& c : {Case{"c-a", "org-a", false}, Case{"c-a", "org-b", true}, Case{"missing", "org-b", false}}) {
    auto checked = refuse_other_organization(*conn, OwnedTable::contacts, c.id, c.organization, "Kontak tidak ditemukan");
    EXPECT_EQ(!checked.ok(), c.refused) << c.id << " in " << c.organization;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().message, "Kontak tidak ditemukan");
    }
  }
  // A table the engine cannot read is its message, not a pass.
  auto unreadable = refuse_other_organization(*conn, OwnedTable::products, "p-1", "org-a", "Produk tidak ditemukan");
  // Only contacts was created above, so the products lookup fails; ASSERT ends the test before
  // error() could be read from a success.
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().message, "no such table: products");
}

}  // namespace
}  // namespace bukira::db
