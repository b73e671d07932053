#pragma once
// The non-window part of start-up: where the data lives, opening the database
// and choosing the advisor provider.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "ai/provider.h"
#include "command/app_state.h"
#include "core/result.h"

namespace bukira::app {

inline constexpr const char* kAppIdentifier = "com.bukira.app";

// $XDG_DATA_HOME/com.bukira.app, or ~/.local/share/com.bukira.app; fails with
// "failed to get app data dir: ..." when neither XDG_DATA_HOME nor HOME is usable.
Result<std::filesystem::path> app_data_dir();

// The provider for KESTRO_API_URL's value: the cloud provider when the variable
// is present with valid UTF-8 text (empty included), otherwise the local one.
std::unique_ptr<ai::AiProvider> choose_ai_provider(const std::optional<std::string>& kestro_api_url);

// The address as it may appear in a log line: no user name, password, query or fragment.
std::string redact_url(std::string_view url);

// Lets the C library keep the memory of a large reply for the next one
// instead of handing it back to the system after every call (and taking the
// page faults again): the process holds up to 64 MiB more than it uses, in
// exchange for a large pull or export that does not pay for its memory twice.
// Called by setup_state.
void keep_freed_memory();

// Opens the database in `data_dir`, starts the thread its calls run on and
// picks the provider from the environment, storing them in `state`. Fails
// with the fatal start-up message.
Result<void> setup_state(command::AppState& state, const std::filesystem::path& data_dir);

// How long the end of the application lets the call under way on the book
// run before cutting it short. A call asked for just before the end ends
// with its commit well within it; a system shutting down commonly kills
// what it asked to end after 90 s, and a book closed before then is whole
// in its one file.
inline constexpr std::chrono::milliseconds kBookCloseLimit{30000};

// The end of what setup_state opened, once nothing hands the book calls any
// more: the book's thread drops the calls not begun and ends after the one
// under way, which is cut short past `limit` (its statements interrupted:
// it fails and its transaction is rolled back, as when the process is
// killed); then the book closes (db::DbState::close), so that everything
// committed is in the database file and its log and index are gone. Fails
// with the engine's message when the log could not be copied whole.
Result<void> close_state(command::AppState& state, std::chrono::milliseconds limit = kBookCloseLimit);

// The first half of close_state: the book's thread ends as it says, the
// book stays open. A second call, or close_state after it, does not wait.
void end_book_calls(command::AppState& state, std::chrono::milliseconds limit = kBookCloseLimit);

// Once the book's calls have ended (end_book_calls): the organisation whose
// books they changed after `changed_rows` (db::DbState::changed_rows, read as
// the application's end began). A call that wrote then may have answered a
// page that was going, which queued no change record for it. Nothing when no
// row changed since, or the book is closed or holds no organisation.
std::optional<std::string> organization_changed_since(command::AppState& state, int64_t changed_rows);

}  // namespace bukira::app
