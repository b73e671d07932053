#include "shell/plugins/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "shell/plugins/minisign.h"
#include "shell/plugins/semver.h"
#include "shell/plugins/url_scope.h"

namespace bukira::shell {

namespace {

constexpr size_t kMaxFeedBytes = 1 << 20;
constexpr size_t kMaxPackageBytes = size_t{1} << 30;

#if defined(__x86_64__)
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
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return Error{std::string("Kolom `") + key + "` pada jawaban umpan pembaruan bukan teks"};
  return std::optional<std::string>{it->get<std::string>()};
}

std::string errno_text(int error) {
  return std::strerror(error);
}

// Closes and removes the temporary file unless it was renamed into place.
struct TempFile {
  std::filesystem::path path;
  int fd = -1;
  bool keep = false;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!keep && !path.empty()) ::unlink(path.c_str());
  }
};

// True when the signed trusted comment names `offered` as the package's
// version. Signers write the package's file name there ("file:bukira-0.3.0",
// "file:bukira_0.3.0_amd64.AppImage"); a token of the comment, or what
// follows a '-' in it, read with trailing extensions dropped, must be the
// very version the feed offers.
bool trusted_comment_names(std::string_view comment, const SemVer& offered) {
  auto is_token_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-';
  };
  auto names = [&](std::string_view candidate) {
    for (int cuts = 0; cuts < 4 && !candidate.empty(); ++cuts) {
      if (auto version = parse_semver(candidate); version && compare(*version, offered) == 0 &&
                                                  version->build == offered.build)
        return true;
      const auto dot = candidate.rfind('.');
      if (dot == std::string_view::npos) break;
      candidate = candidate.substr(0, dot);
    }
    return false;
  };
  size_t at = 0;
  while (at < comment.size()) {
    if (!is_token_char(comment[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < comment.size() && is_token_char(comment[end])) ++end;
    const std::string_view token = comment.substr(at, end - at);
    if (names(token)) return true;
    for (size_t dash = token.find('-'); dash != std::string_view::npos; dash = token.find('-', dash + 1)) {
      if (names(token.substr(dash + 1))) return true;
    }
    at = end;
  }
  return false;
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
  for (const auto& [name, value] : values) {
    replace_all(url, "{{" + std::string(name) + "}}", *value);
    replace_all(url, "%7B%7B" + std::string(name) + "%7D%7D", *value);
  }
  return url;
}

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
  update.version = version->to_string();
  update.current_version = settings.current_version;
  BUKIRA_TRY_ASSIGN(update.notes, optional_text(feed, "notes"));
  BUKIRA_TRY_ASSIGN(update.date, optional_text(feed, "pub_date"));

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
  request.limits.max_body_bytes = kMaxFeedBytes;
  auto response = net::http_send(request);
  if (!response) return Error{"Umpan pembaruan tidak dapat dihubungi: " + response.error().message};
  if (response->status == 204) return std::optional<UpdateInfo>{};
  if (response->status < 200 || response->status > 299)
    return Error{"Umpan pembaruan menjawab dengan status " + std::to_string(response->status)};
  return read_feed_answer(response->body, settings);
}

Result<std::string> download_verified_package(const UpdateInfo& update, const UpdaterSettings& settings) {
  // A missing or malformed key refuses every package, before anything is fetched.
  auto key = parse_minisign_public_key(settings.pubkey);
  if (!key) return Error{"Pembaruan ditolak: " + key.error().message};
  BUKIRA_TRY(check_transport(update.url, "Alamat paket pembaruan"));
  net::HttpRequest request;
  request.url = update.url;
  request.headers = {{"Accept", "application/octet-stream"}};
  request.redirects = net::Redirects::follow_https;
  // A large update on a slow line runs to its end: no deadline, the stall limit still holds.
  request.limits = net::HttpLimits{kMaxPackageBytes, std::nullopt};
  auto response = net::http_send(request);
  if (!response) return Error{"Paket pembaruan tidak dapat diunduh: " + response.error().message};
  if (response->status < 200 || response->status > 299)
    return Error{"Unduhan paket pembaruan menjawab dengan status " + std::to_string(response->status)};
  auto trusted_comment = verify_minisign(response->body, update.signature, *key);
  if (!trusted_comment) return Error{"Paket pembaruan ditolak: " + trusted_comment.error().message};
  // A genuine signature of an older build must not pass for the newer version
  // the feed announces: the signed comment has to name that version.
  auto offered = parse_semver(update.version);
  if (!offered || !trusted_comment_names(*trusted_comment, *offered))
    return Error{"Paket pembaruan ditolak: tanda tangan tidak menyebut versi " + update.version};
  return std::move(response->body);
}

Result<void> install_package(std::string_view package, const std::filesystem::path& target) {
  if (package.size() < 4 || package.substr(0, 4) != std::string_view("\x7f"
                                                                     "ELF",
                                                                     4))
    return Error{"Paket pembaruan bukan berkas program (ELF)"};
  const std::filesystem::path folder = target.parent_path();
  TempFile temp;
  std::string pattern = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
  temp.fd = ::mkstemp(pattern.data());
  if (temp.fd < 0)
    return Error{"Pembaruan tidak dapat dipasang: folder " + folder.string() + " tidak dapat ditulis (" +
                 errno_text(errno) + ")"};
  temp.path = pattern;
  for (size_t written = 0; written < package.size();) {
    ssize_t n = ::write(temp.fd, package.data() + written, package.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{"Pembaruan tidak dapat dipasang: penulisan gagal (" + errno_text(errno) + ")"};
    }
    written += static_cast<size_t>(n);
  }
  if (::fchmod(temp.fd, 0755) != 0 || ::fsync(temp.fd) != 0)
    return Error{"Pembaruan tidak dapat dipasang: " + errno_text(errno)};
  if (::close(temp.fd) != 0) {
    temp.fd = -1;
    return Error{"Pembaruan tidak dapat dipasang: " + errno_text(errno)};
  }
  temp.fd = -1;
  if (::rename(temp.path.c_str(), target.c_str()) != 0)
    return Error{"Pembaruan tidak dapat dipasang: penggantian " + target.string() + " gagal (" + errno_text(errno) +
                 ")"};
  temp.keep = true;
  // The rename itself must reach the disk before the application ends.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<std::filesystem::path> running_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error{"Berkas program yang berjalan tidak ditemukan: " + ec.message()};
  if (path.string().ends_with(" (deleted)")) return Error{"Berkas program yang berjalan sudah dihapus atau diganti"};
  return path;
}

command::Json update_to_json(const UpdateInfo& update) {
  command::Json out = command::Json::object();
  out["version"] = update.version;
  out["currentVersion"] = update.current_version;
  out["notes"] = update.notes ? command::Json(*update.notes) : command::Json(nullptr);
  out["date"] = update.date ? command::Json(*update.date) : command::Json(nullptr);
  out["available"] = true;
  return out;
}

}  // namespace bukira::shell
