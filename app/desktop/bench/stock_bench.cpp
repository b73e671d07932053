// Writes that move the stock of a product with a long log of movements, on
// the shared large book: one sale of a product with 1,000 and with 1,000,000
// movements, with every movement stamped before the clock's now and with one
// stored movement stamped an hour ahead of it (a device whose clock runs
// ahead), and the apply of 50 pulled sales stamped between the last stored
// movements (two tills selling one product between two cycles). Each must
// cost about the same at both sizes: a write replays the product from its
// first new movement on, never the log from its beginning.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/clock.h"
#include "large_book.h"

namespace {

using namespace bukira;
using command::Json;
namespace chr = std::chrono;

template <class T>
void check(const Result<T>& done) {
  if (!done) throw std::runtime_error(done.error().message);
}

// The movements of the long logs are a minute apart from here on.
const TimePoint kLogStart = parse_utc("2020-01-01T00:00:00");

std::string minute(int64_t n) {
  return format_timestamp(kLogStart + chr::minutes(n));
}

std::string numbered(const char* prefix, int64_t n) {
  char id[64];
  std::snprintf(id, sizeof id, "%s-%012lld", prefix, static_cast<long long>(n));
  return id;
}

// Which log: sales made here at the end of it, sales made here before its
// last movement (stamped an hour ahead), or sales pulled between its last ones.
enum class Kind { in_order, ahead, pulled };

// A product of the shared book whose log holds an opening of 10,000,000 units
// at 1,000 and then sales of one unit, a minute apart, written as the replay
// leaves them; the kind `ahead` adds one more sale stamped an hour after the
// clock's now. Made once per size and kind.
struct LongLog {
  bench::LargeBook& book = bench::LargeBook::shared();
  std::string product;
  int64_t movements = 0;  // stored so far, the last stamped minute(movements - 1)
  double on_hand = 0;
  std::string contact;
  int64_t next_invoice = 0;

  static LongLog& of(int64_t size, Kind kind) {
    static std::map<std::pair<int64_t, Kind>, LongLog> logs;
    auto [it, made] = logs.try_emplace({size, kind});
    if (made) it->second.fill(size, kind);
    return it->second;
  }

  // Stores `count` sales after the log's last movement, in order, as a
  // synchronised book holds them.
  void append_sales(int64_t count) {
    auto db = book.state().db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) throw std::runtime_error(tx.error().message);
    auto insert = db->conn().prepare(
        "INSERT INTO stock_movements (id, organization_id, product_id, quantity, unit_cost, enters_average, kind, "
        "journal_entry_id, created_at, moved, on_hand, average, value) VALUES (?1, ?2, ?3, ?4, 1000, ?5, ?6, NULL, ?7, "
        "?4, ?8, 1000, ?8 * 1000)");
    if (!insert) throw std::runtime_error(insert.error().message);
    for (int64_t i = 0; i < count; ++i, ++movements) {
      const bool opening = movements == 0;
      const double quantity = opening ? 10000000 : -1;
      on_hand += quantity;
      insert->reset();
      insert->bind_all(numbered(product.c_str(), movements), book.org(), product, quantity,
                       static_cast<int64_t>(opening ? 1 : 0), opening ? "opening" : "sale", minute(movements), on_hand);
      check(insert->run());
    }
    check(db->conn().execute(
        "UPDATE products SET quantity_on_hand = ?1, average_cost = 1000, stock_value = ?1 * 1000 WHERE id = ?2",
        on_hand, product));
    check(tx->commit());
  }

  Json sale_args() {
    const Json line = {{"product_id", product}, {"description", "Barang"}, {"quantity", 1}, {"unit_price", 1500}};
    return {{"input",
             {{"organization_id", book.org()},
              {"contact_id", contact},
              {"date", "2024-11-15"},
              {"due_date", "2024-12-15"},
              {"lines", Json::array({line})}}}};
  }

 private:
  void fill(int64_t size, Kind kind) {
    const bool ahead = kind == Kind::ahead;
    product = "long-log-" + std::to_string(size) + "-" + std::to_string(static_cast<int>(kind));
    contact = book.contact();
    {
      auto db = book.state().db->lock();
      if (!db) throw std::runtime_error(db.error().message);
      check(db->conn().execute(
          "INSERT INTO products (id, organization_id, name, unit, average_cost, selling_price, quantity_on_hand, "
          "is_active, created_at, updated_at) VALUES (?1, ?2, ?1, 'pcs', 0, 1500, 0, 1, ?3, ?3)",
          product, book.org(), minute(0)));
    }
    append_sales(size - (ahead ? 1 : 0));
    if (ahead) {
      auto db = book.state().db->lock();
      if (!db) throw std::runtime_error(db.error().message);
      on_hand -= 1;
      check(db->conn().execute(
          "INSERT INTO stock_movements (id, organization_id, product_id, quantity, unit_cost, enters_average, kind, "
          "journal_entry_id, created_at, moved, on_hand, average, value) VALUES (?1, ?2, ?3, -1, 1000, 0, 'sale', NULL, "
          "?4, -1, ?5, 1000, ?5 * 1000)",
          product + "-ahead", book.org(), product,
          format_timestamp(chr::time_point_cast<chr::nanoseconds>(chr::system_clock::now()) + chr::hours(1)), on_hand));
      check(db->conn().execute("UPDATE products SET quantity_on_hand = ?1 WHERE id = ?2", on_hand, product));
    }
  }
};

