// Dispatch of small commands and organisation creation on a real database file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "command/dispatch.h"
#include "db/database.h"

namespace {

using namespace bukira;

// Measures small commands on a database that each benchmark makes for itself, so no rows carry
// over from one to the next. Constructing a `BenchApp` creates the folder, the database and a stub
// AI provider, all before the timed loop starts. Commands that should succeed go through `call`,
// which turns an error reply into an exception; the two that are meant to fail dispatch directly
// with a reply that ignores it.
struct BenchApp {
  std::filesystem::path dir;
  command::AppState state;

  BenchApp() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("bukira-bench-" + std::to_string(rd()));
    auto db = db::init_database(dir);
    if (!db) throw std::runtime_error(db.error().message);
    state.db = std::move(db).value();
    state.ai = std::make_unique<ai::AiState>(ai::AiState{std::make_unique<ai::StubProvider>()});
  }
  ~BenchApp() {
    // Members are destroyed only after this body, so the database is closed by hand first;
    // otherwise its files would still be open while the folder is removed.
    state.db.reset();
    std::filesystem::remove_all(dir);
  }

  std::string call(const std::string& name, const command::Json& args) {
    std::string out;
    // Both callbacks work on this call's frame, so the reply has to arrive before
    // `dispatch_command` returns.
    command::Reply reply([&](std::string json) { out = std::move(json); },
                         [&](std::string error) { throw std::runtime_error(error); });
    command::dispatch_command(state, command::CommandCall{name, args, false}, reply);
    return out;
  }
};

void BM_ListAccounts(benchmark::State& s) {
  BenchApp app;
  // The organisation is created once, outside the timing; the loop measures only the listing of
  // its accounts.
  auto org = command::parse_json(app.call(
      "create_organization", {{"input", {{"name", "Toko"}, {"business_type", "dagang"}}}}));
  const command::Json args = {{"organizationId", org["id"]}};
  for (auto _ : s) benchmark::DoNotOptimize(app.call("list_accounts", args));
}
BENCHMARK(BM_ListAccounts)->Unit(benchmark::kMicrosecond);

void BM_UnknownCommand(benchmark::State& s) {
  BenchApp app;
  command::Reply reply([](std::string) {}, [](std::string) {});
  for (auto _ : s) {
    benchmark::DoNotOptimize(command::dispatch_command(
        app.state, command::CommandCall{"no_such_command", {}, false}, reply));
  }
}
BENCHMARK(BM_UnknownCommand)->Unit(benchmark::kMicrosecond);

// The command layer alone: a record argument that fails to decode, so no body runs.
void BM_ArgumentError(benchmark::State& s) {
  BenchApp app;
  // Three plain strings where the command expects a record with named fields.
  const command::Json args = {{"input", {"org", "1-1000", "Kas"}}};
  command::Reply reply([](std::string) {}, [](std::string) {});
  for (auto _ : s) {
    benchmark::DoNotOptimize(command::dispatch_command(
        app.state, command::CommandCall{"create_account", args, false}, reply));
  }
}
BENCHMARK(BM_ArgumentError)->Unit(benchmark::kMicrosecond);

void BM_GetOrganizationEmpty(benchmark::State& s) {
  BenchApp app;
  const command::Json args = command::Json::object();
  for (auto _ : s) benchmark::DoNotOptimize(app.call("get_organization", args));
}
BENCHMARK(BM_GetOrganizationEmpty)->Unit(benchmark::kMicrosecond);

void BM_CreateOrganization(benchmark::State& s) {
  BenchApp app;
  const command::Json args = {{"input", {{"name", "Toko"}, {"business_type", "dagang"}}}};
  // Each iteration adds another organisation of the same name, so the database grows as the
  // benchmark runs.
  for (auto _ : s) benchmark::DoNotOptimize(app.call("create_organization", args));
}
BENCHMARK(BM_CreateOrganization)->Unit(benchmark::kMicrosecond);

}  // namespace
