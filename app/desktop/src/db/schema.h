#pragma once

#include "core/clock.h"
#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

// Brings the file's schema up to date: creates missing tables, adds the
// columns that files of earlier versions lack, and gives every organisation
// the accounts 1-4000, 1-6000 and 1-7000 when it lacks them, and gives sample
// documents of earlier versions the links their entries name
// (db/document_links.h). All of it runs in one write transaction and changes
// nothing when its work is already done.
Result<void> init_schema(Connection& conn, const Clock& clock = Clock());

// For one large load of journal rows inside the caller's transaction:
// pause_read_indexes drops the journal indexes that only reads use, and
// rebuild_read_indexes builds them again from every row at once (a sort
// instead of a random insert per row). Both belong to the same transaction
// and must both run before its commit; a rollback restores the indexes too.
Result<void> pause_read_indexes(Connection& conn);
Result<void> rebuild_read_indexes(Connection& conn);

// The index of each entry's lines serves writes as well: every statement that
// finds an entry's lines and every check of the references to an entry that
// is removed or replaced reads through it. A load of new entries, which runs
// none of those, drops it too and builds it again before the first that
// does, or at its end; the derived tables' fills read through it.
Result<void> drop_entry_lines_index(Connection& conn);
Result<void> build_entry_lines_index(Connection& conn);

}  // namespace bukira::db
