// The updater's feed reader over arbitrary answers. An answer it reads offers
// a package only for a strictly newer version, written as a version, with an
// address and a signature; whether an answer is readable does not depend on
// the running version. The input read as a signature's trusted comment names
// at most one version for a target and one target for a version.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/plugins/semver.h"
#include "shell/plugins/updater.h"

namespace {

using namespace bukira::shell;

UpdaterSettings settings_at(const char* version) {
  UpdaterSettings settings = updater_settings("https://updates.example/{{target}}", "");
  settings.current_version = version;
  return settings;
}

// Versions whose texts hold one another, and the targets of the builds.
constexpr std::string_view kVersions[] = {"9.9.9", "1.0.0-9.9.9", "1.0.0", "1.0.0-9", "9.9.9+1.0.0", "0.9.9.9"};
constexpr std::string_view kTargets[] = {"linux-x86_64", "linux-aarch64", "linux-i686", "linux-armv7"};

void read_as_trusted_comment(std::string_view comment) {
  for (auto target : kTargets) {
    int named = 0;
    for (auto version : kVersions) {
      if (!signed_for(comment, version, target)) continue;
      ++named;
      if (comment.find("file:" + package_file_name(version, target)) == std::string_view::npos) __builtin_trap();
    }
    if (named > 1) __builtin_trap();
  }
  for (auto version : kVersions) {
    int named = 0;
    for (auto target : kTargets) named += signed_for(comment, version, target);
    if (named > 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  read_as_trusted_comment(body);
  static const UpdaterSettings running = settings_at("1.2.3");
  // The lowest version there is: every other version is newer.
  static const UpdaterSettings oldest = settings_at("0.0.0-0");

  const auto read = read_feed_answer(body, running);
  const auto from_oldest = read_feed_answer(body, oldest);
  if (read.ok() != from_oldest.ok()) __builtin_trap();
  if (!read) {
    if (read.error().message.empty() || from_oldest.error().message != read.error().message) __builtin_trap();
    return 0;
  }
  if (!*from_oldest) {
    // Only the oldest version itself is not newer than the oldest.
    if (*read) __builtin_trap();
    return 0;
  }
  const UpdateInfo& offered = **from_oldest;
  const auto version = parse_semver(offered.version);
  if (!version || version->to_string() != offered.version) __builtin_trap();
  if (offered.url.empty() || offered.signature.empty()) __builtin_trap();
  const bool newer = compare(*version, *parse_semver(running.current_version)) > 0;
  if (read->has_value() != newer) __builtin_trap();
  if (*read && ((*read)->version != offered.version || (*read)->url != offered.url ||
                (*read)->signature != offered.signature || (*read)->current_version != "1.2.3"))
    __builtin_trap();
  update_to_json(offered);
  return 0;
}
