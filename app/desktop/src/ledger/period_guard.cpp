/*
 * Answers from the rows of closing_periods whether a date or a period is closed, and adds such
 * rows. Dates are compared as text, in SQL and here, which follows the calendar only while they
 * are written year first with padded months and days. refuse_closed_date turns the answer of
 * is_date_closed into a refusal, while first_open_date looks for a later date instead.
 */
#include "ledger/period_guard.h"

#include <chrono>

#include "core/date.h"
#include "core/uuid.h"

namespace bukira::ledger {

Result<void> refuse_running_period(const std::string& period_end, const std::string& today, const char* subject) {
  // A period that ends today is still running: one ending 2025-03-31 is refused on that day and
  // passes from 2025-04-01, the day the message names.
  if (period_end < today) return {};
  const auto first_day = std::chrono::sys_days(*parse_date(period_end)) + std::chrono::days(1);
  return Error{std::string(subject) + " baru dapat ditutup mulai " + format_long_date(first_day) + "."};
}

Result<bool> is_date_closed(db::Connection& conn, const std::string& organization_id, const std::string& date) {
  BUKIRA_TRY_ASSIGN(auto count, conn.query_int_cached("SELECT COUNT(*) FROM closing_periods WHERE organization_id = "
                                                      "?1 AND status = 'closed' AND start_date <= ?2 AND end_date >= ?2",
                                                      organization_id, date));
  return count > 0;
}

Result<void> refuse_closed_date(db::Connection& conn, const std::string& organization_id, const std::string& date) {
  BUKIRA_TRY_ASSIGN(auto closed, is_date_closed(conn, organization_id, date));
  if (closed) return Error{kClosedPeriodMessage};
  return {};
}

Result<std::string> first_open_date(db::Connection& conn, const std::string& organization_id, std::string date) {
  // Each turn jumps past the latest end among the closed periods around the date, then asks again,
  // as the day reached may lie in another. With January and the whole of 2025 closed, 2025-01-15
  // goes to 2026-01-01 in one turn.
  while (true) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                      conn.cached("SELECT MAX(end_date) FROM closing_periods WHERE organization_id = ?1 AND status = "
                                  "'closed' AND start_date <= ?2 AND end_date >= ?2"));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(organization_id, date);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    // MAX gives a row even when no period matches, so an open date shows as a null.
    if (!found || stmt->is_null(0)) return date;
    const auto end = parse_date(stmt->text_or_empty(0));
    if (!end) return date;
    std::string next = format_date(std::chrono::year_month_day{std::chrono::sys_days(*end) + std::chrono::days(1)});
    // Each turn must reach a later text, or the loop might not end.
    if (next <= date) return date;
    date = std::move(next);
  }
}

// A closed year does not make its March closed here, as it does for is_date_closed.
Result<bool> is_exact_period_closed(db::Connection& conn, const std::string& organization_id,
                                    const std::string& start_date, const std::string& end_date,
                                    const std::optional<std::string>& period_type) {
  BUKIRA_TRY_ASSIGN(auto count, conn.query_int("SELECT COUNT(*) FROM closing_periods WHERE organization_id = ?1 "
                                               "AND start_date = ?2 AND end_date = ?3 AND status = 'closed' "
                                               "AND (?4 IS NULL OR period_type = ?4)",
                                               organization_id, start_date, end_date, period_type));
  return count > 0;
}

Result<std::string> close_period(db::Connection& conn, const ClosedPeriod& period) {
  std::string id = new_uuid();
  BUKIRA_TRY(conn.execute("INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, "
                          "status, closed_at, closing_journal_entry_id) VALUES (?1, ?2, ?3, ?4, ?5, 'closed', ?6, ?7)",
                          id, period.organization_id, period.period_type, period.start_date, period.end_date,
                          period.closed_at, period.closing_journal_entry_id));
  return id;
}

}  // namespace bukira::ledger
