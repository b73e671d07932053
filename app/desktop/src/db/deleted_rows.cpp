/*
 * Keeps copies of deleted rows in deleted_rows and tracks in shared_rows which rows another
 * installation may hold. The mark functions fill shared_rows, and keep_deleted_row consults it
 * when the deletion was made here, so a row has to be marked before it is deleted. The copy is
 * selected from the stored row itself, which is why keeping comes before deleting. The find
 * functions read a copy back through first_kept, and forget_deleted_row drops it once the row is
 * stored again.
 */
#include "db/deleted_rows.h"

namespace bukira::db {

namespace {

// The row as its change record carries it, built by the engine from the
// columns: the same members, in the same order, as the export writes. ?2 is
// 1 for a deletion made here, which keeps the row only when it is shared.
const char* keep_statement(DeletedKind kind) {
  switch (kind) {
    case DeletedKind::account:
      // With ?2 = 0 the condition holds without a look at shared_rows; with ?2 = 1 it needs a mark
      // for this id. When it fails, or the id is not stored, the SELECT gives no row, so nothing
      // is inserted and the conflict clause leaves an earlier copy as it was.
      return "INSERT INTO deleted_rows (entity_type, entity_id, organization_id, data, deleted_here, deleted_at) "
             "SELECT 'account', id, organization_id, json_object('account_type', account_type, 'code', code, "
             "'created_at', created_at, 'id', id, 'is_active', is_active, 'name', name, 'organization_id', "
             "organization_id, 'parent_id', parent_id, 'updated_at', updated_at), ?2, ?3 FROM accounts WHERE id = ?1 "
             "AND (?2 = 0 OR EXISTS (SELECT 1 FROM shared_rows WHERE entity_type = 'account' AND entity_id = ?1)) "
             "ON CONFLICT (entity_type, entity_id) DO UPDATE SET organization_id = excluded.organization_id, data = "
             "excluded.data, deleted_here = excluded.deleted_here, deleted_at = excluded.deleted_at";
    case DeletedKind::contact:
      return "INSERT INTO deleted_rows (entity_type, entity_id, organization_id, data, deleted_here, deleted_at) "
             "SELECT 'contact', id, organization_id, json_object('address', address, 'contact_type', contact_type, "
             "'created_at', created_at, 'email', email, 'id', id, 'name', name, 'organization_id', organization_id, "
             "'phone', phone, 'tax_id', tax_id, 'updated_at', updated_at), ?2, ?3 FROM contacts WHERE id = ?1 "
             "AND (?2 = 0 OR EXISTS (SELECT 1 FROM shared_rows WHERE entity_type = 'contact' AND entity_id = ?1)) "
             "ON CONFLICT (entity_type, entity_id) DO UPDATE SET organization_id = excluded.organization_id, data = "
             "excluded.data, deleted_here = excluded.deleted_here, deleted_at = excluded.deleted_at";
    // The conflict clause leaves data out, since each product is inserted with the same '{}'.
    case DeletedKind::product:
      // The product stays stored: nothing of it is copied.
      return "INSERT INTO deleted_rows (entity_type, entity_id, organization_id, data, deleted_here, deleted_at) "
             "SELECT 'product', id, organization_id, '{}', ?2, ?3 FROM products WHERE id = ?1 "
             "AND (?2 = 0 OR EXISTS (SELECT 1 FROM shared_rows WHERE entity_type = 'product' AND entity_id = ?1)) "
             "ON CONFLICT (entity_type, entity_id) DO UPDATE SET organization_id = excluded.organization_id, "
             "deleted_here = excluded.deleted_here, deleted_at = excluded.deleted_at";
  }
  // Reached only by a value outside the enumerators; without a default case, a compiler that
  // checks switches can point at a kind added later.
  return "";
}

// Reads columns by position, so each query passed in must select entity_id, data and deleted_here
// in that order. Only the first row is taken, and no row is an empty optional rather than an
// error.
Result<std::optional<DeletedRow>> first_kept(Statement& stmt) {
  BUKIRA_TRY_ASSIGN(bool found, stmt.step());
  if (!found) return std::optional<DeletedRow>{};
  DeletedRow row;
  BUKIRA_TRY_ASSIGN(row.entity_id, stmt.text(0));
  BUKIRA_TRY_ASSIGN(row.data, stmt.text(1));
  row.deleted_here = stmt.integer_or_zero(2) != 0;
  return std::optional<DeletedRow>{std::move(row)};
}

}  // namespace

const char* entity_type_of(DeletedKind kind) {
  switch (kind) {
    case DeletedKind::account:
      return "account";
    case DeletedKind::contact:
      return "contact";
    case DeletedKind::product:
      return "product";
  }
  return "contact";
}

Result<void> keep_deleted_row(Connection& conn, DeletedKind kind, const std::string& id, DeletedBy by,
                              const std::string& now) {
  const int64_t here = by == DeletedBy::this_installation ? 1 : 0;
  // This must run before the mark is deleted below: the statement looks for that mark when here is
  // 1, and would keep nothing of a shared row once it was gone.
  BUKIRA_TRY(conn.execute(keep_statement(kind), id, here, now));
  // The product keeps its mark, so removing it here a second time still passes the shared test.
  if (kind == DeletedKind::product) return {};
  BUKIRA_TRY(
      conn.execute("DELETE FROM shared_rows WHERE entity_type = ?1 AND entity_id = ?2", entity_type_of(kind), id));
  return {};
}

Result<std::optional<DeletedRow>> find_deleted_row(Connection& conn, DeletedKind kind,
                                                   const std::string& organization_id, const std::string& id) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT entity_id, data, deleted_here FROM deleted_rows WHERE entity_type "
                                          "= ?1 AND entity_id = ?2 AND organization_id = ?3",
                                          entity_type_of(kind), id, organization_id));
  return first_kept(stmt);
}

