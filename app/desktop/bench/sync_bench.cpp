// Full synchronisation and sample data: the export of a 100,000-entry book that
// no other benchmark adds to, its application to a fresh data folder, the load
// of each embedded scenario and the wipe of the large book (on a copy, so the
// shared book stays).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "large_book.h"
#include "command/dispatch.h"
#include "db/database.h"

namespace {

using namespace bukira;

// A data folder of its own, removed at the end.
struct Folder {
  std::filesystem::path dir;
  command::AppState state;

  explicit Folder(const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("bukira-sync-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    if (prepare) prepare(dir);
    auto db = db::init_database(dir);
    if (!db) throw std::runtime_error(db.error().message);
    state.db = std::move(db).value();
    state.ai = std::make_unique<ai::AiState>(ai::AiState{std::make_unique<ai::StubProvider>()});
    // The book's calls run on a thread of their own and tasks off the
    // caller's thread, as in the application.
    state.spawn = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    state.book_thread = std::make_unique<command::BookThread>();
  }
  ~Folder() {
    state.book_thread.reset();
    state.db.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The arguments move into the call, as the window's bridge hands them
  // over, and the answer is waited for: as in the window, the book's thread
  // frees them after it.
  std::string call(const std::string& name, command::Json args) {
    auto answer = std::make_shared<std::promise<std::pair<bool, std::string>>>();
    auto answered = answer->get_future();
    command::Reply reply([answer](std::string json) { answer->set_value({true, std::move(json)}); },
                         [answer](std::string text) { answer->set_value({false, std::move(text)}); });
    command::dispatch_command(state, command::CommandCall{name, std::move(args), false}, reply);
    auto [ok, text] = answered.get();
    if (!ok) throw std::runtime_error(name + ": " + text);
    return text;
  }
};

void BM_ExportAllForSync(benchmark::State& st) {
  auto& book = bench::LargeBook::untouched(bench::shared_entries());
  size_t bytes = 0;
  for (auto _ : st) bytes = book.call("export_all_for_sync", {{"organizationId", book.org()}}).size();
  st.counters["reply_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportAllForSync)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

void BM_ApplyRemoteChangesIntoFreshFolder(benchmark::State& st) {
  auto& book = bench::LargeBook::untouched(bench::shared_entries());
  const command::Json records = command::parse_json(book.call("export_all_for_sync", {{"organizationId", book.org()}}));
  const command::Json args = {{"input", {{"entities", records}, {"organization_id", book.org()}}}};
  uintmax_t log_bytes = 0;
  int64_t book_bytes = 0;
  for (auto _ : st) {
    st.PauseTiming();
    {
      Folder fresh;
      fresh.call("create_organization",
                 {{"input", {{"id", book.org()}, {"name", "Toko Besar"}, {"business_type", "dagang"}}}});
      command::Json received = args;
      st.ResumeTiming();
      const auto reply = command::parse_json(fresh.call("apply_remote_changes", std::move(received)));
      st.PauseTiming();
      if (!reply["errors"].empty()) throw std::runtime_error(reply["errors"][0].get<std::string>());
      // The log file the book keeps while it is idle after the pull, and the
      // book's own size, pages still in the log included.
      std::error_code ec;
      log_bytes = std::filesystem::file_size(fresh.dir / (std::string(db::kDatabaseFileName) + "-wal"), ec);
      if (ec) throw std::runtime_error("the book has no log file: " + ec.message());
      auto db = fresh.state.db->lock();
      if (!db) throw std::runtime_error(db.error().message);
      auto pages = db->conn().query_int("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
      if (!pages) throw std::runtime_error(pages.error().message);
      book_bytes = *pages;
    }
    st.ResumeTiming();
  }
  st.counters["records"] = static_cast<double>(records.size());
  st.counters["idle_log_MiB"] = static_cast<double>(log_bytes) / (1024.0 * 1024.0);
  st.counters["book_MB"] = static_cast<double>(book_bytes) / 1e6;
}
BENCHMARK(BM_ApplyRemoteChangesIntoFreshFolder)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

std::string scenario_text(const std::string& id) {
  std::ifstream in(std::string(BUKIRA_SAMPLE_DATA_DIR) + "/" + id + ".json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) throw std::runtime_error("scenario " + id + " not found");
  return text.str();
}

void import_scenario(benchmark::State& st, const std::string& id) {
  const std::string text = scenario_text(id);
  Folder folder;
  folder.call("create_organization", {{"input", {{"name", "Toko Contoh"}, {"business_type", "dagang"}}}});
  for (auto _ : st) folder.call("import_sample_json", {{"jsonContent", text}});
}
BENCHMARK_CAPTURE(import_scenario, toko_perdagangan, std::string("toko-perdagangan"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import_scenario, restoran_kuliner, std::string("restoran-kuliner"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import_scenario, jasa_konsultan, std::string("jasa-konsultan"))->Unit(benchmark::kMillisecond);

void BM_ResetAllDataOnLargeBook(benchmark::State& st) {
  auto& book = bench::LargeBook::shared();
  for (auto _ : st) {
    st.PauseTiming();
    {
      Folder copy([&](const std::filesystem::path& dir) {
        auto db = book.state().db->lock();
        if (!db) throw std::runtime_error(db.error().message);
        auto done = db->conn().execute("VACUUM INTO ?1", (dir / "project_kestro.db").string());
        if (!done) throw std::runtime_error(done.error().message);
      });
      st.ResumeTiming();
      copy.call("reset_all_data", command::Json::object());
      st.PauseTiming();
    }
    st.ResumeTiming();
  }
}
BENCHMARK(BM_ResetAllDataOnLargeBook)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

}  // namespace
