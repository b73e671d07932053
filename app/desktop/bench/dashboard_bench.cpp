// The dashboard and the notifications on the large book, with 5,000
// invoices, 2,000 bills and 1,000 products added (written straight into their
// tables: only the reads are measured here).

#include <benchmark/benchmark.h>

#include <string>

#include "large_book.h"

namespace {

using namespace bukira;

bench::LargeBook& book_with_documents() {
  static bench::LargeBook& book = [] () -> bench::LargeBook& {
    auto& b = bench::LargeBook::shared();
    auto db = b.state().db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto& conn = db->conn();
    auto tx = db::Transaction::begin(conn);
    if (!tx) throw std::runtime_error(tx.error().message);
    auto run = [&](const std::string& sql, auto... args) {
      if (auto done = conn.execute(sql, args...); !done) throw std::runtime_error(done.error().message);
    };
    run("INSERT INTO contacts (id, organization_id, name, contact_type, created_at, updated_at) "
        "VALUES ('bench-contact', ?1, 'Pelanggan Tetap', 'both', 'now', 'now')",
        b.org());
    for (int i = 0; i < 5000; ++i) {
      const std::string due = bench::date_text(std::chrono::sys_days(std::chrono::year{2024} / 1 / 1) +
                                               std::chrono::days(i % 1000));
      run("INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, "
          "total_amount, created_at, updated_at) VALUES (?1, ?2, ?1, 'bench-contact', ?3, ?3, ?4, 150000, 'now', 'now')",
          "BINV-" + std::to_string(i), b.org(), due, std::string(i % 3 == 0 ? "paid" : "unpaid"));
    }
    for (int i = 0; i < 2000; ++i) {
      const std::string due = bench::date_text(std::chrono::sys_days(std::chrono::year{2024} / 1 / 1) +
                                               std::chrono::days(i % 1000));
      run("INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
          "created_at, updated_at) VALUES (?1, ?2, ?1, 'bench-contact', ?3, ?3, 'unpaid', 90000, 'now', 'now')",
          "BBILL-" + std::to_string(i), b.org(), due);
    }
    for (int i = 0; i < 1000; ++i) {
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
BENCHMARK_CAPTURE(BM_Dashboard, metrics, "get_dashboard_metrics")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, extra, "get_dashboard_extra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, notifications, "get_notifications")->Unit(benchmark::kMillisecond);

}  // namespace
