#pragma once
// The updater: asks the feed for a newer version, downloads its package,
// verifies the minisign signature and replaces the running executable.
// Window-free; the network steps block, so they run on a worker thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "command/json.h"
#include "core/result.h"
#include "net/http.h"

namespace bukira::shell {

struct UpdaterSettings {
  // The feed address with its placeholders {{target}}, {{current_version}},
  // {{arch}} and {{bundle_type}}; empty: no feed.
  std::string endpoint;
  // The minisign public key setting; empty or malformed: every package is refused.
  std::string pubkey;
  std::string current_version;
  std::string target;       // "linux-x86_64"
  std::string arch;         // "x86_64"
  std::string bundle_type;  // how this build is delivered: the bare executable
  // The file that an installation replaces; empty: the running executable.
  std::filesystem::path install_target;
};

// The settings of this build for `endpoint` and `pubkey`.
UpdaterSettings updater_settings(std::string endpoint, std::string pubkey);

struct UpdateInfo {
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string url;
  std::string signature;
};

// The feed address with every placeholder replaced, plain and percent-encoded.
std::string feed_url(const UpdaterSettings& settings);

// Reads a feed answer (status already 200..299): nullopt when the offered
// version is not strictly newer than the running one; fails when the answer is
// not a feed object or names no package and signature for this target.
Result<std::optional<UpdateInfo>> read_feed_answer(std::string_view body, const UpdaterSettings& settings);

// Asks the feed: nullopt for 204 or a version that is not newer. Fails
// without asking when no feed or no usable public key is configured.
Result<std::optional<UpdateInfo>> check_for_update(const UpdaterSettings& settings);

// Downloads the package and returns it once its signature verifies against
// the configured key.
Result<std::string> download_verified_package(const UpdateInfo& update, const UpdaterSettings& settings);

// Replaces `target` with the package atomically: a temporary file in the same
// folder, flushed to disk, mode 0755, renamed over the target. The package must
// be an executable (ELF) file. Leaves `target` untouched on every failure.
Result<void> install_package(std::string_view package, const std::filesystem::path& target);

// The running executable's file.
Result<std::filesystem::path> running_executable();

// The page's view of an update: {version, currentVersion, notes, date, available: true}.
command::Json update_to_json(const UpdateInfo& update);

}  // namespace bukira::shell
