// bukira-call [--data-dir DIR] COMMAND [JSON-ARGS]
//
// Opens the database exactly as the application does, dispatches one command
// through the real command layer and prints the reply JSON on standard output
// (exit 0) or the error text on standard error (exit 1).

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "command/dispatch.h"
#include "lib/setup.h"
#include "reply/json.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: bukira-call [--data-dir DIR] COMMAND [JSON-ARGS]\n");
  // Wrong usage and malformed JSON exit with 2, which keeps them apart from the 1 of a failed
  // command or setup.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bukira;
  std::optional<std::filesystem::path> data_dir;
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "--data-dir") == 0) {
    if (i + 1 >= argc) return usage();
    data_dir = argv[i + 1];
    i += 2;
  }
  // One or two arguments must remain. With `--data-dir DIR COMMAND ARGS`, argc is 5 and i is 3,
  // which leaves 2.
  if (i >= argc || argc - i > 2) return usage();
  const std::string name = argv[i];
  const std::string args_text = i + 1 < argc ? argv[i + 1] : "{}";

  if (!data_dir) {
    auto dir = app::app_data_dir();
    if (!dir) {
      std::fprintf(stderr, "%s\n", dir.error().message.c_str());
      return 1;
    }
    data_dir = *dir;
  }

  command::CommandCall call{name, command::Json::object(), false};
  // Parsed before `setup_state`, so malformed arguments end the run without opening the database.
  try {
    call.args = command::parse_json(args_text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "invalid JSON arguments: %s\n", e.what());
    return 2;
  }

  command::AppState state;
  if (auto ready = app::setup_state(state, *data_dir); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().message.c_str());
    return 1;
  }

  std::mutex mutex;
  std::condition_variable done;
  std::optional<std::pair<bool, std::string>> outcome;
  // Stores the outcome under the mutex, so the reply may come from another thread or from within
  // the dispatch itself.
  auto finish = [&](bool ok, std::string text) {
    std::lock_guard<std::mutex> guard(mutex);
    outcome.emplace(ok, std::move(text));
    done.notify_one();
  };
  command::Reply reply([&](std::string json) { finish(true, std::move(json)); },
                       [&](std::string error) { finish(false, std::move(error)); });
  // When no command matched, the outcome is filled in here; otherwise the wait below would never
  // end. `call` is moved away, so the message uses the separate `name`.
  if (!command::dispatch_command(state, std::move(call), reply)) finish(false, command::command_not_found(name));

  std::unique_lock<std::mutex> lock(mutex);
  // The predicate is tested before sleeping, so a reply that arrived during the dispatch is not
  // missed.
  done.wait(lock, [&] { return outcome.has_value(); });
  if (outcome->first) {
    std::fprintf(stdout, "%s\n", outcome->second.c_str());
    return 0;
  }
  std::fprintf(stderr, "%s\n", outcome->second.c_str());
  return 1;
}
