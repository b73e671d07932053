#include "commands/reports/reports.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "core/money.h"
#include "db/account_codes.h"
#include "db/cash_flow_rules.h"
#include "db/chart.h"

namespace bukira::commands {

namespace lr = ledger_read;

Result<IncomeStatementReport> generate_income_statement(db::DbState& state, std::string organization_id,
                                                        std::string start_date, std::string end_date) {
  BUKIRA_TRY(check_date(start_date));
  BUKIRA_TRY(check_date(end_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto income, lr::income_of(db.conn(), organization_id, lr::DateRange::period(start_date, end_date),
                                               lr::ClosingEntry::left_out));
  IncomeStatementReport report;
  for (auto& account : income.accounts) {
    ReportLine line{std::move(account.code), std::move(account.name), account.amount};
    (account.is_revenue() ? report.revenue_lines : report.expense_lines).push_back(std::move(line));
  }
  report.total_revenue = income.revenue;
  report.total_expense = income.expense;
  report.net_profit = income.net();
  report.period_start = std::move(start_date);
  report.period_end = std::move(end_date);
  return report;
}

Result<BalanceSheetReport> generate_balance_sheet(db::DbState& state, std::string organization_id,
                                                  std::string as_of_date) {
  BUKIRA_TRY(check_date(as_of_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto sheet, lr::balance_sheet_of(db.conn(), organization_id, as_of_date));
  BalanceSheetReport report;
  auto lines = [](std::vector<lr::BalanceAccount>& accounts) {
    std::vector<BalanceSheetLine> out;
    out.reserve(accounts.size() + 1);
    for (auto& a : accounts) out.push_back({std::move(a.code), std::move(a.name), a.balance});
    return out;
  };
  report.asset_lines = lines(sheet.assets);
  report.liability_lines = lines(sheet.liabilities);
  report.equity_lines = lines(sheet.equity);
  // The current earnings are in the total whatever their size; a line of
  // their own from a sen on.
  const double current = sheet.current_earnings;
  if (differ_to_the_sen(current, 0)) {
    report.equity_lines.push_back({"", current >= 0 ? "Laba Berjalan" : "Rugi Berjalan", current});
  }
  report.total_assets = sheet.total_assets;
  report.total_liabilities = sheet.total_liabilities;
  report.total_equity = sheet.total_equity();
  report.as_of_date = std::move(as_of_date);
  return report;
}

Result<TrialBalanceReport> generate_trial_balance(db::DbState& state, std::string organization_id,
                                                  std::string start_date, std::string end_date) {
  BUKIRA_TRY(check_date(start_date));
  BUKIRA_TRY(check_date(end_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto rows, lr::totals_by_account(db.conn(), organization_id, lr::kAllTypes,
                                                     lr::DateRange::period(start_date, end_date),
                                                     lr::ClosingEntry::counted));
  TrialBalanceReport report;
  for (auto& row : rows) {
    if (row.totals.debit == 0 && row.totals.credit == 0) continue;
    const double d = row.totals.debit - row.totals.credit;
    TrialBalanceLine line{std::move(row.code), std::move(row.name), std::move(row.type), d > 0 ? d : 0.0,
                          d < 0 ? -d : 0.0};
    report.total_debit += line.debit_balance;
    report.total_credit += line.credit_balance;
    report.lines.push_back(std::move(line));
  }
  report.period_start = std::move(start_date);
  report.period_end = std::move(end_date);
  return report;
}

Result<GeneralLedgerReport> generate_general_ledger(db::DbState& state, std::string organization_id,
                                                    std::string account_id, std::string start_date,
                                                    std::string end_date) {
  BUKIRA_TRY(check_date(start_date));
  BUKIRA_TRY(check_date(end_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  GeneralLedgerReport report;
  {
    auto found = conn.query("SELECT code, name FROM accounts WHERE id = ?1 AND organization_id = ?2", account_id,
                            organization_id);
    if (!found || !found->first_row()) return Error{"Akun tidak ditemukan"};
    auto code = found->text(0);
    auto name = found->text(1);
    if (!code || !name) return Error{"Akun tidak ditemukan"};
    report.account_code = std::move(*code);
    report.account_name = std::move(*name);
  }
  auto opening = lr::totals_of_account(conn, account_id, lr::DateRange::before_date(start_date));
  report.opening_balance = opening ? opening->net : 0.0;

  // The entries of the range are read in date order, each with its few
  // lines in a row; an account line's entry is a look-up in another part of
  // the file. So the entries are taken while fewer than the account's lines.
  // Either way the items come in one order: lines that tie on date and
  // number (an entry's own, or entries of two organisations) follow their
  // organisation and entry, then the entry's order of lines by amounts and
  // storage order.
  const auto route = lr::line_route(conn, account_id, lr::DateRange::period(start_date, end_date), 1);
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query(std::string("SELECT je.date, je.entry_number, je.description, jl.debit_amount, "
                                           "jl.credit_amount ") +
                                   route.from + " WHERE " + route.account +
                                   " = ?1 AND je.is_posted = 1 AND je.date >= ?2 AND je.date <= ?3 ORDER BY je.date, "
                                   "je.entry_number, je.organization_id, je.id, jl.debit_amount, jl.credit_amount, "
                                   "jl.rowid",
                               account_id, start_date, end_date));
  BUKIRA_TRY_ASSIGN(report.entries, db::collect_rows<LedgerEntry>(stmt, [](const db::Statement& row) -> Result<LedgerEntry> {
                      LedgerEntry item;
                      BUKIRA_TRY_ASSIGN(item.date, row.text(0));
                      BUKIRA_TRY_ASSIGN(item.entry_number, row.integer(1));
                      BUKIRA_TRY_ASSIGN(item.description, row.text(2));
                      BUKIRA_TRY_ASSIGN(item.debit_amount, row.real(3));
                      BUKIRA_TRY_ASSIGN(item.credit_amount, row.real(4));
                      return item;
                    }));
  double running = report.opening_balance;
  for (auto& item : report.entries) {
    running += item.debit_amount - item.credit_amount;
    item.running_balance = running;
  }
  report.closing_balance = running;
  report.start_date = std::move(start_date);
  report.end_date = std::move(end_date);
  return report;
}

namespace {

constexpr int kSections = 3;

// One section's lines, made as its labels come: a label met before adds its
// amount to its line, a new one opens a line at the end. A statement can
// have a line for nearly every cash line of a year (an entry's own
// description labels it), so each label's text is kept once, moved into its
// line, and the table looks lines up by views of those texts (a deque never
// moves its lines, so the views stay valid).
class CashFlowLines {
 public:
  void add(std::string&& label, double amount) {
    if (auto found = line_of_.find(label); found != line_of_.end()) {
      lines_[found->second].amount += amount;
      return;
    }
    // Added to 0.0 as every later amount is added, so that a line of a
    // negative zero reads 0.0.
    lines_.push_back({std::move(label), 0.0});
    lines_.back().amount += amount;
    line_of_.emplace(lines_.back().description, lines_.size() - 1);
  }

  std::vector<CashFlowItem> take() && {
    return {std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end())};
  }

 private:
  std::deque<CashFlowItem> lines_;
  std::unordered_map<std::string_view, size_t> line_of_;
};

// The section and label of a cash line by the code its counterpart has now
// (none when its entry has no other line) and the direction of the cash.
std::pair<db::CashSection, std::string> cash_flow_label(bool outflow, const std::optional<std::string>& code,
                                                        std::string description) {
  if (const auto* rule = db::cash_flow_rule(outflow, code ? std::string_view(*code) : std::string_view())) {
    return {rule->section, std::string(outflow ? rule->outflow : rule->inflow)};
  }
  if (!outflow) return {db::CashSection::operating, std::string(db::kOtherReceipts)};
  if (description.empty()) return {db::CashSection::operating, std::string(db::kOtherPayments)};
  return {db::CashSection::operating, std::move(description)};
}

// The sections' lines from the cash account's kept sums of the period
// (db/derived_tables.h), met by date and, within a day, by the storage order
// of their first lines; the counterparts' codes are read as they are now. The
// sums come in the order of their key, so only each day's few are sorted
// here, not the whole period by the engine. A failure while stepping ends the
// statement with what was read.
Result<std::array<std::vector<CashFlowItem>, kSections>> cash_flow_sections(db::Connection& conn,
                                                                           const std::string& cash_account,
                                                                           const std::string& start,
                                                                           const std::string& end) {
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query("SELECT s.date, s.first_row, s.outflow, a.code, s.description, s.amount FROM "
                               "cash_flow_sums s LEFT JOIN accounts a ON s.counterpart_id <> '' AND a.id = "
                               "s.counterpart_id WHERE s.account_id = ?1 AND s.date >= ?2 AND s.date <= ?3 "
                               "ORDER BY s.date",
                               cash_account, start, end));
  struct Sum {
    int64_t first_row = 0;
    db::CashSection section = db::CashSection::operating;
    std::string label;
    double amount = 0;
  };
  std::array<CashFlowLines, kSections> lines;
  std::vector<Sum> day;
  std::string date;
  auto end_of_day = [&] {
    std::sort(day.begin(), day.end(), [](const Sum& a, const Sum& b) { return a.first_row < b.first_row; });
    for (auto& sum : day) lines[static_cast<size_t>(sum.section)].add(std::move(sum.label), sum.amount);
    day.clear();
  };
  while (true) {
    auto more = stmt.step();
    if (!more || !*more) break;
    if (auto row_date = stmt.text_or_empty(0); row_date != date) {
      end_of_day();
      date = std::move(row_date);
    }
    auto code = stmt.optional_text(3);
    auto [section, label] =
        cash_flow_label(stmt.integer_or_zero(2) != 0, code ? *code : std::nullopt, stmt.text_or_empty(4));
    day.push_back({stmt.integer_or_zero(1), section, std::move(label), stmt.real_or_zero(5)});
  }
  end_of_day();
  std::array<std::vector<CashFlowItem>, kSections> sections;
  for (size_t s = 0; s < kSections; ++s) sections[s] = std::move(lines[s]).take();
  return sections;
}

double sum_of(const std::vector<CashFlowItem>& items) {
  double total = 0;
  for (const auto& item : items) total += item.amount;
  return total;
}

}  // namespace

std::vector<CashFlowItem> group_cash_flow_items(std::vector<std::pair<std::string, double>> movements) {
  CashFlowLines lines;
  for (auto& [label, amount] : movements) lines.add(std::move(label), amount);
  return std::move(lines).take();
}

Result<CashFlowReport> generate_cash_flow(db::DbState& state, std::string organization_id, std::string start_date,
                                          std::string end_date) {
  BUKIRA_TRY(check_date(start_date));
  BUKIRA_TRY(check_date(end_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  CashFlowReport report;
  // The organisation's cash account; none gives an empty statement.
  BUKIRA_TRY_ASSIGN(auto cash, db::find_account(conn, organization_id, chart::kCash));
  if (cash) {
    BUKIRA_TRY_ASSIGN(auto sections, cash_flow_sections(conn, cash->id, start_date, end_date));
    report.operating_lines = std::move(sections[static_cast<int>(db::CashSection::operating)]);
    report.investing_lines = std::move(sections[static_cast<int>(db::CashSection::investing)]);
    report.financing_lines = std::move(sections[static_cast<int>(db::CashSection::financing)]);
  }
  report.total_operating = sum_of(report.operating_lines);
  report.total_investing = sum_of(report.investing_lines);
  report.total_financing = sum_of(report.financing_lines);
  auto opening = lr::totals_of_codes(conn, organization_id, {chart::kCash}, lr::DateRange::before_date(start_date),
                                     lr::ClosingEntry::counted);
  report.opening_cash = opening ? opening->net : 0.0;
  report.net_change = report.total_operating + report.total_investing + report.total_financing;
  report.closing_cash = report.net_change + report.opening_cash;
  report.period_start = std::move(start_date);
  report.period_end = std::move(end_date);
  return report;
}

}  // namespace bukira::commands
