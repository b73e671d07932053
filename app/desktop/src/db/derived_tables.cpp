#include "db/derived_tables.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/cash_flow_rules.h"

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

// --- cash flow ------------------------------------------------------------------
//
// The statement labels a cash line (a posted line on an account coded
// "1-1000") by another line of its entry: the first other line, by amounts,
// then storage order, whose account exists. Which line that is is decided
// once for the entry, when it is posted, and kept in cash_flow_lines: the
// counterpart's account, or '' with the entry's description when that
// labels the line (an outflow whose counterpart is missing or has a code no
// rule names). The report reads the counterparts' codes and makes the labels
// at its own time.
//
// cash_flow_sums adds the kept lines up per account, day and decision, with
// the storage order of the first line of each (first_row): the statement
// puts the labels that begin on the same day in that order. Its two triggers
// on cash_flow_lines are the only ones that write it.
//
// Any change to an entry's lines, its date, description or posting flag, or to an
// account's code or existence, decides the entries it touches again (the
// kept lines of the entry taken out, the new ones put in); the decision is
// written once, in cash_flow_decisions, from the statement's own table of
// codes (db/cash_flow_rules.h).

// The prefixes go into the statement as quoted text.
constexpr bool plain_prefixes() {
  for (const auto& rule : kCashFlowRules) {
    for (auto prefix : rule.prefixes) {
      for (char c : prefix) {
        if (!(c == '-' || (c >= '0' && c <= '9'))) return false;
      }
    }
  }
  return true;
}
static_assert(plain_prefixes(), "a cash-flow prefix holds only digits and hyphens");

// Outflows whose counterpart's code a rule of the statement names (x.code,
// absent when the entry has no other line), as a condition: the prefixes of
// each length in one list, the longest first. The others carry their
// entry's description.
std::string named_outflow() {
  std::map<size_t, std::vector<std::string_view>, std::greater<>> by_length;
  for (const auto& rule : kCashFlowRules) {
    if (rule.outflow.empty()) continue;
    for (auto prefix : rule.prefixes) {
      if (!prefix.empty()) by_length[prefix.size()].push_back(prefix);
    }
  }
  std::string sql;
  for (const auto& [length, prefixes] : by_length) {
    sql += sql.empty() ? "(" : " OR ";
    sql += "substr(COALESCE(x.code, ''), 1, " + std::to_string(length) + ") IN (";
    for (size_t i = 0; i < prefixes.size(); ++i) sql += (i == 0 ? "'" : ", '") + std::string(prefixes[i]) + "'";
    sql += ")";
  }
  return sql + ")";
}

// The kept cash lines of the posted entries `entries` (a condition on `je`),
// as the columns of cash_flow_lines. `gone` names a line to decide without
// (one about to leave its entry), or is empty.
std::string cash_flow_decisions(const std::string& entries, const std::string& gone = "") {
  const std::string without = gone.empty() ? "" : " AND l2.id IS NOT " + gone;
  const std::string cash_without = gone.empty() ? "" : " AND cl.id IS NOT " + gone;
  const std::string described = "(x.amount < 0 AND NOT " + named_outflow() + ")";
  // OFFSET keeps the inner query from being merged into the outer one, which
  // would run the counterpart's subquery once for every use of its value.
  return "SELECT x.entry_id, x.line_row, x.account_id, x.date, x.amount < 0, CASE WHEN " + described +
         " THEN '' ELSE COALESCE(x.counterpart_id, '') END, CASE WHEN " + described +
         " THEN x.description ELSE '' END, x.amount FROM (SELECT y.*, a.code AS code FROM ("
         "SELECT je.id AS entry_id, cl.rowid AS line_row, cl.account_id AS account_id, je.date AS date, "
         "je.description AS description, "
         "cl.debit_amount - cl.credit_amount AS amount, "
         "CASE WHEN typeof(cl.id) = 'text' THEN (SELECT l2.account_id FROM journal_lines l2 JOIN accounts a2 ON "
         "a2.id = l2.account_id WHERE l2.journal_entry_id = cl.journal_entry_id AND typeof(l2.id) = 'text' AND "
         "l2.id <> cl.id" +
         without +
         " ORDER BY l2.debit_amount, l2.credit_amount, l2.rowid LIMIT 1) END AS counterpart_id "
         "FROM journal_entries je CROSS JOIN journal_lines cl ON cl.journal_entry_id = je.id "
         "CROSS JOIN accounts ca ON ca.id = cl.account_id "
         "WHERE (" +
         entries + ") AND je.is_posted = 1 AND ca.code = '1-1000'" + cash_without +
         " AND typeof(je.date) = 'text' AND typeof(je.description) = 'text' "
         "AND typeof(cl.debit_amount) IN ('integer', 'real') AND typeof(cl.credit_amount) IN ('integer', 'real') "
         "LIMIT -1 OFFSET 0) y LEFT JOIN accounts a ON a.id = y.counterpart_id) x "
         "WHERE typeof(x.code) IN ('null', 'text')";
}

