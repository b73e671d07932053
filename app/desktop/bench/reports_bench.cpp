// The reports and their exports on the shared large book (100,000 entries,
// 300,000 lines over 2022-2024): each report for one month, one year and all
// three years, the cash ledger also from the middle of a month, the cash
// flow of three years as the book grows, each CSV export of a year and the
// PDF of the trial balance and of the balance sheet.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "large_book.h"

namespace {

using namespace bukira;
using Book = bench::LargeBook;

struct Span {
  const char* start;
  const char* end;
};
// The last span starts in the middle of a month (only the general ledger reads it).
constexpr Span kSpans[] = {{"2024-06-01", "2024-06-30"},
                           {"2024-01-01", "2024-12-31"},
                           {"2022-01-01", "2024-12-31"},
                           {"2024-06-15", "2024-12-31"}};

void SpanLabel(benchmark::State& s) {
  static const char* const names[] = {"month", "year", "three_years", "mid_june_to_year_end"};
  s.SetLabel(names[s.range(0)]);
}

void run_period(benchmark::State& s, const char* command) {
  auto& b = Book::shared();
  const Span span = kSpans[s.range(0)];
  const command::Json args = {{"organizationId", b.org()}, {"startDate", span.start}, {"endDate", span.end}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call(command, args));
  SpanLabel(s);
}

void BM_IncomeStatement(benchmark::State& s) { run_period(s, "generate_income_statement"); }
void BM_TrialBalance(benchmark::State& s) { run_period(s, "generate_trial_balance"); }
void BM_CashFlow(benchmark::State& s) { run_period(s, "generate_cash_flow"); }
BENCHMARK(BM_IncomeStatement)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashFlow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Three years of cash flow as the book grows.
void BM_CashFlowThreeYearsAtSize(benchmark::State& s) {
  auto& b = Book::of(static_cast<int>(s.range(0)));
  const command::Json args = {{"organizationId", b.org()}, {"startDate", "2022-01-01"}, {"endDate", "2024-12-31"}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call("generate_cash_flow", args));
}
BENCHMARK(BM_CashFlowThreeYearsAtSize)->Apply(bench::book_sizes)->Unit(benchmark::kMillisecond);

// Three years of cash flow and of the trial balance on books whose cash
// carries many labels: 40,000 entries whose expenses each carry a small fee
// (each expense's cash labelled by its own description), and books whose
// transfers of cash to the bank each carry a description of their own.
void run_labelled(benchmark::State& s, bench::BookKind kind, const char* command) {
  auto& b = Book::of_kind(kind, static_cast<int>(s.range(0)));
  const command::Json args = {{"organizationId", b.org()}, {"startDate", "2022-01-01"}, {"endDate", "2024-12-31"}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call(command, args));
}
void fee_book(benchmark::internal::Benchmark* b) { b->Arg(bench::scaled(40000))->ArgName("entries"); }
void BM_CashFlowExpenseFees(benchmark::State& s) { run_labelled(s, bench::BookKind::expense_fees, "generate_cash_flow"); }
void BM_TrialBalanceExpenseFees(benchmark::State& s) {
  run_labelled(s, bench::BookKind::expense_fees, "generate_trial_balance");
}
void BM_CashFlowOwnTransfers(benchmark::State& s) { run_labelled(s, bench::BookKind::own_transfers, "generate_cash_flow"); }
void BM_TrialBalanceOwnTransfers(benchmark::State& s) {
  run_labelled(s, bench::BookKind::own_transfers, "generate_trial_balance");
}
BENCHMARK(BM_CashFlowExpenseFees)->Apply(fee_book)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceExpenseFees)->Apply(fee_book)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashFlowOwnTransfers)->Apply(bench::book_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceOwnTransfers)->Apply(bench::book_sizes)->Unit(benchmark::kMillisecond);

