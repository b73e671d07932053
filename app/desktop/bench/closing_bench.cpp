// Period-end commands on a large ledger: one organisation with 100,000 entries
// and 300,000 lines over five years, on a real database file, called through
// the dispatcher.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include "command/dispatch.h"
#include "db/database.h"
#include "ledger/posting.h"

namespace {

using namespace bukira;
namespace chr = std::chrono;

constexpr int kEntries = 100000;

struct Ledger {
  std::filesystem::path dir;
  command::AppState state;
  std::string org;
  std::map<std::string, std::string> accounts;  // code -> id

  Ledger() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("bukira-closing-bench-" + std::to_string(rd()));
    auto db = db::init_database(dir);
    if (!db) throw std::runtime_error(db.error().message);
    state.db = std::move(db).value();
    state.ai = std::make_unique<ai::AiState>(ai::AiState{std::make_unique<ai::StubProvider>()});
    org = command::parse_json(
        call("create_organization", {{"input", {{"name", "Toko Besar"}, {"business_type", "dagang"}}}}))["id"];
    for (const auto& a : command::parse_json(call("list_accounts", {{"organizationId", org}}))) {
      accounts[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
    fill();
    for (int i = 0; i < 12; ++i) {
      call("create_scheduled_transaction", {{"input",
                                             {{"organization_id", org},
                                              {"description", "Biaya " + std::to_string(i)},
                                              {"account_code", "5-1002"},
                                              {"amount", 100000},
                                              {"frequency", "monthly"},
                                              {"day_of_month", 28},
                                              {"start_date", "2999-01-28"}}}});
    }
  }
  ~Ledger() {
    state.db.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Sales, expenses and, among them, adjustments and depreciation; three lines each.
  void fill() {
    auto db = state.db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) throw std::runtime_error(tx.error().message);
    const chr::sys_days first = chr::year{2021} / 1 / 1;
    const int days = (chr::sys_days(chr::year{2025} / 12 / 31) - first).count() + 1;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> amount(10, 5000);
    for (int i = 0; i < kEntries; ++i) {
      const auto date = date_text(first + chr::days(static_cast<int64_t>(i) * days / kEntries));
      const double a = amount(rng) * 1000.0;
      const double b = amount(rng) * 100.0;
      ledger::NewEntry entry{org, date, "Transaksi " + std::to_string(i), "invoice", std::nullopt, {}};
      if (i % 50 == 0) {
        entry.source_type = "adjustment";
        entry.lines = {{id("5-1002"), a, 0, std::nullopt},
                       {id("5-1005"), b, 0, std::nullopt},
                       {id("2-1000"), 0, a + b, std::nullopt}};
      } else if (i % 200 == 1) {
        entry.source_type = "depreciation";
        entry.lines = {{id("5-1003"), a + b, 0, std::nullopt},
                       {id("1-7000"), 0, a, std::nullopt},
                       {id("1-5000"), 0, b, std::nullopt}};
      } else if (i % 3 == 0) {
        entry.source_type = "expense";
        entry.lines = {{id("5-1000"), a, 0, std::nullopt},
                       {id("5-1001"), b, 0, std::nullopt},
                       {id("1-1000"), 0, a + b, std::nullopt}};
      } else {
        entry.lines = {{id("1-1000"), a + b, 0, std::nullopt},
                       {id("4-1000"), 0, a, std::nullopt},
                       {id("4-2000"), 0, b, std::nullopt}};
      }
      if (auto posted = ledger::post_entry(*db, entry); !posted) throw std::runtime_error(posted.error().message);
    }
    if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().message);
  }

  const std::string& id(const std::string& code) { return accounts.at(code); }

  static std::string date_text(chr::sys_days day) {
    const chr::year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
  }

  std::string call(const std::string& name, const command::Json& args) {
    std::string out;
    command::Reply reply([&](std::string json) { out = std::move(json); },
                         [&](std::string error) { throw std::runtime_error(name + ": " + error); });
    command::dispatch_command(state, command::CommandCall{name, args, false}, reply);
    return out;
  }

