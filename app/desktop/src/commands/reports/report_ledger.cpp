#include "commands/reports/report_ledger.h"

#include <algorithm>

namespace bukira::commands::ledger_read {

namespace {

constexpr const char* kTypeNames[] = {"asset", "liability", "equity", "revenue", "expense"};

// A statement under construction: its text and its parameters, bound ?1..?n in order.
struct Query {
  std::string sql;
  std::vector<std::string> params;

  std::string param(std::string value) {
    params.push_back(std::move(value));
    return "?" + std::to_string(params.size());
  }

  Result<db::Statement> prepare(db::Connection& conn) const {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare(sql));
    for (size_t i = 0; i < params.size(); ++i) stmt.bind(static_cast<int>(i + 1), params[i]);
    return stmt;
  }
};

// --- where the sums come from --------------------------------------------
//
// Plainly, from the counting lines themselves. Where the derived table
// account_month_totals (posted totals per account and "YYYY-MM" month, kept
// by triggers) exists, a month that lies wholly inside the range is read
// from it and only the days of the range's partial first and last months
// from the lines. A month key M = substr(date, 1, 7) is whole for a lower
// bound L when every text with that prefix is >= L, and for an upper bound U
// when every such text is <= U; by text order that holds for M > substr(L,
// 1, 7) and M < substr(U, 1, 7), and for the bound's own month when no entry
// at all is dated between the month's first possible text and the bound.

// A filter on the line's account, as SQL on `account_id` with its parameters.
struct AccountFilter {
  std::string sql;  // e.g. "IN (SELECT id FROM accounts WHERE ...)"
};

std::string types_sql(AccountTypes types) {
  if (types == kAllTypes) return "";
  std::string list;
  for (size_t i = 0; i < std::size(kTypeNames); ++i) {
    if (!(types & (1u << i))) continue;
    if (!list.empty()) list += ", ";
    list += "'" + std::string(kTypeNames[i]) + "'";
  }
  return " AND account_type IN (" + list + ")";
}

AccountFilter organisation_accounts(Query& q, const std::string& organization_id, AccountTypes types) {
  return {"IN (SELECT id FROM accounts WHERE organization_id = " + q.param(organization_id) + types_sql(types) + ")"};
}

AccountFilter organisation_codes(Query& q, const std::string& organization_id, const std::vector<std::string>& codes) {
  std::string sql = "IN (SELECT id FROM accounts WHERE organization_id = " + q.param(organization_id) + " AND code IN (";
  for (size_t i = 0; i < codes.size(); ++i) sql += (i ? ", " : "") + q.param(codes[i]);
  return {sql + "))"};
}

AccountFilter one_account(Query& q, const std::string& account_id) { return {"= " + q.param(account_id)}; }

std::string closing_sql(ClosingEntry closing) {
  return closing == ClosingEntry::left_out ? " AND (je.source_type IS NULL OR je.source_type <> 'closing')" : "";
}

// Entries are reached through their organisation's date index, so a period
// reads only the entries dated in it; every entry names an existing
// organisation (the schema's foreign key), and the organisation that counts
// is still the one of the line's account. Each entry's lines are then found
// by the entry; a filter on the line's account is written on kDatedAccount,
// whose "+" keeps the planner from looking the lines up by account instead
// (for one busy account that walks all of its lines once per entry).
constexpr const char* kDatedLines =
    "FROM organizations o CROSS JOIN journal_entries je ON je.organization_id = o.id "
    "CROSS JOIN journal_lines jl ON jl.journal_entry_id = je.id";
constexpr const char* kDatedAccount = "+jl.account_id";

// The plain source: every counting line in the range.
std::string plain_lines(Query& q, const AccountFilter& accounts, const DateRange& range, ClosingEntry closing) {
  std::string sql = std::string("SELECT jl.account_id AS account_id, jl.debit_amount AS d, jl.credit_amount AS c ") +
                    kDatedLines + " WHERE " + kDatedAccount + " " + accounts.sql + " AND je.is_posted = 1";
  if (range.from) sql += " AND je.date >= " + q.param(*range.from);
  if (range.through) sql += " AND je.date <= " + q.param(*range.through);
  if (range.before) sql += " AND je.date < " + q.param(*range.before);
  return sql + closing_sql(closing);
}

bool has_table(db::Connection& conn, const char* name) {
  auto found = conn.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", name);
  return found && *found > 0;
}

// The first text after every text that begins with `month`.
std::string after_prefix(std::string month) {
  month.back() = static_cast<char>(month.back() + 1);
  return month;
}

// Whether any entry, of any organisation and posted or not, is dated after
// `from` (or on it, when `from_inclusive`) and before `until`.
bool entries_between(db::Connection& conn, const std::string& from, bool from_inclusive, const std::string& until) {
  auto found = conn.query_int(std::string("SELECT EXISTS (SELECT 1 FROM organizations o CROSS JOIN journal_entries je "
                                          "ON je.organization_id = o.id WHERE je.date ") +
                                  (from_inclusive ? ">=" : ">") + " ?1 AND je.date < ?2)",
                              from, until);
  return !found || *found != 0;  // unknown counts as "yes": the lines are then read
}

// A bound usable with month keys: at least "YYYY-MM", its seventh byte plain ASCII.
bool month_bound(const std::optional<std::string>& bound) {
  return !bound || (bound->size() >= 7 && static_cast<unsigned char>((*bound)[6]) < 0x7E);
}

struct LineRange {
  std::string from;  // inclusive
  std::string to;
  bool to_inclusive = false;
};

struct MonthPlan {
  std::optional<std::string> month_from;  // whole months: M > month_from (or >= when inclusive)
  bool from_inclusive = false;
  std::optional<std::string> month_to;  // M < month_to (or <= when inclusive)
  bool to_inclusive = false;
  std::vector<LineRange> partial;  // disjoint date ranges read from the lines
};

MonthPlan plan_months(db::Connection& conn, const DateRange& range) {
  MonthPlan plan;
  std::optional<LineRange> low;
  std::optional<LineRange> high;
  if (range.from) {
    const std::string lm = range.from->substr(0, 7);
    plan.month_from = lm;
    plan.from_inclusive = !entries_between(conn, lm, true, *range.from);
    if (!plan.from_inclusive) low = LineRange{*range.from, after_prefix(lm), false};
  }
  if (range.through) {
    const std::string um = range.through->substr(0, 7);
    plan.month_to = um;
    // Texts after the bound that still begin with its month: (U, next(UM)).
    plan.to_inclusive = !entries_between(conn, *range.through, false, after_prefix(um));
    if (!plan.to_inclusive) high = LineRange{um, *range.through, true};
  } else if (range.before) {
    const std::string bm = range.before->substr(0, 7);
    plan.month_to = bm;
    plan.to_inclusive = false;
    high = LineRange{bm, *range.before, false};
  }
  if (low && high && range.from->substr(0, 7) == high->from) {
    // Both partial ends lie in one month: one range, read once.
    plan.partial.push_back(LineRange{low->from, high->to, high->to_inclusive});
  } else {
    if (low) plan.partial.push_back(*low);
    if (high) plan.partial.push_back(*high);
  }
  return plan;
}

std::string whole_months_sql(Query& q, const MonthPlan& plan, const std::string& month) {
  std::string sql;
  if (plan.month_from) sql += " AND " + month + (plan.from_inclusive ? " >= " : " > ") + q.param(*plan.month_from);
  if (plan.month_to) sql += " AND " + month + (plan.to_inclusive ? " <= " : " < ") + q.param(*plan.month_to);
  return sql;
}

// The month-totals source: whole months from the table, the partial days from
// the lines, and (when the closing entry is left out) its lines in whole
// months taken back out.
std::string month_lines(Query& q, db::Connection& conn, const AccountFilter& accounts, const DateRange& range,
                        ClosingEntry closing) {
  const MonthPlan plan = plan_months(conn, range);
  std::string sql = "SELECT account_id, debit_total AS d, credit_total AS c FROM account_month_totals WHERE account_id " +
                    accounts.sql + whole_months_sql(q, plan, "month");
  for (const auto& part : plan.partial) {
    sql += std::string(" UNION ALL SELECT jl.account_id, jl.debit_amount, jl.credit_amount ") + kDatedLines +
           " WHERE je.date >= " +
           q.param(part.from) + " AND je.date " + (part.to_inclusive ? "<= " : "< ") + q.param(part.to);
    if (range.from) sql += " AND je.date >= " + q.param(*range.from);
    if (range.through) sql += " AND je.date <= " + q.param(*range.through);
    if (range.before) sql += " AND je.date < " + q.param(*range.before);
    sql += " AND je.is_posted = 1" + closing_sql(closing) + " AND " + kDatedAccount + " " + accounts.sql;
  }
  if (closing == ClosingEntry::left_out) {
    // Driven from the few closing entries (their partial index), never from the lines.
    sql += " UNION ALL SELECT jl.account_id, -jl.debit_amount, -jl.credit_amount FROM journal_entries je "
           "CROSS JOIN journal_lines jl ON jl.journal_entry_id = je.id WHERE je.source_type = 'closing' "
           "AND je.is_posted = 1 AND +jl.account_id " +
           accounts.sql + whole_months_sql(q, plan, "substr(je.date, 1, 7)");
  }
  return sql;
}

std::string lines_source(Query& q, db::Connection& conn, const AccountFilter& accounts, const DateRange& range,
                         ClosingEntry closing) {
  // An unbounded range takes every month from the table: the all-time
  // balances (cash, receivables) of the dashboard and the notifications.
  const bool months = month_bound(range.from) && month_bound(range.through) && month_bound(range.before) &&
                      has_table(conn, "account_month_totals");
  return months ? month_lines(q, conn, accounts, range, closing) : plain_lines(q, accounts, range, closing);
}

constexpr const char* kSums = "COALESCE(SUM(x.d), 0), COALESCE(SUM(x.c), 0), COALESCE(SUM(x.d - x.c), 0)";

Result<Totals> read_totals(const db::Statement& stmt, int first) {
  Totals t;
  BUKIRA_TRY_ASSIGN(t.debit, stmt.real(first));
  BUKIRA_TRY_ASSIGN(t.credit, stmt.real(first + 1));
  BUKIRA_TRY_ASSIGN(t.net, stmt.real(first + 2));
  return t;
}

Result<Totals> single_totals(db::Connection& conn, Query& q, const std::string& source) {
  q.sql = std::string("SELECT ") + kSums + " FROM (" + source + ") x";
  BUKIRA_TRY_ASSIGN(auto stmt, q.prepare(conn));
  BUKIRA_TRY(stmt.first_row());
  return read_totals(stmt, 0);
}

}  // namespace

