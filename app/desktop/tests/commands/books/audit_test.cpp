/*
 * Rows enter the audit log through write_audit_log on a locked database handle and come back
 * through the list_audit_log command, where they are compared as exact reply text or field by
 * field. Where order or timestamps matter, the clock is set by hand before a write. Each write
 * sits in its own scope, so the database lock is released before the app is called again. The last
 * two tests put the write inside a caller's transaction: a refused audit row must leave that
 * transaction able to commit, and a rollback must take the audit row with it.
 */
#include "commands/books/audit.h"

#include <gtest/gtest.h>

#include "reply/json.h"
#include "support/test_app.h"

namespace bukira::commands {
namespace {

using command::Json;
using testing::TestApp;
using namespace std::chrono;

const TimePoint kStart = sys_days{2025y / July / 1} + 9h;

// Row i is stamped kStart + i * step, so a higher number is later and a test can work out the
// expected order from the numbers alone. ASSERT_TRUE returns from this helper only: the failure is
// recorded, but the calling test carries on.
void write_rows(TestApp& app, const std::string& org, int count, milliseconds step) {
  for (int i = 1; i <= count; ++i) {
    app.set_now(kStart + i * step);
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    write_audit_log(*db, org, "create", "contact", "contact-" + std::to_string(i),
                    "Kontak: Pelanggan " + std::to_string(i));
  }
}

TEST(ListAuditLog, EmptyOrUnknownOrganisationListsNothing) {
  TestApp app;
  const std::string org = app.create_org();
  // Neither id is an error: an organisation without audit rows and an id that was never created
  // both give an empty array.
  for (const std::string& id : {org, std::string("no-such-org")}) {
    auto out = app.call("list_audit_log", Json{{"organizationId", id}});
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.text, "[]");
  }
}

TEST(WriteAuditLog, ListedWithEveryFieldAndNoUser) {
  // One row is written at 123 ms past the second and the other on a whole second, because the two
  // print differently: ".123" is kept, while a zero fraction is left out.
  TestApp app(kStart + 123ms);
  {
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    write_audit_log(*db, "org-1", "delete", "fixed_asset", "asset-9",
                    "Hapus aset + reversal jurnal penyusutan");
  }
  app.set_now(kStart + 1s);
  {
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    write_audit_log(*db, "org-1", "create", "journal", std::nullopt,
                    "Jurnal #7: Setoran \"modal\"");
  }
  const Json rows = app.ok("list_audit_log", Json{{"organizationId", "org-1"}});
  ASSERT_EQ(rows.size(), 2u);
  // The ids are checked only by length and by being different, then spliced into the expected text
  // below, which pins everything else.
  EXPECT_EQ(rows[0]["id"].get<std::string>().size(), 36u);
  EXPECT_NE(rows[0]["id"], rows[1]["id"]);
  const std::string text = app.call("list_audit_log", Json{{"organizationId", "org-1"}}).text;
  EXPECT_EQ(
      text,
      R"([{"id":")" + rows[0]["id"].get<std::string>() +
          R"(","organization_id":"org-1","timestamp":"2025-07-01T09:00:01+00:00","action":"create",)"
          R"("entity_type":"journal","entity_id":null,"description":"Jurnal #7: Setoran \"modal\"",)"
          R"("user_id":null},{"id":")" +
          rows[1]["id"].get<std::string>() +
          R"(","organization_id":"org-1","timestamp":"2025-07-01T09:00:00.123+00:00","action":"delete",)"
          R"("entity_type":"fixed_asset","entity_id":"asset-9",)"
          R"("description":"Hapus aset + reversal jurnal penyusutan","user_id":null}])");
  // The organisation is not checked: audit rows refer to nothing.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM organizations"), 0);
}

