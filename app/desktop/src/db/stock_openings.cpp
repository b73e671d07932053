/*
 * Finds the products that have no stock movement, holds them in memory, and inserts one opening
 * row for each once the reading statement is gone.
 */
#include "db/stock_openings.h"

#include <vector>

#include "core/uuid.h"

namespace bukira::db {

std::string opening_movement_id(std::string_view organization_id, std::string_view product_id) {
  // The line feeds keep the parts apart: organisation "a" with product "bc" would otherwise share
  // a name with "ab" and "c". Any change to this text changes the ids.
  std::string name = "stock-opening\n";
  name += organization_id;
  name += '\n';
  name += product_id;
  return name_uuid(name);
}

Result<void> record_missing_openings(Connection& conn) {
  struct Opening {
    std::string product_id;
    std::string organization_id;
    double quantity = 0;
    double unit_cost = 0;
    std::string created_at;
  };
  std::vector<Opening> openings;
  {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare("SELECT id, organization_id, quantity_on_hand, average_cost, created_at "
                                              "FROM products p WHERE NOT EXISTS (SELECT 1 FROM stock_movements m "
                                              "WHERE m.product_id = p.id)"));
    BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
      auto id = row.text(0);
      auto org = row.text(1);
      auto quantity = row.real(2);
      auto cost = row.real(3);
      auto created = row.text(4);
      // One missing value skips the row and the scan goes on.
      if (id && org && quantity && cost && created) {
        openings.push_back({std::move(*id), std::move(*org), *quantity, *cost, std::move(*created)});
      }
      return {};
    }));
  }
  if (openings.empty()) return {};
  // OR IGNORE passes over a row that breaks a uniqueness or NOT NULL constraint instead of failing
  // the step.
  BUKIRA_TRY_ASSIGN(auto insert,
                    conn.prepare("INSERT OR IGNORE INTO stock_movements (id, organization_id, product_id, quantity, "
                                 "unit_cost, enters_average, kind, journal_entry_id, created_at) VALUES (?1, ?2, ?3, "
                                 "?4, ?5, 1, 'opening', NULL, ?6)"));
  for (const auto& o : openings) {
    // SQLite refuses new bindings on a statement that has run and was not reset.
    insert.reset();
    insert.bind_all(opening_movement_id(o.organization_id, o.product_id), o.organization_id, o.product_id, o.quantity,
                    o.unit_cost, o.created_at);
    BUKIRA_TRY(insert.run());
  }
  return {};
}

}  // namespace bukira::db
