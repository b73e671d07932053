/*
 * Checks that parse_semver accepts only complete version texts and prints them back without a
 * leading `v`, and that compare orders them by precedence.
 */
#include "shell/plugins/semver.h"

#include <gtest/gtest.h>

namespace bukira::shell {
namespace {

TEST(SemVer, ParsesReleasesPreReleasesAndBuilds) {
  auto v = parse_semver("0.2.9");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 0u);
  EXPECT_EQ(v->minor, 2u);
  EXPECT_EQ(v->patch, 9u);
  EXPECT_TRUE(v->pre_release.empty());
  EXPECT_EQ(parse_semver("v1.2.3")->to_string(), "1.2.3");
  EXPECT_EQ(parse_semver("1.0.0-rc.1+build.5")->to_string(), "1.0.0-rc.1+build.5");
  // Leading zeros are refused in the numbers and in a numeric pre-release part (`1.2.3-01`). The
  // last text has twenty nines, more than 64 bits can hold, and must fail instead of wrapping
  // round.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1.2.3-a..b",
                          "a.b.c", " 1.2.3", "1.2.3 ", "-1.2.3", "1.2.3-ü", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
}

TEST(SemVer, OrdersByPrecedence) {
  // Each version is lower than the next.
  const std::vector<std::string> ascending{
      "0.2.8",      "0.2.9",        "0.2.10",        "0.3.0-alpha", "0.3.0-alpha.1", "0.3.0-alpha.beta",
      "0.3.0-beta", "0.3.0-beta.2", "0.3.0-beta.11", "0.3.0-rc.1",  "0.3.0",         "1.0.0",
      "10.0.0"};
  // Neighbours are compared both ways. Numeric parts count as numbers, so beta.2 comes before
  // beta.11.
  for (size_t i = 0; i + 1 < ascending.size(); ++i) {
    auto lower = parse_semver(ascending[i]);
    auto higher = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i];
    EXPECT_EQ(compare(*lower, *higher), std::strong_ordering::less) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_EQ(compare(*higher, *lower), std::strong_ordering::greater) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build text after `+` has no say in the order.
  EXPECT_EQ(compare(*parse_semver("0.2.9+a"), *parse_semver("0.2.9+b")), std::strong_ordering::equal);
  EXPECT_EQ(compare(*parse_semver("v0.2.9"), *parse_semver("0.2.9")), std::strong_ordering::equal);
}

}  // namespace
}  // namespace bukira::shell
