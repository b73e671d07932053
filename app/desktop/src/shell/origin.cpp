/*
 * Judges addresses by their text alone: which are the application's own, what a navigation may do
 * and where the page may connect. The checks build on scheme_of and is_app_url, and a blob:
 * address is judged by cutting off its scheme and passing the rest to is_app_url. No function
 * keeps state.
 */
#include "shell/origin.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace bukira::shell {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The scheme of an address, or "" when it has none.
std::string_view scheme_of(std::string_view url) {
  // The character test also rejects a colon that comes later in a path: "/a:b" has no scheme,
  // because "/" is not allowed in one.
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view scheme = url.substr(0, colon);
  const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
  return valid ? scheme : std::string_view();
}

}  // namespace

bool is_app_url(std::string_view url) {
  if (!iequals(scheme_of(url), kAppScheme)) return false;
  // The scheme matched, so its colon is there and the cut stays within the text.
  std::string_view rest = url.substr(kAppScheme.size() + 1);
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  // The authority is compared whole: "localhost?x" yields "localhost" and passes, while
  // "localhost:80/" yields "localhost:80" and fails.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return iequals(authority, kAppHost);
}

bool is_own_download(std::string_view url) {
  if (is_app_url(url)) return true;
  const std::string_view scheme = scheme_of(url);
  return iequals(scheme, "blob") && is_app_url(url.substr(scheme.size() + 1));
}

NavigationVerdict decide_navigation(std::string_view url, Initiator initiator) {
  if (is_app_url(url)) return NavigationVerdict::allow;
  // An exact comparison: "about:blank#a" does not match and ends at the refusal below.
  if (url == "about:blank" || url == "about:srcdoc") return NavigationVerdict::allow;
  const std::string_view scheme = scheme_of(url);
  if (iequals(scheme, "blob")) {
    return is_app_url(url.substr(scheme.size() + 1)) ? NavigationVerdict::allow : NavigationVerdict::refuse;
  }
  // The same outside address is refused when a script started the navigation.
  if ((iequals(scheme, "http") || iequals(scheme, "https")) && initiator == Initiator::user)
    return NavigationVerdict::open_outside;
  return NavigationVerdict::refuse;
}

std::string content_security_policy(std::string_view cloud_url) {
  const std::string self = std::string(kAppScheme) + "://" + std::string(kAppHost);
  std::string connect = "'self' " + self;
  // Only the cloud service's origin (scheme, host and port): the policy names
  // no paths, and text that could end the directive never reaches it.
  const std::string_view scheme = scheme_of(cloud_url);
  // With an empty address or another scheme, connections stay limited to the application itself.
  if (iequals(scheme, "http") || iequals(scheme, "https")) {
    std::string_view rest = cloud_url.substr(scheme.size() + 1);
    if (rest.substr(0, 2) == "//") {
      rest.remove_prefix(2);
      const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
      // Space and ";" are outside the accepted characters, as they would end a source or the
      // directive. An authority with such a character is left out whole, not trimmed. From
      // "h:8443/api" only "h:8443" reaches the policy.
      const bool plain = !authority.empty() && authority.find('@') == std::string_view::npos &&
                         std::all_of(authority.begin(), authority.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
                                  c == '[' || c == ']';
                         });
      if (plain) connect += " " + std::string(scheme) + "://" + std::string(authority);
    }
  }
  return "default-src 'self' " + self + "; script-src 'self' " + self + "; style-src 'self' " + self +
         " 'unsafe-inline'; font-src 'self' " + self + "; img-src 'self' " + self + " data: blob:; connect-src " +
         connect + "; object-src 'none'; base-uri 'none'; form-action 'none'";
}

}  // namespace bukira::shell
