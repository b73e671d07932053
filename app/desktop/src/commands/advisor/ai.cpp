/*
 * Collects an organisation's bookkeeping figures, hands them to the AI provider as a context, and
 * turns its answer into a reply. Ledger totals come from the shared report reader, while counts
 * and checks run as SQL here. Insight and validation also add findings of their own after the
 * provider's. Those commands keep the object from state.lock() alive across the provider call;
 * document reading takes no lock and only needs the book's folder. Most figures fall back to zero
 * when they cannot be read, so a failed query thins the reply instead of failing it.
 */
#include "commands/advisor/ai.h"

#include <array>
#include <cmath>
#include <optional>

#include "commands/files/user_files.h"
#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "core/values.h"
#include "db/account_codes.h"
#include "ledger/voided.h"

namespace bukira::commands {

namespace {

namespace lr = ledger_read;

// The SQL must yield its count in column 0, with args filling the placeholders in order. A failed
// query, a missing row and an unreadable value all give 0, so a caller cannot tell a failure from
// a true zero.
template <class... Args>
int64_t count_or_zero(db::Connection& conn, const std::string& sql, const Args&... args) {
  auto stmt = conn.query(sql, args...);
  if (!stmt || !stmt->first_row()) return 0;
  auto value = stmt->integer(0);
  return value ? *value : 0;
}

// The organisation's (?1) open invoices due before ?2; a voided one is not open.
std::string overdue_invoices_sql() {
  // The comparison is strict, so an invoice due on ?2 itself is not counted. The "i" given to
  // entry_voided_sql has to match the table alias in FROM.
  return "SELECT COUNT(*) FROM invoices i WHERE i.organization_id = ?1 AND i.status != 'paid' AND i.due_date < ?2 "
         "AND NOT " + ledger::entry_voided_sql("i");
}

// Falls back to "Usaha" when the query fails, the organisation has no row or the name cannot be
// read, so the provider still gets a name.
std::string organization_name(db::Connection& conn, const std::string& organization_id) {
  auto stmt = conn.query("SELECT name FROM organizations WHERE id = ?1", organization_id);
  if (!stmt || !stmt->first_row()) return "Usaha";
  auto name = stmt->text(0);
  return name ? *name : "Usaha";
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The organisation's all-time posted figures, by the report reader's rules:
// revenue and expense as the income statement signs them, the closing entry
// counted (so their net is the balance sheet's current earnings), and the
// balances of the cash and bank, receivable and trade payable codes.
struct AllTimeFigures {
  double revenue = 0;
  double expense = 0;
  double cash = 0;
  double receivables = 0;
  double payables = 0;
};

// One read of the account totals feeds all five figures. If it fails they all stay 0, which looks
// the same as an empty ledger.
AllTimeFigures all_time_figures(db::Connection& conn, const std::string& org) {
  auto accounts = lr::totals_by_account(conn, org, lr::kAllTypes, lr::DateRange{}, lr::ClosingEntry::counted);
  if (!accounts) return {};
  AllTimeFigures f;
  for (const auto& account : *accounts) {
    const double net = account.totals.net;
    if (starts_with(account.code, chart::kCashGroup) || starts_with(account.code, chart::kBankGroup)) f.cash += net;
    if (starts_with(account.code, chart::kReceivablesGroup)) f.receivables += net;
    // Payables are subtracted to turn a credit balance into a positive amount owed: a net of -500
    // adds 500 here.
    if (starts_with(account.code, chart::kTradePayablesGroup)) f.payables -= net;
  }
  // This hands the account list over, so it has to follow the loop that reads it.
  const auto income = lr::income_of(std::move(*accounts));
  f.revenue = income.revenue;
  f.expense = income.expense;
  return f;
}

// "YYYY-MM" moved by `months` (-1 or +1).
std::string shift_month(const std::string& month, int months) {
  // Only a single step across a year end is handled: "2024-01" moved by -1 gives month 0 and so
  // "2023-12", and "2024-12" moved by +1 gives 13 and so "2025-01". A larger step would land on
  // the wrong month.
  const auto year = read_int32(std::string_view(month).substr(0, 4)).value_or(0);
  const auto number = read_int32(std::string_view(month).substr(5, 2)).value_or(0) + months;
  if (number < 1) return zero_padded(year - 1, 4) + "-12";
  if (number > 12) return zero_padded(year + 1, 4) + "-01";
  return zero_padded(year, 4) + "-" + zero_padded(number, 2);
}

// A month's posted figures, from `from` up to, not including, `until`, as
// the month's income statement shows them. The year's closing entry is no
// business of December's: it would turn the month's revenue and expenses
// negative.
struct MonthFigures {
  double revenue = 0;
  double expense = 0;
  std::optional<std::string> largest_expense;  // the expense account with the largest total
};

// Because `until` is left out, calling this for neighbouring months with a shared boundary date
// counts no day twice. A failed read gives zero figures and no largest expense.
MonthFigures month_figures(db::Connection& conn, const std::string& org, const std::string& from,
                           const std::string& until) {
  auto accounts = lr::totals_by_account(conn, org, lr::kIncomeTypes, lr::DateRange::from_until(from, until),
                                        lr::ClosingEntry::left_out);
  if (!accounts) return {};
  MonthFigures figures;
  // Every expense account with a line in the month is a candidate, one whose
  // lines cancel or run to a credit included.
  double largest = 0;
  for (const auto& account : *accounts) {
    if (account.type != "expense") continue;
    // The first expense account is taken whatever its sign; comparing with the initial 0 alone
    // would miss a month where all of them are negative. With nets of -50 and then -20, the second
    // wins. On a tie the earlier account stays.
    if (!figures.largest_expense || account.totals.net > largest) {
      largest = account.totals.net;
      figures.largest_expense = account.name;
    }
  }
  const auto income = lr::income_of(std::move(*accounts));
  figures.revenue = income.revenue;
  figures.expense = income.expense;
  return figures;
}

}  // namespace

// Expects "YYYY-MM" with a month from 01 to 12, since the number less one indexes the table
// directly: "2024-03" gives index 2 and "March 2024". The name is in English, unlike the
// Indonesian highlights.
std::string period_label(const std::string& month) {
  static constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",
                                                       "May",     "June",     "July",      "August",
                                                       "September", "October", "November", "December"};
  const int number = std::stoi(month.substr(5, 2));
  return std::string(kMonths[static_cast<size_t>(number - 1)]) + " " + month.substr(0, 4);
}

Result<AdvisorResponse> ask_ai_advisor(db::DbState& state, const ai::AiState& ai, std::string organization_id,
                                       std::string question) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  ai::AdvisorContext context;
  context.question = std::move(question);
  context.organization_name = organization_name(conn, organization_id);
  const AllTimeFigures figures = all_time_figures(conn, organization_id);
  context.revenue = figures.revenue;
  context.expense = figures.expense;
  context.cash = figures.cash;
  context.receivables = figures.receivables;
  context.payables = figures.payables;
  // Counts the organisation's journal entries of all dates, in step with the all-time figures
  // above.
  context.entry_count = count_or_zero(conn, "SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1",
                                      organization_id);

