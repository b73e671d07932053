#pragma once
// What the sample-data commands share: the organisation they write into, the
// account look-up by code, and the wipe of all transaction data that the
// scenario import and the reset both begin with.

#include <optional>
#include <string>

#include "core/result.h"
#include "db/chart.h"
#include "db/connection.h"

namespace bukira::commands::sample {

inline constexpr const char* kNoOrganization = "Belum ada organisasi.";

// Deletes all transaction data of every organisation; the organisation, the
// chart of accounts, fixed assets (back to "active"), tax marks, recurring
// transactions and the activity log stay.
Result<void> wipe_transaction_data(db::Connection& conn);

// Commits the transaction of a wipe, then empties the write-ahead log, which
// would otherwise keep the wiped rows' earlier pages until the book is
// closed (the file itself keeps none: db/database.cpp). A log another
// process still reads is cut at a later checkpoint; the wipe stands.
Result<void> commit_wipe(db::Connection& conn, db::Transaction& tx);

// The database's organisation; nothing when there is none or it cannot be read.
inline std::optional<std::string> first_organization(db::Connection& conn) {
  auto stmt = conn.query("SELECT id FROM organizations LIMIT 1");
  if (!stmt || !stmt->first_row()) return std::nullopt;
  auto id = stmt->text(0);
  if (!id) return std::nullopt;
  return std::move(id).value();
}

// The id of the organisation's account with that code; nothing when it has none.
inline Result<std::optional<std::string>> account_by_code(db::Connection& conn, const std::string& org,
                                                          const std::string& code) {
  BUKIRA_TRY_ASSIGN(auto found, db::find_account(conn, org, code));
  if (!found) return std::optional<std::string>{};
  return std::optional<std::string>{std::move(found->id)};
}

}  // namespace bukira::commands::sample
