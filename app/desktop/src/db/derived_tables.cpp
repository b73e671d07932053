#include "db/derived_tables.h"

#include <set>
#include <string>
#include <vector>

namespace bukira::db {

namespace {

// --- account_month_totals ---------------------------------------------------
//
// Only lines of entries with is_posted = 1 count.
//
// Reading a balance up to and including a day D: the whole months before D's
// month come from this table (month < substr(D, 1, 7)); the days of D's own
// month come from the lines themselves (entry date >= 'YYYY-MM-01' and <= D,
// is_posted = 1). A range from S to E adds the months strictly inside it from
// here and the partial first and last months from the lines. Totals are sums
// of doubles kept by adding and subtracting, so compare them to the sen.
const char* const kMonthTotalsTable = R"SQL(
CREATE TABLE IF NOT EXISTS account_month_totals (
    account_id TEXT NOT NULL,
    month TEXT NOT NULL,
    debit_total REAL NOT NULL DEFAULT 0,
    credit_total REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (account_id, month)
);
)SQL";

// The lines in row order (NOT INDEXED: not in an index's order), the order
// their postings added them in, so each sum is the one the triggers keep, to
// the last bit. Like the triggers, which take an account's totals out with
// it, only lines whose account is stored count.
const char* const kMonthTotalsFill = R"SQL(
INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
SELECT jl.account_id, substr(je.date, 1, 7), SUM(jl.debit_amount), SUM(jl.credit_amount)
FROM journal_lines jl NOT INDEXED JOIN journal_entries je ON je.id = jl.journal_entry_id
WHERE je.is_posted = 1 AND jl.account_id IN (SELECT id FROM accounts)
GROUP BY substr(je.date, 1, 7), jl.account_id
ORDER BY substr(je.date, 1, 7), jl.account_id;
)SQL";

// Each trigger adds a signed amount to one (account, month) row, creating it
// when missing. The BEFORE INSERT triggers take out what a replaced row
// counted and the entry's AFTER INSERT puts back the lines it keeps, under
// the new date and posting flag.
const char* const kMonthTotalsTriggers = R"SQL(
CREATE TRIGGER IF NOT EXISTS account_month_totals_line_replace BEFORE INSERT ON journal_lines
WHEN EXISTS (SELECT 1 FROM journal_lines WHERE id = NEW.id)
BEGIN
  UPDATE account_month_totals SET
    debit_total = debit_total - (SELECT jl.debit_amount FROM journal_lines jl WHERE jl.id = NEW.id),
    credit_total = credit_total - (SELECT jl.credit_amount FROM journal_lines jl WHERE jl.id = NEW.id)
  WHERE account_id = (SELECT jl.account_id FROM journal_lines jl WHERE jl.id = NEW.id)
    AND month = (SELECT substr(je.date, 1, 7) FROM journal_lines jl JOIN journal_entries je
                 ON je.id = jl.journal_entry_id WHERE jl.id = NEW.id AND je.is_posted = 1);
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_entry_replace BEFORE INSERT ON journal_entries
WHEN EXISTS (SELECT 1 FROM journal_entries WHERE id = NEW.id AND is_posted = 1)
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(je.date, 1, 7), -SUM(jl.debit_amount), -SUM(jl.credit_amount)
  FROM journal_entries je JOIN journal_lines jl ON jl.journal_entry_id = je.id
  WHERE je.id = NEW.id AND je.is_posted = 1 GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_entry_insert AFTER INSERT ON journal_entries
