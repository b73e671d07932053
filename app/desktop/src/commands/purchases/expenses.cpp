#include "commands/purchases/expenses.h"

#include "commands/books/audit.h"
#include "core/date.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/chart.h"
#include "ledger/period_guard.h"
#include "ledger/posting.h"

namespace bukira::commands {

Result<Expense> create_expense(db::DbState& state, CreateExpenseInput input) {
  BUKIRA_TRY_ASSIGN(input.amount, check_amount(input.amount));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY(check_date(input.date));
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY(ledger::refuse_closed_date(conn, input.organization_id, input.date));

  BUKIRA_TRY_ASSIGN(auto debit, db::require_account(conn, input.organization_id, input.account_code,
                                                    "Akun beban (" + input.account_code + ") tidak ditemukan"));
  BUKIRA_TRY_ASSIGN(auto credit, input.is_paid ? db::require_account(conn, input.organization_id, "1-1000",
                                                                     "Akun Kas (1-1000) tidak ditemukan")
                                               : db::require_account(conn, input.organization_id, "2-1000",
                                                                     "Akun Utang Usaha (2-1000) tidak ditemukan"));

  const std::string expense_id = new_uuid();
  ledger::NewEntry entry{input.organization_id, input.date, input.description, "expense", expense_id, {}};
  entry.lines = {
      {debit.id, input.amount, 0, input.description},
      {credit.id, 0, input.amount, (input.is_paid ? "Kas keluar: " : "Utang: ") + input.description},
  };
  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db, entry));
  write_audit_log(db, input.organization_id, "create", "expense", expense_id, "Biaya: " + input.description);
  BUKIRA_TRY(tx.commit());

  return Expense{expense_id,
                 std::move(input.organization_id),
                 std::move(input.date),
                 std::move(input.account_code),
                 std::move(debit.name),
                 std::move(input.description),
                 input.amount,
                 input.is_paid,
                 std::move(posted.id),
                 std::move(posted.created_at)};
}

Result<std::vector<Expense>> list_expenses(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(
      auto stmt,
      db.conn().query(
          "SELECT je.source_id, je.organization_id, je.date, a.code, a.name, je.description, "
          "jl.debit_amount, je.id, je.created_at, "
          "CASE WHEN EXISTS ("
          "SELECT 1 FROM journal_lines jl2 JOIN accounts a2 ON a2.id = jl2.account_id "
          "WHERE jl2.journal_entry_id = je.id AND a2.code = '1-1000' AND jl2.credit_amount > 0"
          ") THEN 1 ELSE 0 END as is_paid "
          "FROM journal_entries je "
          "JOIN journal_lines jl ON jl.journal_entry_id = je.id "
          "JOIN accounts a ON a.id = jl.account_id AND a.account_type = 'expense' "
          "WHERE je.organization_id = ?1 AND je.source_type = 'expense' AND je.is_posted = 1 "
          "ORDER BY je.date DESC, je.entry_number DESC",
          organization_id));
  std::vector<Expense> expenses;
  while (true) {
    BUKIRA_TRY_ASSIGN(bool row, stmt.step());
    if (!row) break;
    Expense e;
    // An expense entry that came without a document id (a synchronised or
    // sample entry) is named by its entry rather than failing the whole list.
    BUKIRA_TRY_ASSIGN(auto source_id, stmt.optional_text(0));
    BUKIRA_TRY_ASSIGN(e.organization_id, stmt.text(1));
    BUKIRA_TRY_ASSIGN(e.date, stmt.text(2));
    BUKIRA_TRY_ASSIGN(e.account_code, stmt.text(3));
    BUKIRA_TRY_ASSIGN(e.account_name, stmt.text(4));
    BUKIRA_TRY_ASSIGN(e.description, stmt.text(5));
    BUKIRA_TRY_ASSIGN(e.amount, stmt.real(6));
    BUKIRA_TRY_ASSIGN(e.journal_entry_id, stmt.text(7));
    e.id = source_id ? std::move(*source_id) : e.journal_entry_id;
    BUKIRA_TRY_ASSIGN(e.created_at, stmt.text(8));
    BUKIRA_TRY_ASSIGN(const int64_t paid, stmt.integer(9));
    e.is_paid = paid != 0;
    expenses.push_back(std::move(e));
  }
  return expenses;
}

}  // namespace bukira::commands
