#pragma once
// Rows that a deletion removed, kept so that they can be put back. Another
// installation may have used a contact or an account while this one deleted
// it; when a record of that use arrives, the row it needs comes back from
// here (commands/sync). Each row is kept as the data of its change record:
// a JSON object of its columns, named like them. The table holds only rows
// that are not stored: whatever brings a row back forgets its kept copy.

#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

// The kinds of row kept, named as their change records name them.
enum class DeletedKind { account, contact };

// Who deleted the row: the owner of this book, through a command, or another
// installation, through a pulled record. Only the first is told when the row
// comes back.
enum class DeletedBy { this_installation, another_installation };

// "account" or "contact".
const char* entity_type_of(DeletedKind kind);

// Keeps the stored row with that id, at `now`, in place of an earlier copy;
// nothing when no such row is stored. Call it before deleting the row, in
// the same transaction.
Result<void> keep_deleted_row(Connection& conn, DeletedKind kind, const std::string& id, DeletedBy by,
                              const std::string& now);

struct DeletedRow {
  std::string entity_id;
  std::string data;  // JSON text of the row's columns
  bool deleted_here = false;
};

// The kept row of the organisation with that id, if there is one.
Result<std::optional<DeletedRow>> find_deleted_row(Connection& conn, DeletedKind kind,
                                                   const std::string& organization_id, const std::string& id);

// The organisation's kept account with that code, if there is one.
Result<std::optional<DeletedRow>> find_deleted_account(Connection& conn, const std::string& organization_id,
                                                       const std::string& code);

// The row is stored again: its kept copy goes.
Result<void> forget_deleted_row(Connection& conn, DeletedKind kind, const std::string& id);

}  // namespace bukira::db