Result<std::vector<AccountTotals>> totals_by_account(db::Connection& conn, const std::string& organization_id,
                                                     AccountTypes types, const DateRange& range,
                                                     ClosingEntry closing) {
  Query q;
  const auto accounts = organisation_accounts(q, organization_id, types);
  const std::string source = lines_source(q, conn, accounts, range, closing);
  q.sql = std::string("SELECT a.id, a.code, a.name, a.account_type, ") + kSums + " FROM (" + source +
          ") x JOIN accounts a ON a.id = x.account_id GROUP BY a.id ORDER BY a.code";

  BUKIRA_TRY_ASSIGN(auto stmt, q.prepare(conn));
  return db::collect_rows<AccountTotals>(stmt, [](const db::Statement& stored) -> Result<AccountTotals> {
    AccountTotals row;
    BUKIRA_TRY_ASSIGN(row.id, stored.text(0));
    BUKIRA_TRY_ASSIGN(row.code, stored.text(1));
    BUKIRA_TRY_ASSIGN(row.name, stored.text(2));
    BUKIRA_TRY_ASSIGN(row.type, stored.text(3));
    BUKIRA_TRY_ASSIGN(row.totals, read_totals(stored, 4));
    return row;
  });
}

Result<Totals> totals_of_types(db::Connection& conn, const std::string& organization_id, AccountTypes types,
                               const DateRange& range, ClosingEntry closing) {
  Query q;
  const auto accounts = organisation_accounts(q, organization_id, types);
  return single_totals(conn, q, lines_source(q, conn, accounts, range, closing));
}

