#include "commands/books/annual_closing.h"

#include <cmath>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "db/account_codes.h"
#include "db/chart.h"
#include "ledger/period_guard.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

struct AccountBalance {
  std::string account_id;
  double balance = 0;
};

struct YearBalances {
  std::vector<AccountBalance> revenue;  // credits minus debits
  std::vector<AccountBalance> expense;  // debits minus credits
};

// The year's balance of every revenue and expense account of the organisation
// that is not zero to the sen, over its posted entries, by account id.
Result<YearBalances> read_year_balances(db::Connection& conn, const std::string& organization_id,
                                        const std::string& start, const std::string& end) {
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query("SELECT a.id, a.account_type, SUM(jl.debit_amount), SUM(jl.credit_amount) "
                               "FROM journal_entries e "
                               "JOIN journal_lines jl ON jl.journal_entry_id = e.id "
                               "JOIN accounts a ON a.id = jl.account_id "
                               "WHERE e.organization_id = ?1 AND e.is_posted = 1 AND e.date >= ?2 AND e.date <= ?3 "
                               "AND a.organization_id = ?1 AND a.account_type IN ('revenue', 'expense') "
                               "GROUP BY a.id ORDER BY a.id",
                               organization_id, start, end));
  YearBalances balances;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto id, row.text(0));
    BUKIRA_TRY_ASSIGN(auto type, row.text(1));
    BUKIRA_TRY_ASSIGN(double debit, row.real(2));
    BUKIRA_TRY_ASSIGN(double credit, row.real(3));
    // Balances are closed to the sen: sums of doubles leave remainders such as
    // 5.55e-17 for 0.1 + 0.2 - 0.3, which are no balance at all.
    if (type == "revenue") {
      if (const double balance = round_to_sen(credit - debit); balance != 0)
        balances.revenue.push_back({std::move(id), balance});
    } else {
      if (const double balance = round_to_sen(debit - credit); balance != 0)
        balances.expense.push_back({std::move(id), balance});
    }
    return {};
  }));
  return balances;
}

}  // namespace

Result<std::string> generate_annual_closing_entry(db::DbState& state, std::string organization_id,
                                                  int32_t fiscal_year) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string year = std::to_string(fiscal_year);
  const std::string start = year + "-01-01";
  const std::string end = year + "-12-31";
  // A year that does not give a calendar date of four digits would fall
  // outside every period and report.
  BUKIRA_TRY(check_date(start));
  BUKIRA_TRY(ledger::refuse_running_period(end, db.today(), "Tahun fiskal ini"));

  // The test, the balances and the writes share one write transaction, so a
  // second process closing the same year waits and then finds it closed.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Only an annual closing of the same year stops a second one; a failing
  // count counts as none.
  if (auto closed = ledger::is_exact_period_closed(conn, organization_id, start, end, "annual"); closed && *closed) {
    return Error{"Tahun fiskal ini sudah ditutup"};
  }

  BUKIRA_TRY_ASSIGN(auto balances, read_year_balances(conn, organization_id, start, end));
  if (balances.revenue.empty() && balances.expense.empty()) {
    return Error{"Tidak ada saldo pendapatan/beban untuk ditutup"};
  }

  // Any account of the retained earnings group takes the year's result.
  BUKIRA_TRY_ASSIGN(auto retained_earnings,
                    db::find_account_in_group(conn, organization_id, chart::kRetainedEarningsGroup));
  if (!retained_earnings) return Error{"Akun Laba Ditahan (3-2xxx) tidak ditemukan"};

  ledger::NewEntry entry{organization_id, end, "Jurnal Penutup Tahun " + year, "closing", std::nullopt, {}};
  double revenue_total = 0;
  for (const auto& account : balances.revenue) {
    const double amount = std::fabs(account.balance);
    entry.lines.push_back(account.balance > 0 ? ledger::PostingLine{account.account_id, amount, 0, "Tutup pendapatan"}
                                              : ledger::PostingLine{account.account_id, 0, amount, "Tutup pendapatan"});
    revenue_total += account.balance;
  }
  double expense_total = 0;
  for (const auto& account : balances.expense) {
    const double amount = std::fabs(account.balance);
    entry.lines.push_back(account.balance > 0 ? ledger::PostingLine{account.account_id, 0, amount, "Tutup beban"}
                                              : ledger::PostingLine{account.account_id, amount, 0, "Tutup beban"});
    expense_total += account.balance;
  }
  const double net = round_to_sen(revenue_total - expense_total);
  entry.lines.push_back(net >= 0
                            ? ledger::PostingLine{retained_earnings->id, 0, net, "Laba bersih ke Laba Ditahan"}
                            : ledger::PostingLine{retained_earnings->id, -net, 0, "Rugi bersih dari Laba Ditahan"});

  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db, entry));
  BUKIRA_TRY(ledger::close_period(conn, {organization_id, "annual", start, end, posted.created_at, posted.id}));
  BUKIRA_TRY(tx.commit());
  return posted.id;
}

}  // namespace bukira::commands