WHEN NEW.is_posted = 1
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(NEW.date, 1, 7), SUM(jl.debit_amount), SUM(jl.credit_amount)
  FROM journal_lines jl WHERE jl.journal_entry_id = NEW.id GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_line_insert AFTER INSERT ON journal_lines
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT NEW.account_id, substr(je.date, 1, 7), NEW.debit_amount, NEW.credit_amount
  FROM journal_entries je WHERE je.id = NEW.journal_entry_id AND je.is_posted = 1
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_line_delete AFTER DELETE ON journal_lines
BEGIN
  UPDATE account_month_totals SET debit_total = debit_total - OLD.debit_amount,
                                  credit_total = credit_total - OLD.credit_amount
  WHERE account_id = OLD.account_id AND month = (SELECT substr(je.date, 1, 7) FROM journal_entries je
                                                 WHERE je.id = OLD.journal_entry_id AND je.is_posted = 1);
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_line_update
AFTER UPDATE OF journal_entry_id, account_id, debit_amount, credit_amount ON journal_lines
BEGIN
  UPDATE account_month_totals SET debit_total = debit_total - OLD.debit_amount,
                                  credit_total = credit_total - OLD.credit_amount
  WHERE account_id = OLD.account_id AND month = (SELECT substr(je.date, 1, 7) FROM journal_entries je
                                                 WHERE je.id = OLD.journal_entry_id AND je.is_posted = 1);
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT NEW.account_id, substr(je.date, 1, 7), NEW.debit_amount, NEW.credit_amount
  FROM journal_entries je WHERE je.id = NEW.journal_entry_id AND je.is_posted = 1
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_entry_update
AFTER UPDATE OF is_posted, date, id ON journal_entries
WHEN OLD.is_posted IS NOT NEW.is_posted OR OLD.date IS NOT NEW.date OR OLD.id IS NOT NEW.id
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(OLD.date, 1, 7), -SUM(jl.debit_amount), -SUM(jl.credit_amount)
  FROM journal_lines jl WHERE jl.journal_entry_id = OLD.id AND OLD.is_posted = 1 GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(NEW.date, 1, 7), SUM(jl.debit_amount), SUM(jl.credit_amount)
  FROM journal_lines jl WHERE jl.journal_entry_id = NEW.id AND NEW.is_posted = 1 GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_entry_delete AFTER DELETE ON journal_entries
WHEN OLD.is_posted = 1
BEGIN
  INSERT INTO account_month_totals (account_id, month, debit_total, credit_total)
  SELECT jl.account_id, substr(OLD.date, 1, 7), -SUM(jl.debit_amount), -SUM(jl.credit_amount)
  FROM journal_lines jl WHERE jl.journal_entry_id = OLD.id GROUP BY jl.account_id
  ON CONFLICT (account_id, month) DO UPDATE SET
    debit_total = debit_total + excluded.debit_total, credit_total = credit_total + excluded.credit_total;
END;
CREATE TRIGGER IF NOT EXISTS account_month_totals_account_delete AFTER DELETE ON accounts
BEGIN
  DELETE FROM account_month_totals WHERE account_id = OLD.id;
END;
)SQL";

// --- entry_day_counts ---------------------------------------------------------
//
// The dashboard's count of entries and the journal's pages read it instead of
// counting the entries of an organisation; a report reads it for the number
// of entries dated in a range. Rows that fall to zero are removed (the
// partial index finds them).

const char* const kEntryCountsTable = R"SQL(
CREATE TABLE IF NOT EXISTS entry_day_counts (
    organization_id TEXT NOT NULL,
    date TEXT NOT NULL,
    entries INTEGER NOT NULL DEFAULT 0,
    other_numbers INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (organization_id, date)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_entry_day_counts_empty ON entry_day_counts(organization_id) WHERE entries = 0;
)SQL";

const char* const kEntryCountsFill = R"SQL(
INSERT INTO entry_day_counts (organization_id, date, entries, other_numbers)
SELECT organization_id, date, COUNT(*), SUM(typeof(entry_number) <> 'integer')
FROM journal_entries GROUP BY organization_id, date;
)SQL";

const char* const kEntryCountsTriggers = R"SQL(
CREATE TRIGGER IF NOT EXISTS entry_day_counts_entry_replace BEFORE INSERT ON journal_entries
BEGIN
  INSERT INTO entry_day_counts (organization_id, date, entries, other_numbers)
  SELECT organization_id, date, -1, -(typeof(entry_number) <> 'integer') FROM journal_entries
  WHERE id = NEW.id OR (organization_id = NEW.organization_id AND entry_number = NEW.entry_number)
  ON CONFLICT (organization_id, date) DO UPDATE SET
    entries = entries + excluded.entries, other_numbers = other_numbers + excluded.other_numbers;
