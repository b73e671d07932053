#pragma once
// Tables derived from the journal and kept right by triggers on every insert,
// update and delete, whichever version of the application (or tool) writes
// the file; no command writes them. They change no result: they only save
// reading every line of a large book.
//
// - account_month_totals: posted debit and credit totals per account and
//   calendar month ("YYYY-MM").
// - entry_day_counts: the number of journal entries per organisation and
//   entry date, posted or not, and how many of them carry an entry number
//   that is not an integer.
// - cash_flow_lines: every posted line on an account whose code is "1-1000"
//   (a cash line) with what the cash-flow statement needs of the rest of its
//   entry, decided when the entry is posted: the account of its counterpart
//   (the first other line, by amounts, then storage order, whose account
//   exists), or the entry's description when that labels it; with its date
//   and signed amount (debit minus credit).
// - cash_flow_sums: those lines added up per account, date, direction and
//   decision, with the storage order of the first line of each.
//
// INSERT OR REPLACE (as synchronisation writes) removes the row it replaces
// without a delete trigger, so BEFORE INSERT triggers take out what the
// replaced row counted. Journal rows are therefore never written with OR
// IGNORE or DO NOTHING: a skipped row would still be counted out.

#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

// Creates the derived tables missing from the file and computes them from the
// journal, then makes sure every trigger is in place. Runs inside the schema
// step's transaction.
Result<void> init_derived_tables(Connection& conn);

// For one large batch of journal writes inside the caller's transaction:
// pause_derived_tables drops the triggers that keep the derived tables row by
// row, and rebuild_derived_tables then fills every table again from the
// journal, with the same statements that build them for a file that lacks
// them, and puts the triggers back. Both belong to the same transaction and
// must both run before its commit; a rollback restores the triggers too.
Result<void> pause_derived_tables(Connection& conn);
Result<void> rebuild_derived_tables(Connection& conn);

}  // namespace bukira::db
