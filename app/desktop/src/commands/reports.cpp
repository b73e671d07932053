/*
 * Builds the on-screen accounting reports from the ledger of one organisation. Each generator
 * takes the database lock first and keeps it until it returns, reads its figures through
 * ledger_read or a query of its own, and turns debit minus credit into the sign its report shows.
 * The cash flow goes a step further: label_cash_movement gives each cash line a section and a
 * label, and group_cash_flow_items then merges equal labels into one row. The dates are moved into
 * a report only at the end, because the reads before still need them.
 */
#include "commands/reports.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "commands/report_ledger.h"

namespace bukira::commands {

namespace lr = ledger_read;

namespace {

// Compares the raw beginning of the code, so "1-6" matches "1-6100" but not "1-1600". A null code
// matches no prefix, which sends a movement without a counterpart to the general labels.
bool starts_with_any(const std::string* code, std::initializer_list<std::string_view> prefixes) {
  if (!code) return false;
  for (auto prefix : prefixes) {
    if (std::string_view(*code).starts_with(prefix)) return true;
  }
  return false;
}

double sum_of(const std::vector<CashFlowItem>& items) {
  double total = 0;
  for (const auto& item : items) total += item.amount;
  return total;
}

}  // namespace

// Splits the period's income accounts into revenue and expense. The annual closing entry is left
// out, since it moves the income into equity and would cancel the figures of a closed year.
Result<IncomeStatementReport> generate_income_statement(db::DbState& state, std::string organization_id,
                                                        std::string start_date, std::string end_date) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto rows, lr::totals_by_account(db.conn(), organization_id, lr::kIncomeTypes,
                                                     lr::DateRange::period(start_date, end_date),
                                                     lr::ClosingEntry::left_out));
  IncomeStatementReport report;
  for (auto& row : rows) {
    const double net = -row.totals.net;  // credit minus debit
    // An account whose debits and credits cancel gets no line, even though it had movements.
    if (net == 0) continue;
    ReportLine line{std::move(row.code), std::move(row.name), std::fabs(net)};
    // The read asked for income types only, so whatever is not revenue goes to the expenses.
    if (row.type == "revenue") {
      report.total_revenue += line.amount;
      report.revenue_lines.push_back(std::move(line));
    } else {
      report.total_expense += line.amount;
      report.expense_lines.push_back(std::move(line));
    }
  }
  report.net_profit = report.total_revenue - report.total_expense;
  report.period_start = std::move(start_date);
  report.period_end = std::move(end_date);
  return report;
}

// Reads balances from the beginning of the books up to the date, not of a period. The closing
// entry is counted in both reads below: it takes from the income accounts what it gives to equity,
// so leaving it out of just one would put the sheet out of balance.
Result<BalanceSheetReport> generate_balance_sheet(db::DbState& state, std::string organization_id,
                                                  std::string as_of_date) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const auto range = lr::DateRange::up_to(as_of_date);
  BUKIRA_TRY_ASSIGN(auto rows, lr::totals_by_account(conn, organization_id, lr::kBalanceTypes, range,
                                                     lr::ClosingEntry::counted));
  BalanceSheetReport report;
  double equity = 0;
  for (auto& row : rows) {
    // Debit minus credit: assets keep this sign, liabilities and equity are turned round. A
    // liability with debits of 200 and credits of 500 has -300 here and shows 300; an overdrawn
    // asset shows a negative amount.
    const double balance = row.totals.net;
    if (balance == 0) continue;
    if (row.type == "asset") {
      report.asset_lines.push_back({std::move(row.code), std::move(row.name), balance});
      report.total_assets += balance;
    } else if (row.type == "liability") {
      report.liability_lines.push_back({std::move(row.code), std::move(row.name), -balance});
      report.total_liabilities += -balance;
    } else {
      report.equity_lines.push_back({std::move(row.code), std::move(row.name), -balance});
      equity += -balance;
    }
  }
  // The current earnings carry every revenue and expense line up to the date,
  // so the sheet balances without a closing entry; a failed read counts 0.
  auto earnings = lr::totals_of_types(conn, organization_id, lr::kIncomeTypes, range, lr::ClosingEntry::counted);
  // Credit minus debit, so a profit is positive. Subtracting from 0.0 gives a plain 0 for a net of
  // 0, where a unary minus would give -0.
  const double current = earnings ? 0.0 - earnings->net : 0.0;
  // The threshold decides only about the line. A remainder of 0.004 gets no line but still enters
  // total_equity below.
  if (std::fabs(current) > 0.01) {
    // The code is empty because no account stands behind this line.
    report.equity_lines.push_back({"", current >= 0 ? "Laba Berjalan" : "Rugi Berjalan", current});
  }
  report.total_equity = equity + current;
  report.as_of_date = std::move(as_of_date);
  return report;
}

