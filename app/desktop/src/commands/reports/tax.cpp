/*
 * Estimates a year's PPh Final from ledger revenue and keeps the marks of months already paid. The
 * estimate goes through the months in order, taking revenue from the ledger and the mark from
 * tax_payments, then sets the year's total against the limit. Marking and unmarking write only to
 * tax_payments, so they change what the estimate shows as paid but not its revenue or tax. Each
 * function checks its input before it locks the database.
 */
#include "commands/reports/tax.h"

#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "core/money.h"
#include "core/report_number.h"
#include "core/tax_rate.h"
#include "core/uuid.h"
#include "core/values.h"

namespace bukira::commands {

namespace lr = ledger_read;

namespace {

// In rupiah. The warning texts and the 400,000,000 step below (80 % of this) spell their figures
// out, so a change here must be carried over to them.
constexpr double kThreshold = 500000000.0;

}  // namespace

Result<TaxEstimation> generate_tax_estimation(db::DbState& state, std::string organization_id, int32_t year) {
  BUKIRA_TRY(check_year(year));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  TaxEstimation estimate;
  estimate.year = year;
  double total = 0;
  double total_tax = 0;
  for (int m = 1; m <= 12; ++m) {
    const std::string start = date_text(year, m, 1);
    // The end is the first day after the month. December needs its own case, since month 13 is no
    // date: for 2024 it ends at 2025-01-01. The year is widened before the addition so that it
    // can't overflow.
    const std::string end = m == 12 ? date_text(static_cast<int64_t>(year) + 1, 1, 1) : date_text(year, m + 1, 1);
    BUKIRA_TRY_ASSIGN(auto revenue, lr::totals_of_types(conn, organization_id, lr::kRevenue,
                                                        lr::DateRange::from_until(start, end),
                                                        lr::ClosingEntry::left_out));
    MonthlyTax month;
    month.month = std::string(month_name(m));
    month.month_number = m;
    // The net is debit minus credit, so revenue comes out negative: a net of -2,000,000 becomes
    // 2,000,000, taxed at 10,000.
    month.gross_revenue = 0.0 - revenue.net;  // never a negative zero
    month.tax_amount = monthly_pph_final(month.gross_revenue);

    // Only the date and notes are read; the amount stored with the mark is not compared with the
    // tax computed here.
    BUKIRA_TRY_ASSIGN(auto mark, conn.query("SELECT paid_date, notes FROM tax_payments WHERE organization_id = ?1 "
                                            "AND year = ?2 AND month = ?3",
                                            organization_id, static_cast<int64_t>(year), static_cast<int64_t>(m)));
    BUKIRA_TRY_ASSIGN(bool paid, mark.step());
    if (paid) {
      BUKIRA_TRY_ASSIGN(auto paid_date, mark.text(0));
      BUKIRA_TRY_ASSIGN(auto notes, mark.optional_text(1));
      month.is_paid = true;
      month.paid_date = std::move(paid_date);
      month.billing_code = std::move(notes);
    }
    total += month.gross_revenue;
    total_tax += month.tax_amount;
    estimate.months.push_back(std::move(month));
  }
  estimate.total_revenue = total;
  // Whole sen added up: only binary arithmetic's rest is rounded away.
  estimate.total_tax = round_to_sen(total_tax);
  estimate.ytd_revenue = total;
  estimate.threshold = kThreshold;
  // A total of 450,000,000 gives 90 and the second warning; below 400,000,000 the warning stays
  // unset.
  estimate.threshold_percentage = total / kThreshold * 100;
  if (total >= kThreshold) {
    estimate.threshold_warning =
        "Omzet sudah melebihi Rp 500 juta/tahun! Anda mungkin tidak lagi memenuhi syarat PPh Final 0,5%. "
        "Konsultasikan dengan konsultan pajak.";
  } else if (total >= 400000000.0) {
    estimate.threshold_warning = "Omzet sudah mencapai " + format_whole_number(estimate.threshold_percentage) +
                                 "% dari batas Rp 500 juta. Perhatikan batas PPh Final.";
  }
  return estimate;
}

Result<command::Nothing> mark_tax_paid(db::DbState& state, MarkTaxPaidInput input) {
  BUKIRA_TRY(check_year(input.year));
  BUKIRA_TRY(check_month(input.month));
  // The tax as paid: whole sen, as every sum that changes hands.
  BUKIRA_TRY_ASSIGN(const double amount, check_sen_amount(input.amount));
  BUKIRA_TRY(check_date(input.paid_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // The id is new on every call, so an earlier mark is replaced only through a uniqueness rule on
  // the table's other columns. The billing code goes into notes, where the estimate reads it back.
  BUKIRA_TRY(db.conn().execute(
      "INSERT OR REPLACE INTO tax_payments (id, organization_id, year, month, amount, paid_date, notes, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
      new_uuid(), input.organization_id, static_cast<int64_t>(input.year), static_cast<int64_t>(input.month),
      amount, input.paid_date, input.billing_code, db.timestamp()));
  return command::Nothing{};
}

Result<command::Nothing> unmark_tax_paid(db::DbState& state, std::string organization_id, int32_t year,
                                         int32_t month) {
  BUKIRA_TRY(check_year(year));
  BUKIRA_TRY(check_month(month));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY(db.conn().execute("DELETE FROM tax_payments WHERE organization_id = ?1 AND year = ?2 AND month = ?3",
                               organization_id, static_cast<int64_t>(year), static_cast<int64_t>(month)));
  return command::Nothing{};
}

}  // namespace bukira::commands