// The first opening of a book written before the cash lines were decided at
// posting: the step of the schema that decides every cash line of the book
// and adds them up, rolled back after each run.
void BM_DecideCashLinesOfAnEarlierBook(benchmark::State& s) {
  auto& b = Book::of(static_cast<int>(s.range(0)));
  for (auto _ : s) {
    auto db = b.state().db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) throw std::runtime_error(tx.error().message);
    if (auto gone = db->conn().execute_batch("DROP TABLE cash_flow_lines; DROP TABLE cash_flow_sums;"); !gone) {
      throw std::runtime_error(gone.error().message);
    }
    if (auto made = db::init_derived_tables(db->conn()); !made) throw std::runtime_error(made.error().message);
  }
}
BENCHMARK(BM_DecideCashLinesOfAnEarlierBook)
    ->Apply(bench::book_sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations(2));

// A balance sheet is as of the span's end; the span decides how much history it reads.
void BM_BalanceSheet(benchmark::State& s) {
  auto& b = Book::shared();
  static const char* const dates[] = {"2022-01-31", "2022-12-31", "2024-12-31"};
  const command::Json args = {{"organizationId", b.org()}, {"asOfDate", dates[s.range(0)]}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call("generate_balance_sheet", args));
  SpanLabel(s);
}
BENCHMARK(BM_BalanceSheet)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The tax estimate covers a year; the three "spans" are 2022, 2023 and 2024.
void BM_TaxEstimation(benchmark::State& s) {
  auto& b = Book::shared();
  const command::Json args = {{"organizationId", b.org()}, {"year", 2022 + s.range(0)}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call("generate_tax_estimation", args));
}
BENCHMARK(BM_TaxEstimation)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Cash carries half of all entries: 50,000 lines over three years.
void BM_GeneralLedgerCash(benchmark::State& s) {
  auto& b = Book::shared();
  const Span span = kSpans[s.range(0)];
  const command::Json args = {{"organizationId", b.org()},
                              {"accountId", b.account("1-1000")},
                              {"startDate", span.start},
                              {"endDate", span.end}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call("generate_general_ledger", args));
  SpanLabel(s);
}
BENCHMARK(BM_GeneralLedgerCash)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

std::string export_path(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("bukira-bench-") + name)).string();
}

void run_export(benchmark::State& s, const char* command, command::Json input, const char* file) {
  auto& b = Book::shared();
  input["organization_id"] = b.org();
  input["file_path"] = export_path(file);
  const command::Json args = {{"input", input}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call(command, args));
  std::filesystem::remove(export_path(file));
}

void BM_ExportIncomeStatementCsv(benchmark::State& s) {
  run_export(s, "export_income_statement_csv", {{"start_date", "2024-01-01"}, {"end_date", "2024-12-31"}}, "is.csv");
}
void BM_ExportBalanceSheetCsv(benchmark::State& s) {
  run_export(s, "export_balance_sheet_csv", {{"as_of_date", "2024-12-31"}}, "bs.csv");
}
void BM_ExportTrialBalanceCsv(benchmark::State& s) {
  run_export(s, "export_trial_balance_csv", {{"start_date", "2024-01-01"}, {"end_date", "2024-12-31"}}, "tb.csv");
}
void BM_ExportCashFlowCsv(benchmark::State& s) {
  run_export(s, "export_cash_flow_csv", {{"start_date", "2024-01-01"}, {"end_date", "2024-12-31"}}, "cf.csv");
}
void BM_ExportReportPdf(benchmark::State& s) {
  const char* type = s.range(0) == 0 ? "trial_balance" : "balance_sheet";
  run_export(s, "export_report_pdf",
             {{"report_type", type},
              {"start_date", "2024-01-01"},
              {"end_date", "2024-12-31"},
              {"organization_name", "Toko Besar"}},
             "report.pdf");
  s.SetLabel(type);
}
BENCHMARK(BM_ExportIncomeStatementCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportBalanceSheetCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTrialBalanceCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCashFlowCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportReportPdf)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
