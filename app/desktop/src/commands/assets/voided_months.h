#pragma once
// What the void of a depreciation or amortisation entry means for its asset.
// A month counts as posted while its schedule row names an entry; a voided
// entry no longer depreciates anything (its reversal cancels it in every
// balance), so its row goes: the register's accumulated figure and book value
// follow the ledger again, and the next run posts the month anew, in its
// order among the months due. Whoever voids, the journal here or another
// installation whose void a pull applies, the void's companions
// (take_with_void) take this with them.

#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::commands {

// Inside the caller's transaction, once the entry is marked voided: removes
// the schedule row the entry posted, if any, and makes its asset active again
// when the run had marked it fully depreciated, stamped `timestamp`, so that
// the run handles it once more.
Result<void> unpost_voided_month(db::Connection& conn, const std::string& entry_id, const std::string& timestamp);

}  // namespace bukira::commands