TEST(ListAuditLog, LimitsAndNewestFirst) {
  TestApp app(kStart);
  const std::string org = app.create_org();
  // Half a second apart: whole seconds and ".500" fractions alternate, and must still sort in time.
  write_rows(app, org, 150, 500ms);
  // These rows belong to someone else and fall 1 to 3 ms after kStart. If the organisation filter
  // were lost, the cases without an effective limit would return 153 rows instead of 150.
  write_rows(app, "other-org", 3, 1ms);

  // A limit that is absent or null gives 100 rows, 0 gives none, and a negative one lifts the
  // limit. The two extremes of the 64-bit range must pass through without being refused or
  // wrapping round.
  struct Case {
    const char* name;
    Json args;
    size_t rows;
  } cases[] = {
      {"absent", Json{{"organizationId", org}}, 100},
      {"null", Json{{"organizationId", org}, {"limit", nullptr}}, 100},
      {"two_hundred", Json{{"organizationId", org}, {"limit", 200}}, 150},
      {"five", Json{{"organizationId", org}, {"limit", 5}}, 5},
      {"zero", Json{{"organizationId", org}, {"limit", 0}}, 0},
      {"minus_one", Json{{"organizationId", org}, {"limit", -1}}, 150},
      {"most_negative", Json{{"organizationId", org}, {"limit", INT64_MIN}}, 150},
      {"largest", Json{{"organizationId", org}, {"limit", INT64_MAX}}, 150},
  };
  for (const auto& c : cases) {
    const Json rows = app.ok("list_audit_log", c.args);
    ASSERT_EQ(rows.size(), c.rows) << c.name;
    for (size_t i = 0; i < rows.size(); ++i) {
      // Newest first: the last row written comes first.
      EXPECT_EQ(rows[i]["entity_id"], "contact-" + std::to_string(150 - i)) << c.name;
      EXPECT_EQ(rows[i]["organization_id"], org);
      EXPECT_TRUE(rows[i]["user_id"].is_null());
    }
  }
  const Json first = app.ok("list_audit_log", Json{{"organizationId", org}, {"limit", 1}});
  EXPECT_EQ(first[0]["description"], "Kontak: Pelanggan 150");
  // Row 150 is stamped 150 * 500 ms = 75 s after 09:00:00, which is a whole second, so no fraction
  // appears.
  EXPECT_EQ(first[0]["timestamp"], "2025-07-01T09:01:15+00:00");
}

TEST(ListAuditLog, LimitMustBeAnInteger) {
  TestApp app;
  // Nothing is converted: even the string "10" is refused. The message names the type that was
  // found and, for each of these, its value.
  struct Case {
    Json limit;
    const char* error;
  } cases[] = {
      {2.5,
       "invalid args `limit` for command `list_audit_log`: invalid type: floating point `2.5`, "
       "expected i64"},
      {"10",
       "invalid args `limit` for command `list_audit_log`: invalid type: string \"10\", expected "
       "i64"},
      {true,
       "invalid args `limit` for command `list_audit_log`: invalid type: boolean `true`, expected "
       "i64"},
  };
  for (const auto& c : cases) {
    auto out = app.call("list_audit_log", Json{{"organizationId", "o"}, {"limit", c.limit}});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, c.error);
  }
}

TEST(WriteAuditLog, FailureDoesNotFailItsCaller) {
  // The two obstacles fail at different moments. The trigger's ABORT undoes only the refused
  // INSERT and leaves the transaction open, while a missing table already fails when the statement
  // is prepared.
  struct Case {
    const char* name;
    const char* obstacle;
  } cases[] = {
      {"insert_refused",
       "CREATE TRIGGER refuse BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit "
       "ditolak'); END"},
      {"table_missing", "DROP TABLE audit_log"},
  };
  for (const auto& c : cases) {
    TestApp app;
    const std::string org = app.create_org();
    {
      auto db = app.db().lock();
      ASSERT_TRUE(db);
      ASSERT_TRUE(db->conn().execute_batch(c.obstacle));
      // The caller's own work inside its transaction, then the audit row, then COMMIT.
      auto tx = db::Transaction::begin(db->conn());
      ASSERT_TRUE(tx);
      ASSERT_TRUE(db->conn().execute(
          "INSERT INTO contacts (id, organization_id, name, contact_type, created_at, "
          "updated_at) VALUES ('k1', ?1, 'Budi', 'customer', 't', 't')",
          org));
      write_audit_log(*db, org, "create", "contact", std::string("k1"), "Kontak: Budi");
      // If the failed write rolled back on its own account, the caller's transaction would end
      // here and the contact would be lost with it.
      EXPECT_TRUE(db->conn().in_transaction()) << c.name;
      auto committed = tx->commit();
      EXPECT_TRUE(committed) << c.name << ": " << committed.error().message;
    }
    EXPECT_EQ(app.count("SELECT COUNT(*) FROM contacts WHERE id = 'k1'"), 1) << c.name;
    EXPECT_FALSE(app.db().poisoned());
  }
}

TEST(WriteAuditLog, RolledBackWithItsCaller) {
  TestApp app;
  const std::string org = app.create_org();
  {
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    // Never committed: tx is destroyed before db at the end of the scope, so the rollback runs
    // while the lock is still held.
    auto tx = db::Transaction::begin(db->conn());
    ASSERT_TRUE(tx);
    write_audit_log(*db, org, "create", "invoice", std::string("inv-1"), "Faktur INV-0001");
  }
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM audit_log"), 0);
}

}  // namespace
}  // namespace bukira::commands
