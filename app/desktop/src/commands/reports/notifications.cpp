#include "commands/reports/notifications.h"

#include <array>
#include <chrono>
#include <iterator>

#include "commands/books/notices.h"
#include "commands/reports/dashboard.h"
#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "core/money.h"
#include "core/tax_rate.h"
#include "db/account_codes.h"
#include "ledger/settlement.h"
#include "ledger/voided.h"

namespace bukira::commands {

namespace {

namespace chr = std::chrono;

// What every rule reads: the organisation, today by the clock of the books,
// and the previous month.
struct Day {
  db::Connection& conn;
  const std::string& org;
  std::string today;
  unsigned day_of_month = 1;
  std::string previous_start;  // first day of the previous month
  std::string previous_end;    // first day of this month
  int previous_year = 1970;
  unsigned previous_month = 1;
};

using Notifications = std::vector<Notification>;

// A document that is due: number, contact name, total and due date as stored.
struct DueDocumentRow {
  std::string number;
  std::string contact_name;
  double total_amount = 0;
  std::string due_date;
};

// Reads every row of the statement; a value that cannot be read fails the whole list.
Result<std::vector<DueDocumentRow>> read_due_documents(db::Statement& stmt) {
  return db::collect_rows<DueDocumentRow>(stmt, [](const db::Statement& row) -> Result<DueDocumentRow> {
    DueDocumentRow r;
    BUKIRA_TRY_ASSIGN(r.number, row.text(0));
    BUKIRA_TRY_ASSIGN(r.contact_name, row.text(1));
    BUKIRA_TRY_ASSIGN(r.total_amount, row.real(2));
    BUKIRA_TRY_ASSIGN(r.due_date, row.text(3));
    return r;
  });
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

// A rule over unpaid documents: which are due (the statement, ?1 the
// organisation and ?2 today, whose document rows stand under `alias` and
// are left out when voided before `order`), and how each is told.
struct DueDocuments {
  const char* sql;
  const char* alias;
  const char* order;
  const char* id_prefix;
  const char* type;
  const char* title;
  const char* party;  // between the number and the contact's name
  const char* severity;
};

constexpr DueDocuments kOverdueInvoices{
    "SELECT invoice_number, c.name, total_amount, due_date\n"
    "FROM invoices i JOIN contacts c ON c.id = i.contact_id\n"
    "WHERE i.organization_id = ?1 AND i.status != 'paid'\n"
    "AND date(i.due_date, '+7 days') < date(?2)\n",
    "i",
    "ORDER BY i.due_date LIMIT 10",
    "overdue-",
    "overdue_invoice",
    "Faktur jatuh tempo",
    " untuk ",
    "warning"};

constexpr DueDocuments kBillsDueSoon{
    "SELECT bill_number, c.name, total_amount, due_date\n"
    "FROM bills b JOIN contacts c ON c.id = b.contact_id\n"
    "WHERE b.organization_id = ?1 AND b.status != 'paid'\n"
    "AND date(b.due_date) BETWEEN date(?2) AND date(?2, '+3 days')\n",
    "b",
    "ORDER BY b.due_date LIMIT 10",
    "due-",
    "upcoming_payment",
    "Pembayaran tagihan segera",
    " dari ",
    "info"};

Result<Notifications> due_documents(const Day& d, const DueDocuments& rule) {
  BUKIRA_TRY_ASSIGN(auto stmt, d.conn.query(std::string(rule.sql) + "AND NOT " + ledger::entry_voided_sql(rule.alias) +
                                                "\n" + rule.order,
                                            d.org, d.today));
  BUKIRA_TRY_ASSIGN(auto documents, read_due_documents(stmt));
  Notifications list;
  for (const auto& r : documents) {
    list.push_back({rule.id_prefix + r.number, rule.type, rule.title,
                    r.number + rule.party + r.contact_name + " (Rp " + whole_rupiah(r.total_amount) +
                        ") jatuh tempo " + r.due_date,
                    rule.severity});
  }
  return list;
}

// Unpaid invoices more than a week past their due date, the ten oldest due.
Result<Notifications> overdue_invoices(const Day& d) { return due_documents(d, kOverdueInvoices); }

// Unpaid bills due today or within three days, the ten soonest.
Result<Notifications> bills_due_soon(const Day& d) { return due_documents(d, kBillsDueSoon); }

// A rule over documents paid beyond their totals: where they are and how
// each is told.
struct OverpaidDocuments {
  const char* table;
  const char* number_column;
  const char* payment_table;
  const char* document_column;
  const char* id_prefix;
  const char* type;
  const char* title;
  const char* party;  // between the number and the contact's name
};

constexpr OverpaidDocuments kOverpaidInvoices{
    "invoices",          "invoice_number",   "invoice_payments",   "invoice_id",
    "overpaid-invoice-", "overpaid_invoice", "Faktur lebih bayar", " untuk "};

constexpr OverpaidDocuments kOverpaidBills{"bills",          "bill_number",   "bill_payments",       "bill_id",
                                           "overpaid-bill-", "overpaid_bill", "Tagihan lebih bayar", " dari "};

// Every document of the rule whose payments passed its total, by date: two
// installations settled it between two synchronisations, and the excess is
// owed back (or is owed by the supplier). A voided one paid elsewhere is told
// by its stored notice (voided_document_paid), which says what to do.
Result<Notifications> overpaid_documents(const Day& d, const OverpaidDocuments& rule) {
  const std::string sql = std::string("SELECT number, name, total_amount, paid, excess FROM (SELECT d.") +
                          rule.number_column + " AS number, c.name AS name, d.total_amount, " +
                          ledger::paid_sql(rule.payment_table, rule.document_column, "d") + " AS paid, " +
                          ledger::overpaid_sql(rule.payment_table, rule.document_column, "d") +
                          " AS excess, d.date FROM " + rule.table +
                          " d JOIN contacts c ON c.id = d.contact_id WHERE d.organization_id = ?1 AND NOT " +
                          ledger::entry_voided_sql("d") + ") WHERE excess > 0 "
                          "ORDER BY date, number";
  BUKIRA_TRY_ASSIGN(auto stmt, d.conn.query(sql, d.org));
  Notifications list;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto number, row.text(0));
    BUKIRA_TRY_ASSIGN(auto contact_name, row.text(1));
    BUKIRA_TRY_ASSIGN(const double total, row.real(2));
    BUKIRA_TRY_ASSIGN(const double paid, row.real(3));
    BUKIRA_TRY_ASSIGN(const double excess, row.real(4));
    list.push_back({rule.id_prefix + number, rule.type, rule.title,
                    number + rule.party + contact_name + " (Rp " + whole_rupiah(total) + ") dibayar Rp " +
                        whole_rupiah(paid) + ": kelebihan bayar Rp " + whole_rupiah(excess),
                    "warning"});
    return {};
  }));
  return list;
}