END;
CREATE TRIGGER IF NOT EXISTS entry_day_counts_entry_insert AFTER INSERT ON journal_entries
BEGIN
  INSERT INTO entry_day_counts (organization_id, date, entries, other_numbers)
  VALUES (NEW.organization_id, NEW.date, 1, typeof(NEW.entry_number) <> 'integer')
  ON CONFLICT (organization_id, date) DO UPDATE SET
    entries = entries + excluded.entries, other_numbers = other_numbers + excluded.other_numbers;
  DELETE FROM entry_day_counts WHERE entries = 0;
END;
CREATE TRIGGER IF NOT EXISTS entry_day_counts_entry_delete AFTER DELETE ON journal_entries
BEGIN
  UPDATE entry_day_counts SET entries = entries - 1, other_numbers = other_numbers - (typeof(OLD.entry_number) <> 'integer')
  WHERE organization_id = OLD.organization_id AND date = OLD.date;
  DELETE FROM entry_day_counts WHERE organization_id = OLD.organization_id AND date = OLD.date AND entries = 0;
END;
CREATE TRIGGER IF NOT EXISTS entry_day_counts_entry_update
AFTER UPDATE OF organization_id, date, entry_number ON journal_entries
WHEN OLD.organization_id IS NOT NEW.organization_id OR OLD.date IS NOT NEW.date
  OR typeof(OLD.entry_number) IS NOT typeof(NEW.entry_number)
BEGIN
  UPDATE entry_day_counts SET entries = entries - 1, other_numbers = other_numbers - (typeof(OLD.entry_number) <> 'integer')
  WHERE organization_id = OLD.organization_id AND date = OLD.date;
  DELETE FROM entry_day_counts WHERE organization_id = OLD.organization_id AND date = OLD.date AND entries = 0;
  INSERT INTO entry_day_counts (organization_id, date, entries, other_numbers)
  VALUES (NEW.organization_id, NEW.date, 1, typeof(NEW.entry_number) <> 'integer')
  ON CONFLICT (organization_id, date) DO UPDATE SET
    entries = entries + excluded.entries, other_numbers = other_numbers + excluded.other_numbers;
END;
)SQL";

// --- cash_flow_days -----------------------------------------------------------
//
// Every change that can move a cash line's section, label or amount takes
// the contribution of each entry it touches out before the change (a BEFORE
// trigger, reading the rows as they were) and puts it back after it (an
// AFTER trigger, reading them as they are): a line added, removed or
// changed, an entry's date, description or posting flag, an account's code.
// A row whose lines fall to zero is removed, so only movements present are
// listed.

// What a trigger's change looks like before it is made, for the one trigger
// that must compute an entry's contribution as it will be after a change it
// cannot see afterwards.
struct Pending {
  std::string line_gone;     // the id of a line no longer in the entry ("" for none)
  std::string account_id;    // the account whose code changes ("" for none)
  std::string account_code;  // its new code
};

std::string code_of(const char* alias, const Pending& pending) {
  const std::string a(alias);
  if (pending.account_id.empty()) return a + ".code";
  return "CASE WHEN " + a + ".id = " + pending.account_id + " THEN " + pending.account_code + " ELSE " + a +
         ".code END";
}

// The label rule of the statement, in order: the counterpart code's
// beginning decides the section, then an inflow (amount 0 or more) or an
// outflow its label; an outflow that no rule names carries the entry's
// description ("Pembayaran operasional lain" when empty).
const char* const kSection =
    "CASE WHEN substr(x.cp, 1, 3) IN ('1-6', '1-7') THEN 1 WHEN substr(x.cp, 1, 2) = '3-' THEN 2 "
    "WHEN substr(x.cp, 1, 3) = '2-2' THEN 2 ELSE 0 END";
