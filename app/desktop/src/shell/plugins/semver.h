#pragma once
// Semantic versions (MAJOR.MINOR.PATCH[-PRE][+BUILD]) and their precedence.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bukira::shell {

struct SemVer {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::string build;                     // ignored by precedence

  std::string to_string() const;
};

// Parses a version; a leading "v" is allowed. Numbers without leading zeros,
// identifiers of [0-9A-Za-z-]; nullopt for anything else.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: numbers first; a pre-release is lower than its release;
// pre-release identifiers numeric-before-alphanumeric, shorter list lower.
std::strong_ordering compare(const SemVer& a, const SemVer& b);

}  // namespace bukira::shell
