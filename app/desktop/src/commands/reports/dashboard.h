#pragma once
// The dashboard's figures, read straight from the posted ledger: the cash and
// bank position, this month's profit, receivables and payables, six monthly
// revenue and expense points and the latest entries. Month figures leave the
// annual closing entry out, as the income statement does. Nothing is written.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct DashboardMetrics {
  double cash_position = 0;
  double monthly_profit = 0;
  double total_receivables = 0;
  double total_payables = 0;
  int64_t recent_entries_count = 0;

  static constexpr auto fields() {
    return std::tuple{field("cash_position", &DashboardMetrics::cash_position),
                      field("monthly_profit", &DashboardMetrics::monthly_profit),
                      field("total_receivables", &DashboardMetrics::total_receivables),
                      field("total_payables", &DashboardMetrics::total_payables),
                      field("recent_entries_count", &DashboardMetrics::recent_entries_count)};
  }
};

struct MonthlyTrend {
  std::string month;
  double revenue = 0;
  double expense = 0;

  static constexpr auto fields() {
    return std::tuple{field("month", &MonthlyTrend::month), field("revenue", &MonthlyTrend::revenue),
                      field("expense", &MonthlyTrend::expense)};
  }
};

struct RecentTransaction {
  std::string id;
  std::string date;
  std::string description;
  double amount = 0;
  bool is_income = false;

  static constexpr auto fields() {
    return std::tuple{field("id", &RecentTransaction::id), field("date", &RecentTransaction::date),
                      field("description", &RecentTransaction::description),
                      field("amount", &RecentTransaction::amount), field("is_income", &RecentTransaction::is_income)};
  }
};

struct DashboardExtra {
  std::vector<MonthlyTrend> monthly_trends;
  std::vector<RecentTransaction> recent_transactions;
  double prev_month_revenue = 0;
  double prev_month_expense = 0;

  static constexpr auto fields() {
    return std::tuple{field("monthly_trends", &DashboardExtra::monthly_trends),
                      field("recent_transactions", &DashboardExtra::recent_transactions),
                      field("prev_month_revenue", &DashboardExtra::prev_month_revenue),
                      field("prev_month_expense", &DashboardExtra::prev_month_expense)};
  }
};

// Headline figures. A figure whose query fails reads 0; only a poisoned lock fails the call.
Result<DashboardMetrics> get_dashboard_metrics(db::DbState& state, std::string organization_id);

// Six calendar-month points (the current local month and the five before it,
// oldest first), the five latest posted entries that are not voided, and the
// previous month's revenue and expense. A failing sum reads 0; a failure
// while reading the latest entries fails the call.
Result<DashboardExtra> get_dashboard_extra(db::DbState& state, std::string organization_id);

// The all-time balance (debit minus credit) of the organisation's accounts
// whose code begins with one of the prefixes ("1-1", "1-2": cash and bank);
// 0 when it cannot be read.
double balance_by_code_prefix(db::Connection& conn, const std::string& organization_id,
                              std::initializer_list<std::string_view> prefixes);

// The short Indonesian month label, "Jan" .. "Des", of month 1..12.
const char* month_label(unsigned month);

}  // namespace bukira::commands
