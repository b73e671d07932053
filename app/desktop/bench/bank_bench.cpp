// Expenses and the bank on the shared large book: a 20,000-line statement
// import, and the reads of a bank account holding 20,000 lines.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "large_book.h"

namespace {

using namespace bukira;

const int kStatementLines = bench::scaled(20000);

// A semicolon statement as banks export it: header, debit and credit columns
// and a running balance, one line per transaction over 2024.
std::filesystem::path statement_file() {
  static const std::filesystem::path path = [] {
    const auto file = std::filesystem::temp_directory_path() / "bukira-bank-bench-statement.csv";
    std::ofstream out(file, std::ios::binary);
    out << "Tanggal;Keterangan;Debit;Kredit;Saldo\r\n";
    // The running balance the import checks every line against, in rupiah.
    long long balance = 12345678;
    const auto grouped = [](long long rupiah) {
      std::string digits = std::to_string(rupiah);
      for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ".");
      return digits;
    };
    for (int i = 0; i < kStatementLines; ++i) {
      char line[160];
      const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
      if (i % 3 == 0) {
        const int fee = 1 + i % 900;
        balance -= fee * 1000LL + 500;
        std::snprintf(line, sizeof line, "%02d/%02d/2024;Biaya transfer %d;%s;;%s,00\r\n", day, month, i,
                      grouped(fee * 1000LL + 500).c_str(), grouped(balance).c_str());
      } else {
        const int amount = 10 + i % 5000;
        balance += amount * 1000LL;
        std::snprintf(line, sizeof line, "%02d/%02d/2024;Transfer masuk %d;;%s;%s,00\r\n", day, month, i,
                      grouped(amount * 1000LL).c_str(), grouped(balance).c_str());
      }
      out << line;
    }
    return file;
  }();
  return path;
}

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