// The labels the counterpart code and the direction name, null for an
// outflow no rule names; such an outflow carries its description.
const char* const kNamedLabel =
    "CASE WHEN substr(x.cp, 1, 3) IN ('1-6', '1-7') THEN "
    "CASE WHEN x.amount >= 0 THEN 'Penjualan aset tetap' ELSE 'Pembelian aset tetap' END "
    "WHEN substr(x.cp, 1, 2) = '3-' THEN "
    "CASE WHEN x.amount >= 0 THEN 'Setoran modal' ELSE 'Penarikan modal / dividen' END "
    "WHEN substr(x.cp, 1, 3) = '2-2' THEN "
    "CASE WHEN x.amount >= 0 THEN 'Penerimaan pinjaman' ELSE 'Pembayaran pinjaman' END "
    "WHEN x.amount >= 0 THEN CASE WHEN substr(x.cp, 1, 3) = '1-3' OR substr(x.cp, 1, 2) = '4-' "
    "THEN 'Penerimaan dari pelanggan' ELSE 'Penerimaan operasional lain' END "
    "WHEN substr(x.cp, 1, 3) IN ('2-1', '1-4', '5-2') THEN 'Pembayaran kepada pemasok' "
    "WHEN substr(x.cp, 1, 2) IN ('5-', '6-') THEN 'Pembayaran beban operasional' "
    "WHEN substr(x.cp, 1, 3) = '2-3' THEN 'Pembayaran pajak' END";
const char* const kDescriptionLabel =
    "CASE WHEN x.description = '' THEN 'Pembayaran operasional lain' ELSE x.description END";
const std::string kLabel = std::string("COALESCE(") + kNamedLabel + ", " + kDescriptionLabel + ")";

std::string lines_sql(const std::string& entries, const std::string& cash_lines, const Pending& pending) {
  const std::string gone = pending.line_gone.empty() ? "" : " AND l2.id IS NOT " + pending.line_gone;
  const std::string cash_gone = pending.line_gone.empty() ? "" : " AND cl.id IS NOT " + pending.line_gone;
  // OFFSET keeps the inner query from being merged into the outer one, which
  // would run the counterpart's subquery once for every use of its value.
  return std::string("SELECT x.account_id AS account_id, x.date AS date, ") + kSection + " AS section, " + kLabel +
         " AS label, x.amount AS amount, x.organization_id AS organization_id, x.entry_id AS entry_id, "
         "x.debit AS debit, x.credit AS credit, x.line_row AS line_row FROM ("
         "SELECT cl.account_id AS account_id, je.date AS date, je.description AS description, "
         "cl.debit_amount - cl.credit_amount AS amount, je.organization_id AS organization_id, je.id AS entry_id, "
         "cl.debit_amount AS debit, cl.credit_amount AS credit, cl.rowid AS line_row, "
         "CASE WHEN typeof(cl.id) = 'text' THEN (SELECT " +
         code_of("a2", pending) +
         " FROM journal_lines l2 JOIN accounts a2 ON a2.id = l2.account_id "
         "WHERE l2.journal_entry_id = cl.journal_entry_id AND typeof(l2.id) = 'text' AND l2.id <> cl.id" +
         gone +
         " ORDER BY l2.debit_amount, l2.credit_amount, l2.rowid LIMIT 1) END AS cp "
         "FROM journal_entries je CROSS JOIN journal_lines cl ON cl.journal_entry_id = je.id "
         "CROSS JOIN accounts ca ON ca.id = cl.account_id "
         "WHERE (" +
         entries + ") AND (" + cash_lines + ") AND je.is_posted = 1 AND " + code_of("ca", pending) +
         " = '1-1000'" + cash_gone +
         " AND typeof(je.date) = 'text' AND typeof(je.description) = 'text' "
         "AND typeof(cl.debit_amount) IN ('integer', 'real') AND typeof(cl.credit_amount) IN ('integer', 'real') "
         "LIMIT -1 OFFSET 0) x WHERE typeof(x.cp) IN ('null', 'text')";
}

// Adds (`sign` 1) or takes out (-1) the cash lines of the entries `entries`.
std::string apply_sql(const std::string& entries, int sign, const Pending& pending = {}) {
  const std::string s = sign > 0 ? "" : "-";
  return "INSERT INTO cash_flow_days (account_id, date, section, label, amount, lines) SELECT account_id, date, "
         "section, label, " +
         s + "amount, " + s + "1 FROM (" + lines_sql(entries, "1", pending) +
         ") WHERE 1 ON CONFLICT (account_id, date, section, label) DO UPDATE SET amount = amount + excluded.amount, "
         "lines = lines + excluded.lines;\n";
}

