/*
 * Writes movements to the log and has the products they touch replayed. Rows go in without replay
 * figures, which is how settle_product later finds where to start. The single-movement paths store
 * and settle in one call, while a reversal stores its whole batch first. Ids decide both the order
 * among equal time stamps and whether a repeated write is ignored.
 */
#include "commands/inventory/stock_movements.h"

#include <cstdio>
#include <set>

#include "core/uuid.h"
#include "db/stock_openings.h"

namespace bukira::inventory {

std::vector<std::string> new_movement_ids(size_t count) {
  // One random id, its last hex digits numbering the movements: as unique as
  // a random id, and in the order given.
  const std::string base = new_uuid();
  // Four hex digits number 65,536 movements; a count of 70,000 widens the number to five. The cap
  // of 12 keeps it within the id's last group, clear of the hyphen.
  size_t digits = 4;
  while (digits < 12 && (count >> (4 * digits)) != 0) ++digits;
  std::vector<std::string> ids;
  ids.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char number[16];
    // Zero padding makes text order follow number order: 10 becomes 000a and sorts before 16,
    // 0010.
    std::snprintf(number, sizeof number, "%0*zx", static_cast<int>(digits), i);
    ids.push_back(base.substr(0, base.size() - digits) + number);
  }
  return ids;
}

Result<bool> store_movement(db::Connection& conn, const StockMovement& m) {
  BUKIRA_TRY(conn.execute_cached(
      "INSERT OR IGNORE INTO stock_movements (id, organization_id, product_id, quantity, unit_cost, enters_average, "
      "kind, journal_entry_id, created_at, counted, reverses) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
      m.id, m.organization_id, m.product_id, m.quantity, m.unit_cost, static_cast<int64_t>(m.enters_average ? 1 : 0),
      kind_text(m.kind), m.journal_entry_id, m.created_at, m.counted, m.reverses));
  // Must directly follow the insert, whose row count it reads: 0 when the id was already there.
  return conn.changes() > 0;
}

Result<bool> append_movement(db::Db& db, const StockMovement& m) {
  BUKIRA_TRY_ASSIGN(const bool stored, store_movement(db.conn(), m));
  if (stored) BUKIRA_TRY(settle_product(db, m.product_id));
  return stored;
}

Result<void> record_opening(db::Db& db, const std::string& organization_id, const std::string& product_id,
                            double quantity, double unit_cost, StockKind kind, const std::string& created_at) {
  BUKIRA_TRY(store_movement(db.conn(), {db::opening_movement_id(organization_id, product_id), organization_id,
                                        product_id, quantity, unit_cost, true, kind, std::nullopt, created_at}));
  return settle_product(db, product_id);
}

Result<void> reverse_entry_movements(db::Db& db, const std::string& journal_entry_id,
                                     const std::string& reversal_entry_id) {
  auto& conn = db.conn();
  std::vector<StockMovement> reversals;
  {
    // The rows are gathered and the statement closed before any reversal is inserted into the
    // table it reads.
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT id, organization_id, product_id, quantity, unit_cost, "
                                            "enters_average, kind, created_at FROM stock_movements WHERE "
                                            "journal_entry_id = ?1 ORDER BY created_at, place",
                                            journal_entry_id));
    BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
      BUKIRA_TRY_ASSIGN(std::string id, row.text(0));
      const auto kind = read_stock_kind(row.text_or_empty(6));
      // A sale is stored with the flag at 0, yet its reversal enters the average, bringing the
      // goods back at the sale's unit cost. A count's reversal still moves the quantity alone.
      const bool enters = row.integer_or_zero(5) != 0 || (kind && reversal_enters_average(*kind));
      // Stamped as the movement it takes back, never by this book's clock.
      reversals.push_back({name_uuid("stock-reversal\n" + id), row.text_or_empty(1), row.text_or_empty(2),
                           -row.real_or_zero(3), row.real_or_zero(4), enters, StockKind::reversal, reversal_entry_id,
                           row.text_or_empty(7), std::nullopt, id});
      return {};
    }));
  }
  // An entry with two movements of one product settles it once, after both reversals are stored.
  std::set<std::string> products;
  for (const auto& reversal : reversals) {
    BUKIRA_TRY(store_movement(conn, reversal));
    products.insert(reversal.product_id);
  }
  for (const auto& product : products) BUKIRA_TRY(settle_product(db, product));
  return {};
}

}  // namespace bukira::inventory
