#pragma once
// Account rows: the default chart every new organisation starts with, the
// one routine that inserts an account row (organisations, the accounts
// command and the schema step's additions all write through it) and the one
// look-up of an organisation's account by its code.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

struct ChartAccount {
  const char* code;
  const char* name;
  const char* account_type;
};

// The default chart, in code order.
std::span<const ChartAccount> default_chart();

// The accounts of the default chart that versions before them did not create;
// the schema step gives them to every organisation that lacks them.
std::span<const ChartAccount> later_chart_additions();

// The accounts postings add when they first need them (depreciation, stock
// count differences), in code order; none when `code` is not one of them.
std::span<const ChartAccount> first_need_accounts();
const ChartAccount* first_need_account(std::string_view code);

// The id every installation gives the organisation's account with that code
// when it creates it itself: derived from the two, so that the chart an
// installation is given and the accounts it adds on first need are the same
// rows as another installation's of the same organisation.
std::string account_id_for(std::string_view organization_id, std::string_view code);

// account_id_for, or a random id when a row already holds that one (an
// account whose code was since changed).
Result<std::string> new_account_id(Connection& conn, const std::string& organization_id, std::string_view code);

struct NewAccount {
  std::string id;
  std::string organization_id;
  std::string code;
  std::string name;
  std::string account_type;
  std::optional<std::string> parent_id;
  std::string created_at;  // also its updated_at
};

// Inserts an active account; the table's own constraints are the only guards.
Result<void> insert_account(Connection& conn, const NewAccount& account);

struct AccountRef {
  std::string id;
  std::string name;
};

// The organisation's account with that code, active or not; nothing when it
// has none. A failing read is the engine's message, never "not found".
Result<std::optional<AccountRef>> find_account(Connection& conn, const std::string& organization_id,
                                               std::string_view code);

// The first of the organisation's accounts whose code begins with `group`
// ("3-2"); nothing when it has none. A failing read is the engine's message.
Result<std::optional<AccountRef>> find_account_in_group(Connection& conn, const std::string& organization_id,
                                                        std::string_view group);

// The same, with `missing` as the failure when the organisation has no such account.
Result<AccountRef> require_account(Connection& conn, const std::string& organization_id, std::string_view code,
                                   std::string_view missing);

// The id of the organisation's account with that code, inserted first (with
// `name` and `account_type`, created at `now`, under new_account_id) when it
// has none.
Result<std::string> ensure_account(Connection& conn, const std::string& organization_id, std::string_view code,
                                   std::string_view name, std::string_view account_type, const std::string& now);

}  // namespace bukira::db