constexpr const char* kDropEmpty = "DELETE FROM cash_flow_days WHERE lines = 0;\n";

std::string trigger(const std::string& name, const std::string& when_what, const std::string& condition,
                    const std::string& body) {
  return "CREATE TRIGGER IF NOT EXISTS cash_flow_days_" + name + " " + when_what +
         (condition.empty() ? "" : "\nWHEN " + condition) + "\nBEGIN\n" + body + "END;\n";
}

const char* const kCashFlowTable = R"SQL(
CREATE TABLE IF NOT EXISTS cash_flow_days (
    account_id TEXT NOT NULL,
    date TEXT NOT NULL,
    section INTEGER NOT NULL,
    label TEXT NOT NULL,
    amount REAL NOT NULL DEFAULT 0,
    lines INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account_id, date, section, label)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_cash_flow_days_empty ON cash_flow_days(account_id) WHERE lines = 0;
)SQL";

std::string cash_flow_fill() {
  return "INSERT INTO cash_flow_days (account_id, date, section, label, amount, lines) SELECT account_id, date, "
         "section, label, SUM(amount), COUNT(*) FROM (" +
         lines_sql("1", "1", {}) + ") GROUP BY account_id, date, section, label;";
}

// The entries with a line on the account `account`.
std::string entries_on(const std::string& account) {
  return "je.id IN (SELECT journal_entry_id FROM journal_lines WHERE account_id = " + account + ")";
}

