#include "ledger/period_guard.h"

namespace bukira::ledger {

Result<bool> is_date_closed(db::Connection& conn, const std::string& organization_id, const std::string& date) {
  BUKIRA_TRY_ASSIGN(auto count, conn.query_int("SELECT COUNT(*) FROM closing_periods WHERE organization_id = ?1 "
                                               "AND status = 'closed' AND start_date <= ?2 AND end_date >= ?2",
                                               organization_id, date));
  return count > 0;
}

Result<void> refuse_closed_date(db::Connection& conn, const std::string& organization_id, const std::string& date) {
  BUKIRA_TRY_ASSIGN(auto closed, is_date_closed(conn, organization_id, date));
  if (closed) return Error{kClosedPeriodMessage};
  return {};
}

Result<bool> is_exact_period_closed(db::Connection& conn, const std::string& organization_id,
                                    const std::string& start_date, const std::string& end_date) {
  BUKIRA_TRY_ASSIGN(auto count, conn.query_int("SELECT COUNT(*) FROM closing_periods WHERE organization_id = ?1 "
                                               "AND start_date = ?2 AND end_date = ?3 AND status = 'closed'",
                                               organization_id, start_date, end_date));
  return count > 0;
}

}  // namespace bukira::ledger
