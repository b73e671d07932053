/*
 * Lists an organisation's active accounts in code order and inserts new ones. Both calls take the
 * database from state.lock() first, and a failed step returns its error to the caller, so a list
 * comes back whole or not at all.
 */
#include "commands/accounts.h"

#include "core/uuid.h"

namespace bukira::commands {

Result<std::vector<Account>> list_accounts(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().query("SELECT id, organization_id, code, name, account_type, parent_id, "
                                               "is_active FROM accounts WHERE organization_id = ?1 AND "
                                               "is_active = 1 ORDER BY code",
                                               organization_id));
  std::vector<Account> accounts;
  while (true) {
    BUKIRA_TRY_ASSIGN(bool row, stmt.step());
    if (!row) break;
    Account a;
    BUKIRA_TRY_ASSIGN(a.id, stmt.text(0));
    BUKIRA_TRY_ASSIGN(a.organization_id, stmt.text(1));
    BUKIRA_TRY_ASSIGN(a.code, stmt.text(2));
    BUKIRA_TRY_ASSIGN(a.name, stmt.text(3));
    BUKIRA_TRY_ASSIGN(a.account_type, stmt.text(4));
    // Read as optional, so an account with a null parent does not fail the whole list.
    BUKIRA_TRY_ASSIGN(a.parent_id, stmt.optional_text(5));
    BUKIRA_TRY_ASSIGN(int32_t active, stmt.int32(6));
    a.is_active = active != 0;
    accounts.push_back(std::move(a));
  }
  return accounts;
}

Result<Account> create_account(db::DbState& state, CreateAccountInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  const std::string id = new_uuid();
  const std::string now = db.timestamp();
  BUKIRA_TRY(db.conn().execute(
      "INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, is_active, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?8)",
      id, input.organization_id, input.code, input.name, input.account_type, input.parent_id, now, now));
  // The reply is built from the input, not read back from the table. The fields are moved only
  // here, after the insert has used them, and the closing true matches the is_active value of 1
  // written above.
  return Account{id,
                 std::move(input.organization_id),
                 std::move(input.code),
                 std::move(input.name),
                 std::move(input.account_type),
                 std::move(input.parent_id),
                 true};
}

}  // namespace bukira::commands
