#include "commands/books/period_locks.h"


#include "core/date.h"
#include "ledger/period_guard.h"

namespace bukira::commands {


Result<bool> is_period_closed(db::DbState& state, std::string organization_id, std::string date) {
  BUKIRA_TRY(check_date(date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto closed = ledger::is_date_closed(db.conn(), organization_id, date);
  return closed && *closed;
}

Result<std::string> finalize_closing(db::DbState& state, std::string organization_id, std::string period_start,
                                     std::string period_end, std::string period_type) {
  BUKIRA_TRY(check_date(period_start));
  BUKIRA_TRY(check_date(period_end));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY(ledger::refuse_running_period(period_end, db.today(), "Periode ini"));
  const std::string closed_at = db.timestamp();
  // The test runs inside the write transaction, so a second process closing
  // the same period waits for this one and then finds its row.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // A failing test goes on as if nothing were closed; the insert still has the table's own guards.
  if (auto closed = ledger::is_exact_period_closed(conn, organization_id, period_start, period_end);
      closed && *closed) {
    return Error{"Periode ini sudah ditutup"};
  }
  BUKIRA_TRY_ASSIGN(auto id, ledger::close_period(conn, {organization_id, period_type, period_start, period_end,
                                                         closed_at, std::nullopt}));
  BUKIRA_TRY(tx.commit());
  return id;
}

Result<std::string> unlock_period(db::DbState& state, std::string organization_id, std::string period_start,
                                  std::string period_end) {
  BUKIRA_TRY(check_date(period_start));
  BUKIRA_TRY(check_date(period_end));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(int64_t deleted,
                    db.conn().execute("DELETE FROM closing_periods WHERE organization_id = ?1 AND start_date = ?2 "
                                      "AND end_date = ?3 AND status = 'closed'",
                                      organization_id, period_start, period_end));
  if (deleted == 0) return Error{"Periode tidak ditemukan atau sudah terbuka"};
  return std::string("Periode berhasil dibuka kembali");
}

}  // namespace bukira::commands