constexpr const char* kCashFlowColumns =
    "cash_flow_lines (entry_id, line_row, account_id, date, outflow, counterpart_id, description, amount)";

// Decides the entries whose ids `ids` (an expression or a subquery) gives
// again: their kept lines out, their lines as they are now in.
std::string decide_again(const std::string& ids, const std::string& gone = "") {
  return "DELETE FROM cash_flow_lines WHERE entry_id IN (" + ids + ");\nINSERT INTO " + kCashFlowColumns + " " +
         cash_flow_decisions("je.id IN (" + ids + ")", gone) + ";\n";
}

const char* const kCashFlowTables = R"SQL(
CREATE TABLE IF NOT EXISTS cash_flow_lines (
    entry_id TEXT NOT NULL,
    line_row INTEGER NOT NULL,
    account_id TEXT NOT NULL,
    date TEXT NOT NULL,
    outflow INTEGER NOT NULL,
    counterpart_id TEXT NOT NULL,
    description TEXT NOT NULL,
    amount REAL NOT NULL,
    PRIMARY KEY (entry_id, line_row)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS cash_flow_sums (
    account_id TEXT NOT NULL,
    date TEXT NOT NULL,
    outflow INTEGER NOT NULL,
    counterpart_id TEXT NOT NULL,
    description TEXT NOT NULL,
    amount REAL NOT NULL,
    lines INTEGER NOT NULL,
    first_row INTEGER NOT NULL,
    PRIMARY KEY (account_id, date, outflow, counterpart_id, description)
) WITHOUT ROWID;
)SQL";

const char* const kCashFlowDayIndex =
    "CREATE INDEX IF NOT EXISTS idx_cash_flow_lines_day ON cash_flow_lines(account_id, date);";

// Fills the emptied cash_flow_lines and cash_flow_sums. The lines go in in
// the table's key order (its first two columns), which leaves its pages
// fuller than the entries' order would, and the day index is built once
// after them rather than row by row.
std::string cash_flow_fill() {
  return std::string("DROP INDEX IF EXISTS idx_cash_flow_lines_day;\nINSERT INTO ") + kCashFlowColumns + " " +
         cash_flow_decisions("1") + " ORDER BY 1, 2;\n" + kCashFlowDayIndex +
         "\nDELETE FROM cash_flow_sums;\nINSERT INTO cash_flow_sums (account_id, date, outflow, "
         "counterpart_id, description, amount, lines, first_row) SELECT account_id, date, outflow, counterpart_id, "
         "description, SUM(amount), COUNT(*), "
         "MIN(line_row) FROM (SELECT * FROM cash_flow_lines ORDER BY line_row) GROUP BY account_id, date, outflow, "
         "counterpart_id, description;";
}

// The entries with a line on the account `account`.
std::string entries_on(const std::string& account) {
  return "SELECT journal_entry_id FROM journal_lines WHERE account_id = " + account;
}

std::string trigger(const std::string& name, const std::string& when_what, const std::string& condition,
                    const std::string& body) {
  return "CREATE TRIGGER IF NOT EXISTS cash_flow_" + name + " " + when_what +
         (condition.empty() ? "" : "\nWHEN " + condition) + "\nBEGIN\n" + body + "END;\n";
}