  auto answer = ai.provider->answer_question(context);
  return AdvisorResponse{std::move(answer.message), std::move(answer.data_references), true, ai.provider->name()};
}

// Revenue, expense, net and entry count cover the current month, but cash and receivables are
// all-time balances. The previous month is read only for comparison and is not part of the
// provider's context.
Result<InsightResponse> get_ai_insight(db::DbState& state, const ai::AiState& ai, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string& org = organization_id;

  // This month runs to its last day: entries dated next month are not its own.
  const std::string month = db.this_month();
  const std::string month_start = month + "-01";
  // For "2024-01" the three bounds are 2023-12-01, 2024-01-01 and 2024-02-01. Each serves as the
  // start of one month and the excluded end of the one before.
  const std::string previous_start = shift_month(month, -1) + "-01";
  const std::string next_start = shift_month(month, +1) + "-01";

  ai::InsightContext context;
  context.organization_name = organization_name(conn, org);
  context.period_label = period_label(month);
  const MonthFigures current = month_figures(conn, org, month_start, next_start);
  context.revenue = current.revenue;
  context.expense = current.expense;
  const AllTimeFigures all_time = all_time_figures(conn, org);
  context.cash = all_time.cash;
  context.entry_count = count_or_zero(
      conn, "SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1 AND date >= ?2 AND date < ?3", org,
      month_start, next_start);
  context.net = context.revenue - context.expense;
  const MonthFigures previous = month_figures(conn, org, previous_start, month_start);
  const double previous_revenue = previous.revenue;
  const double previous_expense = previous.expense;
  const double receivables = all_time.receivables;
  const int64_t overdue = count_or_zero(conn, overdue_invoices_sql(), org, db.today());
  const std::optional<std::string>& largest_expense = current.largest_expense;

  auto result = ai.provider->generate_insight(context);
  auto& highlights = result.highlights;
  // Both months must be positive: a previous figure of 0 would divide by zero, and a negative one
  // would flip the sign of the change. Going from 100 to 120 gives 20 and a highlight; 100 to 105
  // gives 5 and none.
  if (context.revenue > 0 && previous_revenue > 0) {
    const double change = (context.revenue - previous_revenue) / previous_revenue * 100;
    if (change > 10) {
      highlights.push_back("📈 Pendapatan naik " + ai::format_fixed(change, 0) + "% dari bulan lalu");
    } else if (change < -10) {
      highlights.push_back("📉 Pendapatan turun " + ai::format_fixed(std::fabs(change), 0) + "% dari bulan lalu");
    }
  }
  // Only a rise is reported, and only above 20 percent; a fall in expenses adds no highlight.
  if (context.expense > 0 && previous_expense > 0) {
    const double change = (context.expense - previous_expense) / previous_expense * 100;
    if (change > 20) {
      highlights.push_back("⚠️ Beban naik " + ai::format_fixed(change, 0) + "% dari bulan lalu — periksa penyebabnya");
    }
  }
  if (overdue > 0) highlights.push_back("📋 " + std::to_string(overdue) + " faktur sudah jatuh tempo — segera tagih");
  // The second test matters when cash is zero or negative, where receivables of 0 or less could
  // pass the first. With cash of 1000, receivables of 800 are flagged and 600 are not.
  if (receivables > 0.7 * context.cash && receivables > 0) {
    highlights.push_back("⚠️ Piutang besar dibanding kas — prioritaskan penagihan");
  }
  if (largest_expense) highlights.push_back("💡 Beban terbesar bulan ini: " + *largest_expense);
  return InsightResponse{std::move(result.narrative), std::move(highlights), true};
}

