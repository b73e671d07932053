#pragma once
// Addresses against scope patterns such as "https://api.example.com/**":
// scheme, host and port must be equal; the path is a glob in which "**"
// matches anything and "*" anything but "/". Query and fragment are not
// looked at. Window-free.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugins/acl.h"

namespace bukira::shell {

// "https://<host>[:<port>]/**" for a cloud base address; nullopt when the
// address is empty or has no host.
std::optional<std::string> https_scope_pattern(std::string_view cloud_url);

// Whether `url` matches one pattern.
bool url_matches_pattern(std::string_view pattern, std::string_view url);

// Whether `url` matches the `url` of an allow entry in one of the records and
// of no deny entry in any of them.
bool url_in_scope(const std::vector<const ScopeRecord*>& scopes, std::string_view url);

// "url not allowed on the configured scope: {}".
std::string url_not_allowed(std::string_view url);

// True for the loopback hosts "localhost", 127.0.0.0/8 and [::1] of an address.
bool is_loopback_url(std::string_view url);

}  // namespace bukira::shell
