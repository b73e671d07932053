// The version reader of the updater over arbitrary texts, one version a line
// (up to three). A version read writes back as its text, and precedence is a
// total order: the updater installs only what is strictly newer.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/plugins/semver.h"

namespace {

using bukira::shell::compare;
using bukira::shell::parse_semver;
using bukira::shell::SemVer;

std::strong_ordering reversed(std::strong_ordering order) {
  return order == std::strong_ordering::less      ? std::strong_ordering::greater
         : order == std::strong_ordering::greater ? std::strong_ordering::less
                                                  : order;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<SemVer> versions;
  for (int line = 0; line < 3 && !input.empty(); ++line) {
    const size_t end = input.find('\n');
    std::string_view text = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

    const auto version = parse_semver(text);
    if (!version) continue;
    if (text.starts_with('v')) text.remove_prefix(1);
    const std::string written = version->to_string();
    if (written != text) __builtin_trap();
    const auto again = parse_semver(written);
    if (!again || compare(*again, *version) != 0 || again->build != version->build) __builtin_trap();
    versions.push_back(*version);
  }

  for (const auto& a : versions) {
    if (compare(a, a) != 0) __builtin_trap();
    for (const auto& b : versions) {
      const auto ab = compare(a, b);
      if (ab != reversed(compare(b, a))) __builtin_trap();
      for (const auto& c : versions) {
        if (ab <= 0 && compare(b, c) <= 0 && compare(a, c) > 0) __builtin_trap();
      }
    }
  }
  return 0;
}
