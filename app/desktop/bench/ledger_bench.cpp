// The general journal on a large ledger: one organisation with 100,000
// entries and 300,000 lines over three years, on a real database file, built
// once and shared by every benchmark here; every command goes through the
// dispatcher, postings include their COMMIT.

#include <benchmark/benchmark.h>

#include <array>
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

std::string date_text(chr::sys_days day) {
  const chr::year_month_day ymd{day};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

class JournalLedger {
 public:
  static JournalLedger& shared() {
    static JournalLedger ledger;
    return ledger;
  }

  std::string call(const std::string& name, const command::Json& args) {
    std::string out;
    std::string error;
    command::Reply reply([&](std::string json) { out = std::move(json); },
                         [&](std::string text) { error = std::move(text); });
    command::dispatch_command(state_, command::CommandCall{name, args, false}, reply);
    if (!error.empty()) throw std::runtime_error(name + ": " + error);
    return out;
  }

  const std::string& org() const { return org_; }
  const std::string& account(const std::string& code) const { return accounts_.at(code); }

 private:
  JournalLedger() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("bukira-ledger-bench-" + std::to_string(rd()));
    auto db = db::init_database(dir_);
    if (!db) throw std::runtime_error(db.error().message);
    state_.db = std::move(db).value();
    state_.ai = std::make_unique<ai::AiState>(ai::AiState{std::make_unique<ai::StubProvider>()});
    org_ = command::parse_json(
               call("create_organization", {{"input", {{"name", "Toko Besar"}, {"business_type", "dagang"}}}}))["id"]
               .get<std::string>();
    for (const auto& a : command::parse_json(call("list_accounts", {{"organizationId", org_}}))) {
      accounts_[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
    fill();
    // Two closed years of months, as a business that closes every month would have.
    for (int year = 2022; year <= 2023; ++year) {
      for (unsigned month = 1; month <= 12; ++month) {
        const chr::year_month ym{chr::year{year}, chr::month{month}};
        call("finalize_closing", {{"organizationId", org_},
                                  {"periodStart", date_text(ym / 1)},
                                  {"periodEnd", date_text(ym / chr::last)},
                                  {"periodType", "monthly"}});
      }
    }
  }

  ~JournalLedger() {
    state_.db.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Cash sales, cash expenses, credit sales and purchases on credit, three
  // lines each, so that cash carries half of all entries.
  void fill() {
    auto db = state_.db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) throw std::runtime_error(tx.error().message);
    const chr::sys_days first = chr::year{2022} / 1 / 1;
    const int days = (chr::sys_days(chr::year{2024} / 12 / 31) - first).count() + 1;
    const std::array<const char*, 6> expenses{"5-1000", "5-1001", "5-1002", "5-1003", "5-1004", "5-1005"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> thousands(10, 5000);
    auto& a = accounts_;
    for (int i = 0; i < kEntries; ++i) {
      const std::string date = date_text(first + chr::days(static_cast<int64_t>(i) * days / kEntries));
      const double amount = thousands(rng) * 1000.0;
      ledger::NewEntry entry{org_, date, "Transaksi " + std::to_string(i), std::nullopt, std::nullopt, {}};
      switch (i % 4) {
        case 0:
          entry.source_type = "manual";
          entry.lines = {{a["1-1000"], amount, 0, std::nullopt},
                         {a["4-1000"], 0, amount * 0.9, std::nullopt},
                         {a["4-2000"], 0, amount * 0.1, std::nullopt}};
          break;
        case 1:
          entry.source_type = "expense";
          entry.lines = {{a[expenses[static_cast<size_t>(i / 4) % expenses.size()]], amount * 0.8, 0, std::nullopt},
                         {a["5-1003"], amount * 0.2, 0, std::nullopt},
                         {a["1-1000"], 0, amount, std::nullopt}};
          break;
        case 2:
          entry.source_type = "invoice";
          entry.source_id = "inv-" + std::to_string(i);
          entry.lines = {{a["1-3000"], amount, 0, std::nullopt},
                         {a["4-1000"], 0, amount * 0.95, std::nullopt},
                         {a["4-2000"], 0, amount * 0.05, std::nullopt}};
          break;
        default:
          entry.source_type = "bill";
          entry.source_id = "bill-" + std::to_string(i);
          entry.lines = {{a["1-4000"], amount * 0.7, 0, std::nullopt},
                         {a["5-1004"], amount * 0.3, 0, std::nullopt},
                         {a["2-1000"], 0, amount, std::nullopt}};
      }
      if (auto posted = ledger::post_entry(*db, entry); !posted) throw std::runtime_error(posted.error().message);
    }
    if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().message);
  }

  std::filesystem::path dir_;
  command::AppState state_;
  std::string org_;
  std::map<std::string, std::string> accounts_;
};

command::Json line(const JournalLedger& l, const char* code, double debit, double credit) {
  return {{"account_id", l.account(code)}, {"debit_amount", debit}, {"credit_amount", credit}};
}

void BM_ListJournalEntries(benchmark::State& s) {
  auto& l = JournalLedger::shared();
  command::Json args = {{"organizationId", l.org()}};
  if (s.range(0) > 1) args["page"] = s.range(0);
  for (auto _ : s) benchmark::DoNotOptimize(l.call("list_journal_entries", args));
}
BENCHMARK(BM_ListJournalEntries)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_GetNextEntryNumber(benchmark::State& s) {
  auto& l = JournalLedger::shared();
  const command::Json args = {{"organizationId", l.org()}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("get_next_entry_number", args));
}
BENCHMARK(BM_GetNextEntryNumber)->Unit(benchmark::kMillisecond);

void BM_IsPeriodClosed(benchmark::State& s) {
  auto& l = JournalLedger::shared();
  const command::Json args = {{"organizationId", l.org()}, {"date", "2024-06-15"}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("is_period_closed", args));
}
BENCHMARK(BM_IsPeriodClosed)->Unit(benchmark::kMillisecond);

void BM_GetClosingChecklist(benchmark::State& s) {
  auto& l = JournalLedger::shared();
  const command::Json args = {{"organizationId", l.org()}, {"periodStart", "2024-06-01"}, {"periodEnd", "2024-06-30"}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("get_closing_checklist", args));
}
BENCHMARK(BM_GetClosingChecklist)->Unit(benchmark::kMillisecond);

// Postings run last: the entries they add must not change what the reads see.
void BM_CreateJournalEntry(benchmark::State& s) {
  auto& l = JournalLedger::shared();
  command::Json lines = command::Json::array();
  if (s.range(0) == 2) {
    lines = {line(l, "5-1002", 250000, 0), line(l, "1-1000", 0, 250000)};
  } else {
    // Five debits against five credits, four of them on asset accounts.
    for (const char* code : {"5-1000", "5-1001", "5-1002", "5-1004", "5-1005"}) lines.push_back(line(l, code, 100, 0));
    for (const char* code : {"1-1000", "1-2000", "1-1000", "2-1000", "1-2000"}) lines.push_back(line(l, code, 0, 100));
  }
  const command::Json args = {
      {"input",
       {{"organization_id", l.org()}, {"date", "2024-12-20"}, {"description", "Bayar biaya"}, {"lines", lines}}}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("create_journal_entry", args));
}
BENCHMARK(BM_CreateJournalEntry)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
