// The replay of a product's movements: from the earliest movement not
// replayed yet to the last, starting from the figures the movement before it
// left. A write that adds movements at the end of the log replays those
// alone; one that adds a movement before others (a device whose clock runs
// ahead stored them, or they were pulled late) replays from it on, never the
// log from its beginning.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/inventory/stock_corrections.h"
#include "commands/inventory/stock_movements.h"
#include "core/clock.h"
#include "core/money.h"

namespace bukira::inventory {

namespace {

// Movements are read a block at a time: a product's whole log never sits in
// memory, and no statement is left reading the table while its rows are
// written.
constexpr int64_t kBlock = 512;

constexpr double kNoQuantity = 1e-9;

// A movement as the replay reads it, with the figures an earlier replay left
// after it (none when it was never replayed).
struct Replayed {
  std::string id;
  std::string created_at;
  std::string place;
  double quantity = 0;
  double unit_cost = 0;
  bool enters_average = false;
  std::string organization_id;
  StockKind kind = StockKind::sale;
  std::optional<std::string> journal_entry_id;
  std::optional<double> counted;
  std::optional<std::string> reverses;
  std::optional<double> moved;
  std::optional<double> on_hand;
  std::optional<double> average;
  std::optional<double> value;
  std::optional<double> need;
};

constexpr const char* kReplayColumns =
    "SELECT id, created_at, quantity, unit_cost, enters_average, counted, reverses, moved, on_hand, average, "
    "organization_id, kind, journal_entry_id, need, place, value FROM stock_movements WHERE product_id = ?1 AND ";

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
  // A kind no version writes books against cost of goods, as a sale does.
  r.kind = read_stock_kind(row.text_or_empty(11)).value_or(StockKind::sale);
  BUKIRA_TRY_ASSIGN(r.journal_entry_id, row.optional_text(12));
  BUKIRA_TRY_ASSIGN(r.need, row.optional_real(13));
  r.place = row.text_or_empty(14);
  BUKIRA_TRY_ASSIGN(r.value, row.optional_real(15));
  return r;
}

// The next block of the product's movements in replay order: from the key
// on (`from`), or after it.
Result<std::vector<Replayed>> read_block(db::Connection& conn, const std::string& product_id,
                                         const std::string& created_at, const std::string& place, bool from) {
  BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                    conn.cached(std::string(kReplayColumns) +
                                (from ? "(created_at, place) >= (?2, ?3)" : "(created_at, place) > (?2, ?3)") +
                                " ORDER BY created_at, place LIMIT ?4"));
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(product_id, created_at, place, kBlock);
  std::vector<Replayed> block;
  BUKIRA_TRY(db::for_each_row(*stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto r, read_replayed(row));
    block.push_back(std::move(r));
    return {};
  }));
  return block;
}

// The figures a movement's stored columns say it left; a movement replayed
// by an earlier version kept no value: its quantity at its average, to the sen.
StockFigures figures_of(const db::Statement& row, int on_hand, int average, int value) {
  StockFigures f{row.real_or_zero(on_hand), row.real_or_zero(average), 0};
  f.value = row.is_null(value) ? round_to_sen(f.quantity * f.average_cost) : row.real_or_zero(value);
  return f;
}

// The place of the movement just before (created_at, place) and the figures
// it left; none before the first.
struct Before {
  std::optional<std::pair<std::string, std::string>> key;
  StockFigures figures;
};

Result<Before> left_before(db::Connection& conn, const std::string& product_id, const std::string& created_at,
                           const std::string& place) {
  BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                    conn.cached("SELECT on_hand, average, value, created_at, place FROM stock_movements WHERE "
                                "product_id = ?1 AND (created_at, place) < (?2, ?3) ORDER BY created_at DESC, place "
                                "DESC LIMIT 1"));
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(product_id, created_at, place);
  BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
  if (!found) return Before{};
  return Before{std::pair{stmt->text_or_empty(3), stmt->text_or_empty(4)}, figures_of(*stmt, 0, 1, 2)};
}

Result<void> write_product(db::Connection& conn, const std::string& product_id, const StockFigures& f) {
  return conn.execute_cached(
      "UPDATE products SET quantity_on_hand = ?1, average_cost = ?2, stock_value = ?3 WHERE id = ?4", f.quantity,
      f.average_cost, f.value, product_id);
}

bool differs(const std::optional<double>& stored, double now) {
  return !stored || *stored != now;
}

