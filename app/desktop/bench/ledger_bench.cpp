// The general journal on the large books (large_book.h): pages of the list
// and postings, on the shared book and as books grow; every command goes
// through the dispatcher, postings include their COMMIT.

#include <benchmark/benchmark.h>

#include <string>

#include "large_book.h"

namespace {

using namespace bukira;
using JournalLedger = bench::LargeBook;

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

// The first, the middle and the last page of 20 as the book grows.
void BM_JournalPageAtSize(benchmark::State& s, int place) {
  auto& l = JournalLedger::of(static_cast<int>(s.range(0)));
  const int64_t pages = (l.entries() + 19) / 20;
  const command::Json args = {{"organizationId", l.org()}, {"page", place == 0 ? 1 : place == 1 ? pages / 2 : pages}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("list_journal_entries", args));
}
BENCHMARK_CAPTURE(BM_JournalPageAtSize, first, 0)->Apply(bench::book_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JournalPageAtSize, middle, 1)->Apply(bench::book_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JournalPageAtSize, last, 2)->Apply(bench::book_sizes)->Unit(benchmark::kMillisecond);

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

// For comparison: the negative-balance read of a credited cash account as it
// ran before the per-month totals, summing every line of the account from its
// index (the query the warning used then).
void BM_CashBalanceFromEveryLine(benchmark::State& s) {
  auto& l = JournalLedger::shared();
  for (auto _ : s) {
    auto db = l.state().db->lock();
    auto stmt = db->conn().query(
        "SELECT a.code, a.name, CASE WHEN EXISTS (SELECT 1 FROM journal_entries u CROSS JOIN journal_lines ul "
        "ON ul.journal_entry_id = u.id WHERE u.is_posted <> 1 AND +ul.account_id = a.id) "
        "THEN (SELECT COALESCE(SUM(jl.debit_amount - jl.credit_amount), 0) FROM journal_lines jl "
        "JOIN journal_entries je ON je.id = jl.journal_entry_id WHERE jl.account_id = a.id AND je.is_posted = 1) "
        "ELSE (SELECT COALESCE(SUM(jl.debit_amount - jl.credit_amount), 0) FROM journal_lines jl "
        "WHERE jl.account_id = a.id) END "
        "FROM accounts a WHERE a.id = ?1 AND a.account_type = 'asset'",
        l.account("1-1000"));
    benchmark::DoNotOptimize(stmt->step());
  }
}
BENCHMARK(BM_CashBalanceFromEveryLine)->Unit(benchmark::kMillisecond);

// The same read as the warning makes it now, from the per-month totals.
void BM_CashBalanceFromMonthTotals(benchmark::State& s) {
  auto& l = JournalLedger::shared();
  for (auto _ : s) {
    auto db = l.state().db->lock();
    auto stmt = db->conn().query(
        "SELECT a.code, a.name, (SELECT COALESCE(SUM(t.debit_total - t.credit_total), 0) FROM "
        "account_month_totals t WHERE t.account_id = a.id) FROM accounts a "
        "WHERE a.id = ?1 AND a.account_type = 'asset'",
        l.account("1-1000"));
    benchmark::DoNotOptimize(stmt->step());
  }
}
BENCHMARK(BM_CashBalanceFromMonthTotals)->Unit(benchmark::kMillisecond);

// Postings run last: the entries they add must not change what the reads see.
void post_entries(benchmark::State& s, JournalLedger& l, int line_count) {
  command::Json lines = command::Json::array();
  if (line_count == 2) {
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

void BM_CreateJournalEntry(benchmark::State& s) {
  post_entries(s, JournalLedger::shared(), static_cast<int>(s.range(0)));
}
BENCHMARK(BM_CreateJournalEntry)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);

// An entry of ten lines as the book grows.
void BM_CreateJournalEntryTenLinesAtSize(benchmark::State& s) {
  post_entries(s, JournalLedger::of(static_cast<int>(s.range(0))), 10);
}
BENCHMARK(BM_CreateJournalEntryTenLinesAtSize)->Apply(bench::book_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
