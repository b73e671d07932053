/*
 * Gives a test a real database in a folder of its own and runs commands against it through the
 * command layer. The constructors settle the folder and the clock, then `open` fills the state
 * that everything else shares. `call`, `call_text` and `ok` all go through `answer`, which turns a
 * reply into a CallOutcome, while `count` and `texts` query the connection directly under its lock
 * and throw on a database error.
 */
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "db/database.h"

namespace bukira::testing {

std::filesystem::path make_temp_dir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto dir = base / ("bukira-test-" + std::to_string(rd()) + std::to_string(rd()));
    // False means the folder already exists, so a name that is taken draws new numbers instead of
    // sharing another test's folder; other failures throw.
    if (std::filesystem::create_directory(dir)) return dir;
  }
}

namespace {

Clock clock_at(std::optional<TimePoint> now, TimeZone zone, std::shared_ptr<TimePoint>& cell) {
  if (!now) return Clock();
  // The clock's closure and `now_` share this cell, so a later `set_now` is seen by whatever reads
  // the clock. Without `now` the cell stays null, which is how `set_now` knows there is nothing to
  // move.
  cell = std::make_shared<TimePoint>(*now);
  return Clock([cell] { return *cell; }, zone);
}

}  // namespace

TestApp::TestApp(std::optional<TimePoint> now, TimeZone zone) : dir_(make_temp_dir()) {
  open(clock_at(now, zone, now_));
}

// `now_` stays null here, so `set_now` throws even when the given clock stands still.
TestApp::TestApp(Clock clock) : dir_(make_temp_dir()) { open(std::move(clock)); }

TestApp::TestApp(ExistingFolder folder, std::optional<TimePoint> now, TimeZone zone)
    : dir_(std::move(folder.dir)), owns_dir_(false) {
  open(clock_at(now, zone, now_));
}

void TestApp::open(Clock clock) {
  auto db = db::init_database(dir_, std::move(clock));
  if (!db) throw std::runtime_error("init_database: " + db.error().message);
  state_.db = std::move(db).value();
  state_.ai = std::make_unique<ai::AiState>(ai::AiState{std::make_unique<ai::StubProvider>()});
  // Runs the task before returning, so a command that spawns its work has finished it by the time
  // `spawn` returns to the command.
  state_.spawn = [](std::function<void()> task) { task(); };
}

TestApp::~TestApp() {
  // A test that gave the state a book thread has it end before the connection closes.
  state_.book_thread.reset();
  // Members outlive the destructor's body, so the database is closed by hand before its folder is
  // deleted.
  state_.db.reset();
  std::error_code ec;
  std::filesystem::remove_all(user_dir_, ec);
  if (!owns_dir_) return;
  std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path TestApp::db_file() const { return dir_ / db::kDatabaseFileName; }

void TestApp::set_now(TimePoint now) {
  if (!now_) throw std::logic_error("TestApp made without a fixed clock");
  *now_ = now;
}

namespace {

// Hands the call to `dispatch` with a reply that keeps the answer; the
// answer, or "Command {} not found" when nothing matched.
template <class Dispatch>
CallOutcome answer(const std::string& name, Dispatch&& dispatch) {
  CallOutcome outcome;
  bool answered = false;
  // Both callbacks hold references to the locals above, so the reply must be used before this
  // function returns.
  command::Reply reply(
      [&](std::string json) {
        answered = true;
        outcome = {true, std::move(json)};
      },
      [&](std::string error) {
        answered = true;
        outcome = {false, std::move(error)};
      });
  if (!dispatch(std::move(reply))) return {false, command::command_not_found(name)};
  // Marks the test failed but goes on, returning the default outcome: not ok, with empty text.
  if (!answered) ADD_FAILURE() << name << " did not reply";
  return outcome;
}

}  // namespace

CallOutcome TestApp::call(const std::string& name, const command::Json& args) {
  return answer(name, [&](command::Reply reply) {
    return command::dispatch_command(state_, command::CommandCall{name, args, false}, std::move(reply));
  });
}

CallOutcome TestApp::call(const std::string& name, const std::string& args_json) {
  return call(name, command::parse_json(args_json));
}

CallOutcome TestApp::call_text(const std::string& name, std::string args_json) {
  return answer(name, [&](command::Reply reply) {
    return command::dispatch_command(state_, command::CallText{name, std::move(args_json)}, std::move(reply));
  });
}

command::Json TestApp::ok(const std::string& name, const command::Json& args) {
  auto outcome = call(name, args);
  EXPECT_TRUE(outcome.ok) << name << " failed: " << outcome.text;
  // The failure is already recorded without stopping the test, so callers get null and must check
  // before reading members, as `create_org` does.
  if (!outcome.ok) return nullptr;
  return outcome.json();
}

std::string TestApp::create_org(const std::string& name) {
  auto org = ok("create_organization", {{"input", {{"name", name}, {"business_type", "dagang"}}}});
  return org.is_object() ? org["id"].get<std::string>() : std::string();
}

int64_t TestApp::count(const std::string& sql) {
  auto db = state_.db->lock();
  if (!db) throw std::runtime_error(db.error().message);
  auto value = db->conn().query_int(sql);
  if (!value) throw std::runtime_error(value.error().message);
  return *value;
}

std::string TestApp::fingerprint() {
  std::string out;
  for (const auto& table : texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                 "ORDER BY name")) {
    // Builds one SQL expression per table: columns id and name give '' || quote("id") || ',' ||
    // quote("name") || ','. Without `quote`, a single NULL would turn the whole row's text into
    // NULL.
    std::string row = "''";
    for (const auto& column : texts("SELECT name FROM pragma_table_info('" + table + "')")) {
      row += " || quote(\"" + column + "\") || ','";
    }
    out += table + "\n";
    // Sorted by the row's own text: the derived tables have no rowid.
    for (const auto& line : texts("SELECT " + row + " FROM \"" + table + "\" ORDER BY 1")) out += line + "\n";
  }
  return out;
}

std::vector<std::string> TestApp::texts(const std::string& sql) {
  auto db = state_.db->lock();
  if (!db) throw std::runtime_error(db.error().message);
  auto stmt = db->conn().prepare(sql);
  if (!stmt) throw std::runtime_error(stmt.error().message);
  std::vector<std::string> out;
  while (true) {
    auto row = stmt->step();
    if (!row) throw std::runtime_error(row.error().message);
    // A step without a row is the end, so a query that matches nothing returns an empty vector.
    if (!*row) return out;
    out.push_back(stmt->text_or_empty(0));
  }
}

}  // namespace bukira::testing
