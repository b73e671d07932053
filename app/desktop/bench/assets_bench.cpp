// The fixed-asset register and the depreciation run on the shared large book.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "large_book.h"

namespace {

using namespace bukira;

// Seeds rows in bulk with SQL, times commands sent through the dispatcher, and deletes the rows
// again, so that the shared book goes on without them. Rows are tied to their benchmark by an id
// prefix: `add_assets` builds the ids from it and `remove_assets` finds them by it, so both must
// be given the same one. Each `exec` takes the database lock for its own batch and gives it up on
// return, before the next command is dispatched.
void exec(bench::LargeBook& book, const std::string& sql) {
  auto db = book.state().db->lock();
  if (!db) throw std::runtime_error(db.error().message);
  if (auto done = db->conn().execute_batch(sql); !done) throw std::runtime_error(done.error().message);
}

// `count` assets whose ids begin with `prefix`, bought in January 2024 (after
// the book's closed months) with a life of 60 months.
void add_assets(bench::LargeBook& book, const std::string& prefix, int count, const std::string& status) {
  // The values are pasted into the SQL as they are, so `prefix` and `status` must hold no single
  // quote. Row 65, for example, gets code AST-0065, cost 60000065, type prepaid (65 % 5 = 0) and
  // created_at 08:01:05, so creation times stay distinct up to 3,599 rows.
  exec(book, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
                 ") INSERT INTO fixed_assets (id, organization_id, name, asset_code, category, acquisition_date, "
                 "acquisition_cost, useful_life_months, salvage_value, status, asset_type, created_at, updated_at) "
                 "SELECT '" +
                 prefix + "' || i, '" + book.org() +
                 "', 'Aset ' || i, printf('AST-%04d', i), 'equipment', '2024-01-15', 60000000 + i, 60, 0, '" +
                 status + "', CASE WHEN i % 5 = 0 THEN 'prepaid' ELSE 'fixed' END, printf('2024-01-15T08:%02d:%02d', "
                 "i / 60 % 60, i % 60), '2024-01-15T08:00:00' FROM n");
}

// The assets with their months and entries, and what runs recorded of them
// for the page, which takes them after every run.
void remove_assets(bench::LargeBook& book, const std::string& prefix) {
  const std::string like = "'" + prefix + "%'";
  // Lines are found through the `source_id` of their entry, so they must go before the entries do.
  // `run_entries` is emptied whole, not by prefix.
  exec(book, "BEGIN;"
             "DELETE FROM journal_lines WHERE journal_entry_id IN (SELECT id FROM journal_entries WHERE source_id LIKE " +
                 like +
                 ");"
                 "DELETE FROM asset_depreciation WHERE asset_id LIKE " +
                 like +
                 ";"
                 "DELETE FROM journal_entries WHERE source_id LIKE " +
                 like +
                 ";"
                 "DELETE FROM fixed_assets WHERE id LIKE " +
                 like + ";DELETE FROM run_entries;COMMIT;");
}

// 500 assets, 36 months each: 18,000 entries in one call.
void BM_RunDepreciation500Assets36Months(benchmark::State& state) {
  auto& book = bench::LargeBook::shared();
  const int assets = bench::scaled(500);
  // The reply is JSON text, so the quotes belong to it. 500 assets give 18000 in the message, the
  // 10 of the quick run 360.
  const std::string expected = "\"" + std::to_string(assets * 36) + " jurnal penyusutan berhasil dibuat.\"";
  // 36 months after January 2024 and short of the 60-month life, so no asset runs out of months
  // before the date.
  const command::Json args = {{"organizationId", book.org()}, {"upToDate", "2027-01-01"}};
  for (auto _ : state) {
    state.PauseTiming();
    // The ids are the same in every iteration, so the rows of the one before must go before they
    // are inserted again.
    remove_assets(book, "run-asset-");
    add_assets(book, "run-asset-", assets, "active");
    state.ResumeTiming();
    const auto reply = book.call("run_depreciation", args);
    if (reply != expected) throw std::runtime_error(reply);
  }
  // The last iteration leaves its assets and entries behind; they go here.
  remove_assets(book, "run-asset-");
}
BENCHMARK(BM_RunDepreciation500Assets36Months)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations(3))
    ->Repetitions(bench::iterations(3));

// 2,000 assets with 36 schedule rows each.
void BM_ListFixedAssets2000(benchmark::State& state) {
  auto& book = bench::LargeBook::shared();
  add_assets(book, "list-asset-", bench::scaled(2000), "fully_depreciated");
  // Every asset is joined with k = 0 to 35: k = 13 gives 2025-02-28 (2024 + 13 / 12, 13 % 12 + 1).
  // 2,000 assets make 72,000 rows, none with a journal entry behind it.
  exec(book, "WITH RECURSIVE m(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM m WHERE k < 35) "
             "INSERT INTO asset_depreciation (id, asset_id, journal_entry_id, period_date, amount, created_at) "
             "SELECT fa.id || '-' || m.k, fa.id, NULL, printf('%04d-%02d-28', 2024 + m.k / 12, m.k % 12 + 1), "
             "1000000, '2024-01-15T08:00:00' FROM fixed_assets fa, m WHERE fa.id LIKE 'list-asset-%'");
  const command::Json args = {{"organizationId", book.org()}};
  for (auto _ : state) benchmark::DoNotOptimize(book.call("list_fixed_assets", args));
  remove_assets(book, "list-asset-");
}
BENCHMARK(BM_ListFixedAssets2000)->Unit(benchmark::kMillisecond);

}  // namespace