// Looks the code up inside the JSON, so it depends on the 'code' member that keep_statement writes
// for accounts. Several deleted accounts may have had the same code under different ids; the one
// with the greatest deleted_at is returned.
Result<std::optional<DeletedRow>> find_deleted_account(Connection& conn, const std::string& organization_id,
                                                       const std::string& code) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT entity_id, data, deleted_here FROM deleted_rows WHERE entity_type "
                                          "= 'account' AND organization_id = ?1 AND json_extract(data, '$.code') = "
                                          "?2 ORDER BY deleted_at DESC LIMIT 1",
                                          organization_id, code));
  return first_kept(stmt);
}

// The shared mark that keep_deleted_row took off is not put back here; that takes a separate call
// to mark_shared.
Result<void> forget_deleted_row(Connection& conn, DeletedKind kind, const std::string& id) {
  BUKIRA_TRY(
      conn.execute("DELETE FROM deleted_rows WHERE entity_type = ?1 AND entity_id = ?2", entity_type_of(kind), id));
  return {};
}

// Rows with deleted_here = 0 do not count. A product removed here and later by a pulled record has
// its 1 overwritten with 0, and stops counting.
Result<bool> removed_products_here(Connection& conn, const std::string& organization_id) {
  BUKIRA_TRY_ASSIGN(const int64_t any,
                    conn.query_int_cached("SELECT EXISTS (SELECT 1 FROM deleted_rows WHERE entity_type = 'product' "
                                          "AND organization_id = ?1 AND deleted_here = 1)",
                                          organization_id));
  return any != 0;
}

// Writes the mark without checking that the row is stored, unlike mark_pushed, which selects it
// from its table.
Result<void> mark_shared(Connection& conn, DeletedKind kind, const std::string& organization_id,
                         const std::string& id) {
  return conn.execute_cached(
      "INSERT OR IGNORE INTO shared_rows (entity_type, entity_id, organization_id) VALUES (?1, ?2, ?3)",
      entity_type_of(kind), id, organization_id);
}

Result<void> mark_pushed(Connection& conn, DeletedKind kind, const std::string& organization_id,
                         const std::string& id) {
  switch (kind) {
    case DeletedKind::contact:
      return conn.execute_cached(
          "INSERT OR IGNORE INTO shared_rows (entity_type, entity_id, organization_id) SELECT 'contact', id, "
          "organization_id FROM contacts WHERE id = ?1 AND organization_id = ?2",
          id, organization_id);
    case DeletedKind::product:
      return conn.execute_cached(
          "INSERT OR IGNORE INTO shared_rows (entity_type, entity_id, organization_id) SELECT 'product', id, "
          "organization_id FROM products WHERE id = ?1 AND organization_id = ?2",
          id, organization_id);
    case DeletedKind::account:
      break;  // never deleted here: only a pulled delete removes one, and that always keeps it
  }
  return {};
}

// Accounts are left out for the reason given in mark_pushed. If the second statement fails, the
// contacts are already marked, and only a rollback of the caller's transaction takes those marks
// out.
Result<void> mark_all_shared(Connection& conn, const std::string& organization_id) {
  BUKIRA_TRY(
      conn.execute("INSERT OR IGNORE INTO shared_rows (entity_type, entity_id, organization_id) SELECT "
                   "'contact', id, organization_id FROM contacts WHERE organization_id = ?1",
                   organization_id));
  BUKIRA_TRY(
      conn.execute("INSERT OR IGNORE INTO shared_rows (entity_type, entity_id, organization_id) SELECT "
                   "'product', id, organization_id FROM products WHERE organization_id = ?1",
                   organization_id));
  return {};
}

}  // namespace bukira::db
