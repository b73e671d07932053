// Expenses and the bank on the shared large book: a 20,000-line statement
// import, the same with no amount repeated at 20,000 and 40,000 lines, and
// the reads of a bank account holding 20,000 lines.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "large_book.h"

namespace {

using namespace bukira;

const int kStatementLines = bench::scaled(20000);

// Rupiah as the bank writes them: "12.345.678".
std::string grouped(long long rupiah) {
  std::string digits = std::to_string(rupiah);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ".");
  return digits;
}

// How often a statement repeats its amounts: a shop's few prices, or never.
enum class Amounts { repeated, distinct };

// A semicolon statement as banks export it: header, debit and credit columns
// and a running balance, one line per transaction over 2024, every amount
// whole rupiah (repeated) or each its own, with sen (distinct).
// Written once per process.
std::filesystem::path statement_file(int lines, Amounts amounts) {
  static std::map<std::pair<int, Amounts>, std::filesystem::path> written;
  auto& file = written[{lines, amounts}];
  if (!file.empty()) return file;
  file = std::filesystem::temp_directory_path() / ("bukira-bank-bench-statement-" + std::to_string(lines) +
                                                   (amounts == Amounts::distinct ? "-distinct" : "") + ".csv");
  std::ofstream out(file, std::ios::binary);
  out << "Tanggal;Keterangan;Debit;Kredit;Saldo\r\n";
  // The running balance the import checks every line against, in sen.
  long long balance = 1234567800;
  for (int i = 0; i < lines; ++i) {
    char line[200];
    const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
    const bool fee = i % 3 == 0;
    const long long sen = amounts == Amounts::distinct ? 1000000LL + 1237LL * i
                          : fee                        ? (1 + i % 900) * 100000LL + 50000
                                                       : (10 + i % 5000) * 100000LL;
    balance += fee ? -sen : sen;
    const std::string amount = grouped(sen / 100) + "," + std::to_string(100 + sen % 100).substr(1);
    const std::string after = grouped(balance / 100) + "," + std::to_string(100 + balance % 100).substr(1);
    std::snprintf(line, sizeof line, fee ? "%02d/%02d/2024;Biaya transfer %d;%s;;%s\r\n"
                                         : "%02d/%02d/2024;Transfer masuk %d;;%s;%s\r\n",
                  day, month, i, amount.c_str(), after.c_str());
    out << line;
  }
  return file;
}

std::filesystem::path statement_file() { return statement_file(kStatementLines, Amounts::repeated); }

std::string new_bank_account(bench::LargeBook& book, const std::string& name) {
  return command::parse_json(book.call("create_bank_account", {{"input",
                                                                {{"organization_id", book.org()},
                                                                 {"account_id", book.account("1-1000")},
                                                                 {"name", name},
                                                                 {"bank_name", "Bank"},
                                                                 {"account_number", nullptr}}}}))["id"];
}

// One bank account with 20,000 imported lines, tied to cash (50,000 lines in the ledger).
const std::string& full_bank_account() {
  static const std::string id = [] {
    auto& book = bench::LargeBook::shared();
    auto account = new_bank_account(book, "Rekening Penuh");
    book.call("import_bank_statement", {{"bankAccountId", account}, {"filePath", statement_file().string()}});
    return account;
  }();
  return id;
}

void BM_ImportBankStatement20k(benchmark::State& state) {
  auto& book = bench::LargeBook::shared();
  const auto path = statement_file().string();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto account = new_bank_account(book, "Impor " + std::to_string(n++));
    state.ResumeTiming();
    benchmark::DoNotOptimize(book.call("import_bank_statement", {{"bankAccountId", account}, {"filePath", path}}));
  }
}
BENCHMARK(BM_ImportBankStatement20k)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

// The import grows with its lines alone: 40,000 lines whose amounts never
// repeat take about twice the time of 20,000. Each import goes into a table
// of the same size (the one before is taken out again), so that the figure
// is the import's, not the growth of the book's statement lines.
void BM_ImportBankStatementDistinctAmounts(benchmark::State& state) {
  auto& book = bench::LargeBook::shared();
  const auto path = statement_file(static_cast<int>(state.range(0)), Amounts::distinct).string();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto account = new_bank_account(book, "Impor beda " + std::to_string(state.range(0)) + " " + std::to_string(n++));
    state.ResumeTiming();
    benchmark::DoNotOptimize(book.call("import_bank_statement", {{"bankAccountId", account}, {"filePath", path}}));
    state.PauseTiming();
    {
      auto db = book.state().db->lock();
      if (!db) throw std::runtime_error(db.error().message);
      if (auto taken = db->conn().execute("DELETE FROM bank_transactions WHERE bank_account_id = ?1", account); !taken) {
        throw std::runtime_error(taken.error().message);
      }
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportBankStatementDistinctAmounts)
    ->Arg(bench::scaled(20000))
    ->Arg(bench::scaled(40000))
    ->ArgName("lines")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations(5));

void BM_ReconciliationSummary(benchmark::State& state) {
  auto& book = bench::LargeBook::shared();
  const auto& account = full_bank_account();
  for (auto _ : state) {
    benchmark::DoNotOptimize(book.call("get_reconciliation_summary", {{"bankAccountId", account}}));
  }
}
BENCHMARK(BM_ReconciliationSummary)->Unit(benchmark::kMillisecond);

void BM_ListBankTransactions(benchmark::State& state) {
  auto& book = bench::LargeBook::shared();
  const auto& account = full_bank_account();
  for (auto _ : state) {
    benchmark::DoNotOptimize(book.call("list_bank_transactions",
                                       {{"bankAccountId", account}, {"page", state.range(0)}, {"pageSize", 20}}));
  }
}
BENCHMARK(BM_ListBankTransactions)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

// 25,000 expense entries, two expense lines each, in the 100,000-entry book.
void BM_ListExpenses(benchmark::State& state) {
  auto& book = bench::LargeBook::shared();
  for (auto _ : state) {
    benchmark::DoNotOptimize(book.call("list_expenses", {{"organizationId", book.org()}}));
  }
}
BENCHMARK(BM_ListExpenses)->Unit(benchmark::kMillisecond);

}  // namespace