std::string cash_flow_triggers() {
  const std::string line_entry_new = "je.id = NEW.journal_entry_id";
  const std::string line_entry_old = "je.id = OLD.journal_entry_id";
  // Lines of an unposted entry count for nothing (the posting routine writes
  // an entry's lines before it posts it), so only a posted entry is counted
  // again when one of its lines comes or goes.
  const std::string new_entry_posted = "(SELECT is_posted FROM journal_entries WHERE id = NEW.journal_entry_id) = 1";
  const std::string old_entry_posted = "(SELECT is_posted FROM journal_entries WHERE id = OLD.journal_entry_id) = 1";
  // A line replaced under its id may have belonged to another entry, which
  // loses it: that entry is counted again here, as it will be without it.
  const std::string elsewhere =
      "je.id = (SELECT l.journal_entry_id FROM journal_lines l WHERE l.id = NEW.id AND l.journal_entry_id IS NOT "
      "NEW.journal_entry_id)";
  std::string sql;
  sql += trigger("line_before_insert", "BEFORE INSERT ON journal_lines", new_entry_posted,
                 apply_sql(line_entry_new, -1));
  sql += trigger("line_moved_before_insert", "BEFORE INSERT ON journal_lines",
                 "EXISTS (SELECT 1 FROM journal_lines l WHERE l.id = NEW.id AND l.journal_entry_id IS NOT "
                 "NEW.journal_entry_id)",
                 apply_sql(elsewhere, -1) + apply_sql(elsewhere, 1, Pending{"NEW.id", "", ""}) + kDropEmpty);
  sql += trigger("line_after_insert", "AFTER INSERT ON journal_lines", new_entry_posted,
                 apply_sql(line_entry_new, 1) + kDropEmpty);
  sql += trigger("line_before_delete", "BEFORE DELETE ON journal_lines", old_entry_posted,
                 apply_sql(line_entry_old, -1));
  sql += trigger("line_after_delete", "AFTER DELETE ON journal_lines", old_entry_posted,
                 apply_sql(line_entry_old, 1) + kDropEmpty);
  const std::string line_changes = "UPDATE OF id, journal_entry_id, account_id, debit_amount, credit_amount ON journal_lines";
  const std::string other_entry = " AND OLD.journal_entry_id IS NOT NEW.journal_entry_id";
  sql += trigger("line_before_update", "BEFORE " + line_changes, "",
                 apply_sql(line_entry_old, -1) + apply_sql(line_entry_new + other_entry, -1));
  sql += trigger("line_after_update", "AFTER " + line_changes, "",
                 apply_sql(line_entry_old, 1) + apply_sql(line_entry_new + other_entry, 1) + kDropEmpty);
  // An entry written again under its id keeps its lines; the one it replaces
  // is taken out first. Rows that a trigger before a change empties are
  // removed by the one after it, whatever the entry's state afterwards.
  sql += trigger("entry_before_insert", "BEFORE INSERT ON journal_entries",
                 "EXISTS (SELECT 1 FROM journal_entries WHERE id = NEW.id AND is_posted = 1)",
                 apply_sql("je.id = NEW.id", -1));
  sql += trigger("entry_after_insert", "AFTER INSERT ON journal_entries", "",
                 apply_sql("je.id = NEW.id", 1) + kDropEmpty);
  const std::string entry_changes = "UPDATE OF id, date, description, is_posted ON journal_entries";
  const std::string entry_changed =
      "OLD.id IS NOT NEW.id OR OLD.date IS NOT NEW.date OR OLD.description IS NOT NEW.description OR "
      "OLD.is_posted IS NOT NEW.is_posted";
  sql += trigger("entry_before_update", "BEFORE " + entry_changes, "OLD.is_posted = 1 AND (" + entry_changed + ")",
                 apply_sql("je.id = OLD.id", -1));
  sql += trigger("entry_after_update", "AFTER " + entry_changes,
                 "(OLD.is_posted = 1 OR NEW.is_posted = 1) AND (" + entry_changed + ")",
                 apply_sql("je.id = NEW.id", 1) + kDropEmpty);
  sql += trigger("entry_before_delete", "BEFORE DELETE ON journal_entries", "OLD.is_posted = 1",
                 apply_sql("je.id = OLD.id", -1));
  sql += trigger("entry_after_delete", "AFTER DELETE ON journal_entries", "OLD.is_posted = 1", kDropEmpty);
  // An account's code decides which lines are cash and how their
  // counterparts read. A row written again under its id is counted with its
  // new code before it is written, since afterwards the old code is gone.
  const std::string code_changes = "(SELECT code FROM accounts WHERE id = NEW.id) IS NOT NEW.code";
  sql += trigger("account_before_insert", "BEFORE INSERT ON accounts", code_changes,
                 apply_sql(entries_on("NEW.id"), -1) +
                     apply_sql(entries_on("NEW.id"), 1, Pending{"", "NEW.id", "NEW.code"}) + kDropEmpty);
  sql += trigger("account_before_update", "BEFORE UPDATE OF id, code ON accounts",
                 "OLD.id IS NOT NEW.id OR OLD.code IS NOT NEW.code",
                 apply_sql(entries_on("OLD.id"), -1) + apply_sql(entries_on("NEW.id") + " AND OLD.id IS NOT NEW.id", -1));
  sql += trigger("account_after_update", "AFTER UPDATE OF id, code ON accounts",
                 "OLD.id IS NOT NEW.id OR OLD.code IS NOT NEW.code",
                 apply_sql(entries_on("OLD.id"), 1) + apply_sql(entries_on("NEW.id") + " AND OLD.id IS NOT NEW.id", 1) +
                     kDropEmpty);
  sql += trigger("account_before_delete", "BEFORE DELETE ON accounts", "", apply_sql(entries_on("OLD.id"), -1));
  sql += trigger("account_after_delete", "AFTER DELETE ON accounts", "", apply_sql(entries_on("OLD.id"), 1) + kDropEmpty);
  return sql;
}

// --- retired ---------------------------------------------------------------------

const char* const kRetiredLineCounts = R"SQL(
DROP TRIGGER IF EXISTS account_line_counts_line_replace;
DROP TRIGGER IF EXISTS account_line_counts_line_insert;
DROP TRIGGER IF EXISTS account_line_counts_line_delete;
DROP TRIGGER IF EXISTS account_line_counts_line_update;
DROP TABLE IF EXISTS account_line_counts;
)SQL";

// --- all of them ----------------------------------------------------------------

bool has_table(Connection& conn, const char* name) {
  auto found = conn.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", name);
  return found && *found > 0;
}

constexpr const char* kCreate = "CREATE TRIGGER IF NOT EXISTS ";
constexpr const char* kTriggerEnd = "\nEND;\n";

