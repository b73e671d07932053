/*
 * Asks the update feed for a newer version, downloads its package and puts it in place of the
 * program. check_for_update expands the feed address and lets read_feed_answer judge the reply.
 * download_verified_package checks key, signature and signed file name before it fetches, then
 * writes and hashes each chunk and verifies the hash at the end. A PackageFile owns the temporary
 * file throughout; the order is beside, download, install, and install itself checks only the ELF
 * header, not the signature.
 */
#include "shell/plugins/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "shell/plugins/minisign.h"
#include "shell/plugins/semver.h"
#include "shell/plugins/url_scope.h"

namespace bukira::shell {

namespace {

// The feed's answer names a version, a package and its signature, with the
// release notes: a few kilobytes.
constexpr net::HttpLimits kFeedLimits{size_t{1} << 20, std::chrono::minutes(2)};

#if defined(__x86_64__)
// This name becomes part of the target, here linux-x86_64, which has to match both the feed's
// platforms key and the file name in the signature.
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kArch = "aarch64";
#elif defined(__i386__)
constexpr std::string_view kArch = "i686";
#elif defined(__arm__)
constexpr std::string_view kArch = "armv7";
#else
constexpr std::string_view kArch = "unknown";
#endif

// The search resumes behind the inserted text, so a value that contains the pattern is not
// expanded again. An empty from would match everywhere and never end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The feed and the packages travel over HTTPS; plain HTTP only to this machine.
Result<void> check_transport(std::string_view url, std::string_view what) {
  if (url.starts_with("https://") || (url.starts_with("http://") && is_loopback_url(url))) return {};
  return Error{std::string(what) + " bukan alamat https://: " + std::string(url)};
}

Result<std::optional<std::string>> optional_text(const command::Json& object, const char* key) {
  auto it = object.find(key);
  // A missing key and a null both mean no value; any other type than text is an error.
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return Error{std::string("Kolom `") + key + "` pada jawaban umpan pembaruan bukan teks"};
  return std::optional<std::string>{it->get<std::string>()};
}

std::string errno_text(int error) {
  return std::strerror(error);
}

}  // namespace

UpdaterSettings updater_settings(std::string endpoint, std::string pubkey) {
  UpdaterSettings settings;
  settings.endpoint = std::move(endpoint);
  settings.pubkey = std::move(pubkey);
  settings.current_version = BUKIRA_VERSION;
  settings.arch = std::string(kArch);
  settings.target = "linux-" + settings.arch;
  settings.bundle_type = "bin";
  return settings;
}

std::string feed_url(const UpdaterSettings& settings) {
  std::string url = settings.endpoint;
  const std::pair<std::string_view, const std::string*> values[] = {{"current_version", &settings.current_version},
                                                                    {"target", &settings.target},
                                                                    {"arch", &settings.arch},
                                                                    {"bundle_type", &settings.bundle_type}};
  // Each placeholder is replaced in its plain and its percent-encoded spelling, so
  // {{target}}/{{arch}} becomes linux-x86_64/x86_64 on that machine. Values go in as they are,
  // without URL encoding.
  for (const auto& [name, value] : values) {
    replace_all(url, "{{" + std::string(name) + "}}", *value);
    replace_all(url, "%7B%7B" + std::string(name) + "%7D%7D", *value);
  }
  return url;
}

// Gives an error for an unusable answer, an empty optional when nothing newer is offered, and
// otherwise the update. The package fields are checked before the versions are compared, so a feed
// without a signature is an error even when it names the running version.
Result<std::optional<UpdateInfo>> read_feed_answer(std::string_view body, const UpdaterSettings& settings) {
  command::Json feed;
  try {
    feed = command::parse_json(body);
  } catch (const std::exception&) {
    return Error{"Jawaban umpan pembaruan bukan JSON"};
  }
  if (!feed.is_object()) return Error{"Jawaban umpan pembaruan bukan objek JSON"};
  auto version_field = feed.find("version");
  if (version_field == feed.end() || !version_field->is_string())
    return Error{"Jawaban umpan pembaruan tidak memuat versi"};
  auto version = parse_semver(version_field->get<std::string>());
  if (!version) return Error{"Versi dari umpan pembaruan tidak sah: " + version_field->get<std::string>()};
  auto current = parse_semver(settings.current_version);
  if (!current) return Error{"Versi yang berjalan tidak sah: " + settings.current_version};

  UpdateInfo update;
  // The version is written back from its parts, so v1.2.0 becomes 1.2.0. signed_for later expects
  // this form in the signed file name.
  update.version = version->to_string();
  update.current_version = settings.current_version;
  BUKIRA_TRY_ASSIGN(update.notes, optional_text(feed, "notes"));
  BUKIRA_TRY_ASSIGN(update.date, optional_text(feed, "pub_date"));

  // The address and signature stand either at the top level or under platforms, by target. Once
  // platforms is present the top level is no fallback: a missing entry for this target is an
  // error.
  const command::Json* package = &feed;
  if (auto platforms = feed.find("platforms"); platforms != feed.end()) {
    if (!platforms->is_object()) return Error{"Kolom `platforms` pada jawaban umpan pembaruan bukan objek"};
    auto entry = platforms->find(settings.target);
    if (entry == platforms->end() || !entry->is_object())
      return Error{"Umpan pembaruan tidak menawarkan paket untuk " + settings.target};
    package = &*entry;
  }
  auto url = package->find("url");
  auto signature = package->find("signature");
  if (url == package->end() || !url->is_string() || url->get<std::string>().empty())
    return Error{"Umpan pembaruan tidak memuat alamat paket untuk " + settings.target};
  if (signature == package->end() || !signature->is_string() || signature->get<std::string>().empty())
    return Error{"Umpan pembaruan tidak memuat tanda tangan untuk " + settings.target};
  update.url = url->get<std::string>();
  update.signature = signature->get<std::string>();

  // Only a newer version is an update: the running one or an older one is not.
  if (compare(*version, *current) != std::strong_ordering::greater) return std::optional<UpdateInfo>{};
  return std::optional<UpdateInfo>{std::move(update)};
}

Result<std::optional<UpdateInfo>> check_for_update(const UpdaterSettings& settings) {
  if (settings.endpoint.empty()) return Error{"Umpan pembaruan belum diatur"};
  const std::string url = feed_url(settings);
  BUKIRA_TRY(check_transport(url, "Alamat umpan pembaruan"));
  // An update that no key could ever accept is not announced.
  if (auto key = parse_minisign_public_key(settings.pubkey); !key)
    return Error{"Pembaruan ditolak: " + key.error().message};
  net::HttpRequest request;
  request.url = url;
  request.headers = {{"Accept", "application/json"}};
  request.redirects = net::Redirects::follow_https;
  request.limits = kFeedLimits;
  auto response = net::http_send(request);
  if (!response) return Error{"Umpan pembaruan tidak dapat dihubungi: " + response.error().message};
  // Status 204 means no update and has to be caught before the general check, as its empty body
  // would fail as JSON.
  if (response->status == 204) return std::optional<UpdateInfo>{};
  if (response->status < 200 || response->status > 299)
    return Error{"Umpan pembaruan menjawab dengan status " + std::to_string(response->status)};
  return read_feed_answer(response->body, settings);
}

std::string package_file_name(std::string_view version, std::string_view target) {
  return "bukira-" + std::string(version) + "-" + std::string(target);
}

// The trusted comment is a list of fields parted by tabs, and one must be exactly
// file:bukira-1.2.0-linux-x86_64 for that version and target. This refuses a feed that pairs a
// higher version number with the signature of an older build. No file field at all gives false.
bool signed_for(std::string_view trusted_comment, std::string_view version, std::string_view target) {
  constexpr std::string_view kFile = "file:";
  std::optional<std::string_view> file;
  for (size_t start = 0; start <= trusted_comment.size();) {
    // The last field has no tab behind it, so its end is the end of the text; start then passes
    // the size and the loop stops.
    const size_t tab = std::min(trusted_comment.find('\t', start), trusted_comment.size());
    const std::string_view field = trusted_comment.substr(start, tab - start);
    if (field.starts_with(kFile)) {
      // Two names leave open which one the signer meant.
      if (file) return false;
      file = field.substr(kFile.size());
    }
    start = tab + 1;
  }
  return file && *file == package_file_name(version, target);
}

Result<void> download_verified_package(const UpdateInfo& update, const UpdaterSettings& settings, PackageFile& file) {
  // A missing or malformed key, a signature that cannot be accepted, or one
  // made for another build refuses the package before anything is fetched.
  auto key = parse_minisign_public_key(settings.pubkey);
  if (!key) return Error{"Pembaruan ditolak: " + key.error().message};
  auto signature = parse_minisign_signature(update.signature);
  if (!signature) return Error{"Paket pembaruan ditolak: " + signature.error().message};
  if (!signed_for(signature->trusted_comment, update.version, settings.target))
    return Error{"Paket pembaruan ditolak: tanda tangan tidak menyebut versi " + update.version + " untuk " +
                 settings.target};
  BUKIRA_TRY(check_transport(update.url, "Alamat paket pembaruan"));

  MinisignHash hash;
  // Kept apart from the transfer's own error, so that a full disk is reported as a failed write
  // and not as a failed download.
  std::optional<Error> write_failure;
  net::HttpRequest request;
  request.url = update.url;
  request.headers = {{"Accept", "application/octet-stream"}};
  request.redirects = net::Redirects::follow_https;
  request.limits = net::HttpLimits{settings.package_limit, settings.package_deadline};
  request.body_sink = [&](std::string_view chunk) -> Result<void> {
    if (auto written = file.write(chunk); !written) {
      write_failure = written.error();
      return written;
    }
    // Hashed only after the write succeeded, so the hash covers the bytes that are in the file.
    hash.update(chunk);
    return {};
  };
  auto response = net::http_send(request);
  if (write_failure) return std::move(*write_failure);
  if (!response) return Error{"Paket pembaruan tidak dapat diunduh: " + response.error().message};
  if (response->status < 200 || response->status > 299)
    return Error{"Unduhan paket pembaruan menjawab dengan status " + std::to_string(response->status)};
  // The file already holds the complete package here, so on this error the caller must drop it and
  // not install it.
  if (auto verified = verify_minisign_hash(hash.finish(), *signature, *key); !verified)
    return Error{"Paket pembaruan ditolak: " + verified.error().message};
  return {};
}

PackageFile::PackageFile(std::filesystem::path target, std::filesystem::path path, int fd)
    : target_(std::move(target)), path_(std::move(path)), fd_(fd) {}

// The source is left with fd -1 and an empty path, so its destructor neither closes nor deletes
// what the new object owns. The path is cleared explicitly because a moved-from path has no
// specified value.
PackageFile::PackageFile(PackageFile&& other) noexcept
    : target_(std::move(other.target_)), path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {
  other.path_.clear();
}

PackageFile::~PackageFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

Result<PackageFile> PackageFile::beside(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  // The file lies in the target's own folder because rename cannot cross file systems. For a
  // target named bukira the pattern is .bukira.update-XXXXXX, and mkstemp replaces the six X in
  // place, so pattern then holds the real name.
  std::string pattern = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0)
    return Error{"Pembaruan tidak dapat dipasang: folder " + folder.string() + " tidak dapat ditulis (" +
                 errno_text(errno) + ")"};
  return PackageFile(target, pattern, fd);
}

