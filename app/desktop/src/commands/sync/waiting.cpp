/*
 * Keeps refused records in pending_remote_changes and uses rowid as the queue order, for load and
 * for summary alike. Reads are limited to one organisation, while refused_again and applied match
 * entity type and id alone. keep runs a delete and then an insert as two statements, so a caller
 * that needs both or neither must hold a transaction around it.
 */
#include "commands/sync/waiting.h"

#include "reply/json.h"

namespace bukira::commands::waiting {

Result<std::vector<Stored>> load(db::Connection& conn, const std::optional<std::string>& organization_id) {
  // IS instead of =, because NULL = NULL is not true in SQL: with no organisation given, the rows
  // stored without one still match.
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT entity_type, entity_id, action, data, timestamp FROM "
                                          "pending_remote_changes WHERE organization_id IS ?1 ORDER BY rowid",
                                          organization_id));
  std::vector<Stored> records;
  // One column that cannot be read ends the whole load with its error; no partial list is
  // returned.
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    Stored r;
    BUKIRA_TRY_ASSIGN(r.entity_type, row.text(0));
    BUKIRA_TRY_ASSIGN(r.entity_id, row.text(1));
    BUKIRA_TRY_ASSIGN(r.action, row.text(2));
    BUKIRA_TRY_ASSIGN(r.data, row.text(3));
    BUKIRA_TRY_ASSIGN(r.timestamp, row.text(4));
    records.push_back(std::move(r));
    return {};
  }));
  return records;
}

Result<void> keep(db::Connection& conn, const std::optional<std::string>& organization_id, const RemoteRecord& record,
                  const std::string& reason, const std::string& now) {
  // Removed first, so that the new copy takes the last place.
  BUKIRA_TRY(applied(conn, record.entity_type, record.entity_id));
  // The new row gets a rowid above those present: with rows 1, 2 and 3 waiting, keeping row 1
  // again stores it as 4. record.data is dereferenced, so it must hold a value.
  BUKIRA_TRY(
      conn.execute_cached("INSERT INTO pending_remote_changes (entity_type, entity_id, organization_id, "
                          "action, data, timestamp, reason, refused_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                          record.entity_type, record.entity_id, organization_id, record.action,
                          command::to_json_text(*record.data), record.timestamp, reason, now));
  return {};
}

Result<void> refused_again(db::Connection& conn, const std::string& entity_type, const std::string& entity_id,
                           const std::string& reason) {
  // An update leaves rowid and refused_at as keep wrote them. When no row matches, nothing changes
  // and the call still succeeds.
  BUKIRA_TRY(
      conn.execute_cached("UPDATE pending_remote_changes SET reason = ?3 WHERE entity_type = ?1 AND "
                          "entity_id = ?2",
                          entity_type, entity_id, reason));
  return {};
}

Result<void> applied(db::Connection& conn, const std::string& entity_type, const std::string& entity_id) {
  // Deleting no row is a success too, which lets keep call this for a record that never waited.
  BUKIRA_TRY(conn.execute_cached("DELETE FROM pending_remote_changes WHERE entity_type = ?1 AND entity_id = ?2",
                                 entity_type, entity_id));
  return {};
}

Result<WaitingRemoteChanges> summary(db::Connection& conn, const std::optional<std::string>& organization_id) {
  WaitingRemoteChanges out;
  BUKIRA_TRY_ASSIGN(int64_t count, conn.query_int("SELECT COUNT(*) FROM pending_remote_changes WHERE "
                                                  "organization_id IS ?1",
                                                  organization_id));
  out.count = static_cast<uint64_t>(count);
  if (count == 0) return out;
  // Same filter and order as load, so the reason belongs to the record load returns first.
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT reason FROM pending_remote_changes WHERE organization_id IS ?1 "
                                          "ORDER BY rowid LIMIT 1",
                                          organization_id));
  BUKIRA_TRY_ASSIGN(bool found, stmt.step());
  if (found) {
    BUKIRA_TRY_ASSIGN(auto reason, stmt.text(0));
    out.first_reason = std::move(reason);
  }
  return out;
}

}  // namespace bukira::commands::waiting
