/*
 * Reads a row's organisation by its id, with one query per table, and builds the refusal of
 * another organisation's row on that read.
 */
#include "db/ownership.h"

namespace bukira::db {

namespace {

const std::string& owner_query(OwnedTable table) {
  // Kept in the order of OwnedTable, whose value is the index: bills is 3 and takes the fourth
  // query.
  static const std::string kQueries[] = {
      "SELECT organization_id FROM accounts WHERE id = ?1",
      "SELECT organization_id FROM contacts WHERE id = ?1",
      "SELECT organization_id FROM products WHERE id = ?1",
      "SELECT organization_id FROM bills WHERE id = ?1",
      "SELECT organization_id FROM journal_entries WHERE id = ?1",
  };
  return kQueries[static_cast<size_t>(table)];
}

}  // namespace

Result<std::optional<std::string>> owner_of(Connection& conn, OwnedTable table, const std::string& id) {
  // Posting asks this for every line: prepared once per connection.
  BUKIRA_TRY_ASSIGN(auto* stmt, conn.cached(owner_query(table)));
  // The cached statement outlives this call, so it is reset on every return, the early ones
  // included.
  const ResetOnExit reset(*stmt);
  stmt->bind(1, id);
  BUKIRA_TRY_ASSIGN(bool found, stmt->step());
  if (!found) return std::optional<std::string>{};
  BUKIRA_TRY_ASSIGN(auto owner, stmt->text(0));
  return std::optional<std::string>{std::move(owner)};
}

Result<void> refuse_other_organization(Connection& conn, OwnedTable table, const std::string& id,
                                       const std::string& organization_id, std::string_view not_found) {
  BUKIRA_TRY_ASSIGN(auto owner, owner_of(conn, table, id));
  // An empty owner means no such row, so it is tested before the comparison dereferences it.
  if (owner && *owner != organization_id) return Error{std::string(not_found)};
  return {};
}

}  // namespace bukira::db
