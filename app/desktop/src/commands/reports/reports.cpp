#include "commands/reports/reports.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "db/chart.h"

namespace bukira::commands {

namespace lr = ledger_read;

namespace {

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

  const auto route = lr::line_route(conn, account_id, lr::DateRange::period(start_date, end_date));
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query(std::string("SELECT je.date, je.entry_number, je.description, jl.debit_amount, "
                                           "jl.credit_amount ") +
                                   route.from +
                                   " WHERE jl.account_id = ?1 AND je.is_posted = 1 AND je.date >= ?2 AND je.date <= ?3 "
                                   "ORDER BY je.date, je.entry_number",
                               account_id, start_date, end_date));
  double running = report.opening_balance;
  while (true) {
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

std::pair<CashSection, std::string> label_cash_movement(double signed_amount, const std::string* counterpart,
                                                        const std::string& entry_description) {
  const bool inflow = signed_amount >= 0;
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
  if (starts_with_any(counterpart, {"2-1", "1-4", "5-2"})) return {CashSection::operating, "Pembayaran kepada pemasok"};
  if (starts_with_any(counterpart, {"5-", "6-"})) return {CashSection::operating, "Pembayaran beban operasional"};
  if (starts_with_any(counterpart, {"2-3"})) return {CashSection::operating, "Pembayaran pajak"};
  return {CashSection::operating, entry_description.empty() ? "Pembayaran operasional lain" : entry_description};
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

// An account code as the counterpart rule reads it: text, null, or a value
// that cannot be read as text (which makes its cash line unreadable).
struct CounterpartCode {
  std::optional<std::string> code;
  bool readable = true;
};

// One line of an entry of the period, in the entry's line order (debit,
// credit, then row).
struct EntryLine {
  int64_t row = 0;
  std::optional<std::string> id;
  std::optional<std::string> account_id;
  std::optional<double> debit;  // none when not a number
  std::optional<double> credit;
};

// The order of an entry's line index: numbers before anything else, then row.
bool before_in_entry(const EntryLine& a, const EntryLine& b) {
  auto amount_before = [](const std::optional<double>& x, const std::optional<double>& y) -> std::optional<bool> {
    if (x.has_value() != y.has_value()) return x.has_value();
    if (x && *x != *y) return *x < *y;
    return std::nullopt;
  };
  if (auto before = amount_before(a.debit, b.debit)) return *before;
  if (auto before = amount_before(a.credit, b.credit)) return *before;
  return a.row < b.row;
}

// A cash line of the period with its entry, its place and its counterpart.
struct CashMovement {
  std::string organization_id;  // the entry's
  std::string entry_id;
  std::string date;
  std::string description;
  double debit = 0;
  double credit = 0;
  int64_t row = 0;
  CounterpartCode counterpart;
};

// The code of the first other line of the entry (in its line order) whose
// account exists: what "the first row the database yields" of the lines of
// the entry joined to their accounts is, read from the entry's line index.
// Lines compare by id, so a line without one matches no other.
CounterpartCode counterpart_of(const std::vector<EntryLine>& lines, const std::optional<std::string>& own_id,
                               const std::unordered_map<std::string, CounterpartCode>& codes) {
  if (!own_id) return {};
  for (const auto& line : lines) {
    if (!line.id || *line.id == *own_id || !line.account_id) continue;
    if (auto it = codes.find(*line.account_id); it != codes.end()) return it->second;
  }
  return {};
}

Result<std::unordered_map<std::string, CounterpartCode>> account_codes(db::Connection& conn) {
  std::unordered_map<std::string, CounterpartCode> codes;
  BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare("SELECT id, code FROM accounts"));
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    auto id = row.optional_text(0);
    if (!id || !*id) return {};
    auto code = row.optional_text(1);
    codes.try_emplace(std::move(**id), code ? CounterpartCode{std::move(*code), true} : CounterpartCode{{}, false});
    return {};
  }));
  return codes;
}

}  // namespace

