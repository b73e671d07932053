#pragma once
// The chart of accounts of an organisation.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct Account {
  std::string id;
  std::string organization_id;
  std::string code;
  std::string name;
  std::string account_type;
  std::optional<std::string> parent_id;
  bool is_active = true;

  static constexpr auto fields() {
    return std::tuple{field("id", &Account::id),
                      field("organization_id", &Account::organization_id),
                      field("code", &Account::code),
                      field("name", &Account::name),
                      field("account_type", &Account::account_type),
                      field("parent_id", &Account::parent_id),
                      field("is_active", &Account::is_active)};
  }
};

struct CreateAccountInput {
  std::string organization_id;
  std::string code;
  std::string name;
  std::string account_type;
  std::optional<std::string> parent_id;

  static constexpr std::string_view record_name = "CreateAccountInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &CreateAccountInput::organization_id),
                      field("code", &CreateAccountInput::code),
                      field("name", &CreateAccountInput::name),
                      field("account_type", &CreateAccountInput::account_type),
                      field("parent_id", &CreateAccountInput::parent_id)};
  }
};

// The organisation's active accounts, ordered by code as text.
Result<std::vector<Account>> list_accounts(db::DbState& db, std::string organization_id);
// Stores one account as given. A parent of another organisation is refused
// with "Akun induk tidak ditemukan"; otherwise the table's constraints are
// the only guards.
Result<Account> create_account(db::DbState& db, CreateAccountInput input);

}  // namespace bukira::commands
