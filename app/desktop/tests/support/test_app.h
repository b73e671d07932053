#pragma once
// A fresh application state on a real database file in its own temporary
// folder, and a way to call commands through the real command layer.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command/app_state.h"
#include "command/dispatch.h"
#include "core/clock.h"
#include "reply/json.h"

namespace bukira::testing {

// A new empty temporary folder, removed by the caller.
std::filesystem::path make_temp_dir();

struct CallOutcome {
  bool ok = false;
  std::string text;  // the reply's JSON text, or the error text

  command::Json json() const { return command::parse_json(text); }
};

class TestApp {
 public:
  // A new folder and database; the clock is fixed, in `zone`, when `now` is
  // given, else it is the machine's own.
  explicit TestApp(std::optional<TimePoint> now = std::nullopt, TimeZone zone = TimeZone::utc());
  // A new folder and database whose state reads time from `clock`.
  explicit TestApp(Clock clock);
  // Opens the database of an existing folder, as a second process would, and
  // leaves the folder in place.
  struct ExistingFolder {
    std::filesystem::path dir;
  };
  explicit TestApp(ExistingFolder folder, std::optional<TimePoint> now = std::nullopt,
                   TimeZone zone = TimeZone::utc());
  ~TestApp();
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  // Dispatches one call; "Command {} not found" when nothing matched.
  CallOutcome call(const std::string& name, const command::Json& args = command::Json::object());
  CallOutcome call(const std::string& name, const std::string& args_json);
  // The same with the arguments' text read by the engine, as the window's
  // bridge hands a call over.
  CallOutcome call_text(const std::string& name, std::string args_json);
  // Like call() but fails the test when the command fails; returns the reply JSON.
  command::Json ok(const std::string& name, const command::Json& args = command::Json::object());

  // Creates an organisation and returns its id.
  std::string create_org(const std::string& name = "Toko Maju");

  command::AppState& state() { return state_; }
  db::DbState& db() { return *state_.db; }
  // The data folder: the database and nothing a user chose.
  const std::filesystem::path& dir() const { return dir_; }
  // A folder of the user's own, outside the data folder, for the files a
  // test reads or exports (removed with the app).
  const std::filesystem::path& user_dir() const { return user_dir_; }
  std::filesystem::path db_file() const;
  // Runs a query on the state's connection and returns the first column of the first row.
  int64_t count(const std::string& sql);
  // Runs a query on the state's connection and returns the first column of every row as text.
  std::vector<std::string> texts(const std::string& sql);
  // Every row of every table, each row as its quoted column values: equal
  // before and after a call that wrote nothing, whatever it might have touched.
  std::string fingerprint();
  // Moves the fixed clock (only for a TestApp made with `now`).
  void set_now(TimePoint now);

 private:
  void open(Clock clock);

  std::filesystem::path dir_;
  std::filesystem::path user_dir_ = make_temp_dir();
  bool owns_dir_ = true;
  std::shared_ptr<TimePoint> now_;
  command::AppState state_;
};

}  // namespace bukira::testing
