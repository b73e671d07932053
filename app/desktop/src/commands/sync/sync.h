#pragma once
// Change records shared with the cloud service, and the journal's payloads.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "command/decode.h"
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

// A change record as received for applying: the same fields, its `data`
// read in place in the call's arguments.
struct RemoteRecord {
  std::string entity_type;
  std::string entity_id;
  std::string action;
  command::JsonRef data;
  std::string timestamp;

  static constexpr std::string_view record_name = "RemoteEntity";
  static constexpr auto fields() {
    return std::tuple{
        field("entity_type", &RemoteRecord::entity_type),
        field("entity_id", &RemoteRecord::entity_id),
        field("action", &RemoteRecord::action),
        field("data", &RemoteRecord::data),
        field("timestamp", &RemoteRecord::timestamp),
    };
  }
};

// The change records to apply, and the organisation they must belong to.
// The organisation is optional on the wire so that older callers still
// decode; without it only the database's own constraints guard the rows.
struct ApplyRemoteInput {
  std::vector<RemoteRecord> entities;
  std::optional<std::string> organization_id;

  // Read by its own decoder below; the list writes the record back as an object.
  static constexpr auto fields() {
    return std::tuple{
        field("entities", &ApplyRemoteInput::entities),
        field("organization_id", &ApplyRemoteInput::organization_id),
    };
  }
};

struct ApplyRemoteResult {
  uint64_t applied = 0;
  uint64_t skipped = 0;
  std::vector<std::string> errors;

  static constexpr auto fields() {
    return std::tuple{
        field("applied", &ApplyRemoteResult::applied),
        field("skipped", &ApplyRemoteResult::skipped),
        field("errors", &ApplyRemoteResult::errors),
    };
  }
};

// Every synchronised row of the organisation as "create" records sharing one
// time stamp: accounts, contacts, products, journal entries with their lines,
// bills, invoices. Written as the JSON text of the array of change records,
// straight from the rows (a large book gives a reply of many megabytes).
Result<command::JsonText> export_all_for_sync(db::DbState& db, std::string organization_id);

// Writes pulled change records, accounts first and bills last. Each record is
// applied whole or not at all; a refused record is counted in `errors` and the
// others still go in. A journal entry whose lines do not balance (to the sen)
// is refused.
Result<ApplyRemoteResult> apply_remote_changes(db::DbState& db, ApplyRemoteInput input);

// The "create" record of one journal entry with its lines, stamped now; none
// when no entry with that id can be read. Any organisation, any state.
Result<std::optional<RemoteEntity>> get_journal_sync_payload(db::DbState& db, std::string journal_entry_id);

// The id of every journal entry of the organisation, in no stated order.
Result<std::vector<std::string>> list_journal_ids_for_org(db::DbState& db, std::string organization_id);

}  // namespace bukira::commands

namespace bukira::command {

// The apply input reads as an object with `entities` (and, optionally, the
// organisation) or as an array holding only the list of records.
template <>
struct Decoder<commands::ApplyRemoteInput> {
  static constexpr std::string_view expected() { return "struct ApplyRemoteInput"; }
  static Result<commands::ApplyRemoteInput> decode(const Json& v) {
    commands::ApplyRemoteInput input;
    if (v.is_object()) {
      bool seen = false;
      for (const auto& [key, member] : v.items()) {
        if (key == "entities" && !seen) {
          seen = true;
          BUKIRA_TRY_ASSIGN(input.entities, Decoder<std::vector<commands::RemoteRecord>>::decode(member));
        } else if (key == "organization_id") {
          BUKIRA_TRY_ASSIGN(input.organization_id, Decoder<std::optional<std::string>>::decode(member));
        }
      }
      if (!seen) return Error{missing_field("entities")};
      return input;
    }
    if (v.is_array()) {
      if (v.empty()) return Error{invalid_length(0, "struct ApplyRemoteInput with 1 element")};
      BUKIRA_TRY_ASSIGN(input.entities, Decoder<std::vector<commands::RemoteRecord>>::decode(v[0]));
      if (v.size() > 1) return Error{invalid_length(v.size(), "fewer elements in array")};
      return input;
    }
    return Error{invalid_type(v, expected())};
  }
};

}  // namespace bukira::command
