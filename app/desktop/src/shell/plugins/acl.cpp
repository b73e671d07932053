/*
 * Holds the list of plug-in operations that the main window's page may call and decides each call
 * against it. main_window_permissions turns two fixed name lists into grants, and gives the HTTP
 * names scope records built from the cloud address. decide goes through the refusals first, then
 * the grants, and returns the admission together with the scopes of the grants that matched. It
 * does not compare the call's arguments with those scopes; that is left to its caller. Nothing
 * here keeps state between calls, so the result depends on the table and the caller alone.
 */
#include "shell/plugins/acl.h"

#include <array>

#include "shell/plugins/url_scope.h"

namespace bukira::shell {

namespace {

// The default permission sets of the core plug-ins and of the dialog, shell
// and updater plug-ins, as the page calls them.
constexpr std::array<std::string_view, 99> kUnscopedOperations{
    // application information
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|version",
    "plugin:app|supports_multiple_windows",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    // events
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // images
    "plugin:image|new",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|rgba",
    "plugin:image|size",
    // menus
    "plugin:menu|new",
    "plugin:menu|create_default",
    "plugin:menu|append",
    "plugin:menu|prepend",
    "plugin:menu|insert",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|items",
    "plugin:menu|get",
    "plugin:menu|popup",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|text",
    "plugin:menu|set_text",
    "plugin:menu|is_enabled",
    "plugin:menu|set_enabled",
    "plugin:menu|is_checked",
    "plugin:menu|set_checked",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_icon",
    // paths
    "plugin:path|resolve_directory",
    "plugin:path|resolve",
    "plugin:path|normalize",
    "plugin:path|join",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|basename",
    "plugin:path|is_absolute",
    // resources
    "plugin:resources|close",
    // tray
    "plugin:tray|new",
    "plugin:tray|get_by_id",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // web view
    "plugin:webview|get_all_webviews",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:webview|internal_toggle_devtools",
    // window: the read-only queries and the internal maximise switch of the drag-region script
    "plugin:window|title",
    "plugin:window|theme",
    "plugin:window|inner_position",
    "plugin:window|outer_position",
    "plugin:window|inner_size",
    "plugin:window|outer_size",
    "plugin:window|scale_factor",
    "plugin:window|current_monitor",
    "plugin:window|primary_monitor",
    "plugin:window|available_monitors",
    "plugin:window|monitor_from_point",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|activity_name",
    "plugin:window|scene_identifier",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|internal_toggle_maximize",
    // dialog: the message box (with its question forms), open and save
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    // shell
    "plugin:shell|open",
    // updater
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|install",
    "plugin:updater|download_and_install",
};

// The HTTP plug-in's default set, each with its own scope record, ids in this order.
constexpr std::array<std::string_view, 5> kHttpOperations{"plugin:http|fetch", "plugin:http|fetch_cancel",
                                                          "plugin:http|fetch_send", "plugin:http|fetch_read_body",
                                                          "plugin:http|fetch_cancel_body"};

// The values follow the field order of Grant: origin, remote pattern, windows, web views, scope.
// Windows and web views have the same type, so swapping them would still compile. The web-view
// list is empty, which leaves the window's label to decide, and "main" has no wildcard, so it
// matches that label alone.
Grant main_window_grant(std::optional<uint64_t> scope_id = std::nullopt) {
  return Grant{OriginKind::local, {}, {"main"}, {}, scope_id};
}

// An empty list matches nothing, not everything; decide relies on this for grants that name no web
// views.
bool any_glob_matches(const std::vector<std::string>& patterns, std::string_view text) {
  for (const auto& pattern : patterns) {
    if (glob_match(pattern, text)) return true;
  }
  return false;
}

}  // namespace

PermissionTable main_window_permissions(std::string_view cloud_url) {
  PermissionTable table;
  for (auto name : kUnscopedOperations) table.granted[std::string(name)].push_back(main_window_grant());

  // Without a pattern for the cloud address the allow list stays empty. The HTTP operations are
  // still granted then, but their scope names no address.
  ScopeRecord http_scope;
  if (auto pattern = https_scope_pattern(cloud_url)) http_scope.allow.push_back(command::Json{{"url", *pattern}});
  // The ids run from 1 to 5 in the order of kHttpOperations. A grant and its record are joined by
  // the id alone, so both must be entered under the same one before it is raised.
  uint64_t id = 1;
  for (auto name : kHttpOperations) {
    table.scopes[id] = http_scope;
    table.granted[std::string(name)].push_back(main_window_grant(id));
    ++id;
  }
  return table;
}

// The scopes in the decision are pointers into `table`, not copies, so the table has to outlive
// the decision and keep those records.
AclDecision decide(const PermissionTable& table, const CallerInfo& caller, std::string_view operation) {
  AclDecision decision;
  // The denied table goes by name alone: the origin and windows of its grants are not looked at,
  // and a name in both tables is refused.
  if (table.denied.contains(operation)) return decision;
  // The bridge takes calls from the window's main frame only.
  if (!caller.main_frame) return decision;
  auto entry = table.granted.find(operation);
  if (entry == table.granted.end()) return decision;
  // The loop does not stop at the first match, because each matching grant may add a scope of its
  // own.
  for (const auto& grant : entry->second) {
    // Remote grants would match the page's address; the main window has none,
    // and a page of another origin is refused.
    if (grant.origin != OriginKind::local || !caller.local_origin) continue;
    // No web-view labels are set apart from the window's, so the window's label decides.
    if (!any_glob_matches(grant.webviews, caller.window_label) && !any_glob_matches(grant.windows, caller.window_label))
      continue;
    decision.admitted = true;
    if (grant.scope_id) {
      if (auto scope = table.scopes.find(*grant.scope_id); scope != table.scopes.end())
        decision.scopes.push_back(&scope->second);
    }
  }
  return decision;
}

std::string not_allowed_by_acl(std::string_view operation) {
  return "Command " + std::string(operation) + " not allowed by ACL";
}

// Walks both strings once and goes back only to the latest '*'. For "ma*n" and "main", "ma"
// matches, the star is noted at 2 and first takes nothing, 'i' is not 'n', so the star takes the
// 'i', and 'n' then matches 'n' at the end of both.
bool glob_match(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star starts out with no characters; `resume` marks where the text after it begins.
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the star takes one character more and the rest of the pattern is tried again
      // from there.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match the empty rest, but any other character left over fails: "main?" does
  // not match "main".
  return p == pattern.size();
}

}  // namespace bukira::shell
