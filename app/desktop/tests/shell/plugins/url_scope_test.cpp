/*
 * Pins how a configured cloud address becomes a URL pattern and how requested URLs are judged
 * against scope records. The pattern keeps scheme, host and port and opens up the path; a URL then
 * passes only if an allow entry matches it and no deny entry does. The remaining tests cover the
 * two wildcards, the refusal text, the loopback check and hosts written as escaped numbers.
 */
#include "shell/plugins/url_scope.h"

#include <gtest/gtest.h>

namespace bukira::shell {
namespace {

TEST(UrlScope, PatternIsTheCloudHostOverHttpsWithAnyPath) {
  EXPECT_EQ(https_scope_pattern("https://api.bukira.id"), "https://api.bukira.id/**");
  EXPECT_EQ(https_scope_pattern("https://API.Bukira.id/v1/"), "https://api.bukira.id/**");
  EXPECT_EQ(https_scope_pattern("https://api.bukira.id:8443"), "https://api.bukira.id:8443/**");
  // 443 is the default port of HTTPS and disappears, while 8443 above must stay, since it names
  // another origin.
  EXPECT_EQ(https_scope_pattern("https://api.bukira.id:443"), "https://api.bukira.id/**");
  EXPECT_EQ(https_scope_pattern(""), std::nullopt);
  EXPECT_EQ(https_scope_pattern("not a url"), std::nullopt);
}

TEST(UrlScope, AdmitsEveryPathOnTheCloudHostOverHttpsOnly) {
  const ScopeRecord scope{{command::Json{{"url", "https://api.bukira.id/**"}}}, {}};
  const std::vector<const ScopeRecord*> scopes{&scope};
  struct Case {
    std::string url;
    bool allowed;
  };
  // Several refused rows hold the right host name where a prefix or substring test would find it:
  // at the start of a longer host, in the path, or before an @, where it is only user information.
  // The last row gives its length, 28, because a plain C string would end at the NUL after 22
  // characters and equal the allowed first row.
  const std::vector<Case> cases{
      {"https://api.bukira.id/", true},
      {"https://api.bukira.id", true},
      {"https://api.bukira.id/org/me", true},
      {"https://api.bukira.id/sync/pull?since=1970", true},
      {"https://API.BUKIRA.ID/a/b/c#x", true},
      {"https://api.bukira.id:443/x", true},
      {"http://api.bukira.id/org/me", false},
      {"https://api.bukira.id:8443/org/me", false},
      {"https://evil.example/org/me", false},
      {"https://api.bukira.id.evil.example/", false},
      {"https://evil.example/api.bukira.id/", false},
      {"https://api.bukira.id@evil.example/", false},
      {"ftp://api.bukira.id/", false},
      {"api.bukira.id/org/me", false},
      {"", false},
      {std::string("https://api.bukira.id/\0@evil", 28), false},
  };
  for (const auto& c : cases) EXPECT_EQ(url_in_scope(scopes, c.url), c.allowed) << c.url;
}

TEST(UrlScope, DenyEntriesWinAndNoScopeAllowsNothing) {
  const ScopeRecord scope{{command::Json{{"url", "https://api.bukira.id/**"}}},
                          {command::Json{{"url", "https://api.bukira.id/admin/**"}}}};
  EXPECT_TRUE(url_in_scope({&scope}, "https://api.bukira.id/org/me"));
  EXPECT_FALSE(url_in_scope({&scope}, "https://api.bukira.id/admin/users"));
  EXPECT_FALSE(url_in_scope({}, "https://api.bukira.id/org/me"));
  const ScopeRecord empty;
  EXPECT_FALSE(url_in_scope({&empty}, "https://api.bukira.id/org/me"));
}

TEST(UrlScope, SingleStarStopsAtASlash) {
  EXPECT_TRUE(url_matches_pattern("https://h.example/files/*", "https://h.example/files/a.txt"));
  EXPECT_FALSE(url_matches_pattern("https://h.example/files/*", "https://h.example/files/a/b.txt"));
  EXPECT_TRUE(url_matches_pattern("https://h.example/files/**", "https://h.example/files/a/b.txt"));
}

TEST(UrlScope, RefusalTextNamesTheAddress) {
  EXPECT_EQ(url_not_allowed("http://x/"), "url not allowed on the configured scope: http://x/");
}

TEST(UrlScope, LoopbackMeansThisMachineOnly) {
  EXPECT_TRUE(is_loopback_url("http://127.0.0.1:4010/update"));
  EXPECT_TRUE(is_loopback_url("http://localhost/x"));
  EXPECT_TRUE(is_loopback_url("http://[::1]:80/"));
  EXPECT_FALSE(is_loopback_url("http://127.0.0.1.evil.example/"));
  // A leading "127." is not enough: this host is a name, not an address.
  EXPECT_FALSE(is_loopback_url("http://127.evil.example/"));
  EXPECT_FALSE(is_loopback_url("http://10.0.0.1/"));
}

// libcurl dots a numeric host before it decodes the host's escapes: an
// escaped number reads as a name the first time and as an address the next.
TEST(UrlScope, AnEscapedNumericHostReadsAsTheAddressItNames) {
  const std::string escaped = "https://00000167165%310/apme";  // 0000016716510 in octal
  const auto own = https_scope_pattern(escaped);
  ASSERT_EQ(own, "https://0.59.157.72/**");
  EXPECT_EQ(https_scope_pattern(*own), own);
  EXPECT_TRUE(url_matches_pattern(*own, escaped));
  EXPECT_TRUE(url_matches_pattern(escaped, escaped));
  // %2e is a dot, so the host is 0177.1: octal 0177 is 127, and the short form stands for
  // 127.0.0.1. Octal 0176 on the next line is 126, outside the loopback range.
  EXPECT_TRUE(is_loopback_url("http://0177%2e1/x"));
  EXPECT_FALSE(is_loopback_url("http://0176%2e1/x"));
}

}  // namespace
}  // namespace bukira::shell
