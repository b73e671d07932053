#pragma once
// The activity log: one row per creation of a business record (and the
// deletion of a fixed asset), newest first when listed.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct AuditLogEntry {
  std::string id;
  std::string organization_id;
  std::string timestamp;
  std::string action;
  std::string entity_type;
  std::optional<std::string> entity_id;
  std::string description;
  std::optional<std::string> user_id;

  static constexpr auto fields() {
    return std::tuple{field("id", &AuditLogEntry::id),
                      field("organization_id", &AuditLogEntry::organization_id),
                      field("timestamp", &AuditLogEntry::timestamp),
                      field("action", &AuditLogEntry::action),
                      field("entity_type", &AuditLogEntry::entity_type),
                      field("entity_id", &AuditLogEntry::entity_id),
                      field("description", &AuditLogEntry::description),
                      field("user_id", &AuditLogEntry::user_id)};
  }
};

// Appends one audit row on the caller's locked connection (inside its
// transaction when it has one). Never fails its caller: a row that cannot be
// written is simply missing.
void write_audit_log(db::Db& db, const std::string& organization_id, std::string_view action,
                     std::string_view entity_type, const std::optional<std::string>& entity_id,
                     const std::string& description);

// The newest `limit` rows (none: 100; 0: none; negative: all).
Result<std::vector<AuditLogEntry>> list_audit_log(db::DbState& db, std::string organization_id,
                                                  std::optional<int64_t> limit);

}  // namespace bukira::commands
