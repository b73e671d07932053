#pragma once
// One organisation with the default chart on a fixed clock (in UTC unless
// given a zone): where most command tests start, with the few ways they all
// reach into its books.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/test_app.h"

namespace bukira::testing {

struct OrgBooks {
  explicit OrgBooks(const std::string& now = "2025-03-15T08:00:00", TimeZone zone = TimeZone::utc())
      : app(parse_utc(now), zone) {}

  TestApp app;
  std::string org = app.create_org();

  // The id of the organisation's account with that code, as the account list
  // gives it now; fails the test when there is none.
  std::string account(const std::string& code) {
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      if (a["code"] == code) return a["id"].get<std::string>();
    }
    ADD_FAILURE() << "no account " << code;
    return {};
  }

  // The entries the organisation's runs of `kind` recorded for the page, in
  // posting order; taking them forgets them.
  std::vector<std::string> take_run_entries(const std::string& kind) {
    auto taken = app.ok("take_run_entries", {{"organizationId", org}, {"kind", kind}});
    return taken.is_array() ? taken.get<std::vector<std::string>>() : std::vector<std::string>{};
  }

  // Runs statements that return no row on the state's connection.
  void exec(const std::string& sql) {
    auto db = app.db().lock();
    ASSERT_TRUE(db.ok()) << db.error().message;
    auto done = db->conn().execute_batch(sql);
    ASSERT_TRUE(done.ok()) << done.error().message;
  }

  // Runs one statement with ?1..?n bound to `args`.
  template <class... Args>
  void sql(const std::string& statement, const Args&... args) {
    auto db = app.db().lock();
    ASSERT_TRUE(db.ok()) << db.error().message;
    auto done = db->conn().execute(statement, args...);
    ASSERT_TRUE(done.ok()) << done.error().message;
  }

  // The contact "c-1", customer and supplier, for documents written straight
  // into their tables.
  void add_contact_row(const std::string& name) {
    sql("INSERT INTO contacts (id, organization_id, name, contact_type, created_at, updated_at) VALUES ('c-1', ?1, "
        "?2, 'both', 'now', 'now')",
        org, name);
  }
};

}  // namespace bukira::testing