// Checks one period before closing. Both dates are validated before the lock is taken, and both
// belong to the period, unlike the month ranges of the insight, which leave out their end.
Result<ValidationResponse> get_ai_validation(db::DbState& state, const ai::AiState& ai, std::string organization_id,
                                             std::string period_start, std::string period_end) {
  BUKIRA_TRY(check_date(period_start));
  BUKIRA_TRY(check_date(period_end));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string& org = organization_id;
  // Shared by the two line queries below, so the totals and the large debits cover the same lines.
  // It opens with a space because it is appended straight after a column list, and it uses ?1 to
  // ?3, which leaves ?4 for the threshold.
  constexpr const char* kPeriodLines =
      " FROM journal_entries je JOIN journal_lines jl ON jl.journal_entry_id = je.id WHERE je.organization_id = ?1 "
      "AND je.date >= ?2 AND je.date <= ?3";

  ai::ValidationContext context;
  context.entry_count = count_or_zero(
      conn, "SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1 AND date >= ?2 AND date <= ?3", org,
      period_start, period_end);
  // Both totals, the average debit and the largest debit in one pass over
  // the period's lines; a figure that cannot be read counts as 0.
  double average = 0;
  // Starts true so that a largest debit that cannot be read does not suppress the search; only a
  // value that was read can rule it out.
  bool any_large = true;
  // The CASE has no ELSE, so lines without a debit become NULL and AVG skips them. Debits of 100
  // and 300 beside a credit line of 400 average 200, not 133, which puts the threshold for a large
  // debit at 2000.
  if (auto sums = conn.query(std::string("SELECT COALESCE(SUM(jl.debit_amount), 0), COALESCE(SUM(jl.credit_amount), "
                                         "0), COALESCE(AVG(CASE WHEN jl.debit_amount > 0 THEN jl.debit_amount END), "
                                         "0), MAX(jl.debit_amount)") +
                                 kPeriodLines,
                             org, period_start, period_end);
      sums && sums->first_row()) {
    auto figure = [&](int column) {
      auto value = sums->real(column);
      return value ? *value : 0.0;
    };
    context.total_debit = figure(0);
    context.total_credit = figure(1);
    average = figure(2);
    // The large debits are looked for only when the largest debit is one.
    if (auto largest = sums->real(3)) any_large = *largest > average * 10;
  }
  // A zero average means no positive debit or a failed query; searching anyway would use a
  // threshold of 0 and list every debit line.
  if (average > 0 && any_large) {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare(std::string("SELECT je.description") + kPeriodLines +
                                              " AND jl.debit_amount > ?4"));
    // The query returns one row per line, so an entry with two debits above the threshold gives
    // its description twice.
    stmt.bind_all(org, period_start, period_end, average * 10);
    // A row that fails to step ends the list with what it holds so far.
    (void)db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
      if (auto description = row.text(0)) context.large_debits.push_back(std::move(*description));
      return {};
    });
  }
  context.period_start = period_start;
  context.period_end = period_end;

  ValidationResponse response;
  // The provider's findings are assigned first; the checks below append to them, and a later
  // assignment would discard what they added.
  response.anomalies = ai.provider->validate_period(context);

  // Counts groups, not entries: three entries with the same date and description count as 1, and
  // so do two.
  const int64_t duplicates = count_or_zero(
      conn,
      "SELECT COUNT(*) FROM (SELECT 1 FROM journal_entries WHERE organization_id = ?1 AND date >= ?2 AND date <= ?3 "
      "GROUP BY date, description HAVING COUNT(*) > 1)",
      org, period_start, period_end);
  if (duplicates > 0) {
    response.anomalies.push_back({"duplicates",
                                  std::to_string(duplicates) +
                                      " jurnal duplikat terdeteksi (tanggal dan keterangan sama)",
                                  "warning", "Periksa apakah ada jurnal yang tidak sengaja diinput dua kali."});
  }
  const int64_t unreconciled = count_or_zero(
      conn,
      "SELECT COUNT(*) FROM bank_transactions bt JOIN bank_accounts ba ON ba.id = bt.bank_account_id WHERE "
      "ba.organization_id = ?1 AND bt.date >= ?2 AND bt.date <= ?3 AND bt.reconciled_journal_entry_id IS NULL",
      org, period_start, period_end);
  if (unreconciled > 0) {
    response.anomalies.push_back({"unreconciled", std::to_string(unreconciled) + " transaksi bank belum direkonsiliasi",
                                  "info", "Buka halaman Bank untuk mencocokkan transaksi sebelum tutup buku."});
  }
  // Overdue is measured against the period's end, not today. There is no lower bound, so invoices
  // due before the period began count as well.
  const int64_t overdue = count_or_zero(conn, overdue_invoices_sql(), org, period_end);
  if (overdue > 0) {
    response.anomalies.push_back({"overdue-invoices",
                                  std::to_string(overdue) + " faktur sudah jatuh tempo tapi belum dilunasi", "warning",
                                  "Tindak lanjuti penagihan piutang sebelum menutup periode."});
  }
  return response;
}

