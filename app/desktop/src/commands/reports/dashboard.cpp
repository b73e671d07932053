#include "commands/reports/dashboard.h"

#include <array>
#include <chrono>
#include <initializer_list>
#include <string_view>

#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "db/account_codes.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

namespace chr = std::chrono;

constexpr std::array<const char*, 12> kMonthLabels{"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                                   "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};

namespace lr = ledger_read;

// Every account's all-time totals; none when they cannot be read, so that
// each balance of them is 0.
std::vector<lr::AccountTotals> all_time_totals(db::Connection& conn, const std::string& org) {
  auto accounts = lr::totals_by_account(conn, org, lr::kAllTypes, lr::DateRange{}, lr::ClosingEntry::counted);
  return accounts ? std::move(accounts).value() : std::vector<lr::AccountTotals>{};
}

double balance_of(const std::vector<lr::AccountTotals>& accounts, std::initializer_list<std::string_view> prefixes) {
  double balance = 0;
  for (const auto& account : accounts) {
    for (const auto prefix : prefixes) {
      if (std::string_view(account.code).starts_with(prefix)) {
        balance += account.totals.debit - account.totals.credit;
        break;
      }
    }
  }
  return balance;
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

// Revenue and expense of the month as its income statement shows them; a
// read that fails gives 0. The annual closing entry is left out: dated 31
// December, it would cancel the whole year's income in December's figures.
std::pair<double, double> revenue_and_expense(db::Connection& conn, const std::string& org, const MonthRange& r) {
  const auto income = lr::income_of(conn, org, lr::DateRange::from_until(r.start, r.end), lr::ClosingEntry::left_out);
  if (!income) return {0.0, 0.0};
  return {income->revenue, income->expense};
}

chr::year_month current_month(const db::Db& db) {
  const auto today = parse_date(db.today());
  // The clock always writes a readable date; the fall-back only keeps the type total.
  const chr::year_month_day date = today ? *today : chr::year_month_day{chr::year{1970}, chr::January, chr::day{1}};
  return date.year() / date.month();
}

}  // namespace

double balance_by_code_prefix(db::Connection& conn, const std::string& organization_id,
                              std::initializer_list<std::string_view> prefixes) {
  return balance_of(all_time_totals(conn, organization_id), prefixes);
}

const char* month_label(unsigned month) { return month >= 1 && month <= 12 ? kMonthLabels[month - 1] : ""; }

Result<DashboardMetrics> get_dashboard_metrics(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const auto& org = organization_id;
  DashboardMetrics m;
  const auto accounts = all_time_totals(conn, org);
  m.cash_position = balance_of(accounts, {chart::kCashGroup, chart::kBankGroup});
  // This month's profit counts the current month up to its last day: an entry
  // dated next month is next month's profit.
  const auto [revenue, expense] = revenue_and_expense(conn, org, month_range(current_month(db)));
  m.monthly_profit = revenue - expense;
  m.total_receivables = balance_of(accounts, {chart::kReceivablesGroup});
  m.total_payables = 0.0 - balance_of(accounts, {chart::kTradePayablesGroup});
  auto count = ledger::count_entries(conn, org);
  m.recent_entries_count = count ? count->entries : 0;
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

  // The newest entries first, straight from the entries' date index; each
  // one's total and whether it has a revenue line are then read for the five
  // kept only, in the columns of its record.
  // Only voided entries are left out: an entry without a source type (an
  // imported book's) is listed like any other.
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query("SELECT je.id, je.date, je.description, "
                               "(SELECT COALESCE(SUM(jl.debit_amount), 0) FROM journal_lines jl "
                               "WHERE jl.journal_entry_id = je.id) AS total, "
                               "EXISTS (SELECT 1 FROM journal_lines jl2 JOIN accounts a2 ON a2.id = jl2.account_id "
                               "WHERE jl2.journal_entry_id = je.id AND a2.account_type = 'revenue') AS is_income "
                               "FROM journal_entries je "
                               "WHERE je.organization_id = ?1 AND je.is_posted = 1 AND je.source_type IS NOT 'voided' "
                               "AND EXISTS (SELECT 1 FROM journal_lines jl3 WHERE jl3.journal_entry_id = je.id) "
                               "ORDER BY je.date DESC, je.entry_number DESC LIMIT 5",
                               org));
  BUKIRA_TRY_ASSIGN(extra.recent_transactions,
                    db::collect_rows<RecentTransaction>(stmt, command::read_record<RecentTransaction>));
  return extra;
}

}  // namespace bukira::commands
