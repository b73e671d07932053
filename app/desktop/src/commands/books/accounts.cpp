/*
 * Adds accounts to an organisation's chart and lists the active ones. Each function works on the
 * locked database, and a failing step returns its error at once.
 */
#include "commands/books/accounts.h"

#include "core/uuid.h"
#include "db/chart.h"
#include "db/ownership.h"

namespace bukira::commands {

Result<std::vector<Account>> list_accounts(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // The columns stand in the order of Account::fields(), the record each row is read into; change
  // the two together.
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().query("SELECT id, organization_id, code, name, account_type, parent_id, "
                                               "is_active FROM accounts WHERE organization_id = ?1 AND "
                                               "is_active = 1 ORDER BY code",
                                               organization_id));
  return db::collect_rows<Account>(stmt, command::read_record<Account>);
}

Result<Account> create_account(db::DbState& state, CreateAccountInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string id = new_uuid();
  const std::string now = db.timestamp();
  // The parent check and the insert share one transaction, and a refusal returns before the
  // commit.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  if (input.parent_id) {
    BUKIRA_TRY(db::refuse_other_organization(conn, db::OwnedTable::accounts, *input.parent_id, input.organization_id,
                                             "Akun induk tidak ditemukan"));
  }
  // The input is copied here because the reply below moves the same strings out.
  BUKIRA_TRY(db::insert_account(conn, {id, input.organization_id, input.code, input.name, input.account_type,
                                       input.parent_id, now}));
  BUKIRA_TRY(tx.commit());
  // The reply is built from the input, not read back from the table.
  return Account{id,
                 std::move(input.organization_id),
                 std::move(input.code),
                 std::move(input.name),
                 std::move(input.account_type),
                 std::move(input.parent_id),
                 true};
}

}  // namespace bukira::commands