// Offers the provider the active accounts to choose from for a description. Unlike the counts
// above, a failed query or unreadable column returns an error, so suggestions are not made from a
// partial list.
Result<SuggestionsResponse> get_ai_suggestions(db::DbState& state, const ai::AiState& ai, std::string organization_id,
                                               std::string description) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  ai::SuggestionRequest request;
  request.description = std::move(description);
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().query("SELECT id, code, name, account_type FROM accounts WHERE "
                                               "organization_id = ?1 AND is_active = 1",
                                               organization_id));
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto id, row.text(0));
    BUKIRA_TRY_ASSIGN(auto code, row.text(1));
    BUKIRA_TRY_ASSIGN(auto name, row.text(2));
    BUKIRA_TRY_ASSIGN(auto type, row.text(3));
    request.accounts.push_back({std::move(id), std::move(code), std::move(name), std::move(type)});
    return {};
  }));
  return SuggestionsResponse{ai.provider->suggest_accounts(request), true, ai.provider->name()};
}

Result<OcrResponse> process_document_ocr(const db::DbState& state, const ai::AiState& ai, std::string,
                                         std::string file_path) {
  // The provider reads the file itself; it is handed only a photo of a
  // sensible size from outside the book's folder.
  if (auto readable = refuse_unreadable_user_file(file_path, state.book_folder()); !readable)
    return Error{"Gagal baca file: " + readable.error().message};
  auto result = ai.provider->read_document(ai::DocumentRequest{std::move(file_path), "image/jpeg"});
  // A provider that returns nothing is not an error here: the reply still succeeds, with both
  // flags false and an empty result.
  const bool read = result.has_value();
  return OcrResponse{read, read, std::move(result)};
}

}  // namespace bukira::commands