Result<CashFlowReport> generate_cash_flow(db::DbState& state, std::string organization_id, std::string start_date,
                                          std::string end_date) {
  BUKIRA_TRY(check_date(start_date));
  BUKIRA_TRY(check_date(end_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // The organisation's cash account; none gives an empty statement.
  BUKIRA_TRY_ASSIGN(auto cash, db::find_account(conn, organization_id, "1-1000"));
  const std::string cash_account = cash ? std::move(cash->id) : std::string();
  const auto route = lr::line_route(conn, cash_account, lr::DateRange::period(start_date, end_date));

  // The cash lines are those of the statement: on the organisation's
  // "1-1000", entry posted and dated in the period. They are read in one of
  // two ways, whichever reads fewer rows, and each is labelled by the code
  // of the first other line of its entry. Reading every line of an entry
  // once replaces a lookup of the entry's lines per cash line.
  std::vector<CashMovement> movements;
  if (!cash_account.empty()) {
    BUKIRA_TRY_ASSIGN(auto codes, account_codes(conn));
    // Reading every line of an entry costs about a quarter of looking up one
    // cash line's entry and lines.
    const bool through_entries = route.dated_entries >= 0 && route.dated_entries <= 3 * route.account_lines;
    if (through_entries) {
      // Every line of every entry of the period; the cross joins make the
      // lines of one entry come together. The entry's description is read
      // for its cash lines only.
      BUKIRA_TRY_ASSIGN(
          auto stmt,
          conn.query("SELECT je.rowid, je.organization_id, je.id, je.date, jl.rowid, jl.id, jl.account_id, "
                     "jl.debit_amount, jl.credit_amount, CASE WHEN jl.account_id = ?1 THEN je.description END "
                     "FROM organizations o CROSS JOIN journal_entries je ON je.organization_id = o.id "
                     "CROSS JOIN journal_lines jl ON jl.journal_entry_id = je.id "
                     "WHERE je.is_posted = 1 AND je.date >= ?2 AND je.date <= ?3",
                     cash_account, start_date, end_date));
      std::vector<EntryLine> lines;
      std::vector<std::pair<CashMovement, std::optional<std::string>>> pending;  // the entry's cash lines
      auto finish_entry = [&] {
        std::sort(lines.begin(), lines.end(), before_in_entry);
        for (auto& [movement, own_id] : pending) {
          movement.counterpart = counterpart_of(lines, own_id, codes);
          movements.push_back(std::move(movement));
        }
        lines.clear();
        pending.clear();
      };
      std::optional<int64_t> entry_row;
      while (true) {
        auto more = stmt.step();
        if (!more || !*more) break;  // a failure while stepping ends the list with what was read
        const int64_t row_of_entry = stmt.integer_or_zero(0);
        if (entry_row != row_of_entry) {
          finish_entry();
          entry_row = row_of_entry;
        }
        EntryLine line{stmt.integer_or_zero(4), {}, {}, {}, {}};
        if (auto id = stmt.optional_text(5)) line.id = std::move(*id);
        if (auto account = stmt.optional_text(6)) line.account_id = std::move(*account);
        if (auto debit = stmt.real(7)) line.debit = *debit;
        if (auto credit = stmt.real(8)) line.credit = *credit;
        if (line.account_id && *line.account_id == cash_account) {
          auto date = stmt.text(3);
          auto description = stmt.text(9);
          const auto debit = line.debit;
          const auto credit = line.credit;
          if (date && description && debit && credit) {
            pending.push_back({CashMovement{stmt.text_or_empty(1), stmt.text_or_empty(2), std::move(*date),
                                            std::move(*description), *debit, *credit, line.row, {}},
                               line.id});
          }
        }
        lines.push_back(std::move(line));
      }
      finish_entry();
    } else {
      // The cash account's own lines, then the lines of each of their entries.
      BUKIRA_TRY_ASSIGN(
          auto stmt,
          conn.query("SELECT je.organization_id, je.id, je.date, je.description, jl.rowid, jl.id, jl.debit_amount, "
                     "jl.credit_amount FROM journal_lines jl JOIN journal_entries je ON je.id = jl.journal_entry_id "
                     "WHERE jl.account_id = ?1 AND je.is_posted = 1 AND je.date >= ?2 AND je.date <= ?3",
                     cash_account, start_date, end_date));
      BUKIRA_TRY_ASSIGN(auto entry_lines, conn.prepare("SELECT rowid, id, account_id FROM journal_lines WHERE "
                                                       "journal_entry_id = ?1 ORDER BY debit_amount, "
                                                       "credit_amount, rowid"));
      std::string lines_of;
      std::vector<EntryLine> lines;
      while (true) {
        auto more = stmt.step();
        if (!more || !*more) break;  // a failure while stepping ends the list with what was read
        auto date = stmt.text(2);
        auto description = stmt.text(3);
        auto debit = stmt.real(6);
        auto credit = stmt.real(7);
        if (!date || !description || !debit || !credit) continue;
        CashMovement movement{stmt.text_or_empty(0), stmt.text_or_empty(1), std::move(*date), std::move(*description),
                              *debit, *credit, stmt.integer_or_zero(4), {}};
        std::optional<std::string> own_id;
        if (auto id = stmt.optional_text(5)) own_id = std::move(*id);
        if (lines.empty() || lines_of != movement.entry_id) {
          lines.clear();
          lines_of = movement.entry_id;
          entry_lines.reset();
          entry_lines.bind_all(lines_of);
          auto read = db::for_each_row(entry_lines, [&](const db::Statement& row) -> Result<void> {
            EntryLine line{row.integer_or_zero(0), {}, {}, {}, {}};
            if (auto id = row.optional_text(1)) line.id = std::move(*id);
            if (auto account = row.optional_text(2)) line.account_id = std::move(*account);
            lines.push_back(std::move(line));
            return {};
          });
          if (!read) break;  // as a failure while stepping: the list ends with what was read
        }
        movement.counterpart = counterpart_of(lines, own_id, codes);
        movements.push_back(std::move(movement));
      }
    }
    // By date; lines of one date in the order the chosen route yields them:
    // through the entries, by organisation, entry and line order; through the
    // account, by the account's line order (amounts, then row).
    auto line_order = [](const CashMovement& a, const CashMovement& b) {
      if (a.debit != b.debit) return a.debit < b.debit;
      if (a.credit != b.credit) return a.credit < b.credit;
      return a.row < b.row;
    };
    if (route.through_entries) {
      std::sort(movements.begin(), movements.end(), [&](const CashMovement& a, const CashMovement& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.organization_id != b.organization_id) return a.organization_id < b.organization_id;
        if (a.entry_id != b.entry_id) return a.entry_id < b.entry_id;
        return line_order(a, b);
      });
    } else {
      std::sort(movements.begin(), movements.end(), [&](const CashMovement& a, const CashMovement& b) {
        if (a.date != b.date) return a.date < b.date;
        return line_order(a, b);
      });
    }
  }

  std::vector<std::pair<std::string, double>> sections[3];
  for (const auto& m : movements) {
    if (!m.counterpart.readable) continue;  // a counterpart code that is not text leaves the line out
    const double amount = m.debit - m.credit;
    auto [section, label] =
        label_cash_movement(amount, m.counterpart.code ? &*m.counterpart.code : nullptr, m.description);
    sections[static_cast<int>(section)].emplace_back(std::move(label), amount);
  }

  CashFlowReport report;
  report.operating_lines = group_cash_flow_items(sections[static_cast<int>(CashSection::operating)]);
  report.investing_lines = group_cash_flow_items(sections[static_cast<int>(CashSection::investing)]);
  report.financing_lines = group_cash_flow_items(sections[static_cast<int>(CashSection::financing)]);
  report.total_operating = sum_of(report.operating_lines);
  report.total_investing = sum_of(report.investing_lines);
  report.total_financing = sum_of(report.financing_lines);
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