void log_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(bench::scaled(1000))->Arg(bench::scaled(1000000))->ArgName("movements");
}

// One invoice of one unit of the product: its entry, its movement and the
// product's replay, with its COMMIT.
void BM_SaleOfAProductWithALongLog(benchmark::State& state) {
  auto& log = LongLog::of(state.range(0), Kind::in_order);
  const Json args = log.sale_args();
  for (auto _ : state) benchmark::DoNotOptimize(log.book.call("create_invoice", args));
}
BENCHMARK(BM_SaleOfAProductWithALongLog)->Apply(log_sizes)->Unit(benchmark::kMillisecond);

void BM_SaleWithAMovementStampedAnHourAhead(benchmark::State& state) {
  auto& log = LongLog::of(state.range(0), Kind::ahead);
  const Json args = log.sale_args();
  for (auto _ : state) benchmark::DoNotOptimize(log.book.call("create_invoice", args));
}
BENCHMARK(BM_SaleWithAMovementStampedAnHourAhead)->Apply(log_sizes)->Unit(benchmark::kMillisecond);

// Before each round, 100 more sales are stored in order (not timed); the
// round applies 50 pulled sales, each an invoice and its entry with its
// movement, stamped half a minute after every other one of those 100.
void BM_ApplyFiftySalesStampedBetweenStoredMovements(benchmark::State& state) {
  auto& log = LongLog::of(state.range(0), Kind::pulled);
  // An invoice made here, its records the pattern of the pulled ones (its own
  // movement, stamped now, stays the log's last).
  const Json made = command::parse_json(log.book.call("create_invoice", log.sale_args()));
  const std::string made_id = made["id"];
  const Json invoice_record = command::parse_json(log.book.call("get_invoice_sync_payload", {{"invoiceId", made_id}}));
  const Json entry_record = command::parse_json(
      log.book.call("get_journal_sync_payload", {{"journalEntryId", made["journal_entry_id"].get<std::string>()}}));
  for (auto _ : state) {
    state.PauseTiming();
    const int64_t first = log.movements;
    log.append_sales(100);
    Json records = Json::array();
    for (int64_t i = 0; i < 50; ++i) {
      const int64_t n = ++log.next_invoice;
      const std::string invoice_id = numbered("pulled-invoice", n);
      const std::string entry_id = numbered("pulled-entry", n);
      const std::string stamp = format_timestamp(kLogStart + chr::minutes(first + 2 * i) + chr::seconds(30));
      Json entry = entry_record;
      entry["entity_id"] = entry_id;
      auto& e = entry["data"];
      e["id"] = entry_id;
      e["entry_number"] = 1000000000 + n;
      e["source_id"] = invoice_id;
      e["description"] = "Faktur INV-" + std::to_string(9000000 + n);
      e["created_at"] = e["updated_at"] = stamp;
      for (auto& line : e["lines"]) line["id"] = line["id"].get<std::string>() + "-" + std::to_string(n);
      e["stock_movements"][0]["id"] = numbered("pulled-movement", n);
      e["stock_movements"][0]["created_at"] = stamp;
      Json invoice = invoice_record;
      invoice["entity_id"] = invoice_id;
      auto& d = invoice["data"];
      d["id"] = invoice_id;
      d["invoice_number"] = "INV-" + std::to_string(9000000 + n);
      d["journal_entry_id"] = entry_id;
      d["created_at"] = d["updated_at"] = stamp;
      if (d.contains("lines")) {
        for (auto& line : d["lines"]) line["id"] = line["id"].get<std::string>() + "-" + std::to_string(n);
      }
      records.push_back(std::move(entry));
      records.push_back(std::move(invoice));
    }
    const Json args = {{"organizationId", log.book.org()}, {"input", {{"entities", std::move(records)}}}};
    state.ResumeTiming();
    const Json applied = command::parse_json(log.book.call("apply_remote_changes", args));
    state.PauseTiming();
    if (!applied["errors"].empty()) throw std::runtime_error(applied["errors"].dump());
    log.on_hand -= 50;  // what the pulled sales took, before the next round's sales
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ApplyFiftySalesStampedBetweenStoredMovements)->Apply(log_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
