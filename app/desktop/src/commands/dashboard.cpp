#include "commands/dashboard.h"

#include <array>
#include <chrono>

#include "core/date.h"

namespace bukira::commands {

namespace {

namespace chr = std::chrono;

constexpr std::array<const char*, 12> kMonthLabels{"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                                   "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};

// Which side a balance is read from: assets and expenses grow by debits,
// liabilities and revenue by credits.
enum class Balance { debit, credit };

// The balance of the organisation's posted lines that the condition selects;
// the dates of a range, when given, are ?2 and ?3.
std::string sum_sql(Balance side, const std::string& condition) {
  const char* value = side == Balance::debit ? "COALESCE(SUM(jl.debit_amount) - SUM(jl.credit_amount), 0)"
                                             : "COALESCE(SUM(jl.credit_amount) - SUM(jl.debit_amount), 0)";
  return std::string("SELECT ") + value +
         " FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id "
         "JOIN journal_entries je ON je.id = jl.journal_entry_id "
         "WHERE a.organization_id = ?1 AND je.is_posted = 1 AND " +
         condition;
}

// A single figure; a query that fails reads 0, as the dashboard shows what it can.
template <class... Args>
double figure(db::Connection& conn, Balance side, const std::string& condition, const Args&... args) {
  auto stmt = conn.query(sum_sql(side, condition), args...);
  if (!stmt) return 0;
  auto row = stmt->step();
  if (!row || !*row) return 0;
  return stmt->real_or_zero(0);
}

// [first day of the month, first day of the next month) as date text.
struct MonthRange {
  chr::year_month month;
  std::string start;
  std::string end;
};

MonthRange month_range(chr::year_month ym) {
  const auto next = ym + chr::months(1);
  return {ym, format_date(ym / 1), format_date(next / 1)};
}

// Revenue and expense of the posted lines dated within the range.
std::pair<double, double> revenue_and_expense(db::Connection& conn, const std::string& org, const MonthRange& r) {
  const double revenue =
      figure(conn, Balance::credit, "a.account_type = 'revenue' AND je.date >= ?2 AND je.date < ?3", org, r.start, r.end);
  const double expense =
      figure(conn, Balance::debit, "a.account_type = 'expense' AND je.date >= ?2 AND je.date < ?3", org, r.start, r.end);
  return {revenue, expense};
}

chr::year_month current_month(const db::Db& db) {
  const auto today = parse_date(db.today());
  // The clock always writes a readable date; the fall-back only keeps the type total.
  const chr::year_month_day date = today ? *today : chr::year_month_day{chr::year{1970}, chr::January, chr::day{1}};
  return date.year() / date.month();
}

}  // namespace

const char* month_label(unsigned month) { return month >= 1 && month <= 12 ? kMonthLabels[month - 1] : ""; }

Result<DashboardMetrics> get_dashboard_metrics(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const auto& org = organization_id;
  DashboardMetrics m;
  m.cash_position = figure(conn, Balance::debit, "(a.code LIKE '1-1%' OR a.code LIKE '1-2%')", org);
  // This month's profit counts the current month up to its last day: an entry
  // dated next month is next month's profit.
  const auto [revenue, expense] = revenue_and_expense(conn, org, month_range(current_month(db)));
  m.monthly_profit = revenue - expense;
  m.total_receivables = figure(conn, Balance::debit, "a.code LIKE '1-3%'", org);
  m.total_payables = figure(conn, Balance::credit, "a.code LIKE '2-1%'", org);
  auto count = conn.query_int("SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1", org);
  m.recent_entries_count = count ? *count : 0;
  return m;
}

Result<DashboardExtra> get_dashboard_extra(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const auto& org = organization_id;
  const auto now = current_month(db);
  DashboardExtra extra;
  // One point per calendar month, so no month is skipped or repeated.
  for (int back = 5; back >= 0; --back) {
    const auto range = month_range(now - chr::months(back));
    const auto [revenue, expense] = revenue_and_expense(conn, org, range);
    extra.monthly_trends.push_back(
        {month_label(static_cast<unsigned>(range.month.month())), revenue, expense});
  }
  const auto [prev_revenue, prev_expense] = revenue_and_expense(conn, org, month_range(now - chr::months(1)));
  extra.prev_month_revenue = prev_revenue;
  extra.prev_month_expense = prev_expense;

  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query("SELECT je.id, je.date, je.description, COALESCE(SUM(jl.debit_amount), 0) AS total, "
                               "(SELECT COUNT(*) FROM journal_lines jl2 JOIN accounts a2 ON a2.id = jl2.account_id "
                               "WHERE jl2.journal_entry_id = je.id AND a2.account_type = 'revenue') AS has_revenue "
                               "FROM journal_entries je JOIN journal_lines jl ON jl.journal_entry_id = je.id "
                               "WHERE je.organization_id = ?1 AND je.is_posted = 1 AND je.source_type != 'voided' "
                               "GROUP BY je.id ORDER BY je.date DESC, je.entry_number DESC LIMIT 5",
                               org));
  while (true) {
    BUKIRA_TRY_ASSIGN(bool row, stmt.step());
    if (!row) break;
    RecentTransaction t;
    BUKIRA_TRY_ASSIGN(t.id, stmt.text(0));
    BUKIRA_TRY_ASSIGN(t.date, stmt.text(1));
    BUKIRA_TRY_ASSIGN(t.description, stmt.text(2));
    BUKIRA_TRY_ASSIGN(t.amount, stmt.real(3));
    BUKIRA_TRY_ASSIGN(auto revenue_lines, stmt.integer(4));
    t.is_income = revenue_lines > 0;
    extra.recent_transactions.push_back(std::move(t));
  }
  return extra;
}

}  // namespace bukira::commands