// What an earlier version's reversal takes back at its own place in the log,
// when the movement it reverses comes before it: what that one moved there,
// by the rule of its kind. Every other movement moves what it says, and a
// count sets the quantity to what it found.
Result<StockStep> step_of(db::Connection& conn, const Replayed& m, const StockFigures& before) {
  if (m.reverses) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn.cached("SELECT created_at, place, moved, average, enters_average, "
                                                        "kind, unit_cost FROM stock_movements WHERE id = ?1"));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(*m.reverses);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (found && !stmt->is_null(2)) {
      const std::string created_at = stmt->text_or_empty(0);
      const std::string place = stmt->text_or_empty(1);
      if (created_at < m.created_at || (created_at == m.created_at && place < m.place)) {
        const double moved = -stmt->real_or_zero(2);
        if (stmt->integer_or_zero(4) != 0) return StockStep{moved, stmt->real_or_zero(6)};
        const auto kind = read_stock_kind(stmt->text_or_empty(5));
        const TakenBack taken_back = kind ? rules_of(*kind).taken_back : TakenBack::quantity_alone;
        if (taken_back == TakenBack::at_its_cost) return StockStep{moved, stmt->real_or_zero(6)};
        if (taken_back == TakenBack::at_the_cost_they_left_at) return StockStep{moved, stmt->real_or_zero(3)};
        return StockStep{moved, std::nullopt};
      }
    }
  }
  if (m.counted) return StockStep{*m.counted - before.quantity, std::nullopt};
  return StockStep{m.quantity, m.enters_average ? std::optional<double>{m.unit_cost} : std::nullopt};
}

// The movement replayed just before: a reversal that follows it directly
// gives back the figures it found.
struct Previous {
  std::string id;
  StockFigures found;
};

