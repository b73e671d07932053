// The URL-scope reader over arbitrary addresses: the input's first line is a
// scope pattern, the rest an address the page asks for. The cloud scope
// admits an address only when libcurl, which makes the request, would connect
// to the cloud host over HTTPS on its port; a scope made from an HTTPS
// address admits that address; a deny entry always wins.
#include <curl/curl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/plugins/url_scope.h"

namespace {

using bukira::command::Json;
using bukira::shell::https_scope_pattern;
using bukira::shell::is_loopback_url;
using bukira::shell::ScopeRecord;
using bukira::shell::url_in_scope;
using bukira::shell::url_matches_pattern;

constexpr std::string_view kCloudHost = "api.cloud.example";

std::optional<std::string> curl_part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

// Where libcurl would send a request for `text`: "scheme host port", or nothing.
std::optional<std::string> destination(std::string_view text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  const std::string copy(text);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = curl_part(url.get(), CURLUPART_SCHEME);
  auto host = curl_part(url.get(), CURLUPART_HOST);
  auto port = curl_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  return lower(*scheme) + " " + lower(*host) + " " + *port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  const std::string_view pattern = input.substr(0, line_end);
  const std::string_view url = line_end == std::string_view::npos ? input : input.substr(line_end + 1);

  // The cloud scope, as the permission table builds it.
  const auto cloud_pattern = https_scope_pattern("https://" + std::string(kCloudHost));
  if (!cloud_pattern) __builtin_trap();
  const ScopeRecord cloud{{Json{{"url", *cloud_pattern}}}, {}};
  if (url_in_scope({&cloud}, url)) {
    // A NUL would end the address early for libcurl: such text is never admitted.
    if (url.find('\0') != std::string_view::npos) __builtin_trap();
    if (destination(url) != "https " + std::string(kCloudHost) + " 443") __builtin_trap();
  }

  // The scope made from an HTTPS address (as cloud addresses are) admits
  // that address and is its own scope.
  if (const auto own = https_scope_pattern(url)) {
    const auto where = destination(url);
    if (where && where->starts_with("https ") && (!url_matches_pattern(*own, url) || https_scope_pattern(*own) != own))
      __builtin_trap();
    // An address without wildcards matches itself.
    if (url.find('*') == std::string_view::npos && !url_matches_pattern(url, url)) __builtin_trap();
  }
  is_loopback_url(url);

  // The patterns are the build's own (a handful of wildcards each); a pattern
  // with many would only measure the glob's backtracking.
  if (std::count(pattern.begin(), pattern.end(), '*') > 4) return 0;
  const bool matches = url_matches_pattern(pattern, url);
  const ScopeRecord allow{{Json{{"url", std::string(pattern)}}}, {}};
  const ScopeRecord deny{{Json{{"url", std::string(pattern)}}}, {Json{{"url", std::string(pattern)}}}};
  if (url_in_scope({&allow}, url) != matches) __builtin_trap();
  if (url_in_scope({&deny}, url) || url_in_scope({&allow, &deny}, url)) __builtin_trap();
  return 0;
}
