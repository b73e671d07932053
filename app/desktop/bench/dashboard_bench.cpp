// The dashboard and the notifications on the large book, with 5,000
// invoices, 2,000 bills and 1,000 products added (written straight into their
// tables: only the reads are measured here); the metrics also on books of
// every size.

#include <benchmark/benchmark.h>

#include <string>

#include "large_book.h"

namespace {

using namespace bukira;

// Fills the shared book with documents once per process and then times the dashboard reads on it.
// The static reference is set by a lambda that inserts everything in one transaction; later calls
// only return the book. The documents are not removed afterwards, so whatever uses the shared book
// later in the process finds them there. The benchmark by size takes its books from
// `LargeBook::of` and adds nothing to them.
bench::LargeBook& book_with_documents() {
  static bench::LargeBook& book = [] () -> bench::LargeBook& {
    auto& b = bench::LargeBook::shared();
    // Fetched before the lock is taken: on first use `contact()` dispatches a command of its own,
    // which must not run inside this lock and transaction.
    const std::string contact = b.contact();
    auto db = b.state().db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto& conn = db->conn();
    // One commit for all 8,000 rows instead of one for each.
    auto tx = db::Transaction::begin(conn);
    if (!tx) throw std::runtime_error(tx.error().message);
    auto run = [&](const std::string& sql, auto... args) {
      if (auto done = conn.execute(sql, args...); !done) throw std::runtime_error(done.error().message);
    };
    for (int i = 0, n = bench::scaled(5000); i < n; ++i) {
      // Due dates run from 2024-01-01 (i = 0) to 2026-09-26 (i = 999) and then start over, so
      // 5,000 invoices put five on each day.
      const std::string due = bench::date_text(std::chrono::sys_days(std::chrono::year{2024} / 1 / 1) +
                                               std::chrono::days(i % 1000));
      // ?1 serves as both id and number and ?4 as both date and due date. Every third invoice is
      // paid: 1,667 of 5,000, leaving 3,333 unpaid.
      run("INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, "
          "total_amount, created_at, updated_at) VALUES (?1, ?2, ?1, ?3, ?4, ?4, ?5, 150000, 'now', 'now')",
          "BINV-" + std::to_string(i), b.org(), contact, due, std::string(i % 3 == 0 ? "paid" : "unpaid"));
    }
    for (int i = 0, n = bench::scaled(2000); i < n; ++i) {
      const std::string due = bench::date_text(std::chrono::sys_days(std::chrono::year{2024} / 1 / 1) +
                                               std::chrono::days(i % 1000));
      run("INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
          "created_at, updated_at) VALUES (?1, ?2, ?1, ?3, ?4, ?4, 'unpaid', 90000, 'now', 'now')",
          "BBILL-" + std::to_string(i), b.org(), contact, due);
    }
    for (int i = 0, n = bench::scaled(1000); i < n; ++i) {
      // Stock cycles through 0 to 9, so one product in ten, 100 of the 1,000, has none on hand.
      run("INSERT INTO products (id, organization_id, name, quantity_on_hand, created_at, updated_at) "
          "VALUES (?1, ?2, ?1, ?3, 'now', 'now')",
          "Produk " + std::to_string(i), b.org(), static_cast<double>(i % 10));
    }
    if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().message);
    return b;
  }();
  return book;
}

void BM_Dashboard(benchmark::State& s, const char* command) {
  auto& b = book_with_documents();
  const command::Json args = {{"organizationId", b.org()}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call(command, args));
}
// The second macro argument only labels the result; the third reaches the function as `command`.
BENCHMARK_CAPTURE(BM_Dashboard, metrics, "get_dashboard_metrics")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, extra, "get_dashboard_extra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, notifications, "get_notifications")->Unit(benchmark::kMillisecond);

// The headline figures as the book grows (entries only, no documents).
void BM_DashboardMetricsAtSize(benchmark::State& s) {
  // The size comes from the benchmark's argument. A book not yet built is generated here, before
  // the timed loop.
  auto& b = bench::LargeBook::of(static_cast<int>(s.range(0)));
  const command::Json args = {{"organizationId", b.org()}};
  for (auto _ : s) benchmark::DoNotOptimize(b.call("get_dashboard_metrics", args));
}
BENCHMARK(BM_DashboardMetricsAtSize)->Apply(bench::book_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
