// Full synchronisation and sample data: the export of a 100,000-entry book that
// no other benchmark adds to, its application to a fresh data folder (from the
// text the page sends, read as the window's call reads it) beside its floors
// (SQLite loading the same rows), the load of each
// embedded scenario and the wipe of the large book (on a copy, so the shared
// book stays).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// The arguments as the page sends a pull's reply: the whole book's records,
// as text, read by the engine.
struct PullText {
  std::string args;
  size_t record_count = 0;
};

const PullText& pull_text() {
  static const PullText text = [] {
    auto& book = bench::LargeBook::untouched(bench::shared_entries());
    const std::string records = book.call("export_all_for_sync", {{"organizationId", book.org()}});
    return PullText{R"({"organizationId":")" + book.org() + R"(","input":{"entities":)" + records +
                        R"(,"server_time":"2026-01-01T00:00:00Z"}})",
                    command::parse_json(records).size()};
  }();
  return text;
}

// A fresh data folder holding the organisation, ready for the pull.
std::unique_ptr<Folder> folder_for_pull() {
  auto fresh = std::make_unique<Folder>();
  fresh->call("create_organization", {{"input",
                                       {{"id", bench::LargeBook::untouched(bench::shared_entries()).org()},
                                        {"name", "Toko Besar"},
                                        {"business_type", "dagang"}}}});
  return fresh;
}

// The pull of the whole book into the folder, as the window's call makes
// it; how long it took, the text's copy aside.
double pull_seconds(Folder& fresh) {
  std::string received = pull_text().args;
  const auto start = std::chrono::steady_clock::now();
  const auto reply = command::parse_json(fresh.call_text("apply_remote_changes", std::move(received)));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!reply["errors"].empty()) throw std::runtime_error(reply["errors"][0].get<std::string>());
  return took.count();
}

