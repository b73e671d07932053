#include "commands/books/scheduled.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/date.h"
#include "core/money.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/account_codes.h"
#include "db/chart.h"
#include "ledger/period_guard.h"
#include "ledger/posting.h"
#include "ledger/run_entries.h"

namespace bukira::commands {

namespace {

namespace chr = std::chrono;

// At most this many occurrences per run, checked before each pass.
constexpr int kRunLimit = 100;

constexpr const char* kAmountNotPositive = "Jumlah harus lebih dari 0.";

// The occurrence after `due`: daily and weekly count days; yearly and every
// other frequency text (monthly) land on the day of month, capped to 1..28 so
// that it exists in every month. Nothing when `due` is not a readable date or
// the next one would pass year 9999.
std::optional<std::string> next_due_date(std::string_view due, std::string_view frequency, int32_t day_of_month) {
  const auto date = parse_date(due);
  if (!date) return std::nullopt;
  chr::year_month_day next;
  if (frequency == "daily" || frequency == "weekly") {
    next = chr::year_month_day{chr::sys_days(*date) + chr::days(frequency == "daily" ? 1 : 7)};
  } else {
    const auto day = chr::day(static_cast<unsigned>(std::clamp(day_of_month, 1, 28)));
    const auto month = frequency == "yearly" ? date->year() / date->month() + chr::years(1)
                                             : date->year() / date->month() + chr::months(1);
    next = month / day;
  }
  if (next.year() > chr::year(9999)) return std::nullopt;
  return format_date(next);
}

struct DueRow {
  std::string id;
  std::string description;
  std::string account_code;
  double amount = 0;
  std::string next_due_date;
  std::string following_due_date;
};

// Reads every due row before any is posted, its amount to the sen (a row
// stored before amounts were whole sen may carry a fraction). Rows whose
// columns cannot be read, or whose due date cannot be advanced, are left
// out: posting them would leave them due for ever; so are rows worth less
// than a sen, which would post an entry of nothing.
Result<std::vector<DueRow>> read_due_rows(db::Statement& stmt, const std::string& organization_id,
                                          const std::string& today) {
  stmt.reset();
  stmt.bind_all(organization_id, today);
  std::vector<DueRow> rows;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    auto id = row.text(0);
    auto description = row.text(1);
    auto account_code = row.text(2);
    auto amount = row.real(3);
    auto frequency = row.text(4);
    auto day_of_month = row.int32(5);
    auto due = row.text(6);
    if (!id || !description || !account_code || !amount || !frequency || !day_of_month || !due) return {};
    auto following = next_due_date(*due, *frequency, *day_of_month);
    const double sen = round_to_sen(*amount);
    if (!following || sen == 0) return {};
    rows.push_back({std::move(*id), std::move(*description), std::move(*account_code), sen, std::move(*due),
                    std::move(*following)});
    return {};
  }));
  return rows;
}

}  // namespace

Result<std::string> run_scheduled_transactions(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  const std::string today = db.today();

  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY_ASSIGN(auto due_rows,
                    conn.prepare("SELECT id, description, account_code, amount, frequency, day_of_month, "
                                 "next_due_date FROM scheduled_transactions WHERE organization_id = ?1 AND "
                                 "is_active = 1 AND next_due_date <= ?2"));
  BUKIRA_TRY_ASSIGN(auto advance, conn.prepare("UPDATE scheduled_transactions SET next_due_date = ?1, "
                                               "updated_at = ?2 WHERE id = ?3"));

  // Each pass posts one occurrence of every due row, so a row several periods
  // behind catches up one period per pass.
  int processed = 0;
  while (true) {
    BUKIRA_TRY_ASSIGN(auto batch, read_due_rows(due_rows, organization_id, today));
    if (batch.empty() || processed >= kRunLimit) break;
    for (const auto& row : batch) {
      BUKIRA_TRY_ASSIGN(auto debit_account, db::require_account(conn, organization_id, row.account_code,
                                                                "Akun " + row.account_code + " tidak ditemukan"));
      BUKIRA_TRY_ASSIGN(auto cash_account,
                        db::require_account(conn, organization_id, chart::kCash, "Akun Kas tidak ditemukan"));

      ledger::NewEntry entry{organization_id, row.next_due_date, row.description, "scheduled", row.id, {}};
      entry.lines = {{std::move(debit_account.id), row.amount, 0, row.description},
                     {std::move(cash_account.id), 0, row.amount, "Kas keluar: " + row.description}};
      BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db, entry));
      BUKIRA_TRY(ledger::record_run_entry(conn, organization_id, ledger::RunKind::scheduled, posted.id));

      advance.reset();
      advance.bind_all(row.following_due_date, now, row.id);
      BUKIRA_TRY(advance.run());
      ++processed;
    }
  }
  BUKIRA_TRY(tx.commit());
  return std::to_string(processed) + " transaksi berulang berhasil diproses.";
}

Result<std::vector<ScheduledTransaction>> list_scheduled_transactions(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().query("SELECT s.id, s.organization_id, s.description, s.account_code, a.name, "
                                               "s.amount, s.frequency, s.day_of_month, s.next_due_date, s.is_active, "
                                               "s.created_at FROM scheduled_transactions s JOIN accounts a ON a.code = "
                                               "s.account_code AND a.organization_id = s.organization_id WHERE "
                                               "s.organization_id = ?1 AND s.is_active = 1 ORDER BY s.next_due_date",
                                               organization_id));
  return db::collect_rows<ScheduledTransaction>(stmt, command::read_record<ScheduledTransaction>);
}

Result<ScheduledTransaction> create_scheduled_transaction(db::DbState& state, CreateScheduledInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string id = new_uuid();
  const std::string now = db.timestamp();
  // A row of 0 or less would fail the journal line's own check at every run
  // and hold back every other due row with it.
  if (!(input.amount > 0)) return Error{kAmountNotPositive};
  // Cash paid out, in whole sen as any expense.
  BUKIRA_TRY_ASSIGN(const double amount, check_sen_amount(input.amount));
  BUKIRA_TRY(check_day_of_month(input.day_of_month));
  BUKIRA_TRY(check_date(input.start_date));
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));

  BUKIRA_TRY_ASSIGN(auto account, db::require_account(conn, input.organization_id, input.account_code,
                                                      "Akun " + input.account_code + " tidak ditemukan"));
  BUKIRA_TRY(ledger::refuse_closed_date(conn, input.organization_id, input.start_date));

  BUKIRA_TRY(
      conn.execute("INSERT INTO scheduled_transactions (id, organization_id, description, account_code, "
                   "amount, frequency, day_of_month, next_due_date, is_active, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, ?9, ?10)",
                   id, input.organization_id, input.description, input.account_code, amount, input.frequency,
                   input.day_of_month, input.start_date, now, now));
  BUKIRA_TRY(tx.commit());
  return ScheduledTransaction{id,
                              std::move(input.organization_id),
                              std::move(input.description),
                              std::move(input.account_code),
                              std::move(account.name),
                              amount,
                              std::move(input.frequency),
                              input.day_of_month,
                              std::move(input.start_date),
                              true,
                              now};
}

Result<command::Nothing> delete_scheduled_transaction(db::DbState& state, std::string scheduled_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY(db.conn().execute("UPDATE scheduled_transactions SET is_active = 0, updated_at = ?1 WHERE id = ?2",
                               db.timestamp(), scheduled_id));
  return command::Nothing{};
}

}  // namespace bukira::commands