Result<Notifications> overpaid_invoices(const Day& d) {
  return overpaid_documents(d, kOverpaidInvoices);
}

Result<Notifications> overpaid_bills(const Day& d) {
  return overpaid_documents(d, kOverpaidBills);
}

// From the 11th: the previous month not yet closed.
Result<Notifications> closing_reminder(const Day& d) {
  if (d.day_of_month < 11) return Notifications{};
  // A failed count reads 0, so the reminder is shown rather than lost.
  const int64_t closed = single_value(d.conn,
                                      "SELECT COUNT(*) FROM closing_periods WHERE organization_id = ?1\n"
                                      "AND start_date <= ?2 AND end_date >= ?2 AND status = 'closed'",
                                      integer_value, d.org, d.previous_start);
  if (closed != 0) return Notifications{};
  return Notifications{{"closing-reminder", "closing_reminder", "Pengingat closing",
                        "Closing periode " + d.previous_start + " belum dilakukan", "warning"}};
}

// Cash and bank below a fifth of the average month's net expense.
Result<Notifications> low_cash(const Day& d) {
  // Cash and bank over all dates; the net expense from three months before
  // today (the engine's date arithmetic) with no upper end, always over 3.
  // The annual closing entry is no spending: counted, it would cancel the
  // closed year's expenses just when January's cash runs low.
  const double cash = balance_by_code_prefix(d.conn, d.org, {chart::kCashGroup, chart::kBankGroup});
  double average_expense = 0;
  if (auto window = d.conn.query("SELECT date(?1, '-3 months')", d.today); window) {
    if (auto row = window->step(); row && *row && !window->is_null(0)) {
      const auto expense = ledger_read::totals_of_types(d.conn, d.org, ledger_read::kExpense,
                                                        {window->text_or_empty(0), {}, {}},
                                                        ledger_read::ClosingEntry::left_out);
      if (expense) average_expense = (expense->debit - expense->credit) / 3.0;
    }
  }
  if (!(average_expense > 0 && average_expense * 0.2 > cash)) return Notifications{};
  return Notifications{{"low-cash", "low_cash", "Kas menipis",
                        "Saldo kas (Rp " + whole_rupiah(cash) + ") di bawah 20% rata-rata pengeluaran bulanan",
                        "danger"}};
}

// Active products with nothing on hand.
Result<Notifications> out_of_stock(const Day& d) {
  BUKIRA_TRY_ASSIGN(auto products,
                    d.conn.query("SELECT name FROM products WHERE organization_id = ?1 AND is_active = 1 "
                                 "AND quantity_on_hand <= 0",
                                 d.org));
  BUKIRA_TRY_ASSIGN(auto names, db::collect_rows<std::string>(
                                    products, [](const db::Statement& row) { return row.text(0); }));
  Notifications list;
  for (const auto& name : names) {
    list.push_back({"stock-" + name, "low_stock", "Stok habis", "Stok \"" + name + "\" sudah habis", "danger"});
  }
  return list;
}

