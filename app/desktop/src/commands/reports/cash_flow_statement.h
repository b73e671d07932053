#pragma once
// The cash flow of the report files (CSV and PDF), by the indirect method:
// the period's net income, adjusted by the change of every balance-sheet
// account that is not cash, each in its section.
//
// Cash is every asset account coded 1-1xxx or 1-2xxx (cash and bank, the
// ones the user adds included). Every other asset, liability and equity
// account falls in exactly one row, and revenue and expense accounts enter
// through net income, so for a book whose entries balance the statement
// reconciles: the opening cash is the cash and bank balance before the start,
// opening plus the three sections is the balance at the end, and one period's
// closing is the next one's opening. The annual closing entry (source type
// "closing") moves income into retained earnings without touching cash; it is
// left out of every period figure, so a closed year keeps its net income.
//
// The on-screen cash flow (reports.h) follows the cash box line by line and
// shares nothing of this.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::commands {

// One adjustment row: its label and its amount, the credits minus the debits
// of its accounts over the period (a rise of an asset lowers cash).
struct CashFlowAdjustment {
  std::string_view label;
  double amount = 0;
};

struct CashFlowSection {
  // The rows whose accounts changed (a change of exactly 0 is left out), in
  // the statement's order.
  std::vector<CashFlowAdjustment> rows;
  // The operating section's total starts from net income.
  double total = 0;
};

struct IndirectCashFlow {
  double net_income = 0;  // the income statement's net profit of the period
  CashFlowSection operating;
  CashFlowSection investing;
  CashFlowSection financing;
  double net_change = 0;
  double opening_cash = 0;
  double closing_cash = 0;  // opening cash plus net change
};

// What a figure whose query fails becomes: the export fails with the
// database's text, or the figure counts as 0 and the statement goes on.
enum class OnQueryFailure { fail, zero };

// The statement of the organisation's period, both dates inclusive.
Result<IndirectCashFlow> indirect_cash_flow(db::Connection& conn, const std::string& organization_id,
                                            const std::string& start_date, const std::string& end_date,
                                            OnQueryFailure on_failure);

}  // namespace bukira::commands
