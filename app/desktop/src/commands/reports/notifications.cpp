#include "commands/reports/notifications.h"

#include <chrono>
#include <functional>

#include "commands/reports/dashboard.h"
#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "core/money.h"
#include "core/tax_rate.h"
#include "db/account_codes.h"

namespace bukira::commands {

namespace {

namespace chr = std::chrono;

// A document that is due: number, contact name, total and due date as stored.
struct DueDocumentRow {
  std::string number;
  std::string contact_name;
  double total_amount = 0;
  std::string due_date;
};

// Reads every row of the statement; a value that cannot be read fails the whole list.
Result<std::vector<DueDocumentRow>> read_due_documents(db::Statement& stmt) {
  std::vector<DueDocumentRow> rows;
  while (true) {
    BUKIRA_TRY_ASSIGN(bool row, stmt.step());
    if (!row) return rows;
    DueDocumentRow r;
    BUKIRA_TRY_ASSIGN(r.number, stmt.text(0));
    BUKIRA_TRY_ASSIGN(r.contact_name, stmt.text(1));
    BUKIRA_TRY_ASSIGN(r.total_amount, stmt.real(2));
    BUKIRA_TRY_ASSIGN(r.due_date, stmt.text(3));
    rows.push_back(std::move(r));
  }
}

// A single value; a query that fails reads 0.
template <class Read, class... Args>
auto single_value(db::Connection& conn, std::string_view sql, Read read, const Args&... args)
    -> decltype(read(std::declval<db::Statement&>())) {
  auto stmt = conn.query(sql, args...);
  if (!stmt) return {};
  auto row = stmt->step();
  if (!row || !*row) return {};
  return read(*stmt);
}

int64_t integer_value(db::Statement& s) { return s.integer_or_zero(0); }

}  // namespace

Result<std::vector<Notification>> get_notifications(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const auto& org = organization_id;
  const std::string today = db.today();
  const auto date = parse_date(today).value_or(chr::year_month_day{chr::year{1970}, chr::January, chr::day{1}});
  const unsigned day = static_cast<unsigned>(date.day());
  const chr::year_month previous = date.year() / date.month() - chr::months(1);
  const std::string previous_start = format_date(previous / 1);
  const std::string previous_end = format_date((previous + chr::months(1)) / 1);
  const int previous_year = static_cast<int>(previous.year());
  const unsigned previous_month = static_cast<unsigned>(previous.month());

  std::vector<Notification> list;

  BUKIRA_TRY_ASSIGN(auto overdue,
                    conn.query("SELECT invoice_number, c.name, total_amount, due_date\n"
                               "FROM invoices i JOIN contacts c ON c.id = i.contact_id\n"
                               "WHERE i.organization_id = ?1 AND i.status != 'paid'\n"
                               "AND date(i.due_date, '+7 days') < date(?2)\n"
                               "ORDER BY i.due_date LIMIT 10",
                               org, today));
  BUKIRA_TRY_ASSIGN(auto invoices, read_due_documents(overdue));
  for (const auto& r : invoices) {
    list.push_back({"overdue-" + r.number, "overdue_invoice", "Faktur jatuh tempo",
                    r.number + " untuk " + r.contact_name + " (Rp " + whole_rupiah(r.total_amount) +
                        ") jatuh tempo " + r.due_date,
                    "warning"});
  }

  BUKIRA_TRY_ASSIGN(auto due_soon,
                    conn.query("SELECT bill_number, c.name, total_amount, due_date\n"
                               "FROM bills b JOIN contacts c ON c.id = b.contact_id\n"
                               "WHERE b.organization_id = ?1 AND b.status != 'paid'\n"
                               "AND date(b.due_date) BETWEEN date(?2) AND date(?2, '+3 days')\n"
                               "ORDER BY b.due_date LIMIT 10",
                               org, today));
  BUKIRA_TRY_ASSIGN(auto bills, read_due_documents(due_soon));
  for (const auto& r : bills) {
    list.push_back({"due-" + r.number, "upcoming_payment", "Pembayaran tagihan segera",
                    r.number + " dari " + r.contact_name + " (Rp " + whole_rupiah(r.total_amount) +
                        ") jatuh tempo " + r.due_date,
                    "info"});
  }

  if (day >= 11) {
    // A failed count reads 0, so the reminder is shown rather than lost.
    const int64_t closed = single_value(conn,
                                        "SELECT COUNT(*) FROM closing_periods WHERE organization_id = ?1\n"
                                        "AND start_date <= ?2 AND end_date >= ?2 AND status = 'closed'",
                                        integer_value, org, previous_start);
    if (closed == 0) {
      list.push_back({"closing-reminder", "closing_reminder", "Pengingat closing",
                      "Closing periode " + previous_start + " belum dilakukan", "warning"});
    }
  }

  // Cash and bank over all dates; the net expense from three months before
  // today (the engine's date arithmetic) with no upper end, always over 3.
  // The annual closing entry is no spending: counted, it would cancel the
  // closed year's expenses just when January's cash runs low.
  const double cash = balance_by_code_prefix(conn, org, {chart::kCashGroup, chart::kBankGroup});
  double average_expense = 0;
  if (auto window = conn.query("SELECT date(?1, '-3 months')", today); window) {
    if (auto row = window->step(); row && *row && !window->is_null(0)) {
      const auto expense = ledger_read::totals_of_types(conn, org, ledger_read::kExpense,
                                                        {window->text_or_empty(0), {}, {}},
                                                        ledger_read::ClosingEntry::left_out);
      if (expense) average_expense = (expense->debit - expense->credit) / 3.0;
    }
  }
  if (average_expense > 0 && average_expense * 0.2 > cash) {
    list.push_back({"low-cash", "low_cash", "Kas menipis",
                    "Saldo kas (Rp " + whole_rupiah(cash) + ") di bawah 20% rata-rata pengeluaran bulanan", "danger"});
  }

  BUKIRA_TRY_ASSIGN(auto products,
                    conn.query("SELECT name FROM products WHERE organization_id = ?1 AND is_active = 1 "
                               "AND quantity_on_hand <= 0",
                               org));
  std::vector<std::string> out_of_stock;
  while (true) {
    BUKIRA_TRY_ASSIGN(bool row, products.step());
    if (!row) break;
    BUKIRA_TRY_ASSIGN(auto name, products.text(0));
    out_of_stock.push_back(std::move(name));
  }
  for (const auto& name : out_of_stock) {
    list.push_back({"stock-" + name, "low_stock", "Stok habis", "Stok \"" + name + "\" sudah habis", "danger"});
  }

  if (day >= 16) {
    const int64_t paid = single_value(
        conn, "SELECT COUNT(*) FROM tax_payments WHERE organization_id = ?1 AND year = ?2 AND month = ?3",
        integer_value, org, static_cast<int64_t>(previous_year), static_cast<int64_t>(previous_month));
    if (paid == 0) {
      // The month's revenue as the tax estimate reads it: the annual closing
      // entry, dated 31 December, would zero December's.
      const auto totals = ledger_read::totals_of_types(conn, org, ledger_read::kRevenue,
                                                       ledger_read::DateRange::from_until(previous_start, previous_end),
                                                       ledger_read::ClosingEntry::left_out);
      const double revenue = totals ? totals->credit - totals->debit : 0.0;
      if (revenue > 0) {
        list.push_back({"tax-" + std::to_string(previous_year) + "-" + std::to_string(previous_month),
                        "tax_reminder", "PPh Final belum disetor",
                        "PPh Final " + std::string(month_name(previous_month)) + " " +
                            std::to_string(previous_year) + " sebesar Rp " + whole_rupiah(revenue * kPphFinalRate) +
                            " belum disetor. Batas: tanggal 15 bulan ini.",
                        "danger"});
      }
    }
  }
  return list;
}

}  // namespace bukira::commands
