/*
 * Posts manual adjusting entries through the ledger and lists a period's adjustments with their
 * lines. Posting checks the input first, then tests the period, writes the entry and adds its
 * audit row inside one transaction. Listing reads the entries first and then fills in the lines
 * and total of each.
 */
#include "commands/books/adjustments.h"

#include "commands/books/audit.h"
#include "core/date.h"
#include "ledger/line_check.h"
#include "ledger/period_guard.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

constexpr const char* kNoValue = "Jurnal penyesuaian harus memiliki nilai";
constexpr const char* kUnbalanced = "Debit dan kredit tidak seimbang";
constexpr const char* kPeriodClosed =
    "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu untuk menambah penyesuaian.";

// An entry without its lines: id, number, date, description, source type.
Result<AdjustmentEntry> read_adjustment_entry(const db::Statement& row) {
  AdjustmentEntry e;
  BUKIRA_TRY_ASSIGN(e.id, row.text(0));
  BUKIRA_TRY_ASSIGN(e.entry_number, row.integer(1));
  BUKIRA_TRY_ASSIGN(e.date, row.text(2));
  BUKIRA_TRY_ASSIGN(e.description, row.text(3));
  BUKIRA_TRY_ASSIGN(auto source_type, row.optional_text(4));
  // The listing's filter on source_type lets no null through, so the empty string is only a
  // fallback.
  e.source_type = source_type.value_or("");
  return e;
}

}  // namespace

Result<std::string> create_adjustment_entry(db::DbState& state, CreateAdjustmentInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // Lines and date are checked before the transaction begins, so bad input is refused without
  // opening one.
  BUKIRA_TRY(ledger::check_lines(input.lines, kNoValue, kUnbalanced));
  BUKIRA_TRY(check_date(input.date));
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(db.conn()));
  // A guard query that fails counts as an open period.
  if (auto closed = ledger::is_date_closed(db.conn(), input.organization_id, input.date); closed && *closed) {
    return Error{kPeriodClosed};
  }

  // The texts are copied, since the audit row below still needs the organisation and description.
  // The source type must stay one that list_adjustment_entries selects, or the entry would drop
  // out of that listing.
  ledger::NewEntry entry{input.organization_id, input.date, input.description, "adjustment", std::nullopt, {}};
  entry.lines.reserve(input.lines.size());
  // Moves the texts out of the input lines, which must not be read after this loop.
  for (auto& line : input.lines) {
    entry.lines.push_back(
        {std::move(line.account_id), line.debit_amount, line.credit_amount, std::move(line.description)});
  }

  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db, entry));
  // Comes after posting because it needs the new id and entry number, and before the commit so
  // that both are stored together.
  write_audit_log(db, input.organization_id, "create", "adjustment", posted.id,
                  "Jurnal penyesuaian #" + std::to_string(posted.entry_number) + ": " + input.description);
  BUKIRA_TRY(tx.commit());
  return posted.id;
}

Result<std::vector<AdjustmentEntry>> list_adjustment_entries(db::DbState& state, std::string organization_id,
                                                             std::string period_start, std::string period_end) {
  // The query compares dates as text, which follows the calendar only when both bounds are
  // well-formed dates. A start later than the end is no error and gives an empty list.
  BUKIRA_TRY(check_date(period_start));
  BUKIRA_TRY(check_date(period_end));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  std::vector<AdjustmentEntry> entries;
  {
    BUKIRA_TRY_ASSIGN(auto stmt,
                      conn.query("SELECT id, entry_number, date, description, source_type FROM journal_entries "
                                 "WHERE organization_id = ?1 AND date >= ?2 AND date <= ?3 AND source_type IN "
                                 "('adjustment', 'depreciation', 'stock_opname') ORDER BY date, entry_number",
                                 organization_id, period_start, period_end));
    BUKIRA_TRY_ASSIGN(entries, db::collect_rows<AdjustmentEntry>(stmt, read_adjustment_entry));
  }

  // One prepared statement serves every entry. Debits come first, largest to smallest, then
  // credits likewise: a debit of 500 against credits of 200 and 300 lists as 500, 300, 200. Equal
  // amounts go by higher rowid first.
  BUKIRA_TRY_ASSIGN(auto lines, conn.prepare("SELECT a.code, a.name, jl.debit_amount, jl.credit_amount, "
                                             "jl.description FROM journal_lines jl JOIN accounts a ON a.id = "
                                             "jl.account_id WHERE jl.journal_entry_id = ?1 "
                                             "ORDER BY jl.debit_amount DESC, jl.credit_amount DESC, jl.rowid DESC"));
  for (auto& e : entries) {
    // SQLite takes new bindings only on a statement that has been reset, so this must precede
    // bind_all.
    lines.reset();
    lines.bind_all(e.id);
    BUKIRA_TRY(db::for_each_row(lines, [&](const db::Statement& row) -> Result<void> {
      AdjustmentLine l;
      BUKIRA_TRY_ASSIGN(l.account_code, row.text(0));
      BUKIRA_TRY_ASSIGN(l.account_name, row.text(1));
      BUKIRA_TRY_ASSIGN(l.debit_amount, row.real(2));
      BUKIRA_TRY_ASSIGN(l.credit_amount, row.real(3));
      BUKIRA_TRY_ASSIGN(l.description, row.optional_text(4));
      // Only debits are summed; 500 against 300 and 200 totals 500, where adding credits too would
      // double it.
      e.total += l.debit_amount;
      e.lines.push_back(std::move(l));
      return {};
    }));
  }
  return entries;
}

}  // namespace bukira::commands