Result<Totals> totals_of_codes(db::Connection& conn, const std::string& organization_id,
                               const std::vector<std::string>& codes, const DateRange& range,
                               ClosingEntry closing) {
  if (codes.empty()) return Totals{};
  Query q;
  const auto accounts = organisation_codes(q, organization_id, codes);
  return single_totals(conn, q, lines_source(q, conn, accounts, range, closing));
}

Result<Totals> totals_of_account(db::Connection& conn, const std::string& account_id, const DateRange& range) {
  Query q;
  const auto accounts = one_account(q, account_id);
  return single_totals(conn, q, lines_source(q, conn, accounts, range, ClosingEntry::counted));
}

Income income_of(std::vector<AccountTotals> accounts) {
  Income income;
  for (auto& row : accounts) {
    if (row.type != "revenue" && row.type != "expense") continue;
    IncomeAccount account{std::move(row.code), std::move(row.name), std::move(row.type), 0.0};
    account.amount = account.is_revenue() ? -row.totals.net : row.totals.net;
    if (account.amount == 0) continue;
    (account.is_revenue() ? income.revenue : income.expense) += account.amount;
    income.accounts.push_back(std::move(account));
  }
  return income;
}

Result<Income> income_of(db::Connection& conn, const std::string& organization_id, const DateRange& range,
                         ClosingEntry closing) {
  BUKIRA_TRY_ASSIGN(auto rows, totals_by_account(conn, organization_id, kIncomeTypes, range, closing));
  return income_of(std::move(rows));
}

