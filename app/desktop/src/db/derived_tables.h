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
// - cash_flow_days: the posted movements of every account whose code is
//   "1-1000", per entry date and cash-flow section and label, each with its
//   signed amount (debit minus credit) summed and its lines counted. A cash
//   line is labelled by the code of the first other line of its entry (by
//   amounts, then storage order) whose account exists: see
//   cash_flow_lines_sql for the rule.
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

// The cash lines of the posted entries `je` that `entries` (a condition on
// `je`) chooses, and among them those that `cash_lines` (a condition on the
// line `cl`) keeps, each labelled for the cash-flow statement. Columns:
// account_id, date, section (0 operating, 1 investing, 2 financing), label,
// amount (debit minus credit), then the order keys organization_id (the
// entry's), entry_id, debit, credit and line_row (the line's rowid). A line
// whose date, description or amounts cannot be read, or whose counterpart
// code is not text, is left out. The entries are walked first and each one's
// lines found by the entry.
std::string cash_flow_lines_sql(const std::string& entries, const std::string& cash_lines = "1");

}  // namespace bukira::db