std::string cash_flow_triggers() {
  const std::string same_sums =
      "account_id = OLD.account_id AND date = OLD.date AND outflow = OLD.outflow AND counterpart_id = "
      "OLD.counterpart_id AND description = OLD.description";
  std::string sql;
  sql += trigger("sums_add", "AFTER INSERT ON cash_flow_lines", "",
                 "INSERT INTO cash_flow_sums (account_id, date, outflow, counterpart_id, description, amount, lines, "
                 "first_row) VALUES (NEW.account_id, NEW.date, NEW.outflow, NEW.counterpart_id, NEW.description, "
                 "NEW.amount, 1, NEW.line_row) ON CONFLICT (account_id, date, outflow, counterpart_id, description) "
                 "DO UPDATE SET amount = amount + excluded.amount, lines = lines + 1, "
                 "first_row = min(first_row, excluded.first_row);\n");
  sql += trigger("sums_take_out", "AFTER DELETE ON cash_flow_lines", "",
                 "DELETE FROM cash_flow_sums WHERE " + same_sums +
                     " AND lines <= 1;\nUPDATE cash_flow_sums SET amount = amount - OLD.amount, lines = lines - 1, "
                     "first_row = CASE WHEN first_row = OLD.line_row THEN (SELECT min(c.line_row) FROM "
                     "cash_flow_lines c WHERE c.account_id = OLD.account_id AND c.date = OLD.date AND c.outflow = "
                     "OLD.outflow AND c.counterpart_id = OLD.counterpart_id AND c.description = OLD.description) "
                     "ELSE first_row END WHERE " +
                     same_sums + ";\n");

  const std::string posted = "(SELECT is_posted FROM journal_entries WHERE id = NEW.journal_entry_id) = 1";
  const std::string kept_old = "EXISTS (SELECT 1 FROM cash_flow_lines WHERE entry_id = OLD.journal_entry_id)";
  // A line written again under its id may leave another entry, which is
  // decided as it will be without it.
  const std::string elsewhere =
      "SELECT l.journal_entry_id FROM journal_lines l WHERE l.id = NEW.id AND l.journal_entry_id IS NOT "
      "NEW.journal_entry_id";
  sql += trigger("line_moved", "BEFORE INSERT ON journal_lines", "EXISTS (" + elsewhere + ")",
                 decide_again(elsewhere, "NEW.id"));
  // The posting routine writes an entry's lines before it posts it: the
  // posting decides them.
  sql += trigger("line_insert", "AFTER INSERT ON journal_lines", posted, decide_again("NEW.journal_entry_id"));
  sql += trigger("line_delete", "AFTER DELETE ON journal_lines", kept_old, decide_again("OLD.journal_entry_id"));
  sql += trigger("line_update",
                 "AFTER UPDATE OF id, journal_entry_id, account_id, debit_amount, credit_amount ON journal_lines", "",
                 decide_again("OLD.journal_entry_id, NEW.journal_entry_id"));
  sql += trigger("entry_insert", "AFTER INSERT ON journal_entries",
                 "NEW.is_posted = 1 OR EXISTS (SELECT 1 FROM cash_flow_lines WHERE entry_id = NEW.id)",
                 decide_again("NEW.id"));
  sql += trigger("entry_update", "AFTER UPDATE OF id, date, is_posted, description ON journal_entries",
                 "OLD.id IS NOT NEW.id OR OLD.date IS NOT NEW.date OR OLD.is_posted IS NOT NEW.is_posted OR "
                 "OLD.description IS NOT NEW.description",
                 decide_again("OLD.id, NEW.id"));
  sql += trigger("entry_delete", "AFTER DELETE ON journal_entries", "",
                 "DELETE FROM cash_flow_lines WHERE entry_id = OLD.id;\n");
  // An account's code decides which lines are cash and which rule names an
  // outflow; a line whose account is missing is no counterpart.
  sql += trigger("account_insert", "AFTER INSERT ON accounts",
                 "EXISTS (SELECT 1 FROM journal_lines WHERE account_id = NEW.id)", decide_again(entries_on("NEW.id")));
  sql += trigger("account_update", "AFTER UPDATE OF id, code ON accounts",
                 "OLD.id IS NOT NEW.id OR OLD.code IS NOT NEW.code",
                 decide_again(entries_on("OLD.id") + " UNION " + entries_on("NEW.id")));
  sql += trigger("account_delete", "AFTER DELETE ON accounts",
                 "EXISTS (SELECT 1 FROM journal_lines WHERE account_id = OLD.id)", decide_again(entries_on("OLD.id")));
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
                                            "GLOB 'cash_flow_*')"));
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