// From the 16th: the previous month's PPh Final unpaid while it had revenue.
Result<Notifications> tax_reminder(const Day& d) {
  if (d.day_of_month < 16) return Notifications{};
  const int64_t paid = single_value(
      d.conn, "SELECT COUNT(*) FROM tax_payments WHERE organization_id = ?1 AND year = ?2 AND month = ?3",
      integer_value, d.org, static_cast<int64_t>(d.previous_year), static_cast<int64_t>(d.previous_month));
  if (paid != 0) return Notifications{};
  // The month's revenue as the tax estimate reads it: the annual closing
  // entry, dated 31 December, would zero December's.
  const auto totals = ledger_read::totals_of_types(d.conn, d.org, ledger_read::kRevenue,
                                                   ledger_read::DateRange::from_until(d.previous_start, d.previous_end),
                                                   ledger_read::ClosingEntry::left_out);
  const double revenue = totals ? totals->credit - totals->debit : 0.0;
  if (!(revenue > 0)) return Notifications{};
  return Notifications{{"tax-" + std::to_string(d.previous_year) + "-" + std::to_string(d.previous_month),
                        "tax_reminder", "PPh Final belum disetor",
                        "PPh Final " + std::string(month_name(d.previous_month)) + " " +
                            std::to_string(d.previous_year) + " sebesar Rp " +
                            whole_rupiah(monthly_pph_final(revenue)) + " belum disetor. Batas: tanggal 15 bulan ini.",
                        "danger"}};
}

// The notices kept for the owner (commands/books/notices.h) from the last
// kNoticeDays days, newest first: a renumbered document warns, as it may
// have been printed under its old number, and so do a voided document paid,
// whose money the owner must give back or bill anew, an opening stock
// changed under the owner's eyes, and a correction booked outside its month.
Result<Notifications> stored_notices(const Day& d) {
  BUKIRA_TRY_ASSIGN(auto stmt,
                    d.conn.query("SELECT id, notification_type, title, message FROM notifications\n"
                                 "WHERE organization_id = ?1 AND notification_type IN (?2, ?3, ?4, ?5, ?6, ?7)\n"
                                 "AND created_at >= date(?8, ?9)\n"
                                 "ORDER BY created_at DESC, rowid DESC",
                                 d.org, notification_type_of(NoticeType::document_renumbered),
                                 notification_type_of(NoticeType::record_restored),
                                 notification_type_of(NoticeType::voided_document_paid),
                                 notification_type_of(NoticeType::removed_in_use),
                                 notification_type_of(NoticeType::stock_opening_changed),
                                 notification_type_of(NoticeType::stock_correction_moved), d.today,
                                 std::to_string(-kNoticeDays) + " days"));
  return db::collect_rows<Notification>(stmt, [](const db::Statement& row) -> Result<Notification> {
    Notification n;
    BUKIRA_TRY_ASSIGN(n.id, row.text(0));
    BUKIRA_TRY_ASSIGN(n.notification_type, row.text(1));
    BUKIRA_TRY_ASSIGN(n.title, row.text(2));
    BUKIRA_TRY_ASSIGN(n.message, row.text(3));
    n.severity = n.notification_type == notification_type_of(NoticeType::record_restored) ||
                         n.notification_type == notification_type_of(NoticeType::removed_in_use)
                     ? "info"
                     : "warning";
    n.id = "notice-" + n.id;
    return n;
  });
}

// In the order the reminders are shown.
constexpr std::array<Result<Notifications> (*)(const Day&), 9> kRules{
    overdue_invoices, bills_due_soon, overpaid_invoices, overpaid_bills, closing_reminder,
    low_cash,         out_of_stock,   tax_reminder,      stored_notices};

}  // namespace

Result<std::vector<Notification>> get_notifications(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  Day d{db.conn(), organization_id, db.today()};
  const auto date = parse_date(d.today).value_or(chr::year_month_day{chr::year{1970}, chr::January, chr::day{1}});
  d.day_of_month = static_cast<unsigned>(date.day());
  const chr::year_month previous = date.year() / date.month() - chr::months(1);
  d.previous_start = format_date(previous / 1);
  d.previous_end = format_date((previous + chr::months(1)) / 1);
  d.previous_year = static_cast<int>(previous.year());
  d.previous_month = static_cast<unsigned>(previous.month());

  Notifications list;
  for (const auto rule : kRules) {
    BUKIRA_TRY_ASSIGN(auto found, rule(d));
    list.insert(list.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return list;
}

}  // namespace bukira::commands