// Puts each account's net movement of the period on one side only: debits of 700 and credits of
// 200 give a debit balance of 500 and a credit balance of 0.
Result<TrialBalanceReport> generate_trial_balance(db::DbState& state, std::string organization_id,
                                                  std::string start_date, std::string end_date) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto rows, lr::totals_by_account(db.conn(), organization_id, lr::kAllTypes,
                                                     lr::DateRange::period(start_date, end_date),
                                                     lr::ClosingEntry::counted));
  TrialBalanceReport report;
  for (auto& row : rows) {
    // Tests both sides, not the net: an account with 500 on each side stays in the list with two
    // zeros, and one without movement is dropped.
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

// Lists one account's posted lines with a running balance, starting from everything before
// start_date, so the closing balance is the opening one plus the movements shown.
Result<GeneralLedgerReport> generate_general_ledger(db::DbState& state, std::string organization_id,
                                                    std::string account_id, std::string start_date,
                                                    std::string end_date) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  GeneralLedgerReport report;
  {
    // This is where the account is tied to the organisation; the queries below filter by account
    // id alone. A failed query, a missing row and an unreadable name all give the same message.
    auto found = conn.query("SELECT code, name FROM accounts WHERE id = ?1 AND organization_id = ?2", account_id,
                            organization_id);
    if (!found || !found->first_row()) return Error{"Akun tidak ditemukan"};
    auto code = found->text(0);
    auto name = found->text(1);
    if (!code || !name) return Error{"Akun tidak ditemukan"};
    report.account_code = std::move(*code);
    report.account_name = std::move(*name);
  }
  // Stops before start_date, whose own lines are in the list below; a line counted in both would
  // enter the balance twice. A failed read counts as 0.
  auto opening = lr::totals_of_account(conn, account_id, lr::DateRange::before_date(start_date));
  report.opening_balance = opening ? opening->net : 0.0;

  // The running balance depends on the row order, so the date and then the entry number must stay
  // in the sort.
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query("SELECT je.date, je.entry_number, je.description, jl.debit_amount, jl.credit_amount "
                               "FROM journal_lines jl JOIN journal_entries je ON je.id = jl.journal_entry_id "
                               "WHERE jl.account_id = ?1 AND je.is_posted = 1 AND je.date >= ?2 AND je.date <= ?3 "
                               "ORDER BY je.date, je.entry_number",
                               account_id, start_date, end_date));
  // From an opening of 100, a debit of 50 and a credit of 30 give 150 and then 120. Without rows
  // the closing balance equals the opening one.
  double running = report.opening_balance;
  while (true) {
    // A failure while stepping fails the whole report, unlike in generate_cash_flow, which keeps
    // the rows read so far.
    BUKIRA_TRY_ASSIGN(bool more, stmt.step());
    if (!more) break;
    LedgerEntry item;
    BUKIRA_TRY_ASSIGN(item.date, stmt.text(0));
    BUKIRA_TRY_ASSIGN(item.entry_number, stmt.integer(1));
    BUKIRA_TRY_ASSIGN(item.description, stmt.text(2));
    BUKIRA_TRY_ASSIGN(item.debit_amount, stmt.real(3));
    BUKIRA_TRY_ASSIGN(item.credit_amount, stmt.real(4));
    running += item.debit_amount - item.credit_amount;
    item.running_balance = running;
    report.entries.push_back(std::move(item));
  }
  report.closing_balance = running;
  report.start_date = std::move(start_date);
  report.end_date = std::move(end_date);
  return report;
}

// Picks section and label from the counterpart's code and the direction of the cash. The first
// match wins, so the order of the tests is part of the rule. An amount of 0 counts as inflow.
std::pair<CashSection, std::string> label_cash_movement(double signed_amount, const std::string* counterpart,
                                                        const std::string& entry_description) {
  const bool inflow = signed_amount >= 0;
  // Investing and financing counterparts are settled first, in both directions; what passes these
  // three tests is operating.
  if (starts_with_any(counterpart, {"1-6", "1-7"})) {
    return {CashSection::investing, inflow ? "Penjualan aset tetap" : "Pembelian aset tetap"};
  }
  if (starts_with_any(counterpart, {"3-"})) {
    return {CashSection::financing, inflow ? "Setoran modal" : "Penarikan modal / dividen"};
  }
  if (starts_with_any(counterpart, {"2-2"})) {
    return {CashSection::financing, inflow ? "Penerimaan pinjaman" : "Pembayaran pinjaman"};
  }
  if (inflow) {
    return {CashSection::operating, starts_with_any(counterpart, {"1-3", "4-"}) ? "Penerimaan dari pelanggan"
                                                                                : "Penerimaan operasional lain"};
  }
  // Must come before the "5-" test below, which would otherwise take the "5-2" codes as well.
  if (starts_with_any(counterpart, {"2-1", "1-4", "5-2"})) return {CashSection::operating, "Pembayaran kepada pemasok"};
  if (starts_with_any(counterpart, {"5-", "6-"})) return {CashSection::operating, "Pembayaran beban operasional"};
  if (starts_with_any(counterpart, {"2-3"})) return {CashSection::operating, "Pembayaran pajak"};
  // The entry's own description becomes the label, so payments that fit no rule share a row only
  // when their descriptions are equal.
  return {CashSection::operating, entry_description.empty() ? "Pembayaran operasional lain" : entry_description};
}