Result<BalanceSheet> balance_sheet_of(db::Connection& conn, const std::string& organization_id,
                                      const std::string& as_of_date) {
  const auto range = DateRange::up_to(as_of_date);
  BUKIRA_TRY_ASSIGN(auto rows, totals_by_account(conn, organization_id, kBalanceTypes, range, ClosingEntry::counted));
  BalanceSheet sheet;
  for (auto& row : rows) {
    const double net = row.totals.net;
    if (net == 0) continue;
    if (row.type == "asset") {
      sheet.total_assets += net;
      sheet.assets.push_back({std::move(row.code), std::move(row.name), std::move(row.type), net});
    } else if (row.type == "liability") {
      sheet.total_liabilities += -net;
      sheet.liabilities.push_back({std::move(row.code), std::move(row.name), std::move(row.type), -net});
    } else {
      sheet.equity_accounts += -net;
      sheet.equity.push_back({std::move(row.code), std::move(row.name), std::move(row.type), -net});
    }
  }
  auto earnings = totals_of_types(conn, organization_id, kIncomeTypes, range, ClosingEntry::counted);
  sheet.current_earnings = earnings ? 0.0 - earnings->net : 0.0;
  return sheet;
}

std::vector<BalanceAccount> BalanceSheet::accounts() const {
  std::vector<BalanceAccount> all;
  all.reserve(assets.size() + liabilities.size() + equity.size());
  for (const auto* list : {&assets, &liabilities, &equity}) all.insert(all.end(), list->begin(), list->end());
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  return all;
}

LineRoute line_route(db::Connection& conn, const std::string& account_id, const DateRange& range,
                     int64_t lines_per_entry) {
  static constexpr const char* kByAccount =
      "FROM journal_lines jl JOIN journal_entries je ON je.id = jl.journal_entry_id";
  const auto dated = entries_dated(conn, range);
  if (!dated) return {kByAccount, "jl.account_id"};
  // The account's lines are counted only as far as the choice needs.
  auto lines = account_lines(conn, account_id, *dated * lines_per_entry + 1);
  if (!lines) return {kByAccount, "jl.account_id"};
  const bool through_entries = *dated * lines_per_entry < *lines;
  if (!through_entries) return {kByAccount, "jl.account_id", false, *dated, *lines};
  return {kDatedLines, kDatedAccount, true, *dated, *lines};
}

Result<int64_t> account_lines(db::Connection& conn, const std::string& account_id, int64_t limit) {
  // Counted in the account's index of lines and only as far as the caller's
  // choice needs: never more than a fraction of what reading the period's
  // entries would cost.
  return conn.query_int("SELECT COUNT(*) FROM (SELECT 1 FROM journal_lines WHERE account_id = ?1 LIMIT ?2)", account_id,
                        limit);
}

Result<int64_t> entries_dated(db::Connection& conn, const DateRange& range) {
  // The kept counts per organisation and date give the same number as the
  // entries themselves without reading them.
  const bool counted = has_table(conn, "entry_day_counts");
  const std::string date = counted ? "c.date" : "je.date";
  Query q;
  q.sql = counted ? "SELECT COALESCE(SUM(c.entries), 0) FROM organizations o CROSS JOIN entry_day_counts c ON "
                    "c.organization_id = o.id WHERE 1"
                  : "SELECT COUNT(*) FROM organizations o CROSS JOIN journal_entries je ON je.organization_id = o.id "
                    "WHERE 1";
  if (range.from) q.sql += " AND " + date + " >= " + q.param(*range.from);
  if (range.through) q.sql += " AND " + date + " <= " + q.param(*range.through);
  if (range.before) q.sql += " AND " + date + " < " + q.param(*range.before);
  BUKIRA_TRY_ASSIGN(auto stmt, q.prepare(conn));
  BUKIRA_TRY(stmt.first_row());
  return stmt.integer_or_zero(0);
}

}  // namespace bukira::commands::ledger_read
