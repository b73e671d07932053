#pragma once
// The financial reports shown on screen: income statement, balance sheet,
// trial balance, general ledger and cash flow. They only read the ledger, by
// the conventions of report_ledger.h; nothing is stored or cached.

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct ReportLine {
  std::string account_code;
  std::string account_name;
  double amount = 0;  // the account's net on its own side, negative when moved the other way

  static constexpr auto fields() {
    return std::tuple{field("account_code", &ReportLine::account_code),
                      field("account_name", &ReportLine::account_name), field("amount", &ReportLine::amount)};
  }
};

struct IncomeStatementReport {
  std::string period_start;
  std::string period_end;
  std::vector<ReportLine> revenue_lines;
  std::vector<ReportLine> expense_lines;
  double total_revenue = 0;
  double total_expense = 0;
  double net_profit = 0;

  static constexpr auto fields() {
    using R = IncomeStatementReport;
    return std::tuple{field("period_start", &R::period_start),   field("period_end", &R::period_end),
                      field("revenue_lines", &R::revenue_lines), field("expense_lines", &R::expense_lines),
                      field("total_revenue", &R::total_revenue), field("total_expense", &R::total_expense),
                      field("net_profit", &R::net_profit)};
  }
};

struct BalanceSheetLine {
  std::string account_code;  // empty for the current-earnings line
  std::string account_name;
  double balance = 0;  // positive on the account's natural side

  static constexpr auto fields() {
    return std::tuple{field("account_code", &BalanceSheetLine::account_code),
                      field("account_name", &BalanceSheetLine::account_name),
                      field("balance", &BalanceSheetLine::balance)};
  }
};

struct BalanceSheetReport {
  std::string as_of_date;
  std::vector<BalanceSheetLine> asset_lines;
  std::vector<BalanceSheetLine> liability_lines;
  std::vector<BalanceSheetLine> equity_lines;
  double total_assets = 0;
  double total_liabilities = 0;
  double total_equity = 0;

  static constexpr auto fields() {
    using R = BalanceSheetReport;
    return std::tuple{field("as_of_date", &R::as_of_date),         field("asset_lines", &R::asset_lines),
                      field("liability_lines", &R::liability_lines), field("equity_lines", &R::equity_lines),
                      field("total_assets", &R::total_assets),     field("total_liabilities", &R::total_liabilities),
                      field("total_equity", &R::total_equity)};
  }
};

struct TrialBalanceLine {
  std::string account_code;
  std::string account_name;
  std::string account_type;
  double debit_balance = 0;
  double credit_balance = 0;

  static constexpr auto fields() {
    using R = TrialBalanceLine;
    return std::tuple{field("account_code", &R::account_code), field("account_name", &R::account_name),
                      field("account_type", &R::account_type), field("debit_balance", &R::debit_balance),
                      field("credit_balance", &R::credit_balance)};
  }
};

struct TrialBalanceReport {
  std::string period_start;
  std::string period_end;
  std::vector<TrialBalanceLine> lines;
  double total_debit = 0;
  double total_credit = 0;

  static constexpr auto fields() {
    using R = TrialBalanceReport;
    return std::tuple{field("period_start", &R::period_start), field("period_end", &R::period_end),
                      field("lines", &R::lines), field("total_debit", &R::total_debit),
                      field("total_credit", &R::total_credit)};
  }
};

struct LedgerEntry {
  std::string date;
  int64_t entry_number = 0;
  std::string description;  // the entry's, not the line's
  double debit_amount = 0;
  double credit_amount = 0;
  double running_balance = 0;

  static constexpr auto fields() {
    using R = LedgerEntry;
    return std::tuple{field("date", &R::date),
                      field("entry_number", &R::entry_number),
                      field("description", &R::description),
                      field("debit_amount", &R::debit_amount),
                      field("credit_amount", &R::credit_amount),
                      field("running_balance", &R::running_balance)};
  }
};

struct GeneralLedgerReport {
  std::string account_code;
  std::string account_name;
  std::string start_date;
  std::string end_date;
  std::vector<LedgerEntry> entries;
  double opening_balance = 0;
  double closing_balance = 0;

  static constexpr auto fields() {
    using R = GeneralLedgerReport;
    return std::tuple{field("account_code", &R::account_code),       field("account_name", &R::account_name),
                      field("start_date", &R::start_date),           field("end_date", &R::end_date),
                      field("entries", &R::entries),                 field("opening_balance", &R::opening_balance),
                      field("closing_balance", &R::closing_balance)};
  }
};

struct CashFlowItem {
  std::string description;
  double amount = 0;

  static constexpr auto fields() {
    return std::tuple{field("description", &CashFlowItem::description), field("amount", &CashFlowItem::amount)};
  }
};

struct CashFlowReport {
  std::string period_start;
  std::string period_end;
  std::vector<CashFlowItem> operating_lines;
  std::vector<CashFlowItem> investing_lines;
  std::vector<CashFlowItem> financing_lines;
  double total_operating = 0;
  double total_investing = 0;
  double total_financing = 0;
  double net_change = 0;
  double opening_cash = 0;
  double closing_cash = 0;

  static constexpr auto fields() {
    using R = CashFlowReport;
    return std::tuple{field("period_start", &R::period_start),       field("period_end", &R::period_end),
                      field("operating_lines", &R::operating_lines), field("investing_lines", &R::investing_lines),
                      field("financing_lines", &R::financing_lines), field("total_operating", &R::total_operating),
                      field("total_investing", &R::total_investing), field("total_financing", &R::total_financing),
                      field("net_change", &R::net_change),           field("opening_cash", &R::opening_cash),
                      field("closing_cash", &R::closing_cash)};
  }
};

// Revenue and expense accounts with a non-zero net in the period, each signed
// on its own side (report_ledger.h `income_of`); the annual closing entry is
// left out.
Result<IncomeStatementReport> generate_income_statement(db::DbState& db, std::string organization_id,
                                                        std::string start_date, std::string end_date);

// Asset, liability and equity balances up to the date (liability and equity
// as credit minus debit), and the current earnings: a line "Laba Berjalan" /
// "Rugi Berjalan" when a sen or more in magnitude, always in the equity total.
Result<BalanceSheetReport> generate_balance_sheet(db::DbState& db, std::string organization_id,
                                                  std::string as_of_date);

// Every account with activity in the period, its net movement in the debit
// or the credit column; nothing is brought forward.
Result<TrialBalanceReport> generate_trial_balance(db::DbState& db, std::string organization_id,
                                                  std::string start_date, std::string end_date);

// The posted lines of one account of the organisation in the period, by date
// then entry number, with the balance brought forward and a running balance
// (debit minus credit for every type). "Akun tidak ditemukan" when the
// account is not the organisation's.
Result<GeneralLedgerReport> generate_general_ledger(db::DbState& db, std::string organization_id,
                                                    std::string account_id, std::string start_date,
                                                    std::string end_date);

// The movements of the cash account 1-1000 in the period, labelled by the
// code of another line of their entry and grouped per label into operating,
// investing and financing lines; with opening and closing cash.
Result<CashFlowReport> generate_cash_flow(db::DbState& db, std::string organization_id, std::string start_date,
                                          std::string end_date);

// One section's lines from its (label, signed amount) pairs, in the order
// the labels first appear; amounts of one label are added.
std::vector<CashFlowItem> group_cash_flow_items(std::vector<std::pair<std::string, double>> movements);

}  // namespace bukira::commands
