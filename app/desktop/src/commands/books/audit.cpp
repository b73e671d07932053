/*
 * Writes and reads an organisation's audit trail. Writing goes through the caller's open database,
 * while listing takes the lock itself.
 */
#include "commands/books/audit.h"

#include "core/uuid.h"

namespace bukira::commands {

// Runs on the caller's connection, so a row written inside a transaction is committed or rolled
// back with it. The insert's result is discarded: a failure here is not reported to the caller.
void write_audit_log(db::Db& db, const std::string& organization_id, std::string_view action,
                     std::string_view entity_type, const std::optional<std::string>& entity_id,
                     const std::string& description) {
  (void)db.conn().execute_cached(
      "INSERT INTO audit_log (id, organization_id, timestamp, action, entity_type, entity_id, description, "
      "user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL)",
      new_uuid(), organization_id, db.timestamp(), action, entity_type, entity_id, description);
}

Result<std::vector<AuditLogEntry>> list_audit_log(db::DbState& state, std::string organization_id,
                                                  std::optional<int64_t> limit) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // Newest first, at most 100 rows when no limit is given. In SQLite a limit of 0 gives no rows
  // and a negative one lifts the bound.
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().query("SELECT id, organization_id, timestamp, action, entity_type, "
                                               "entity_id, description, user_id FROM audit_log WHERE "
                                               "organization_id = ?1 ORDER BY timestamp DESC LIMIT ?2",
                                               organization_id, limit.value_or(100)));
  return db::collect_rows<AuditLogEntry>(stmt, command::read_record<AuditLogEntry>);
}

}  // namespace bukira::commands
