/*
 * Drives the list_accounts and create_account commands by name with JSON arguments and compares
 * their replies, error texts and stored rows. Each test builds its own TestApp, so no data passes
 * from one to the next. account_input shapes the create arguments, listed_codes reduces a listing
 * to its codes, and exec changes the database directly where a state is set up by SQL. Several
 * expected counts and codes rest on the chart of 20 accounts that a new organisation starts with,
 * so a change to that chart has to be carried over here.
 */
#include "commands/books/accounts.h"

#include <gtest/gtest.h>

#include "reply/json.h"
#include "support/test_app.h"

namespace bukira::commands {
namespace {

using command::Json;
using command::parse_json;
using testing::TestApp;
using namespace std::chrono;

Json account_input(const std::string& org, const std::string& code,
                   const std::string& name = "Akun", const std::string& type = "asset",
                   std::optional<std::string> parent = std::nullopt) {
  Json input = {{"organization_id", org}, {"code", code}, {"name", name}, {"account_type", type}};
  // Without a parent the key is left out altogether rather than sent as null, so these calls also
  // cover a missing optional field.
  if (parent) input["parent_id"] = *parent;
  return Json{{"input", input}};
}

// Keeps the codes in the order of the reply and does not sort them, so a caller can compare the
// command's own ordering.
std::vector<std::string> listed_codes(TestApp& app, const std::string& org) {
  std::vector<std::string> codes;
  for (const auto& a : app.ok("list_accounts", Json{{"organizationId", org}}))
    codes.push_back(a["code"]);
  return codes;
}

// A failed ASSERT in a helper returns only from the helper, so the calling test carries on after
// it. The database lock is released when the function returns, before the caller issues its next
// command.
void exec(TestApp& app, const std::string& sql) {
  auto db = app.db().lock();
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->conn().execute_batch(sql));
}

TEST(ListAccounts, NewOrganisationListsItsDefaultChartInCodeOrder) {
  TestApp app;
  const std::string org = app.create_org();
  const Json list = app.ok("list_accounts", Json{{"organizationId", org}});
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front()["code"], "1-1000");
  EXPECT_EQ(list.back()["code"], "5-2000");
  for (const auto& a : list) {
    EXPECT_EQ(a["organization_id"], org);
    EXPECT_TRUE(a["parent_id"].is_null());
    EXPECT_EQ(a["is_active"], true);
  }
  const std::string kas_id = list.front()["id"];
  // Comparing the raw text pins the key order and the compact spacing, which a comparison of
  // parsed values would not notice.
  const std::string text = app.call("list_accounts", Json{{"organizationId", org}}).text;
  EXPECT_TRUE(
      text.starts_with(R"([{"id":")" + kas_id + R"(","organization_id":")" + org +
                       R"(","code":"1-1000","name":"Kas","account_type":"asset","parent_id":null,)"
                       R"("is_active":true},{)"))
      << text;
}

TEST(ListAccounts, CodesAreOrderedAsText) {
  TestApp app;
  // The organisation is inserted by SQL and so has no default chart. The list below can then name
  // exactly the six codes created here.
  exec(app,
       "INSERT INTO organizations (id, name, business_type, created_at, updated_at) "
       "VALUES ('o', 'Toko', 'jasa', 't', 't')");
  for (const char* code : {"2-1000", "10-100", "1-7001", "1-1000", "1-10000", "1-2"})
    ASSERT_TRUE(app.call("create_account", account_input("o", code)).ok) << code;
  // Codes compare character by character, not as numbers. "1-10000" comes before "1-2" because '1'
  // sorts before '2' in third place, and "1-7001" comes before "10-100" because '-' sorts before
  // '0' in second place.
  EXPECT_EQ(listed_codes(app, "o"),
            (std::vector<std::string>{"1-1000", "1-10000", "1-2", "1-7001", "10-100", "2-1000"}));
}

TEST(ListAccounts, OnlyActiveAccountsOfThatOrganisation) {
  TestApp app;
  const std::string org = app.create_org("Satu");
  const std::string other = app.create_org("Dua");
  // Two accounts are switched off in one organisation only: 20 - 2 leaves 18 there, while the
  // other must still list 20.
  exec(app, "UPDATE accounts SET is_active = 0 WHERE organization_id = '" + org +
                "' AND code IN ('1-5000', '5-1004')");
  const auto codes = listed_codes(app, org);
  EXPECT_EQ(codes.size(), 18u);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "1-5000"), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "5-1004"), 0);
  EXPECT_EQ(listed_codes(app, other).size(), 20u);

  // An id that matches no organisation is not an error: the call succeeds with an empty array.
  for (const char* unknown : {"no-such-org", "", "O"}) {
    auto out = app.call("list_accounts", Json{{"organizationId", unknown}});
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.text, "[]");
  }
}