Result<void> PackageFile::write(std::string_view bytes) {
  if (fd_ < 0) return Error{"Pembaruan tidak dapat dipasang: berkas paket sudah ditutup"};
  for (size_t written = 0; written < bytes.size();) {
    // write may take fewer bytes than asked: if 4 of 10 go out, the next round sends the remaining
    // 6 from offset 4. An interrupted call is repeated.
    const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{"Pembaruan tidak dapat dipasang: penulisan gagal (" + errno_text(errno) + ")"};
    }
    written += static_cast<size_t>(n);
  }
  return {};
}

Result<void> PackageFile::install() {
  if (fd_ < 0) return Error{"Pembaruan tidak dapat dipasang: berkas paket sudah ditutup"};
  char magic[4] = {};
  // pread reads from offset 0 without moving the write position; a file shorter than four bytes
  // fails here too.
  if (::pread(fd_, magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic) ||
      std::string_view(magic, sizeof magic) != std::string_view("\x7f"
                                                                "ELF",
                                                                4))
    return Error{"Paket pembaruan bukan berkas program (ELF)"};
  // mkstemp creates the file for its owner alone, so it needs the execute bits. The data must be
  // on disk before the rename, or a crash could leave the program's name on incomplete contents.
  if (::fchmod(fd_, 0755) != 0 || ::fsync(fd_) != 0)
    return Error{"Pembaruan tidak dapat dipasang: " + errno_text(errno)};
  // The descriptor is given up before close, so the destructor does not close it again even when
  // close reports an error.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return Error{"Pembaruan tidak dapat dipasang: " + errno_text(errno)};
  // rename replaces the target in one step, so its name refers to either the old program or the
  // new one. On failure path_ stays set and the destructor deletes the temporary file.
  if (::rename(path_.c_str(), target_.c_str()) != 0)
    return Error{"Pembaruan tidak dapat dipasang: penggantian " + target_.string() + " gagal (" + errno_text(errno) +
                 ")"};
  path_.clear();
  // The rename itself must reach the disk before the application ends.
  if (int dir = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<std::filesystem::path> running_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error{"Berkas program yang berjalan tidak ditemukan: " + ec.message()};
  // Linux adds this suffix once the running file has been removed or replaced, for example by an
  // earlier install in the same run. The path would then not name an existing program.
  if (path.string().ends_with(" (deleted)")) return Error{"Berkas program yang berjalan sudah dihapus atau diganti"};
  return path;
}

command::Json update_to_json(const UpdateInfo& update) {
  command::Json out = command::Json::object();
  out["version"] = update.version;
  out["currentVersion"] = update.current_version;
  // Notes and date are present as null when the feed gave none, so the page finds the same keys in
  // each answer.
  out["notes"] = update.notes ? command::Json(*update.notes) : command::Json(nullptr);
  out["date"] = update.date ? command::Json(*update.date) : command::Json(nullptr);
  out["available"] = true;
  return out;
}

}  // namespace bukira::shell
