#pragma once
// Closed periods: closing a date range of an organisation's books, reopening
// it, and asking whether one date lies in a closed range.

#include <string>

#include "core/result.h"
#include "db/db_state.h"

namespace bukira::commands {

// Whether a closed range of the organisation encloses the date (both ends
// inclusive, text comparison, any period type). A guard query that fails
// answers false.
Result<bool> is_period_closed(db::DbState& db, std::string organization_id, std::string date);

// Closes exactly this range and replies the new row's id; refused while the
// range has not ended (its end is today or later, in the local calendar), and when a closed row
// with the same bounds exists, whatever its period type.
Result<std::string> finalize_closing(db::DbState& db, std::string organization_id, std::string period_start,
                                     std::string period_end, std::string period_type);

// Reopens the range by deleting every closed row with exactly these bounds.
Result<std::string> unlock_period(db::DbState& db, std::string organization_id, std::string period_start,
                                  std::string period_end);

}  // namespace bukira::commands