TEST(CreateAccount, ReplyEqualsTheListedRecord) {
  // The clock is fixed down to the microsecond so that the stored timestamp can be compared as
  // exact text, with its six decimals.
  TestApp app(sys_days{2025y / April / 2} + 10h + 123456us);
  const std::string org = app.create_org();
  const auto created = app.call("create_account", account_input(org, "1-1100", "Kas Cabang"));
  ASSERT_TRUE(created.ok) << created.text;
  const Json account = created.json();
  EXPECT_EQ(account["id"].get<std::string>().size(), 36u);
  EXPECT_TRUE(account["parent_id"].is_null());
  EXPECT_EQ(account["is_active"], true);

  // The listed record is found by id and turned back into text. If the id is not in the list, the
  // string stays empty and the comparison fails.
  std::string listed;
  for (const auto& a : app.ok("list_accounts", Json{{"organizationId", org}}))
    if (a["id"] == account["id"]) listed = command::to_json_text(a);
  EXPECT_EQ(listed, created.text);
  EXPECT_EQ(
      app.count("SELECT COUNT(*) FROM accounts WHERE code = '1-1100' AND parent_id IS NULL AND "
                "is_active = 1 "
                "AND created_at = updated_at AND created_at = '2025-04-02T10:00:00.123456+00:00'"),
      1);
  // Neither creating the organisation nor creating the account writes an audit row.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST(CreateAccount, StoresValuesExactlyAsGiven) {
  TestApp app;
  const std::string org = app.create_org("Satu");
  const std::string other_expense = app.texts("SELECT id FROM accounts WHERE organization_id = '" +
                                              org + "' AND code = '5-1000'")
                                        .at(0);
  // Surrounding blanks, an empty code, and a parent of another type are all accepted.
  auto spaced = app.ok("create_account",
                       account_input(org, "  1-1100 ", " Kas Kecil  ", "asset", other_expense));
  EXPECT_EQ(spaced["code"], "  1-1100 ");
  EXPECT_EQ(spaced["name"], " Kas Kecil  ");
  EXPECT_EQ(spaced["parent_id"], other_expense);
  auto empty = app.ok("create_account", account_input(org, "", ""));
  EXPECT_EQ(empty["code"], "");
  EXPECT_EQ(
      app.count("SELECT COUNT(*) FROM accounts WHERE code = '  1-1100 ' AND name = ' Kas Kecil  '"),
      1);

  // The array form, with and without a parent.
  auto from_array =
      app.ok("create_account", Json{{"input", {org, "1-1200", "Kas Toko", "asset", nullptr}}});
  EXPECT_TRUE(from_array["parent_id"].is_null());
  // Array elements are taken by position: organisation, code, name, type, parent. Five are
  // required, so "no parent" has to be written as null, unlike the object form, where the key may
  // be left out.
  auto child =
      app.ok("create_account", Json{{"input", {org, "1-1201", "Laci", "asset", from_array["id"]}}});
  EXPECT_EQ(child["parent_id"], from_array["id"]);
  EXPECT_EQ(listed_codes(app, org).front(), "");
}

TEST(CreateAccount, ConstraintFailuresPassThroughAndStoreNothing) {
  TestApp app;
  const std::string org = app.create_org("Satu");
  const std::string other = app.create_org("Dua");
  // Gives the duplicate_empty_code case a row to collide with. It is created before the count is
  // taken, so it belongs to the baseline.
  ASSERT_TRUE(app.call("create_account", account_input(org, "")).ok);

  struct Case {
    const char* name;
    Json args;
    std::string error;  // exact text, or the prefix when `prefix_only`
    // Set for the CHECK failures, where SQLite adds the name or expression of the constraint after
    // the fixed words.
    bool prefix_only;
  } cases[] = {
      {"duplicate_code", account_input(org, "1-1000", "Kas Lagi"),
       "UNIQUE constraint failed: accounts.organization_id, accounts.code", false},
      {"duplicate_empty_code", account_input(org, ""),
       "UNIQUE constraint failed: accounts.organization_id, accounts.code", false},
      {"type_with_capital", account_input(org, "1-9000", "Aset", "Asset"),
       "CHECK constraint failed", true},
      {"type_unknown", account_input(org, "1-9000", "Aset", "assets"), "CHECK constraint failed",
       true},
      {"unknown_organisation", account_input("no-such-org", "1-9000"),
       "FOREIGN KEY constraint failed", false},
      {"unknown_parent", account_input(org, "1-9000", "Aset", "asset", "no-such-account"),
       "FOREIGN KEY constraint failed", false},
      {"missing_field", Json{{"input", {{"organization_id", org}, {"code", "1"}, {"name", "n"}}}},
       "invalid args `input` for command `create_account`: missing field `account_type`", false},
      {"array_too_short", Json{{"input", {org, "1-9000", "Aset", "asset"}}},
       "invalid args `input` for command `create_account`: invalid length 4, expected struct "
       "CreateAccountInput with 5 "
       "elements",
       false},
      {"code_not_text",
       Json{{"input",
             {{"organization_id", org}, {"code", 1000}, {"name", "n"}, {"account_type", "asset"}}}},
       "invalid args `input` for command `create_account`: invalid type: integer `1000`, expected "
       "a string",
       false},
  };
  // Counts accounts of both organisations, so a row stored under the wrong one would show up too.
  const int64_t before = app.count("SELECT COUNT(*) FROM accounts");
  // Two kinds of refusal pass through here: constraint messages from SQLite, handed on unchanged,
  // and argument errors, which name the command and the argument before a value reaches the
  // database.
  for (const auto& c : cases) {
    auto out = app.call("create_account", c.args);
    EXPECT_FALSE(out.ok) << c.name;
    if (c.prefix_only) {
      EXPECT_TRUE(out.text.starts_with(c.error)) << c.name << ": " << out.text;
    } else {
      EXPECT_EQ(out.text, c.error) << c.name;
    }
  }
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM accounts"), before);
  // A refused insert must not leave the shared database handle marked as poisoned, since later
  // commands go through the same handle.
  EXPECT_FALSE(app.db().poisoned());

  // The same code in another organisation is fine.
  EXPECT_TRUE(app.call("create_account", account_input(other, "")).ok);
}

}  // namespace
}  // namespace bukira::commands
