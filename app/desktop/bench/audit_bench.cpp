// The activity list on the shared large book, with as many activity rows as
// entries (and as many of another organisation), through the dispatcher.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "core/uuid.h"
#include "large_book.h"

namespace {

using namespace bukira;
using bench::LargeBook;

LargeBook& book_with_activity() {
  auto& l = LargeBook::shared();
  static const bool added = [&] {
    auto db = l.state().db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) throw std::runtime_error(tx.error().message);
    auto insert = db->conn().prepare(
        "INSERT INTO audit_log (id, organization_id, timestamp, action, entity_type, entity_id, description, "
        "user_id) VALUES (?1, ?2, ?3, 'create', 'journal', NULL, ?4, NULL)");
    if (!insert) throw std::runtime_error(insert.error().message);
    for (int i = 0; i < bench::shared_entries() * 2; ++i) {
      char stamp[40];
      std::snprintf(stamp, sizeof stamp, "2024-%02d-%02dT%02d:%02d:%02d+00:00", 1 + i % 12, 1 + i % 28, i % 24,
                    i / 24 % 60, i % 60);
      insert->reset();
      insert->bind_all(new_uuid(), i % 2 ? l.org() : std::string("org-lain"), std::string(stamp),
                       "Jurnal #" + std::to_string(i));
      if (auto done = insert->run(); !done) throw std::runtime_error(done.error().message);
    }
    if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().message);
    return true;
  }();
  benchmark::DoNotOptimize(added);
  return l;
}

void BM_ListAuditLog(benchmark::State& s) {
  auto& l = book_with_activity();
  const command::Json args = {{"organizationId", l.org()}};
  for (auto _ : s) benchmark::DoNotOptimize(l.call("list_audit_log", args));
}
BENCHMARK(BM_ListAuditLog)->Unit(benchmark::kMillisecond);

// For comparison: the same listing as it ran before the table had an index
// for it (every row of the organisation read and sorted).
void BM_ListAuditLogWithoutIndex(benchmark::State& s) {
  auto& l = book_with_activity();
  for (auto _ : s) {
    auto db = l.state().db->lock();
    auto stmt = db->conn().query(
        "SELECT id, organization_id, timestamp, action, entity_type, entity_id, description, user_id FROM audit_log "
        "NOT INDEXED WHERE organization_id = ?1 ORDER BY timestamp DESC LIMIT ?2",
        l.org(), int64_t{100});
    int rows = 0;
    for (auto row = stmt->step(); row && *row; row = stmt->step()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_ListAuditLogWithoutIndex)->Unit(benchmark::kMillisecond);

}  // namespace
