#include "shell/plugins/url_scope.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace bukira::shell {

namespace {

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string port;
  std::string path;
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The address as libcurl reads it. libcurl writes a numeric host in dotted
// form before it decodes the host's percent escapes, so "https://0177%2e1"
// and the address it gives back ("https://0177.1/") name one machine in two
// ways. The address given back is read again until it no longer changes, so
// a text and every address made from it read alike.
std::optional<Url> read_url(std::string text) {
  constexpr int kReadings = 4;
  for (int reading = 0; reading < kReadings; ++reading) {
    Url url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto again = part(url.get(), CURLUPART_URL);
    if (!again) return std::nullopt;
    if (*again == text) return url;
    text = std::move(*again);
  }
  return std::nullopt;
}

std::optional<UrlParts> split_url(std::string_view text) {
  // A NUL would end the text early for libcurl and hide what follows it.
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  auto url = read_url(std::string(text));
  if (!url) return std::nullopt;
  UrlParts parts;
  auto scheme = part(url->get(), CURLUPART_SCHEME);
  auto host = part(url->get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  parts.scheme = lower(*scheme);
  parts.host = lower(*host);
  parts.port = part(url->get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
  parts.path = part(url->get(), CURLUPART_PATH).value_or("/");
  if (parts.path.empty()) parts.path = "/";
  return parts;
}

// "**" matches any run of characters, "*" any run without "/", "?" one character but "/".
bool path_glob(std::string_view pattern, std::string_view path) {
  if (pattern.empty()) return path.empty();
  if (pattern.starts_with("**")) {
    for (size_t i = 0; i <= path.size(); ++i) {
      if (path_glob(pattern.substr(2), path.substr(i))) return true;
    }
    return false;
  }
  if (pattern.front() == '*') {
    for (size_t i = 0; i <= path.size(); ++i) {
      if (path_glob(pattern.substr(1), path.substr(i))) return true;
      if (i < path.size() && path[i] == '/') break;
    }
    return false;
  }
  if (path.empty()) return false;
  if (pattern.front() == '?' ? path.front() != '/' : pattern.front() == path.front())
    return path_glob(pattern.substr(1), path.substr(1));
  return false;
}

bool entry_matches(const command::Json& entry, std::string_view url) {
  if (!entry.is_object()) return false;
  auto it = entry.find("url");
  return it != entry.end() && it->is_string() && url_matches_pattern(it->get<std::string>(), url);
}

}  // namespace

std::optional<std::string> https_scope_pattern(std::string_view cloud_url) {
  auto parts = split_url(cloud_url);
  if (!parts) return std::nullopt;
  std::string authority = parts->host;
  const bool default_port = parts->port.empty() || (parts->scheme == "https" && parts->port == "443") ||
                            (parts->scheme == "http" && parts->port == "80");
  if (!default_port) authority += ":" + parts->port;
  return "https://" + authority + "/**";
}

bool url_matches_pattern(std::string_view pattern, std::string_view url) {
  auto want = split_url(pattern);
  auto have = split_url(url);
  if (!want || !have) return false;
  return want->scheme == have->scheme && want->host == have->host && want->port == have->port &&
         path_glob(want->path, have->path);
}

bool url_in_scope(const std::vector<const ScopeRecord*>& scopes, std::string_view url) {
  bool allowed = false;
  for (const ScopeRecord* scope : scopes) {
    for (const auto& entry : scope->deny) {
      if (entry_matches(entry, url)) return false;
    }
    for (const auto& entry : scope->allow) {
      if (entry_matches(entry, url)) allowed = true;
    }
  }
  return allowed;
}

std::string url_not_allowed(std::string_view url) {
  return "url not allowed on the configured scope: " + std::string(url);
}

bool is_loopback_url(std::string_view url) {
  auto parts = split_url(url);
  if (!parts) return false;
  const std::string& host = parts->host;
  if (host == "localhost" || host == "[::1]") return true;
  // An IPv4 literal in 127.0.0.0/8, not a name that merely begins with "127.".
  const bool ipv4_literal =
      std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
  return ipv4_literal && host.starts_with("127.");
}

}  // namespace bukira::shell
