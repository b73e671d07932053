// Period-end commands on the shared large book (100,000 entries, 300,000
// lines over 2022-2024), called through the dispatcher.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "large_book.h"

namespace {

using namespace bukira;
using bench::LargeBook;

// Times the period-end commands on one book that all of them change or read, so each benchmark has
// to mind what it leaves there. The closing of 2024 is taken out again after each iteration
// through `execute`, which binds `arg` as ?1, while the closing of 2022, the recurring rows and
// the adjustment entries stay. What may be added only once sits in the initialiser of a static
// flag, because the library can enter a benchmark function several times while it settles the
// iteration count.
void execute(LargeBook& l, const std::string& sql, const std::string& arg) {
  auto db = l.state().db->lock();
  if (auto done = db->conn().execute(sql, arg); !done) throw std::runtime_error(done.error().message);
}

// Twelve recurring rows, none due: what the shell's run on every start finds.
LargeBook& book_with_recurring_rows() {
  auto& l = LargeBook::shared();
  // Runs once per process, whichever benchmark asks first; a plain loop would add twelve more rows
  // on every entry. The start date in 2999 keeps them from falling due.
  static const bool added = [&] {
    for (int i = 0; i < 12; ++i) {
      l.call("create_scheduled_transaction", {{"input",
                                               {{"organization_id", l.org()},
                                                {"description", "Biaya " + std::to_string(i)},
                                                {"account_code", "5-1002"},
                                                {"amount", 100000},
                                                {"frequency", "monthly"},
                                                {"day_of_month", 28},
                                                {"start_date", "2999-01-28"}}}});
    }
    return true;
  }();
  benchmark::DoNotOptimize(added);
  return l;
}

void BM_ListAdjustmentEntriesOneMonth(benchmark::State& s) {
  auto& l = LargeBook::shared();
  const command::Json args = {{"organizationId", l.org()}, {"periodStart", "2024-06-01"}, {"periodEnd", "2024-06-30"}};
  size_t listed = 0;
  for (auto _ : s) {
    auto out = l.call("list_adjustment_entries", args);
    // Parsed inside the timed loop, so the figure includes reading the reply as JSON as well as
    // the command.
    listed = command::parse_json(out).size();
    benchmark::DoNotOptimize(out);
  }
  // The length of the last reply, shown beside the time to tell how many entries it covers.
  s.counters["entries"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListAdjustmentEntriesOneMonth)->Unit(benchmark::kMillisecond);

// The whole closing of a year of about 33,000 entries: the balances read, the
// entry and the period lock written and committed. Undone outside the timing.
void BM_GenerateAnnualClosingEntry(benchmark::State& s) {
  auto& l = LargeBook::shared();
  // The book closes only the months of 2022 and 2023, so 2024 is still open to be closed here.
  const command::Json args = {{"organizationId", l.org()}, {"fiscalYear", 2024}};
  for (auto _ : s) {
    // The reply is the new entry's id as a JSON string; parsing strips the quotes, so that it
    // matches the id column in the deletes below.
    const auto id = command::parse_json(l.call("generate_annual_closing_entry", args)).get<std::string>();
    s.PauseTiming();
    // The period and the lines both name the entry, so the entry goes last. With the period left
    // in place, the next iteration would meet a closed year and `call` would throw.
    execute(l, "DELETE FROM closing_periods WHERE closing_journal_entry_id = ?1", id);
    execute(l, "DELETE FROM journal_lines WHERE journal_entry_id = ?1", id);
    execute(l, "DELETE FROM journal_entries WHERE id = ?1", id);
    s.ResumeTiming();
  }
}
BENCHMARK(BM_GenerateAnnualClosingEntry)->Unit(benchmark::kMillisecond);

// A year already closed is refused after one count.
void BM_GenerateAnnualClosingEntryRefused(benchmark::State& s) {
  auto& l = LargeBook::shared();
  // The first closing must succeed, since `call` throws on an error. It uses 2022, so that it
  // cannot get in the way of the benchmark that closes 2024 again and again.
  static const bool closed = [&] {
    l.call("generate_annual_closing_entry", {{"organizationId", l.org()}, {"fiscalYear", 2022}});
    return true;
  }();
  benchmark::DoNotOptimize(closed);
  const command::Json args = {{"organizationId", l.org()}, {"fiscalYear", 2022}};
  // A refusal is the expected outcome here, and `LargeBook::call` would turn it into an exception,
  // so the command is dispatched directly with callbacks that drop either answer.
  command::Reply reply([](std::string) {}, [](std::string) {});
  for (auto _ : s) {
    command::dispatch_command(l.state(), command::CommandCall{"generate_annual_closing_entry", args, false}, reply);
  }
}
BENCHMARK(BM_GenerateAnnualClosingEntryRefused)->Unit(benchmark::kMillisecond);

void BM_CreateAdjustmentEntry(benchmark::State& s) {
  auto& l = LargeBook::shared();
  // The date lies after the book's last entry and outside the years closed above. The two lines
  // balance at 250000 each.
  const command::Json args = {
      {"input",
       {{"organization_id", l.org()},
        {"date", "2025-12-31"},
        {"description", "Akrual listrik"},
        {"lines", command::Json::array(
                      {{{"account_id", l.account("5-1002")}, {"debit_amount", 250000}, {"credit_amount", 0}},
                       {{"account_id", l.account("2-1000")}, {"debit_amount", 0}, {"credit_amount", 250000}}})}}}};
  // Nothing is undone: each iteration leaves one more entry in the shared book, dated 2025 and so
  // outside the June 2024 listing.
  for (auto _ : s) benchmark::DoNotOptimize(l.call("create_adjustment_entry", args));
}
BENCHMARK(BM_CreateAdjustmentEntry)->Unit(benchmark::kMillisecond);

// What the shell calls on every start: nothing is due.
void BM_RunScheduledTransactionsNothingDue(benchmark::State& s) {
  auto& l = book_with_recurring_rows();
  const command::Json args = {{"organizationId", l.org()}};
  // With nothing due, a run posts no entries, so each iteration meets the same twelve rows.
  for (auto _ : s) benchmark::DoNotOptimize(l.call("run_scheduled_transactions", args));
}
BENCHMARK(BM_RunScheduledTransactionsNothingDue)->Unit(benchmark::kMillisecond);

void BM_ListScheduledTransactions(benchmark::State& s) {
  // Shares its rows with the benchmark above; either can run alone or first, as the first to ask
  // adds them.
  auto& l = book_with_recurring_rows();
  const command::Json args = {{"organizationId", l.org()}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("list_scheduled_transactions", args));
}
BENCHMARK(BM_ListScheduledTransactions)->Unit(benchmark::kMillisecond);

}  // namespace
