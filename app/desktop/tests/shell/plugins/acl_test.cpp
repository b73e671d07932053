/*
 * Pins which plugin operations the main window's page may call and how a single call is judged.
 * main_window_permissions builds a table of grants and numbered scope records from the cloud
 * service's address, and decide holds a caller and a full operation name against it, returning the
 * verdict with the scope records that belong to the call. The first tests look into the table
 * itself, the later ones ask decide, and the wildcard matcher is tested on its own at the end.
 */
#include "shell/plugins/acl.h"

#include <gtest/gtest.h>

#include <set>

namespace bukira::shell {
namespace {

// The one caller that the cases below see admitted. Refused callers differ from it in a single
// field.
const CallerInfo kMainPage{true, true, "main"};

TEST(PermissionTable, GrantsExactly104OperationsEachOnceToTheMainWindowsOwnPages) {
  const PermissionTable table = main_window_permissions("https://api.bukira.id");

  EXPECT_EQ(table.granted.size(), 104u);
  std::map<std::string, int> per_plugin;
  for (const auto& [name, grants] : table.granted) {
    // Stops the test on a malformed name, because the cut below counts on both the prefix and the
    // bar.
    ASSERT_TRUE(name.starts_with("plugin:") && name.find('|') != std::string::npos) << name;
    // The prefix is 7 characters long. In plugin:http|fetch the bar is at 11, so 11 - 7 = 4
    // characters are taken: http.
    ++per_plugin[name.substr(7, name.find('|') - 7)];
    ASSERT_EQ(grants.size(), 1u) << name;
    EXPECT_EQ(grants[0].origin, OriginKind::local) << name;
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"}) << name;
    EXPECT_TRUE(grants[0].webviews.empty()) << name;
    // The http operations carry a scope id and the others must have none.
    EXPECT_EQ(grants[0].scope_id.has_value(), name.starts_with("plugin:http|")) << name;
  }
  // These counts add up to the 104 above. A new operation has to change both numbers, and the
  // plugin it belongs to shows here.
  const std::map<std::string, int> expected{
      {"app", 7},     {"event", 4},   {"image", 5},  {"menu", 22}, {"path", 8},  {"resources", 1}, {"tray", 12},
      {"webview", 4}, {"window", 28}, {"dialog", 3}, {"http", 5},  {"shell", 1}, {"updater", 4}};
  EXPECT_EQ(per_plugin, expected);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.global_scopes.empty());
  EXPECT_FALSE(table.own_permission_list);
}

TEST(PermissionTable, HttpOperationsNameFiveScopeRecordsInTheirOrder) {
  // The address ends in a slash here and not in the other tests. The pattern expected below still
  // has a single slash before its wildcard.
  const PermissionTable table = main_window_permissions("https://api.bukira.id/");

  ASSERT_EQ(table.scopes.size(), 5u);
  // The ids follow the order of the operations and start at 1, so fetch_send has 3, the id that a
  // later test looks up.
  const std::vector<std::pair<std::string, uint64_t>> order{{"plugin:http|fetch", 1},
                                                            {"plugin:http|fetch_cancel", 2},
                                                            {"plugin:http|fetch_send", 3},
                                                            {"plugin:http|fetch_read_body", 4},
                                                            {"plugin:http|fetch_cancel_body", 5}};
  for (const auto& [name, id] : order) EXPECT_EQ(table.granted.at(name)[0].scope_id, id) << name;
  for (const auto& [id, scope] : table.scopes) {
    ASSERT_EQ(scope.allow.size(), 1u);
    EXPECT_EQ(scope.allow[0], (command::Json{{"url", "https://api.bukira.id/**"}}));
    EXPECT_TRUE(scope.deny.empty());
  }
}

TEST(PermissionTable, WithoutCloudServiceTheHttpScopesAllowNothing) {
  const PermissionTable table = main_window_permissions("");
  // The five records are still there without an address. Their empty allow lists are what shuts
  // the requests out.
  ASSERT_EQ(table.scopes.size(), 5u);
  for (const auto& [id, scope] : table.scopes) EXPECT_TRUE(scope.allow.empty());
}

TEST(PermissionTable, DecidesByNameOriginFrameAndWindowLabel) {
  const PermissionTable table = main_window_permissions("https://api.bukira.id");
  struct Case {
    std::string operation;
    CallerInfo caller;
    bool admitted;
  };
  // Names are compared whole and by case: Open and a name with a trailing space are refused
  // although open is granted. The label main2 shows that a label merely starting with main is not
  // enough.
  const std::vector<Case> cases{
      {"plugin:shell|open", kMainPage, true},
      {"plugin:updater|check", kMainPage, true},
      {"plugin:updater|download_and_install", kMainPage, true},
      {"plugin:dialog|open", kMainPage, true},
      {"plugin:dialog|save", kMainPage, true},
      {"plugin:dialog|message", kMainPage, true},
      {"plugin:window|internal_toggle_maximize", kMainPage, true},
      {"plugin:webview|internal_toggle_devtools", kMainPage, true},
      {"plugin:resources|close", kMainPage, true},
      {"plugin:app|version", kMainPage, true},
      {"plugin:app|tauri_version", kMainPage, false},  // nothing provides or calls it
      {"plugin:shell|execute", kMainPage, false},
      {"plugin:shell|spawn", kMainPage, false},
      {"plugin:window|set_title", kMainPage, false},
      {"plugin:window|close", kMainPage, false},
      {"plugin:window|toggle_maximize", kMainPage, false},
      {"plugin:webview|create_webview", kMainPage, false},
      {"plugin:process|restart", kMainPage, false},
      {"plugin:process|exit", kMainPage, false},
      {"plugin:log|log", kMainPage, false},
      {"plugin:fs|read_file", kMainPage, false},
      {"plugin:shell|Open", kMainPage, false},
      {"plugin:shell|open ", kMainPage, false},
      {"plugin:shell|open", CallerInfo{false, true, "main"}, false},
      {"plugin:shell|open", CallerInfo{true, true, "settings"}, false},
      {"plugin:shell|open", CallerInfo{true, true, "main2"}, false},
      {"plugin:shell|open", CallerInfo{true, false, "main"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide(table, c.caller, c.operation).admitted, c.admitted)
        << c.operation << " from " << c.caller.window_label << " local=" << c.caller.local_origin;
  }
}

TEST(PermissionTable, DeniedTableWinsOverAGrant) {
  PermissionTable table = main_window_permissions("https://api.bukira.id");
  // The very grant that admits the call is copied to the denied side, so both tables match and the
  // refusal can only come from their order of precedence.
  table.denied["plugin:shell|open"].push_back(table.granted.at("plugin:shell|open")[0]);
  EXPECT_FALSE(decide(table, kMainPage, "plugin:shell|open").admitted);
}

TEST(PermissionTable, AdmittedHttpCallCarriesItsScopeRecord) {
  const PermissionTable table = main_window_permissions("https://api.bukira.id");
  auto decision = decide(table, kMainPage, "plugin:http|fetch_send");
  ASSERT_TRUE(decision.admitted);
  ASSERT_EQ(decision.scopes.size(), 1u);
  // Compares addresses, not contents: the decision points into the table, so the table must
  // outlive it and its scopes must stay where they are.
  EXPECT_EQ(decision.scopes[0], &table.scopes.at(3));
  // An admitted operation with no scope id comes back with an empty list.
  EXPECT_TRUE(decide(table, kMainPage, "plugin:shell|open").scopes.empty());
}

TEST(PermissionTable, RefusalNamesTheFullOperation) {
  EXPECT_EQ(not_allowed_by_acl("plugin:shell|execute"), "Command plugin:shell|execute not allowed by ACL");
}

TEST(GlobMatch, MatchesLabelsWithWildcards) {
  // A pattern has to cover the whole text. The star may stand for nothing at all, whereas the
  // question mark needs exactly one character, so m?in fits main but not min.
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_FALSE(glob_match("main", "mai"));
  EXPECT_TRUE(glob_match("main*", "main-2"));
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_TRUE(glob_match("m?in", "main"));
  EXPECT_FALSE(glob_match("m?in", "min"));
  EXPECT_TRUE(glob_match("*-window-*", "a-window-b"));
}

}  // namespace
}  // namespace bukira::shell