// Replays one movement on the figures: what it moved, and by how much it
// moved the stock's value.
Result<std::pair<double, double>> replay_one(db::Connection& conn, const Replayed& m, StockFigures& f,
                                             const std::optional<Previous>& previous) {
  if (m.reverses && previous && previous->id == *m.reverses) {
    const StockFigures now = f;
    f = previous->found;
    return std::pair{f.quantity - now.quantity, round_to_sen(f.value - now.value)};
  }
  BUKIRA_TRY_ASSIGN(const StockStep step, step_of(conn, m, f));
  const double value = take_step(f, step);
  return std::pair{step.moved, value};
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

double take_step(StockFigures& f, const StockStep& s) {
  const StockFigures before = f;
  f.quantity = before.quantity + s.moved;
  // A stock within a billionth of a unit of 0 is 0: what the sums of
  // fractional quantities leave there carries no value.
  if (std::abs(f.quantity) < kNoQuantity) f.quantity = 0;
  if (!s.enters_at || (before.quantity > 0 && f.quantity <= 0)) {
    f.value = round_to_sen(before.value + round_to_sen(s.moved * before.average_cost));
  } else if (before.quantity <= 0) {
    f.average_cost = *s.enters_at;
    f.value = round_to_sen(f.quantity * *s.enters_at);
  } else {
    f.value = round_to_sen(before.value + round_to_sen(s.moved * *s.enters_at));
  }
  if (f.quantity == 0) f.value = 0;
  if (f.quantity > 0) {
    // A positive quantity never carries a negative cost: what a movement
    // would take beyond the stock's value leaves it worth 0.
    f.value = std::max(f.value, 0.0);
    f.average_cost = f.value / f.quantity;
  }
  return round_to_sen(f.value - before.value);
}

Result<void> settle_product(db::Db& db, const std::string& product_id) {
  auto& conn = db.conn();
  std::string created_at;
  std::string place;
  bool reversal = false;
  {
    BUKIRA_TRY_ASSIGN(db::Statement * first,
                      conn.cached("SELECT created_at, place, reverses IS NOT NULL FROM stock_movements WHERE "
                                  "product_id = ?1 AND on_hand IS NULL ORDER BY created_at, place LIMIT 1"));
    const db::ResetOnExit reset(*first);
    first->bind_all(product_id);
    BUKIRA_TRY_ASSIGN(const bool found, first->step());
    if (!found) return {};
    created_at = first->text_or_empty(0);
    place = first->text_or_empty(1);
    reversal = first->integer_or_zero(2) != 0;
  }
  BUKIRA_TRY_ASSIGN(Before before, left_before(conn, product_id, created_at, place));
  // A reversal first: the replay starts at the movement before it, whose
  // figures it may give back.
  if (reversal && before.key) {
    std::tie(created_at, place) = *before.key;
    BUKIRA_TRY_ASSIGN(before, left_before(conn, product_id, created_at, place));
  }
  StockFigures f = before.figures;
  std::optional<Previous> previous;
  BUKIRA_TRY_ASSIGN(db::Statement * update, conn.cached("UPDATE stock_movements SET moved = ?2, on_hand = ?3, "
                                                        "average = ?4, need = ?5, value = ?6 WHERE id = ?1"));
  std::vector<Correction> due;
  for (bool from = true;; from = false) {
    BUKIRA_TRY_ASSIGN(auto block, read_block(conn, product_id, created_at, place, from));
    for (const auto& m : block) {
      const StockFigures found = f;
      BUKIRA_TRY_ASSIGN(const auto replayed, replay_one(conn, m, f, previous));
      const auto [moved, value] = replayed;
      previous = Previous{m.id, found};
      // What its corrections must add to what its entry booked for it, the
      // quantity at the cost written on it to the sen: a correction is due
      // where that changed.
      std::optional<double> need;
      if (m.journal_entry_id) {
        need = round_to_sen(value - round_to_sen(m.quantity * m.unit_cost));
        if (differs(m.need, *need)) {
          BUKIRA_TRY_ASSIGN(const char* against, booked_against(conn, m.kind, m.reverses));
          due.push_back({m.id, m.organization_id, product_id, m.journal_entry_id, *need, against});
        }
      }
      if (differs(m.moved, moved) || differs(m.on_hand, f.quantity) || differs(m.average, f.average_cost) ||
          differs(m.value, f.value) || (need && differs(m.need, *need))) {
        const db::ResetOnExit reset(*update);
        update->bind_all(m.id, moved, f.quantity, f.average_cost, need, f.value);
        BUKIRA_TRY(update->run());
      }
    }
    if (block.size() < static_cast<size_t>(kBlock)) break;
    created_at = block.back().created_at;
    place = block.back().place;
  }
  BUKIRA_TRY(write_product(conn, product_id, f));
  for (const auto& correction : due) BUKIRA_TRY(post_correction(db, correction));
  return {};
}

Result<void> replay_product(db::Db& db, const std::string& product_id) {
  BUKIRA_TRY(db.conn().execute_cached(
      "UPDATE stock_movements SET on_hand = NULL WHERE id = (SELECT id FROM stock_movements WHERE product_id = ?1 "
      "ORDER BY created_at, place LIMIT 1)",
      product_id));
  return settle_product(db, product_id);
}

Result<void> replay_from(db::Connection& conn, const std::string& product_id, const std::string& created_at,
                         const std::string& place) {
  BUKIRA_TRY(conn.execute_cached(
      "UPDATE stock_movements SET on_hand = NULL WHERE id = (SELECT id FROM stock_movements WHERE product_id = ?1 "
      "AND (created_at, place) >= (?2, ?3) ORDER BY created_at, place LIMIT 1)",
      product_id, created_at, place));
  if (conn.changes() > 0) return {};
  // Nothing after the point: the product keeps what the movements before it left.
  BUKIRA_TRY_ASSIGN(const Before before, left_before(conn, product_id, created_at, place));
  return write_product(conn, product_id, before.figures);
}

Result<Placement> place_movement(db::Db& db, const std::string& product_id, const std::string& now) {
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(const int64_t unreplayed,
                    conn.query_int_cached("SELECT EXISTS (SELECT 1 FROM stock_movements WHERE product_id = ?1 AND "
                                          "on_hand IS NULL)",
                                          product_id));
  if (unreplayed) BUKIRA_TRY(settle_product(db, product_id));
  BUKIRA_TRY_ASSIGN(db::Statement * last,
                    conn.cached("SELECT created_at, on_hand, average, value FROM stock_movements WHERE product_id = "
                                "?1 ORDER BY created_at DESC, place DESC LIMIT 1"));
  const db::ResetOnExit reset(*last);
  last->bind_all(product_id);
  BUKIRA_TRY_ASSIGN(const bool found, last->step());
  if (!found) return Placement{now, {}};
  Placement place{now, figures_of(*last, 1, 2, 3)};
  const std::string latest = last->text_or_empty(0);
  if (now <= latest) place.created_at = just_after(latest);
  return place;
}

}  // namespace bukira::inventory
