#pragma once
// How every report reads the general ledger, in one place:
// - a line counts when its entry is posted (is_posted = 1); nothing else about
//   the entry is tested, so a voided entry and its reversal both count;
// - the organisation is matched on the line's account, never on the entry;
// - dates are year-month-day texts compared as text, never parsed, so a
//   malformed or inverted range simply selects what text order selects;
// - accounts are chosen by type (or by one exact code where a report names
//   one) and listed by code in byte order;
// - the base quantity is debit minus credit; nothing is rounded.
// Income figures of a period may leave out the annual closing entry (source
// type "closing"), which would otherwise zero a closed year's revenue and
// expense; balances always count it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::commands::ledger_read {

enum AccountType : uint8_t {
  kAsset = 1 << 0,
  kLiability = 1 << 1,
  kEquity = 1 << 2,
  kRevenue = 1 << 3,
  kExpense = 1 << 4,
};
using AccountTypes = uint8_t;
inline constexpr AccountTypes kAllTypes = kAsset | kLiability | kEquity | kRevenue | kExpense;
inline constexpr AccountTypes kIncomeTypes = kRevenue | kExpense;
inline constexpr AccountTypes kBalanceTypes = kAsset | kLiability | kEquity;

// Bounds on the entry date, each optional: from <= date, date <= through, date < before.
struct DateRange {
  std::optional<std::string> from;
  std::optional<std::string> through;
  std::optional<std::string> before;

  static DateRange period(std::string start, std::string end) { return {std::move(start), std::move(end), {}}; }
  static DateRange up_to(std::string date) { return {{}, std::move(date), {}}; }
  static DateRange before_date(std::string date) { return {{}, {}, std::move(date)}; }
  static DateRange from_until(std::string start, std::string before) {
    return {std::move(start), {}, std::move(before)};
  }
};

enum class ClosingEntry { counted, left_out };

// Sums over the counting lines of one account or of a set of accounts.
struct Totals {
  double debit = 0;   // sum of debit amounts
  double credit = 0;  // sum of credit amounts
  double net = 0;     // sum of (debit minus credit), line by line
};

struct AccountTotals {
  std::string id;
  std::string code;
  std::string name;
  std::string type;
  Totals totals;
};

// One row per account of the organisation among `types` that has at least one
// counting line in `range`, ordered by code. A value that cannot be read
// fails with the database layer's column text.
Result<std::vector<AccountTotals>> totals_by_account(db::Connection& conn, const std::string& organization_id,
                                                     AccountTypes types, const DateRange& range,
                                                     ClosingEntry closing);

// The sums over every counting line of the organisation's accounts among
// `types`; zeros when no line counts.
Result<Totals> totals_of_types(db::Connection& conn, const std::string& organization_id, AccountTypes types,
                               const DateRange& range, ClosingEntry closing);

// The same over the organisation's accounts whose code is exactly one of `codes`.
Result<Totals> totals_of_codes(db::Connection& conn, const std::string& organization_id,
                               const std::vector<std::string>& codes, const DateRange& range,
                               ClosingEntry closing);

// The sums over the counting lines of one account, chosen by id alone.
Result<Totals> totals_of_account(db::Connection& conn, const std::string& account_id, const DateRange& range);

// The income of a range as every surface shows it (the income statement on
// screen and in its files, the dashboard, the advisor). Each revenue and
// expense account's amount is its net on its own side: credit minus debit
// for revenue, debit minus credit for expense, negative when the range moved
// it the other way (a refund of an expense, a void of an earlier sale).
// Totals add the signed amounts in code order, so the net is the change of
// the current earnings over the range (with the closing entry counted).
struct IncomeAccount {
  std::string code;
  std::string name;
  std::string type;  // "revenue" or "expense"
  double amount = 0;

  bool is_revenue() const { return type == "revenue"; }
};

struct Income {
  std::vector<IncomeAccount> accounts;  // non-zero amounts only, by code, both types
  double revenue = 0;
  double expense = 0;

  double net() const { return revenue - expense; }
};

Result<Income> income_of(db::Connection& conn, const std::string& organization_id, const DateRange& range,
                         ClosingEntry closing);

// The same from accounts already read by totals_by_account; accounts of the
// other types are passed over.
Income income_of(std::vector<AccountTotals> accounts);

// The balance sheet as every surface states it (the screen, its CSV file and
// its PDF): each asset, liability and equity account with a balance up to the
// date, signed on its own side: debit minus credit for an asset, credit minus
// debit for a liability or an equity account, so a retained loss or a
// payable paid in advance reads negative. The current earnings are every
// revenue and expense line up to the date, credit minus debit (a loss
// negative), 0 when they cannot be read; they carry what no closing entry
// has moved into the equity accounts yet, so the assets equal the
// liabilities plus the equity.
struct BalanceAccount {
  std::string code;
  std::string name;
  std::string type;  // "asset", "liability" or "equity"
  double balance = 0;
};

struct BalanceSheet {
  // Non-zero balances only, by code; each total their sum in that order.
  std::vector<BalanceAccount> assets;
  std::vector<BalanceAccount> liabilities;
  std::vector<BalanceAccount> equity;
  double total_assets = 0;
  double total_liabilities = 0;
  double equity_accounts = 0;
  double current_earnings = 0;

  double total_equity() const { return equity_accounts + current_earnings; }
  // The accounts of all three kinds, by code.
  std::vector<BalanceAccount> accounts() const;
};

Result<BalanceSheet> balance_sheet_of(db::Connection& conn, const std::string& organization_id,
                                      const std::string& as_of_date);

// How a report that lists the lines of one account reaches them: through
// the account's own lines, or through the entries dated in the range,
// whichever costs less: through the entries while they number fewer than
// the account's lines divided by `lines_per_entry` (the lines read per entry
// against one entry looked up per account line). Both give the same lines.
struct LineRoute {
  // The FROM clause, naming journal_lines jl and journal_entries je.
  const char* from;
  // The line's account column as the WHERE clause must name it on this route.
  const char* account;
  // True when `from` goes through the entries dated in the range.
  bool through_entries = false;
  // The counts the choice was made on; -1 when they could not be read. The
  // account's lines are counted up to one more than the choice needs.
  int64_t dated_entries = -1;
  int64_t account_lines = -1;
};
LineRoute line_route(db::Connection& conn, const std::string& account_id, const DateRange& range,
                     int64_t lines_per_entry = 3);

// The number of journal lines on the account, counted up to `limit`.
Result<int64_t> account_lines(db::Connection& conn, const std::string& account_id, int64_t limit);

// The number of entries, of every organisation, dated in the range.
Result<int64_t> entries_dated(db::Connection& conn, const DateRange& range);

}  // namespace bukira::commands::ledger_read
