#include "commands/inventory/stock_movements.h"

#include <cstdio>

#include "core/uuid.h"
#include "db/stock_openings.h"

namespace bukira::inventory {

double moving_average(double quantity_on_hand, double average_cost, double received_quantity, double unit_cost) {
  if (quantity_on_hand <= 0) return unit_cost;
  const double new_quantity = quantity_on_hand + received_quantity;
  if (new_quantity <= 0) return average_cost;
  return (average_cost * quantity_on_hand + received_quantity * unit_cost) / new_quantity;
}

namespace {

// A product's figures as its movements leave them.
struct Figures {
  double quantity = 0;
  double average_cost = 0;

  void add(double quantity_moved, double unit_cost, bool enters_average) {
    if (enters_average) average_cost = moving_average(quantity, average_cost, quantity_moved, unit_cost);
    quantity += quantity_moved;
  }
};

Result<void> write_figures(db::Connection& conn, const std::string& product_id, const Figures& f) {
  return conn.execute_cached("UPDATE products SET quantity_on_hand = ?1, average_cost = ?2 WHERE id = ?3", f.quantity,
                             f.average_cost, product_id);
}

// Whether a movement of the product other than the one given sorts after it.
Result<bool> followed(db::Connection& conn, const StockMovement& m) {
  BUKIRA_TRY_ASSIGN(const int64_t later,
                    conn.query_int_cached("SELECT EXISTS (SELECT 1 FROM stock_movements WHERE product_id = ?1 AND "
                                          "(created_at, id) > (?2, ?3))",
                                          m.product_id, m.created_at, m.id));
  return later != 0;
}

}  // namespace

std::vector<std::string> new_movement_ids(size_t count) {
  // One random id, its last hex digits numbering the movements: as unique as
  // a random id, and in the order given.
  const std::string base = new_uuid();
  size_t digits = 4;
  while (digits < 12 && (count >> (4 * digits)) != 0) ++digits;
  std::vector<std::string> ids;
  ids.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%0*zx", static_cast<int>(digits), i);
    ids.push_back(base.substr(0, base.size() - digits) + number);
  }
  return ids;
}

Result<bool> store_movement(db::Connection& conn, const StockMovement& m) {
  BUKIRA_TRY(conn.execute_cached(
      "INSERT OR IGNORE INTO stock_movements (id, organization_id, product_id, quantity, unit_cost, enters_average, "
      "kind, journal_entry_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      m.id, m.organization_id, m.product_id, m.quantity, m.unit_cost, static_cast<int64_t>(m.enters_average ? 1 : 0),
      m.kind, m.journal_entry_id, m.created_at));
  return conn.changes() > 0;
}

Result<bool> append_movement(db::Connection& conn, const StockMovement& m) {
  BUKIRA_TRY_ASSIGN(const bool stored, store_movement(conn, m));
  if (!stored) return false;
  BUKIRA_TRY_ASSIGN(const bool out_of_order, followed(conn, m));
  if (out_of_order) {
    BUKIRA_TRY(replay_product(conn, m.product_id));
    return true;
  }
  BUKIRA_TRY_ASSIGN(db::Statement * read,
                    conn.cached("SELECT quantity_on_hand, average_cost FROM products WHERE id = ?1"));
  Figures f;
  {
    const db::ResetOnExit reset(*read);
    read->bind_all(m.product_id);
    BUKIRA_TRY_ASSIGN(const bool found, read->step());
    if (!found) return true;
    f = {read->real_or_zero(0), read->real_or_zero(1)};
  }
  f.add(m.quantity, m.unit_cost, m.enters_average);
  BUKIRA_TRY(write_figures(conn, m.product_id, f));
  return true;
}

Result<void> replay_product(db::Connection& conn, const std::string& product_id) {
  BUKIRA_TRY_ASSIGN(db::Statement * read,
                    conn.cached("SELECT quantity, unit_cost, enters_average FROM stock_movements WHERE product_id = ?1 "
                                "ORDER BY created_at, id"));
  Figures f;
  {
    const db::ResetOnExit reset(*read);
    read->bind_all(product_id);
    BUKIRA_TRY(db::for_each_row(*read, [&](const db::Statement& row) -> Result<void> {
      f.add(row.real_or_zero(0), row.real_or_zero(1), row.integer_or_zero(2) != 0);
      return {};
    }));
  }
  return write_figures(conn, product_id, f);
}

Result<void> record_opening(db::Connection& conn, const std::string& organization_id, const std::string& product_id,
                            double quantity, double unit_cost, const std::string& kind,
                            const std::string& created_at) {
  BUKIRA_TRY(store_movement(conn, {db::opening_movement_id(organization_id, product_id), organization_id, product_id,
                                   quantity, unit_cost, true, kind, std::nullopt, created_at}));
  return replay_product(conn, product_id);
}

Result<void> reverse_entry_movements(db::Connection& conn, const std::string& journal_entry_id,
                                     const std::string& reversal_entry_id, const std::string& created_at) {
  std::vector<StockMovement> reversals;
  {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT id, organization_id, product_id, quantity, unit_cost, "
                                            "enters_average, kind FROM stock_movements WHERE journal_entry_id = ?1 "
                                            "ORDER BY created_at, id",
                                            journal_entry_id));
    BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
      BUKIRA_TRY_ASSIGN(std::string id, row.text(0));
      const std::string kind = row.text_or_empty(6);
      reversals.push_back({name_uuid("stock-reversal\n" + id), row.text_or_empty(1), row.text_or_empty(2),
                           -row.real_or_zero(3), row.real_or_zero(4), row.integer_or_zero(5) != 0 || kind == "sale",
                           "reversal", reversal_entry_id, created_at});
      return {};
    }));
  }
  for (const auto& reversal : reversals) BUKIRA_TRY(append_movement(conn, reversal));
  return {};
}

}  // namespace bukira::inventory