// The triggers of `triggers` that keep the cash-flow lines.
std::set<std::string> cash_flow_part(const std::set<std::string>& triggers) {
  std::set<std::string> part;
  for (const auto& text : triggers) {
    if (text.starts_with("CREATE TRIGGER cash_flow_")) part.insert(text);
  }
  return part;
}

// Puts the triggers of this version in place of whatever the file holds: the
// engine keeps each trigger's text without IF NOT EXISTS, so a file whose
// triggers read exactly as this version's is left untouched. The cash-flow
// triggers carry the rule that decides a cash line, so kept decisions
// (`decided`) made under other triggers are made again.
Result<void> renew_triggers(Connection& conn, bool decided) {
  std::set<std::string> wanted;
  const std::string create = kCreate;
  for (auto statement : trigger_statements()) wanted.insert("CREATE TRIGGER " + statement.substr(create.size()));
  BUKIRA_TRY_ASSIGN(auto stored, stored_triggers(conn));
  if (stored == wanted) return {};
  BUKIRA_TRY(pause_derived_tables(conn));
  if (decided && cash_flow_part(stored) != cash_flow_part(wanted)) {
    BUKIRA_TRY(conn.execute_batch("DELETE FROM cash_flow_lines;"));
    BUKIRA_TRY(conn.execute_batch(cash_flow_fill()));
  }
  return create_triggers(conn);
}

}  // namespace

Result<void> init_derived_tables(Connection& conn) {
  // Earlier files also counted each account's lines; the count is now taken
  // from the account's index of lines where a report needs it.
  BUKIRA_TRY(conn.execute_batch(kRetiredLineCounts));
  const bool month_totals = has_table(conn, "account_month_totals");
  const bool entry_counts = has_table(conn, "entry_day_counts");
  const bool cash_flows = has_table(conn, "cash_flow_lines");
  BUKIRA_TRY(conn.execute_batch(kMonthTotalsTable));
  BUKIRA_TRY(conn.execute_batch(kEntryCountsTable));
  // A file of the earlier layout kept the statement's sums per label; its
  // lines are decided once here, on the first opening.
  if (!cash_flows) BUKIRA_TRY(conn.execute_batch("DROP TABLE IF EXISTS cash_flow_days"));
  BUKIRA_TRY(conn.execute_batch(kCashFlowTables));
  BUKIRA_TRY(conn.execute_batch(kCashFlowDayIndex));
  if (!month_totals) BUKIRA_TRY(conn.execute_batch(kMonthTotalsFill));
  if (!entry_counts) BUKIRA_TRY(conn.execute_batch(kEntryCountsFill));
  if (!cash_flows) BUKIRA_TRY(conn.execute_batch(cash_flow_fill()));
  return renew_triggers(conn, cash_flows);
}

Result<void> pause_derived_tables(Connection& conn) {
  std::vector<std::string> triggers;
  {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger' AND (name GLOB "
                                              "'account_month_totals_*' OR name GLOB 'entry_day_counts_*' OR name "
                                              "GLOB 'cash_flow_*')"));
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
                                "DELETE FROM cash_flow_lines; DELETE FROM cash_flow_sums;"));
  BUKIRA_TRY(conn.execute_batch(kMonthTotalsFill));
  BUKIRA_TRY(conn.execute_batch(kEntryCountsFill));
  BUKIRA_TRY(conn.execute_batch(cash_flow_fill()));
  return create_triggers(conn);
}

}  // namespace bukira::db
