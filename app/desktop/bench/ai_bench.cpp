// The four advisor commands on the shared 100,000-entry book, through the
// dispatcher.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "large_book.h"

namespace {

using namespace bukira;

void BM_AskAiAdvisor(benchmark::State& s) {
  auto& book = bench::LargeBook::shared();
  for (auto _ : s) {
    benchmark::DoNotOptimize(book.call("ask_ai_advisor", {{"organizationId", book.org()}, {"question", "Bagaimana posisi kas?"}}));
  }
}
BENCHMARK(BM_AskAiAdvisor)->Unit(benchmark::kMillisecond);

// The book ends in 2024, so the current month is filled with a busy month of
// its own (as many entries as an average month of the book) inside a
// transaction that is rolled back afterwards: the other benchmarks never see it.
void BM_GetAiInsight(benchmark::State& s) {
  auto& book = bench::LargeBook::shared();
  {
    auto db = book.state().db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    if (auto begun = db->conn().execute_batch("BEGIN"); !begun) throw std::runtime_error(begun.error().message);
    const std::string month = db->this_month();
    for (int i = 0, n = bench::scaled(2800); i < n; ++i) {
      const std::string date = month + "-" + (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
      const double amount = 1000.0 * (i % 500 + 10);
      ledger::NewEntry entry{book.org(), date, "Bulan ini " + std::to_string(i), "manual", std::nullopt, {}};
      if (i % 2 == 0) {
        entry.lines = {{book.account("1-1000"), amount, 0, std::nullopt}, {book.account("4-1000"), 0, amount, std::nullopt}};
      } else {
        entry.lines = {{book.account("5-1002"), amount, 0, std::nullopt}, {book.account("1-1000"), 0, amount, std::nullopt}};
      }
      if (auto posted = ledger::post_entry(*db, entry); !posted) throw std::runtime_error(posted.error().message);
    }
  }
  for (auto _ : s) benchmark::DoNotOptimize(book.call("get_ai_insight", {{"organizationId", book.org()}}));
  auto db = book.state().db->lock();
  if (db) db->conn().rollback_if_open();
}
BENCHMARK(BM_GetAiInsight)->Unit(benchmark::kMillisecond);

void BM_GetAiValidation(benchmark::State& s) {
  auto& book = bench::LargeBook::shared();
  for (auto _ : s) {
    benchmark::DoNotOptimize(book.call(
        "get_ai_validation", {{"organizationId", book.org()}, {"periodStart", "2024-06-01"}, {"periodEnd", "2024-06-30"}}));
  }
}
BENCHMARK(BM_GetAiValidation)->Unit(benchmark::kMillisecond);

void BM_GetAiSuggestions(benchmark::State& s) {
  auto& book = bench::LargeBook::shared();
  for (auto _ : s) {
    benchmark::DoNotOptimize(
        book.call("get_ai_suggestions", {{"organizationId", book.org()}, {"description", "bayar listrik bulan juni"}}));
  }
}
BENCHMARK(BM_GetAiSuggestions)->Unit(benchmark::kMillisecond);

}  // namespace
