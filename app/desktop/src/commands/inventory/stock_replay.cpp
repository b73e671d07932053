// The replay of a product's movements: from the earliest movement not
// replayed yet to the last, starting from the figures the movement before it
// left. A write that adds movements at the end of the log replays those
// alone; one that adds a movement before others (a device whose clock runs
// ahead stored them, or they were pulled late) replays from it on, never the
// log from its beginning.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands/inventory/stock_corrections.h"
#include "commands/inventory/stock_movements.h"
#include "core/clock.h"

namespace bukira::inventory {

namespace {

// Movements are read a block at a time: a product's whole log never sits in
// memory, and no statement is left reading the table while its rows are
// written.
constexpr int64_t kBlock = 512;

// A movement as the replay reads it, with the figures an earlier replay left
// after it (none when it was never replayed).
struct Replayed {
  std::string id;
  std::string created_at;
  double quantity = 0;
  double unit_cost = 0;
  bool enters_average = false;
  std::string organization_id;
  std::string kind;
  std::optional<std::string> journal_entry_id;
  std::optional<double> counted;
  std::optional<std::string> reverses;
  std::optional<double> moved;
  std::optional<double> on_hand;
  std::optional<double> average;
  std::optional<double> need;
};

constexpr const char* kReplayColumns =
    "SELECT id, created_at, quantity, unit_cost, enters_average, counted, reverses, moved, on_hand, average, "
    "organization_id, kind, journal_entry_id, need FROM stock_movements WHERE product_id = ?1 AND ";

Result<Replayed> read_replayed(const db::Statement& row) {
  Replayed r;
  BUKIRA_TRY_ASSIGN(r.id, row.text(0));
  BUKIRA_TRY_ASSIGN(r.created_at, row.text(1));
  r.quantity = row.real_or_zero(2);
  r.unit_cost = row.real_or_zero(3);
  r.enters_average = row.integer_or_zero(4) != 0;
  BUKIRA_TRY_ASSIGN(r.counted, row.optional_real(5));
  BUKIRA_TRY_ASSIGN(r.reverses, row.optional_text(6));
  BUKIRA_TRY_ASSIGN(r.moved, row.optional_real(7));
  BUKIRA_TRY_ASSIGN(r.on_hand, row.optional_real(8));
  BUKIRA_TRY_ASSIGN(r.average, row.optional_real(9));
  r.organization_id = row.text_or_empty(10);
  r.kind = row.text_or_empty(11);
  BUKIRA_TRY_ASSIGN(r.journal_entry_id, row.optional_text(12));
  BUKIRA_TRY_ASSIGN(r.need, row.optional_real(13));
  return r;
}

// The next block of the product's movements in replay order: from the key
// on (`from`), or after it.
Result<std::vector<Replayed>> read_block(db::Connection& conn, const std::string& product_id,
                                         const std::string& created_at, const std::string& id, bool from) {
  BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                    conn.cached(std::string(kReplayColumns) +
                                (from ? "(created_at, id) >= (?2, ?3)" : "(created_at, id) > (?2, ?3)") +
                                " ORDER BY created_at, id LIMIT ?4"));
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(product_id, created_at, id, kBlock);
  std::vector<Replayed> block;
  BUKIRA_TRY(db::for_each_row(*stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto r, read_replayed(row));
    block.push_back(std::move(r));
    return {};
  }));
  return block;
}

// The figures the movement just before (created_at, id) left; none before
// the first.
Result<StockFigures> figures_left_before(db::Connection& conn, const std::string& product_id,
                                         const std::string& created_at, const std::string& id) {
  BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                    conn.cached("SELECT on_hand, average FROM stock_movements WHERE product_id = ?1 AND "
                                "(created_at, id) < (?2, ?3) ORDER BY created_at DESC, id DESC LIMIT 1"));
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(product_id, created_at, id);
  BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
  if (!found) return StockFigures{};
  return StockFigures{stmt->real_or_zero(0), stmt->real_or_zero(1)};
}

Result<void> write_product(db::Connection& conn, const std::string& product_id, const StockFigures& f) {
  return conn.execute_cached("UPDATE products SET quantity_on_hand = ?1, average_cost = ?2 WHERE id = ?3", f.quantity,
                             f.average_cost, product_id);
}

