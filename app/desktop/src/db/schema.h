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

}  // namespace bukira::db
