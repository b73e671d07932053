#include "commands/reports/reports.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "db/account_codes.h"
#include "db/chart.h"
#include "db/derived_tables.h"

namespace bukira::commands {

namespace lr = ledger_read;

Result<IncomeStatementReport> generate_income_statement(db::DbState& state, std::string organization_id,
                                                        std::string start_date, std::string end_date) {
  BUKIRA_TRY(check_date(start_date));
  BUKIRA_TRY(check_date(end_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto rows, lr::totals_by_account(db.conn(), organization_id, lr::kIncomeTypes,
                                                     lr::DateRange::period(start_date, end_date),
                                                     lr::ClosingEntry::left_out));
  IncomeStatementReport report;
  for (auto& row : rows) {
    const double net = -row.totals.net;  // credit minus debit
    if (net == 0) continue;
    ReportLine line{std::move(row.code), std::move(row.name), std::fabs(net)};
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

Result<BalanceSheetReport> generate_balance_sheet(db::DbState& state, std::string organization_id,
                                                  std::string as_of_date) {
  BUKIRA_TRY(check_date(as_of_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const auto range = lr::DateRange::up_to(as_of_date);
  BUKIRA_TRY_ASSIGN(auto rows, lr::totals_by_account(conn, organization_id, lr::kBalanceTypes, range,
                                                     lr::ClosingEntry::counted));
  BalanceSheetReport report;
  double equity = 0;
  for (auto& row : rows) {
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
  const double current = earnings ? 0.0 - earnings->net : 0.0;
  if (std::fabs(current) > 0.01) {
    report.equity_lines.push_back({"", current >= 0 ? "Laba Berjalan" : "Rugi Berjalan", current});
  }
  report.total_equity = equity + current;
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

std::vector<CashFlowItem> group_cash_flow_items(const std::vector<std::pair<std::string, double>>& movements) {
  std::vector<CashFlowItem> items;
  std::unordered_map<std::string, size_t> index_of;
  for (const auto& [label, amount] : movements) {
    auto [it, added] = index_of.try_emplace(label, items.size());
    if (added) items.push_back({label, 0.0});
    items[it->second].amount += amount;
  }
  return items;
}

namespace {

constexpr int kSections = 3;

// A cash line of the statement with its label and the keys of its place.
struct CashMovement {
  std::string date;
  int section = 0;
  std::string label;
  double amount = 0;
  std::string organization_id;  // the entry's
  std::string entry_id;
  double debit = 0;
  double credit = 0;
  int64_t row = 0;
};

// Lines of one date follow each other in the order the cash lines are met:
// through the account, by the account's line order (amounts, then row);
// through the entries, by organisation, entry and the entry's line order.
// Which way applies follows the period's length against the cash account's
// lines (line_route), as the statement has always been read.
bool before_on_route(const CashMovement& a, const CashMovement& b, bool through_entries) {
  if (a.date != b.date) return a.date < b.date;
  if (through_entries) {
    if (a.organization_id != b.organization_id) return a.organization_id < b.organization_id;
    if (a.entry_id != b.entry_id) return a.entry_id < b.entry_id;
  }
  if (a.debit != b.debit) return a.debit < b.debit;
  if (a.credit != b.credit) return a.credit < b.credit;
  return a.row < b.row;
}

// The labelled cash lines of the account dated from `start` to `end`, read
// through the entries of those dates. A failure while stepping ends the list
// with what was read.
Result<std::vector<CashMovement>> read_cash_movements(db::Connection& conn, const std::string& cash_account,
                                                       const std::string& start, const std::string& end) {
  BUKIRA_TRY_ASSIGN(
      auto stmt,
      conn.query("SELECT date, section, label, amount, organization_id, entry_id, debit, credit, line_row FROM (" +
                     db::cash_flow_lines_sql("je.organization_id IN (SELECT id FROM organizations) AND je.date >= ?2 "
                                             "AND je.date <= ?3",
                                             "+cl.account_id = ?1") +
                     ")",
                 cash_account, start, end));
  std::vector<CashMovement> movements;
  while (true) {
    auto more = stmt.step();
    if (!more || !*more) break;
    movements.push_back({stmt.text_or_empty(0), static_cast<int>(stmt.integer_or_zero(1)), stmt.text_or_empty(2),
                         stmt.real_or_zero(3), stmt.text_or_empty(4), stmt.text_or_empty(5), stmt.real_or_zero(6),
                         stmt.real_or_zero(7), stmt.integer_or_zero(8)});
  }
  return movements;
}

bool has_cash_flow_days(db::Connection& conn) {
  auto found = conn.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'cash_flow_days'");
  return found && *found > 0;
}

// One label of a section as the kept days give it: its first date and its sum.
struct LabelTotal {
  std::string label;
  std::string first_date;
  double amount = 0;
};

// The sections' lines from the plain reading of every cash line of the period.
Result<std::array<std::vector<CashFlowItem>, kSections>> sections_from_lines(db::Connection& conn,
                                                                            const std::string& cash_account,
                                                                            const std::string& start,
                                                                            const std::string& end) {
  BUKIRA_TRY_ASSIGN(auto movements, read_cash_movements(conn, cash_account, start, end));
  const bool through_entries = lr::line_route(conn, cash_account, lr::DateRange::period(start, end)).through_entries;
  std::sort(movements.begin(), movements.end(), [&](const CashMovement& a, const CashMovement& b) {
    return before_on_route(a, b, through_entries);
  });
  std::array<std::vector<std::pair<std::string, double>>, kSections> pairs;
  for (auto& m : movements) pairs[static_cast<size_t>(m.section)].emplace_back(std::move(m.label), m.amount);
  std::array<std::vector<CashFlowItem>, kSections> sections;
  for (int s = 0; s < kSections; ++s) sections[s] = group_cash_flow_items(pairs[s]);
  return sections;
}

// The sections' lines from the kept sums per day and label (cash_flow_days):
// each label's days added in date order, the labels in the order of their
// first day. Labels whose first day is the same are put in the order their
// first lines have on that day, read from that day's lines.
Result<std::array<std::vector<CashFlowItem>, kSections>> sections_from_days(db::Connection& conn,
                                                                           const std::string& cash_account,
                                                                           const std::string& start,
                                                                           const std::string& end) {
  std::array<std::vector<LabelTotal>, kSections> labels;
  {
    std::array<std::unordered_map<std::string, size_t>, kSections> index_of;
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT date, section, label, amount FROM cash_flow_days WHERE "
                                            "account_id = ?1 AND date >= ?2 AND date <= ?3 ORDER BY date",
                                            cash_account, start, end));
    BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
      const auto section = static_cast<size_t>(row.integer_or_zero(1));
      if (section >= kSections) return {};
      std::string label = row.text_or_empty(2);
      auto [it, added] = index_of[section].try_emplace(label, labels[section].size());
      if (added) labels[section].push_back({std::move(label), row.text_or_empty(0), 0.0});
      labels[section][it->second].amount += row.real_or_zero(3);
      return {};
    }));
  }

  // The days on which two labels of one section begin.
  std::set<std::string> shared_days;
  for (const auto& section : labels) {
    for (size_t i = 1; i < section.size(); ++i) {
      if (section[i].first_date == section[i - 1].first_date) shared_days.insert(section[i].first_date);
    }
  }
  if (!shared_days.empty()) {
    std::optional<bool> through_entries;
    for (const auto& day : shared_days) {
      BUKIRA_TRY_ASSIGN(auto movements, read_cash_movements(conn, cash_account, day, day));
      // The two ways of meeting the lines often agree on a day; the period's
      // way is found only when they do not.
      auto first_places = [&](bool entries_first) {
        std::sort(movements.begin(), movements.end(), [&](const CashMovement& a, const CashMovement& b) {
          return before_on_route(a, b, entries_first);
        });
        std::map<std::pair<int, std::string>, size_t> place;
        for (size_t i = 0; i < movements.size(); ++i) place.try_emplace({movements[i].section, movements[i].label}, i);
        return place;
      };
      auto place = first_places(false);
      if (auto other = first_places(true); other != place) {
        if (!through_entries) {
          through_entries = lr::line_route(conn, cash_account, lr::DateRange::period(start, end)).through_entries;
        }
        if (*through_entries) place = std::move(other);
      }
      for (int s = 0; s < kSections; ++s) {
        auto& section = labels[static_cast<size_t>(s)];
        auto rank = [&](const LabelTotal& t) {
          auto it = place.find({s, t.label});
          return it == place.end() ? movements.size() : it->second;
        };
        // Each run of labels beginning on this day, in the order of their first lines.
        for (size_t i = 0; i < section.size();) {
          size_t j = i;
          while (j < section.size() && section[j].first_date == section[i].first_date) ++j;
          if (section[i].first_date == day && j - i > 1) {
            std::stable_sort(section.begin() + static_cast<std::ptrdiff_t>(i),
                             section.begin() + static_cast<std::ptrdiff_t>(j),
                             [&](const LabelTotal& a, const LabelTotal& b) { return rank(a) < rank(b); });
          }
          i = j;
        }
      }
    }
  }
  std::array<std::vector<CashFlowItem>, kSections> sections;
  for (int s = 0; s < kSections; ++s) {
    for (auto& t : labels[static_cast<size_t>(s)]) sections[s].push_back({std::move(t.label), t.amount});
  }
  return sections;
}

double sum_of(const std::vector<CashFlowItem>& items) {
  double total = 0;
  for (const auto& item : items) total += item.amount;
  return total;
}

}  // namespace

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
    const std::string cash_account = std::move(cash->id);
    BUKIRA_TRY_ASSIGN(auto sections, has_cash_flow_days(conn)
                                         ? sections_from_days(conn, cash_account, start_date, end_date)
                                         : sections_from_lines(conn, cash_account, start_date, end_date));
    report.operating_lines = std::move(sections[static_cast<int>(CashSection::operating)]);
    report.investing_lines = std::move(sections[static_cast<int>(CashSection::investing)]);
    report.financing_lines = std::move(sections[static_cast<int>(CashSection::financing)]);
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
