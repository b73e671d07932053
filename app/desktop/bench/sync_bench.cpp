// Full synchronisation and sample data: the export of a 100,000-entry book that
// no other benchmark adds to, its application to a fresh data folder (from the
// text the page sends, read as the window's call reads it), the load of each
// embedded scenario and the wipe of the large book (on a copy, so the shared
// book stays).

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

  std::string call(const std::string& name, command::Json args) {
    return answer(name, [&](command::Reply reply) {
      command::dispatch_command(state, command::CommandCall{name, std::move(args), false}, std::move(reply));
    });
  }

  // The arguments' text moves into the call, as the window's bridge hands it
  // over, and is read on the book's thread; the answer is waited for.
  std::string call_text(const std::string& name, std::string args) {
    return answer(name, [&](command::Reply reply) {
      command::dispatch_command(state, command::CallText{name, std::move(args)}, std::move(reply));
    });
  }

 private:
  template <typename Dispatch>
  static std::string answer(const std::string& name, Dispatch dispatch) {
    auto answer = std::make_shared<std::promise<std::pair<bool, std::string>>>();
    auto answered = answer->get_future();
    dispatch(command::Reply([answer](std::string json) { answer->set_value({true, std::move(json)}); },
                            [answer](std::string text) { answer->set_value({false, std::move(text)}); }));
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
  // The arguments as the page sends a pull's reply: its text, read by the engine.
  const std::string records = book.call("export_all_for_sync", {{"organizationId", book.org()}});
  const std::string args = R"({"organizationId":")" + book.org() + R"(","input":{"entities":)" + records +
                           R"(,"server_time":"2026-01-01T00:00:00Z"}})";
  const size_t record_count = command::parse_json(records).size();
  uintmax_t log_bytes = 0;
  int64_t book_bytes = 0;
  for (auto _ : st) {
    st.PauseTiming();
    {
      Folder fresh;
      fresh.call("create_organization",
                 {{"input", {{"id", book.org()}, {"name", "Toko Besar"}, {"business_type", "dagang"}}}});
      std::string received = args;
      st.ResumeTiming();
      const auto reply = command::parse_json(fresh.call_text("apply_remote_changes", std::move(received)));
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
  st.counters["records"] = static_cast<double>(record_count);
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