// Every trigger of the derived tables, one CREATE statement each.
std::vector<std::string> trigger_statements() {
  std::vector<std::string> out;
  for (const std::string& script : {std::string(kMonthTotalsTriggers), std::string(kEntryCountsTriggers),
                                    cash_flow_triggers()}) {
    for (size_t from = script.find(kCreate); from != std::string::npos; from = script.find(kCreate, from)) {
      const size_t end = script.find(kTriggerEnd, from);
      out.push_back(script.substr(from, end - from + 4));  // up to and with "END"
      from = end;
    }
  }
  return out;
}

// The names and texts of the derived tables' triggers the file holds.
Result<std::set<std::string>> stored_triggers(Connection& conn) {
  std::set<std::string> stored;
  BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND (name GLOB "
                                            "'account_month_totals_*' OR name GLOB 'entry_day_counts_*' OR name "
                                            "GLOB 'cash_flow_days_*')"));
  BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
    stored.insert(row.text_or_empty(0));
    return {};
  }));
  return stored;
}

Result<void> create_triggers(Connection& conn) {
  for (const auto& statement : trigger_statements()) BUKIRA_TRY(conn.execute_batch(statement));
  return {};
}

// Puts the triggers of this version in place of whatever the file holds: the
// engine keeps each trigger's text without IF NOT EXISTS, so a file whose
// triggers read exactly as this version's is left untouched.
Result<void> renew_triggers(Connection& conn) {
  std::set<std::string> wanted;
  const std::string create = kCreate;
  for (auto statement : trigger_statements()) wanted.insert("CREATE TRIGGER " + statement.substr(create.size()));
  BUKIRA_TRY_ASSIGN(auto stored, stored_triggers(conn));
  if (stored == wanted) return {};
  BUKIRA_TRY(pause_derived_tables(conn));
  return create_triggers(conn);
}

}  // namespace

std::string cash_flow_lines_sql(const std::string& entries, const std::string& cash_lines) {
  return lines_sql(entries, cash_lines, {});
}

Result<void> init_derived_tables(Connection& conn) {
  // Earlier files also counted each account's lines; the count is now taken
  // from the account's index of lines where a report needs it.
  BUKIRA_TRY(conn.execute_batch(kRetiredLineCounts));
  const bool month_totals = has_table(conn, "account_month_totals");
  const bool entry_counts = has_table(conn, "entry_day_counts");
  const bool cash_flows = has_table(conn, "cash_flow_days");
  BUKIRA_TRY(conn.execute_batch(kMonthTotalsTable));
  BUKIRA_TRY(conn.execute_batch(kEntryCountsTable));
  BUKIRA_TRY(conn.execute_batch(kCashFlowTable));
  if (!month_totals) BUKIRA_TRY(conn.execute_batch(kMonthTotalsFill));
  if (!entry_counts) BUKIRA_TRY(conn.execute_batch(kEntryCountsFill));
  if (!cash_flows) BUKIRA_TRY(conn.execute_batch(cash_flow_fill()));
  return renew_triggers(conn);
}

Result<void> pause_derived_tables(Connection& conn) {
  std::vector<std::string> triggers;
  {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger' AND (name GLOB "
                                              "'account_month_totals_*' OR name GLOB 'entry_day_counts_*' OR name "
                                              "GLOB 'cash_flow_days_*')"));
    BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
      triggers.push_back(row.text_or_empty(0));
      return {};
    }));
  }
  for (const auto& name : triggers) BUKIRA_TRY(conn.execute_batch("DROP TRIGGER \"" + name + "\""));
  return {};
}

Result<void> rebuild_derived_tables(Connection& conn) {
  BUKIRA_TRY(conn.execute_batch("DELETE FROM account_month_totals; DELETE FROM entry_day_counts; "
                                "DELETE FROM cash_flow_days;"));
  BUKIRA_TRY(conn.execute_batch(kMonthTotalsFill));
  BUKIRA_TRY(conn.execute_batch(kEntryCountsFill));
  BUKIRA_TRY(conn.execute_batch(cash_flow_fill()));
  return create_triggers(conn);
}

}  // namespace bukira::db
