#pragma once
// The application's own origin and what the window does with a navigation.
// Window-free, so the rules can be tested alone.

#include <string>
#include <string_view>

namespace bukira::shell {

inline constexpr std::string_view kAppScheme = "bukira";
inline constexpr std::string_view kAppHost = "localhost";
// The address the window opens.
inline constexpr std::string_view kAppStartUrl = "bukira://localhost/";

// True for an address of the application's own origin: scheme "bukira", host
// "localhost", no port and no user part.
bool is_app_url(std::string_view url);

enum class NavigationVerdict {
  allow,         // stays in the window
  open_outside,  // refused here and handed to the desktop's default browser
  refuse,
};

enum class Initiator { user, script };

// The window keeps the application: only its own origin, its own blob:
// addresses and the empty documents about:blank and about:srcdoc load. An
// outside http(s) address that the user followed opens in the default
// browser; every other address is refused.
NavigationVerdict decide_navigation(std::string_view url, Initiator initiator);

// True for a download the application's own page made: a blob: address of
// its origin (a file built in the page) or an address of the origin itself.
bool is_own_download(std::string_view url);

// The Content-Security-Policy every embedded page is served with: scripts,
// styles and fonts only from the application's own scheme (inline styles, as
// React writes them), images from itself, data: and blob:, connections to
// itself and to the origin of `cloud_url` (none when it is empty or not an
// http(s) address); no plug-in objects, no <base> and no form submission
// anywhere; everything else from itself only.
std::string content_security_policy(std::string_view cloud_url);

}  // namespace bukira::shell
