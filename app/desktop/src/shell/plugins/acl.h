#pragma once
// The main window's permission table: which plug-in operations the page may
// call, checked before any plug-in sees the call. Window-free.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reply/json.h"

namespace bukira::shell {

// Who is calling: whether the page shows the application's own origin, whether
// the call comes from its main frame, and the label of its window.
struct CallerInfo {
  bool local_origin;
  bool main_frame;
  std::string window_label;
};

enum class OriginKind { local, remote };

struct Grant {
  OriginKind origin = OriginKind::local;
  std::string remote_url_pattern;     // for remote grants only
  std::vector<std::string> windows;   // glob patterns matched against the window's label
  std::vector<std::string> webviews;  // glob patterns matched against the web view's label
  std::optional<uint64_t> scope_id;
};

// What a scoped operation may reach: JSON objects such as {"url": "https://host/**"}.
struct ScopeRecord {
  std::vector<command::Json> allow;
  std::vector<command::Json> deny;
};

struct PermissionTable {
  std::map<std::string, std::vector<Grant>, std::less<>> granted;
  std::map<std::string, std::vector<Grant>, std::less<>> denied;
  std::map<uint64_t, ScopeRecord> scopes;
  std::map<std::string, ScopeRecord, std::less<>> global_scopes;
  // Whether the application lists permissions for its own commands; false
  // leaves them unchecked for the application's own page.
  bool own_permission_list = false;
};

// The table of the window "main": the 105 granted operations, each with one
// local grant for "main"; the five HTTP operations carry scope records that
// allow "https://<cloud host>/**" (nothing at all without a cloud address).
PermissionTable main_window_permissions(std::string_view cloud_url);

struct AclDecision {
  bool admitted = false;
  std::vector<const ScopeRecord*> scopes;  // of the admitted grants that name one
};

// Decides a plug-in call ("plugin:<plugin>|<operation>"): refused when the
// denied table names it, when the caller is not the main frame, or when no
// grant matches the caller's origin and window.
AclDecision decide(const PermissionTable& table, const CallerInfo& caller, std::string_view operation);

// "Command {} not allowed by ACL".
std::string not_allowed_by_acl(std::string_view operation);

// Glob matching of labels: '*' any run of characters, '?' one character.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace bukira::shell
