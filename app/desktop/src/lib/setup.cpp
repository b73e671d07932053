#include "lib/setup.h"

#include <malloc.h>

#include <cstdlib>
#include <thread>

#include "commands/books/organization.h"
#include "core/log.h"
#include "core/utf8.h"
#include "db/database.h"

namespace bukira::app {

namespace {

constexpr std::string_view kLogTarget = "project_kestro_lib";

}  // namespace

Result<std::filesystem::path> app_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / kAppIdentifier;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return Error{"failed to get app data dir: neither XDG_DATA_HOME nor HOME is set"};
  return std::filesystem::path(home) / ".local" / "share" / kAppIdentifier;
}

std::string redact_url(std::string_view url) {
  std::string out(url);
  if (auto cut = out.find_first_of("?#"); cut != std::string::npos) out.erase(cut);
  const auto scheme = out.find("://");
  const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
  const auto path = out.find('/', authority);
  const auto at = out.rfind('@', path == std::string::npos ? std::string::npos : path);
  if (at != std::string::npos && at >= authority) out.erase(authority, at + 1 - authority);
  return out;
}

std::unique_ptr<ai::AiProvider> choose_ai_provider(const std::optional<std::string>& kestro_api_url) {
  if (kestro_api_url && is_valid_utf8(*kestro_api_url)) {
    log::info(kLogTarget, "AI Provider: Cloud (" + redact_url(*kestro_api_url) + ")");
    return ai::new_cloud_provider(*kestro_api_url);
  }
  log::info(kLogTarget, "AI Provider: Local Stub (set KESTRO_API_URL to enable cloud AI)");
  return std::make_unique<ai::StubProvider>();
}

void keep_freed_memory() {
  // Blocks up to 32 MiB (the largest the library allows) come from the heap
  // rather than from a mapping of their own that is unmapped when freed, and
  // up to 64 MiB freed at the heap's top stays with the process.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

Result<void> setup_state(command::AppState& state, const std::filesystem::path& data_dir) {
  keep_freed_memory();
  auto db = db::init_database(data_dir);
  if (!db) return Error{"failed to initialize database: " + db::error_to_string(std::move(db).error())};
  state.db = std::move(db).value();
  // From here every call that needs the book runs on its own thread, in order.
  state.book_thread = std::make_unique<command::BookThread>();
  std::optional<std::string> url;
  if (const char* value = std::getenv("KESTRO_API_URL")) url = value;
  state.ai = std::make_unique<ai::AiState>(ai::AiState{choose_ai_provider(url)});
  if (!state.spawn) {
    state.spawn = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
  }
  return {};
}

void end_book_calls(command::AppState& state, std::chrono::milliseconds limit) {
  if (!state.book_thread) return;
  state.book_thread->close(limit, [&state] {
    if (state.db) state.db->interrupt();
  });
}

Result<void> close_state(command::AppState& state, std::chrono::milliseconds limit) {
  end_book_calls(state, limit);
  if (!state.db) return {};
  return state.db->close();
}

std::optional<std::string> organization_changed_since(command::AppState& state, int64_t changed_rows) {
  if (!state.db) return std::nullopt;
  {
    auto db = state.db->lock();
    if (!db || db->conn().total_changes() <= changed_rows) return std::nullopt;
  }
  // The organisation the page shows, and whose books its cycles push.
  auto organization = commands::get_organization(*state.db);
  if (!organization || !*organization) return std::nullopt;
  return (*organization)->id;
}

}  // namespace bukira::app