void BM_ApplyRemoteChangesIntoFreshFolder(benchmark::State& st) {
  uintmax_t log_bytes = 0;
  int64_t book_bytes = 0;
  for (auto _ : st) {
    st.PauseTiming();
    {
      auto fresh = folder_for_pull();
      std::string received = pull_text().args;
      st.ResumeTiming();
      const auto reply = command::parse_json(fresh->call_text("apply_remote_changes", std::move(received)));
      st.PauseTiming();
      if (!reply["errors"].empty()) throw std::runtime_error(reply["errors"][0].get<std::string>());
      // The log file the book keeps while it is idle after the pull, and the
      // book's own size, pages still in the log included.
      std::error_code ec;
      log_bytes = std::filesystem::file_size(fresh->dir / (std::string(db::kDatabaseFileName) + "-wal"), ec);
      if (ec) throw std::runtime_error("the book has no log file: " + ec.message());
      auto db = fresh->state.db->lock();
      if (!db) throw std::runtime_error(db.error().message);
      auto pages = db->conn().query_int("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
      if (!pages) throw std::runtime_error(pages.error().message);
      book_bytes = *pages;
    }
    st.ResumeTiming();
  }
  st.counters["records"] = static_cast<double>(pull_text().record_count);
  st.counters["idle_log_MiB"] = static_cast<double>(log_bytes) / (1024.0 * 1024.0);
  st.counters["book_MB"] = static_cast<double>(book_bytes) / 1e6;
}
BENCHMARK(BM_ApplyRemoteChangesIntoFreshFolder)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

// The floors of the pull, measured on the rows a pull leaves in the book,
// loaded into a new file kept as the book is (the log, synchronous=FULL, its
// page cache): the tables, their rows, then the indexes and triggers, in one
// transaction, the log copied back into the file as the connection closes.
// - The shell's: SQLite's own shell (Debian's sqlite3, over the library the
//   engine links) reading the book's .dump, a text of one INSERT per row as
//   the pull reads a text of one record per row.
// - SQLite's C interface replaying the same INSERTs, one statement prepared
//   per table and each row's values bound: SQLite's own load with no text to
//   read, the lowest a pull can come to.
// Each iteration runs the pull and then both loads, so that all three meet
// the machine as it is at that moment; the benchmark's time is the C
// interface's, the others beside it with the pull's ratio to each.
struct Rows {
  std::vector<std::string> tables;     // CREATE TABLE texts
  std::vector<std::string> afterward;  // CREATE INDEX and CREATE TRIGGER texts
  struct Table {
    std::string insert;
    int columns = 0;
    std::vector<std::vector<sqlite3_value*>> rows;
  };
  std::vector<Table> contents;

  Rows() = default;
  Rows(const Rows&) = delete;
  ~Rows() {
    for (auto& table : contents)
      for (auto& row : table.rows)
        for (auto* value : row) sqlite3_value_free(value);
  }
};

void check_sqlite(int code, sqlite3* db, const char* doing) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
    throw std::runtime_error(std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

void read_rows(const std::filesystem::path& book, Rows& rows) {
  sqlite3* db = nullptr;
  check_sqlite(sqlite3_open_v2(book.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open the pulled book");
  sqlite3_stmt* schema = nullptr;
  check_sqlite(sqlite3_prepare_v2(db,
                                  "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT "
                                  "LIKE 'sqlite_%' ORDER BY type = 'trigger', rowid",
                                  -1, &schema, nullptr),
               db, "read the schema");
  while (sqlite3_step(schema) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(schema, 0));
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(schema, 1));
    const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(schema, 2));
    if (type != "table") {
      rows.afterward.push_back(sql);
      continue;
    }
    rows.tables.push_back(sql);
    Rows::Table table;
    // The stored columns, as .dump writes them: table_info leaves out the
    // generated ones, which no INSERT may give.
    std::string columns;
    sqlite3_stmt* info = nullptr;
    check_sqlite(sqlite3_prepare_v2(db, ("SELECT name FROM pragma_table_info('" + name + "')").c_str(), -1, &info,
                                    nullptr),
                 db, "read a table's columns");
    while (sqlite3_step(info) == SQLITE_ROW) {
      columns += std::string(columns.empty() ? "\"" : ",\"") + reinterpret_cast<const char*>(sqlite3_column_text(info, 0)) +
                 "\"";
    }
    sqlite3_finalize(info);
    sqlite3_stmt* select = nullptr;
    check_sqlite(sqlite3_prepare_v2(db, ("SELECT " + columns + " FROM \"" + name + "\"").c_str(), -1, &select, nullptr),
                 db, "read a table");
    table.columns = sqlite3_column_count(select);
    table.insert = "INSERT INTO \"" + name + "\" (" + columns + ") VALUES (";
    for (int i = 0; i < table.columns; ++i) table.insert += i ? ",?" : "?";
    table.insert += ")";
    while (sqlite3_step(select) == SQLITE_ROW) {
      std::vector<sqlite3_value*> row;
      for (int i = 0; i < table.columns; ++i) row.push_back(sqlite3_value_dup(sqlite3_column_value(select, i)));
      table.rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
    rows.contents.push_back(std::move(table));
  }
  sqlite3_finalize(schema);
  sqlite3_close(db);
}

void load_rows(const std::filesystem::path& target, const Rows& rows) {
  sqlite3* db = nullptr;
  check_sqlite(sqlite3_open(target.c_str(), &db), db, "open the floor's book");
  check_sqlite(sqlite3_exec(db,
                            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536; BEGIN;",
                            nullptr, nullptr, nullptr),
               db, "begin");
  for (const auto& sql : rows.tables) check_sqlite(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "create");
  for (const auto& table : rows.contents) {
    sqlite3_stmt* insert = nullptr;
    check_sqlite(sqlite3_prepare_v2(db, table.insert.c_str(), -1, &insert, nullptr), db, "prepare");
    for (const auto& row : table.rows) {
      for (int i = 0; i < table.columns; ++i) sqlite3_bind_value(insert, i + 1, row[i]);
      check_sqlite(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  for (const auto& sql : rows.afterward)
    check_sqlite(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "index");
  check_sqlite(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
  check_sqlite(sqlite3_close(db), nullptr, "close");
}

void BM_SqliteLoadsThePulledRows(benchmark::State& st) {
  const bool shell = std::system("command -v sqlite3 >/dev/null 2>&1") == 0;
  Folder work;
  const auto dump = work.dir / "rows.sql";
  const auto load = work.dir / "load.sql";
  Rows rows;
  {
    auto pulled = folder_for_pull();
    pull_seconds(*pulled);
    const auto book = pulled->dir / db::kDatabaseFileName;
    read_rows(book, rows);
    if (shell && std::system(("sqlite3 -bail '" + book.string() + "' .dump > '" + dump.string() + "'").c_str()) != 0)
      throw std::runtime_error("sqlite3 could not dump the pulled book");
  }
  std::ofstream(load) << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\nPRAGMA cache_size=-65536;\n"
                      << ".bail on\n.read '" << dump.string() << "'\n";
  const auto target = work.dir / "floor.db";
  auto timed = [&](auto&& run) {
    std::filesystem::remove(target);
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::filesystem::remove(target);
    return took.count();
  };
  double pulls = 0;
  double shells = 0;
  double floors = 0;
  for (auto _ : st) {
    st.PauseTiming();
    {
      auto fresh = folder_for_pull();
      pulls += pull_seconds(*fresh);
    }
    if (shell) {
      shells += timed([&] {
        const std::string command = "sqlite3 -bail '" + target.string() + "' < '" + load.string() + "' > /dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 could not load the dump");
      });
    }
    st.ResumeTiming();
    floors += timed([&] { load_rows(target, rows); });
  }
  const double runs = static_cast<double>(st.iterations());
  st.counters["records"] = static_cast<double>(pull_text().record_count);
  st.counters["pull_ms"] = 1000.0 * pulls / runs;
  st.counters["floor_ms"] = 1000.0 * floors / runs;
  st.counters["pull_over_floor"] = pulls / floors;
  if (shell) {
    st.counters["shell_ms"] = 1000.0 * shells / runs;
    st.counters["pull_over_shell"] = pulls / shells;
  } else {
    st.SetLabel("no sqlite3 shell (scripts/install-deps.sh installs it)");
  }
}
BENCHMARK(BM_SqliteLoadsThePulledRows)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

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