// Sums the amounts by label and keeps the order in which labels first appear: A 10, B 5, A -3
// gives A 7, B 5. The map holds positions, not pointers, because the vector may move its items as
// it grows.
std::vector<CashFlowItem> group_cash_flow_items(const std::vector<std::pair<std::string, double>>& movements) {
  std::vector<CashFlowItem> items;
  std::unordered_map<std::string, size_t> index_of;
  for (const auto& [label, amount] : movements) {
    // For a new label the stored position is the current size, which is the place the push_back
    // below fills.
    auto [it, added] = index_of.try_emplace(label, items.size());
    if (added) items.push_back({label, 0.0});
    items[it->second].amount += amount;
  }
  return items;
}

// Follows the lines of the account coded 1-1000 one by one; an amount is debit minus credit, so
// money received is positive.
Result<CashFlowReport> generate_cash_flow(db::DbState& state, std::string organization_id, std::string start_date,
                                          std::string end_date) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // The counterpart is whichever other line of the entry the database yields first.
  BUKIRA_TRY_ASSIGN(
      auto stmt,
      conn.query("SELECT je.description, je.date, jl.debit_amount, jl.credit_amount, "
                 "(SELECT a2.code FROM journal_lines jl2 JOIN accounts a2 ON a2.id = jl2.account_id "
                 "WHERE jl2.journal_entry_id = jl.journal_entry_id AND jl2.id <> jl.id LIMIT 1) "
                 "FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id "
                 "JOIN journal_entries je ON je.id = jl.journal_entry_id "
                 "WHERE a.organization_id = ?1 AND a.code = '1-1000' AND je.is_posted = 1 "
                 "AND je.date >= ?2 AND je.date <= ?3 ORDER BY je.date",
                 organization_id, start_date, end_date));
  // Indexed by the value of CashSection, so its values must stay within 0 to 2.
  std::vector<std::pair<std::string, double>> sections[3];
  while (true) {
    auto more = stmt.step();
    if (!more || !*more) break;  // a failure while stepping ends the list with what was read
    auto description = stmt.text(0);
    auto date = stmt.text(1);
    auto debit = stmt.real(2);
    auto credit = stmt.real(3);
    auto counterpart = stmt.optional_text(4);
    // Drops a row with an unreadable column. An entry without another line is not dropped: its
    // counterpart reads as an empty optional and is passed on as null.
    if (!description || !date || !debit || !credit || !counterpart) continue;
    const double amount = *debit - *credit;
    auto [section, label] = label_cash_movement(amount, *counterpart ? &**counterpart : nullptr, *description);
    sections[static_cast<int>(section)].emplace_back(std::move(label), amount);
  }

  CashFlowReport report;
  report.operating_lines = group_cash_flow_items(sections[static_cast<int>(CashSection::operating)]);
  report.investing_lines = group_cash_flow_items(sections[static_cast<int>(CashSection::investing)]);
  report.financing_lines = group_cash_flow_items(sections[static_cast<int>(CashSection::financing)]);
  report.total_operating = sum_of(report.operating_lines);
  report.total_investing = sum_of(report.investing_lines);
  report.total_financing = sum_of(report.financing_lines);
  // Reads the same single account as the movements above; a wider set of codes here would make the
  // closing cash mix two scopes.
  auto opening = lr::totals_of_codes(conn, organization_id, {"1-1000"}, lr::DateRange::before_date(start_date),
                                     lr::ClosingEntry::counted);
  report.opening_cash = opening ? opening->net : 0.0;
  report.net_change = report.total_operating + report.total_investing + report.total_financing;
  report.closing_cash = report.net_change + report.opening_cash;
  report.period_start = std::move(start_date);
  report.period_end = std::move(end_date);
  return report;
}

}  // namespace bukira::commands