bool differs(const std::optional<double>& stored, double now) {
  return !stored || *stored != now;
}

// What a movement does at its place in the log.
struct Step {
  double moved = 0;
  bool enters_average = false;
  double unit_cost = 0;  // the cost it enters the average at
};

// A count sets the quantity to what it found. A reversal takes back what the
// movement it reverses moved at its own place in the log, when that one comes
// before it: a count's difference as replayed, a sale's goods at the cost
// they left at, a purchase at its price. Every other movement, and a
// reversal recorded without the movement it reverses, moves what it says.
Result<Step> step_of(db::Connection& conn, const Replayed& m, const StockFigures& before) {
  if (m.reverses) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn.cached("SELECT created_at, id, moved, average, enters_average, kind, "
                                                        "unit_cost FROM stock_movements WHERE id = ?1"));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(*m.reverses);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (found && !stmt->is_null(2)) {
      const std::string created_at = stmt->text_or_empty(0);
      const std::string id = stmt->text_or_empty(1);
      if (created_at < m.created_at || (created_at == m.created_at && id < m.id)) {
        const double moved = -stmt->real_or_zero(2);
        if (stmt->integer_or_zero(4) != 0) return Step{moved, true, stmt->real_or_zero(6)};
        if (stmt->text_or_empty(5) == "sale") return Step{moved, true, stmt->real_or_zero(3)};
        return Step{moved, false, 0};
      }
    }
  }
  if (m.counted) return Step{*m.counted - before.quantity, false, 0};
  return Step{m.quantity, m.enters_average, m.unit_cost};
}

// Moves the figures by the step, and answers by how much it moved the
// stock's value: the quantity at the average when it moves the quantity
// alone; when it enters the average, the quantity at its cost, unless the
// stock was short before it (then all that is left takes its cost) or ends
// short (then it keeps the average). Worked out this way rather than as a
// difference of two products, a movement in order gives exactly what its
// entry booked.
double take_step(StockFigures& f, const Step& s) {
  const StockFigures before = f;
  f.quantity += s.moved;
  if (!s.enters_average) return s.moved * before.average_cost;
  f.average_cost = moving_average(before.quantity, before.average_cost, s.moved, s.unit_cost);
  if (before.quantity <= 0) return f.quantity * s.unit_cost - before.quantity * before.average_cost;
  if (f.quantity <= 0) return s.moved * before.average_cost;
  return s.moved * s.unit_cost;
}

// A time stamp a millisecond after `stamp`, written as the clock writes
// them; `stamp` itself when it does not read as one.
std::string just_after(const std::string& stamp) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6) {
    return stamp;
  }
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return stamp;
  TimePoint at = std::chrono::sys_days{date} + std::chrono::hours{hour} + std::chrono::minutes{minute} +
                 std::chrono::seconds{second};
  if (stamp.size() > 19 && stamp[19] == '.') {
    int64_t nanos = 0;
    int digits = 0;
    for (size_t i = 20; i < stamp.size() && std::isdigit(static_cast<unsigned char>(stamp[i])) && digits < 9; ++i) {
      nanos = nanos * 10 + (stamp[i] - '0');
      ++digits;
    }
    for (; digits < 9; ++digits) nanos *= 10;
    at += std::chrono::nanoseconds{nanos};
  }
  const std::string after = format_timestamp(at + std::chrono::milliseconds{1});
  return after > stamp ? after : stamp;
}

}  // namespace

