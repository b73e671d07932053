/*
 * Fixes which addresses count as the application's own and what follows from that for navigation,
 * downloads and the content security policy. Each of the first three tests is a table of addresses
 * with the expected answer, where the refused ones differ from an accepted one in a single part
 * such as host, port or user.
 */
#include "shell/origin.h"

#include <gtest/gtest.h>

#include <string>

namespace bukira::shell {
namespace {

TEST(AppOrigin, OnlyTheSchemeAndHostOfTheApplication) {
  struct Case {
    const char* url;
    bool own;
  };
  // Scheme and host are compared whole and without regard to case: "localhost.evil.example" begins
  // with the right host and is still refused. A port, a user name or a missing "//" makes it a
  // different address.
  const Case cases[] = {
      {"bukira://localhost/", true},
      {"bukira://localhost/index.html?x=1#top", true},
      {"bukira://localhost", true},
      {"BUKIRA://LOCALHOST/", true},
      {"bukira://localhost:8080/", false},
      {"bukira://user@localhost/", false},
      {"bukira://localhost.evil.example/", false},
      {"bukira://evil.example/", false},
      {"bukira:localhost/", false},
      {"http://localhost/", false},
      {"blob:bukira://localhost/1234", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_app_url(c.url), c.own) << c.url;
}

TEST(Navigation, KeepsTheApplicationInTheWindow) {
  using enum NavigationVerdict;
  struct Case {
    const char* url;
    Initiator initiator;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"bukira://localhost/index.html", Initiator::script, allow},
      {"about:blank", Initiator::script, allow},
      {"about:srcdoc", Initiator::script, allow},
      {"blob:bukira://localhost/5f1c", Initiator::user, allow},  // a download the page made
      {"blob:https://evil.example/5f1c", Initiator::user, refuse},
      {"https://bukira.id/", Initiator::user, open_outside},  // a link the user followed
      {"HTTP://example.com/", Initiator::user, open_outside},
      {"https://example.com/", Initiator::script, refuse},  // a script cannot send the user away
      {"http://127.0.0.1:4000/", Initiator::script, refuse},
      {"file:///etc/passwd", Initiator::user, refuse},  // a file dropped on the window
      {"data:text/html,<p>x</p>", Initiator::user, refuse},
      {"javascript:alert(1)", Initiator::user, refuse},
      {"mailto:a@b.c", Initiator::user, refuse},
      {"bukira://other/", Initiator::user, refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(c.url, c.initiator), c.verdict) << c.url;
}

TEST(Downloads, OnlyFilesThePageBuiltItself) {
  struct Case {
    const char* url;
    bool own;
  };
  // Wider than is_app_url in one respect: a blob counts as well, provided the origin behind
  // "blob:" is the application's.
  const Case cases[] = {
      {"blob:bukira://localhost/5f1c-22", true},
      {"bukira://localhost/sample-data/toko-perdagangan.json", true},
      {"blob:https://evil.example/5f1c", false},
      {"blob:bukira://evil.example/5f1c", false},
      {"https://bukira.id/template_produk.xlsx", false},
      {"data:application/octet-stream;base64,AAAA", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_own_download(c.url), c.own) << c.url;
}

TEST(ContentSecurityPolicy, NoPluginsNoBaseAndNoFormSubmission) {
  const std::string policy = content_security_policy("https://api.bukira.id/v1");
  for (const char* directive : {"object-src 'none'", "base-uri 'none'", "form-action 'none'",
                                "connect-src 'self' bukira://localhost https://api.bukira.id"}) {
    // Searching for each directive leaves their order in the policy free, but the connect-src text
    // also fixes the order of the sources it names.
    EXPECT_NE(policy.find(directive), std::string::npos) << directive << "\n" << policy;
  }
}

}  // namespace
}  // namespace bukira::shell
