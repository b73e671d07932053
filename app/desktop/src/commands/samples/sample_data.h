#pragma once
// Sample data: the built-in demo business, sample-scenario files, the removal
// of the demo business and the wipe of all transaction data. Each command
// runs in one transaction: it is done whole or not at all.

#include <string>

#include "core/result.h"
#include "db/db_state.h"

namespace bukira::commands {

// Writes the fixed demo business (every id begins "seed-") into the
// organisation; answers a refusal text, not an error, when it is already there.
Result<std::string> seed_sample_data(db::DbState& db);

// Replaces all transaction data with the scenario of a sample-data text; rows
// get fresh ids, missing accounts are created, numbering starts after the wipe.
// A text whose form or values its readers refuse changes nothing.
Result<std::string> import_sample_json(db::DbState& db, std::string json_content);

// Deletes every row of the demo business (ids beginning "seed-").
Result<std::string> remove_sample_data(db::DbState& db);

// Deletes all transaction data of every organisation; the organisation, the
// chart of accounts, fixed assets, tax marks, recurring transactions and the
// activity log stay.
Result<std::string> reset_all_data(db::DbState& db);

}  // namespace bukira::commands
