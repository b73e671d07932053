#pragma once
// The updater: asks the feed for a newer version, downloads its package,
// verifies the minisign signature and replaces the running executable.
// Window-free; the network steps block, so they run on a worker thread.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "net/http.h"
#include "reply/json.h"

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
  // A larger package is refused as it arrives, before it is all on disk.
  size_t package_limit = size_t{1} << 30;
  // A package still arriving this long after its request is abandoned. The
  // package is this executable, about 120 MB as built with its debugging
  // information: it arrives in 17 minutes on a line of 1 Mbit/s, and within
  // the hour on one of 300 kbit/s.
  std::chrono::milliseconds package_deadline = std::chrono::hours(1);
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

// A package being written beside the file it is to replace: put in that
// file's place by install(), removed otherwise.
class PackageFile {
 public:
  // A new, empty temporary file in `target`'s folder.
  static Result<PackageFile> beside(const std::filesystem::path& target);

  PackageFile(PackageFile&& other) noexcept;
  PackageFile& operator=(PackageFile&&) = delete;
  ~PackageFile();

  Result<void> write(std::string_view bytes);

  // Replaces the target with the file atomically: it must be an executable
  // (ELF) file; mode 0755, flushed to disk, renamed over the target, the
  // folder flushed. Leaves the target untouched on every failure.
  Result<void> install();

 private:
  PackageFile(std::filesystem::path target, std::filesystem::path path, int fd);

  std::filesystem::path target_;
  std::filesystem::path path_;
  int fd_ = -1;
};

// The name under which a package is signed, and which minisign writes into
// the signature's trusted comment as its "file:" field: "bukira-0.3.0-linux-x86_64".
std::string package_file_name(std::string_view version, std::string_view target);

// True when the trusted comment's tab-separated fields hold exactly one
// "file:" field and it names the package of `version` for `target`.
bool signed_for(std::string_view trusted_comment, std::string_view version, std::string_view target);

// Downloads the package into `file`, counting it against the package cap as
// it arrives and hashing it on the way, and succeeds once its signature (the
// prehashed algorithm only) verifies against the configured key and its
// trusted comment names this platform's target and the offered version. The
// signature is read and its comment checked before anything is fetched.
Result<void> download_verified_package(const UpdateInfo& update, const UpdaterSettings& settings, PackageFile& file);

// The running executable's file.
Result<std::filesystem::path> running_executable();

// The page's view of an update: {version, currentVersion, notes, date, available: true}.
command::Json update_to_json(const UpdateInfo& update);

}  // namespace bukira::shell
