#pragma once
// Change records shared with the cloud service, and the journal's payloads.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "command/json.h"
#include "command/record.h"
#include "core/result.h"
#include "db/db_state.h"

namespace bukira::commands {

using command::field;

// One row of the books and what happened to it; `data` holds the row's
// columns (any JSON value when received).
struct RemoteEntity {
  std::string entity_type;
  std::string entity_id;
  std::string action;
  command::Json data;
  std::string timestamp;

  static constexpr std::string_view record_name = "RemoteEntity";
  static constexpr auto fields() {
    return std::tuple{
        field("entity_type", &RemoteEntity::entity_type),
        field("entity_id", &RemoteEntity::entity_id),
        field("action", &RemoteEntity::action),
        field("data", &RemoteEntity::data),
        field("timestamp", &RemoteEntity::timestamp),
    };
  }
};

// The "create" record of one journal entry with its lines, stamped now; none
// when no entry with that id can be read. Any organisation, any state.
Result<std::optional<RemoteEntity>> get_journal_sync_payload(db::DbState& db, std::string journal_entry_id);

// The id of every journal entry of the organisation, in no stated order.
Result<std::vector<std::string>> list_journal_ids_for_org(db::DbState& db, std::string organization_id);

}  // namespace bukira::commands