Result<void> settle_product(db::Db& db, const std::string& product_id) {
  auto& conn = db.conn();
  std::string created_at;
  std::string id;
  {
    BUKIRA_TRY_ASSIGN(db::Statement * first,
                      conn.cached("SELECT created_at, id FROM stock_movements WHERE product_id = ?1 AND on_hand IS "
                                  "NULL ORDER BY created_at, id LIMIT 1"));
    const db::ResetOnExit reset(*first);
    first->bind_all(product_id);
    BUKIRA_TRY_ASSIGN(const bool found, first->step());
    if (!found) return {};
    created_at = first->text_or_empty(0);
    id = first->text_or_empty(1);
  }
  BUKIRA_TRY_ASSIGN(StockFigures f, figures_left_before(conn, product_id, created_at, id));
  BUKIRA_TRY_ASSIGN(db::Statement * update, conn.cached("UPDATE stock_movements SET moved = ?2, on_hand = ?3, "
                                                        "average = ?4, need = ?5 WHERE id = ?1"));
  std::vector<Correction> due;
  for (bool from = true;; from = false) {
    BUKIRA_TRY_ASSIGN(auto block, read_block(conn, product_id, created_at, id, from));
    for (const auto& m : block) {
      BUKIRA_TRY_ASSIGN(const Step step, step_of(conn, m, f));
      const double value = take_step(f, step);
      // What its corrections must add to what its entry booked for it, the
      // quantity at the cost written on it: a correction is due where that
      // changed.
      std::optional<double> need;
      if (m.journal_entry_id) {
        need = value - m.quantity * m.unit_cost;
        if (differs(m.need, *need)) {
          BUKIRA_TRY_ASSIGN(const char* against, booked_against(conn, m.kind, m.reverses));
          due.push_back({m.id, m.organization_id, product_id, m.journal_entry_id, *need, against});
        }
      }
      if (differs(m.moved, step.moved) || differs(m.on_hand, f.quantity) || differs(m.average, f.average_cost) ||
          (need && differs(m.need, *need))) {
        const db::ResetOnExit reset(*update);
        update->bind_all(m.id, step.moved, f.quantity, f.average_cost, need);
        BUKIRA_TRY(update->run());
      }
    }
    if (block.size() < static_cast<size_t>(kBlock)) break;
    created_at = block.back().created_at;
    id = block.back().id;
  }
  BUKIRA_TRY(write_product(conn, product_id, f));
  for (const auto& correction : due) BUKIRA_TRY(post_correction(db, correction));
  return {};
}

Result<void> replay_product(db::Db& db, const std::string& product_id) {
  BUKIRA_TRY(db.conn().execute_cached(
      "UPDATE stock_movements SET on_hand = NULL WHERE id = (SELECT id FROM stock_movements WHERE product_id = ?1 "
      "ORDER BY created_at, id LIMIT 1)",
      product_id));
  return settle_product(db, product_id);
}

Result<void> replay_from(db::Connection& conn, const std::string& product_id, const std::string& created_at,
                         const std::string& id) {
  BUKIRA_TRY(conn.execute_cached(
      "UPDATE stock_movements SET on_hand = NULL WHERE id = (SELECT id FROM stock_movements WHERE product_id = ?1 "
      "AND (created_at, id) >= (?2, ?3) ORDER BY created_at, id LIMIT 1)",
      product_id, created_at, id));
  if (conn.changes() > 0) return {};
  // Nothing after the point: the product keeps what the movements before it left.
  BUKIRA_TRY_ASSIGN(const StockFigures f, figures_left_before(conn, product_id, created_at, id));
  return write_product(conn, product_id, f);
}

Result<Placement> place_movement(db::Db& db, const std::string& product_id, const std::string& now) {
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(const int64_t unreplayed,
                    conn.query_int_cached("SELECT EXISTS (SELECT 1 FROM stock_movements WHERE product_id = ?1 AND "
                                          "on_hand IS NULL)",
                                          product_id));
  if (unreplayed) BUKIRA_TRY(settle_product(db, product_id));
  BUKIRA_TRY_ASSIGN(db::Statement * last,
                    conn.cached("SELECT created_at, on_hand, average FROM stock_movements WHERE product_id = ?1 ORDER "
                                "BY created_at DESC, id DESC LIMIT 1"));
  const db::ResetOnExit reset(*last);
  last->bind_all(product_id);
  BUKIRA_TRY_ASSIGN(const bool found, last->step());
  if (!found) return Placement{now, {}};
  Placement place{now, {last->real_or_zero(1), last->real_or_zero(2)}};
  const std::string latest = last->text_or_empty(0);
  if (now <= latest) place.created_at = just_after(latest);
  return place;
}

}  // namespace bukira::inventory
