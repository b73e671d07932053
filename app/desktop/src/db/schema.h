#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

// Brings the file's schema up to date: creates missing tables, adds the
// columns that files of earlier versions lack, and gives every organisation
// the accounts 1-4000, 1-6000 and 1-7000 when it lacks them. All of it runs in
// one write transaction and changes nothing when its work is already done.
Result<void> init_schema(Connection& conn, const Clock& clock = Clock());

// For one large batch of journal writes inside the caller's transaction:
// pause_month_totals drops the triggers that keep account_month_totals row by
// row, and rebuild_month_totals then computes the whole table from the lines
// in one pass and puts the triggers back. Both belong to the same transaction
// and must both run before its commit; a rollback restores the triggers too.
Result<void> pause_month_totals(Connection& conn);
Result<void> rebuild_month_totals(Connection& conn);

}  // namespace bukira::db
