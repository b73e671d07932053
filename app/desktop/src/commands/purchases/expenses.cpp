#include "commands/purchases/expenses.h"

#include <optional>
#include <unordered_map>

#include "commands/books/audit.h"
#include "core/date.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/account_codes.h"
#include "db/chart.h"
#include "ledger/period_guard.h"
#include "ledger/line_check.h"
#include "ledger/posting.h"
#include "reply/list_reply.h"

namespace bukira::commands {

Result<Expense> create_expense(db::DbState& state, CreateExpenseInput input) {
  BUKIRA_TRY_ASSIGN(input.amount, check_sen_amount(input.amount));
  BUKIRA_TRY(check_has_value(input.amount, ledger::kExpenseNoValue));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY(check_date(input.date));
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY(ledger::refuse_closed_date(conn, input.organization_id, input.date));

  BUKIRA_TRY_ASSIGN(auto debit, db::require_account(conn, input.organization_id, input.account_code,
                                                    "Akun beban (" + input.account_code + ") tidak ditemukan"));
  BUKIRA_TRY_ASSIGN(auto credit, input.is_paid ? db::require_account(conn, input.organization_id, chart::kCash,
                                                                     "Akun Kas (1-1000) tidak ditemukan")
                                               : db::require_account(conn, input.organization_id, chart::kTradePayables,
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

Result<command::JsonText> list_expenses(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // Every account once, instead of a look-up for each line: code and name
  // (or why they cannot be read, at the places the list reads them), and
  // whether it is an expense account.
  struct AccountText {
    std::string code;
    std::string name;
    std::optional<Error> unreadable;
    bool expense = false;
    bool cash = false;
  };
  std::unordered_map<std::string, AccountText> accounts;
  {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare(std::string("SELECT id, account_type = 'expense', NULL, code, name, code = '") +
                                              chart::kCash + "' FROM accounts"));
    BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
      AccountText a;
      a.expense = row.integer_or_zero(1) != 0;
      if (auto code = row.text_into(3, a.code); !code) a.unreadable = code.error();
      else if (auto name = row.text_into(4, a.name); !name) a.unreadable = name.error();
      a.cash = row.integer_or_zero(5) != 0;
      accounts.insert_or_assign(row.text_or_empty(0), std::move(a));
      return {};
    }));
  }
  BUKIRA_TRY_ASSIGN(int64_t entries, conn.query_int("SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1 "
                                                    "AND source_type = 'expense'",
                                                    organization_id));
  // Every line of each expense entry, the entry's lines together: those on
  // expense accounts are listed, and the entry is paid when one of its lines
  // credits cash. A line whose account does not exist counts for neither.
  // The lines are read from their entry's index alone, which holds every
  // column of theirs the list needs. It gives an entry's lines by amount;
  // lines of equal amounts are listed as they were written (by row), put in
  // that order here rather than by the statement, whose sort per entry would
  // cost the list a sixth of its time.
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query("SELECT je.source_id, je.organization_id, je.date, jl.account_id, je.description, "
                               "jl.debit_amount, je.id, je.created_at, jl.credit_amount > 0, jl.credit_amount, "
                               "jl.rowid "
                               "FROM journal_entries je JOIN journal_lines jl ON jl.journal_entry_id = je.id "
                               "WHERE je.organization_id = ?1 AND je.source_type = 'expense' AND je.is_posted = 1 "
                               "ORDER BY je.date DESC, je.entry_number DESC",
                               organization_id));
  command::ListReply<Expense> reply(entries * 2, 320);
  // The entry's listed lines wait until all of its lines are read.
  struct LineOrder {
    double debit = 0;
    double credit = 0;
    int64_t row = 0;
    size_t slot = 0;
  };
  std::vector<Expense> listed;
  std::vector<LineOrder> order;
  size_t used = 0;
  bool paid = false;
  std::optional<std::string> entry;
  auto finish_entry = [&] {
    // Equal amounts lie together: each such run goes by row.
    for (size_t i = 1; i < used; ++i) {
      for (size_t j = i; j > 0; --j) {
        const LineOrder& a = order[j - 1];
        const LineOrder& b = order[j];
        if (a.debit != b.debit || a.credit != b.credit || a.row < b.row) break;
        std::swap(order[j - 1], order[j]);
      }
    }
    for (size_t i = 0; i < used; ++i) {
      Expense& e = listed[order[i].slot];
      e.is_paid = paid;
      reply.add(e);
    }
    used = 0;
    paid = false;
  };
  std::string row_entry;
  std::string account_id;
  std::optional<std::string> source_id;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    row_entry.clear();
    (void)row.text_into(6, row_entry);
    if (row_entry != entry) {
      finish_entry();
      entry = row_entry;
    }
    const auto account = row.text_into(3, account_id) ? accounts.find(account_id) : accounts.end();
    if (account == accounts.end()) return {};
    const AccountText& a = account->second;
    paid = paid || (a.cash && row.integer_or_zero(8) != 0);
    if (!a.expense) return {};
    if (a.unreadable) return *a.unreadable;
    if (used == listed.size()) {
      listed.emplace_back();
      order.emplace_back();
    }
    order[used] = {row.real_or_zero(5), row.real_or_zero(9), row.integer_or_zero(10), used};
    Expense& e = listed[used++];
    // An expense entry that came without a document id (a synchronised or
    // sample entry) is named by its entry rather than failing the whole list.
    BUKIRA_TRY(row.optional_text_into(0, source_id));
    BUKIRA_TRY(row.text_into(1, e.organization_id));
    BUKIRA_TRY(row.text_into(2, e.date));
    e.account_code = a.code;
    e.account_name = a.name;
    BUKIRA_TRY(row.text_into(4, e.description));
    BUKIRA_TRY_ASSIGN(e.amount, row.real(5));
    BUKIRA_TRY(row.text_into(6, e.journal_entry_id));
    e.id = source_id ? *source_id : e.journal_entry_id;
    return row.text_into(7, e.created_at);
  }));
  finish_entry();
  return std::move(reply).finish();
}

}  // namespace bukira::commands