  void execute(const std::string& sql, const std::string& arg) {
    auto db = state.db->lock();
    if (auto done = db->conn().execute(sql, arg); !done) throw std::runtime_error(done.error().message);
  }
};

Ledger& shared_ledger() {
  static Ledger ledger;
  return ledger;
}

void BM_ListAdjustmentEntriesOneMonth(benchmark::State& s) {
  auto& l = shared_ledger();
  const command::Json args = {{"organizationId", l.org}, {"periodStart", "2024-06-01"}, {"periodEnd", "2024-06-30"}};
  size_t listed = 0;
  for (auto _ : s) {
    auto out = l.call("list_adjustment_entries", args);
    listed = command::parse_json(out).size();
    benchmark::DoNotOptimize(out);
  }
  s.counters["entries"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListAdjustmentEntriesOneMonth)->Unit(benchmark::kMillisecond);

// The whole closing of a year of about 20,000 entries: the balances read, the
// entry and the period lock written and committed. Undone outside the timing.
void BM_GenerateAnnualClosingEntry(benchmark::State& s) {
  auto& l = shared_ledger();
  const command::Json args = {{"organizationId", l.org}, {"fiscalYear", 2024}};
  for (auto _ : s) {
    const auto id = command::parse_json(l.call("generate_annual_closing_entry", args)).get<std::string>();
    s.PauseTiming();
    l.execute("DELETE FROM closing_periods WHERE closing_journal_entry_id = ?1", id);
    l.execute("DELETE FROM journal_lines WHERE journal_entry_id = ?1", id);
    l.execute("DELETE FROM journal_entries WHERE id = ?1", id);
    s.ResumeTiming();
  }
}
BENCHMARK(BM_GenerateAnnualClosingEntry)->Unit(benchmark::kMillisecond);

// A year already closed is refused after one count.
void BM_GenerateAnnualClosingEntryRefused(benchmark::State& s) {
  auto& l = shared_ledger();
  static const bool closed = [&] {
    l.call("generate_annual_closing_entry", {{"organizationId", l.org}, {"fiscalYear", 2022}});
    return true;
  }();
  benchmark::DoNotOptimize(closed);
  const command::Json args = {{"organizationId", l.org}, {"fiscalYear", 2022}};
  command::Reply reply([](std::string) {}, [](std::string) {});
  for (auto _ : s) {
    command::dispatch_command(l.state, command::CommandCall{"generate_annual_closing_entry", args, false}, reply);
  }
}
BENCHMARK(BM_GenerateAnnualClosingEntryRefused)->Unit(benchmark::kMillisecond);

void BM_CreateAdjustmentEntry(benchmark::State& s) {
  auto& l = shared_ledger();
  const command::Json args = {
      {"input",
       {{"organization_id", l.org},
        {"date", "2025-12-31"},
        {"description", "Akrual listrik"},
        {"lines",
         command::Json::array({{{"account_id", l.id("5-1002")}, {"debit_amount", 250000}, {"credit_amount", 0}},
                               {{"account_id", l.id("2-1000")}, {"debit_amount", 0}, {"credit_amount", 250000}}})}}}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("create_adjustment_entry", args));
}
BENCHMARK(BM_CreateAdjustmentEntry)->Unit(benchmark::kMillisecond);

// What the shell calls on every start: nothing is due.
void BM_RunScheduledTransactionsNothingDue(benchmark::State& s) {
  auto& l = shared_ledger();
  const command::Json args = {{"organizationId", l.org}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("run_scheduled_transactions", args));
}
BENCHMARK(BM_RunScheduledTransactionsNothingDue)->Unit(benchmark::kMillisecond);

void BM_ListScheduledTransactions(benchmark::State& s) {
  auto& l = shared_ledger();
  const command::Json args = {{"organizationId", l.org}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("list_scheduled_transactions", args));
}
BENCHMARK(BM_ListScheduledTransactions)->Unit(benchmark::kMillisecond);

}  // namespace
