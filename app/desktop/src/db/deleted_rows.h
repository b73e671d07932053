#pragma once
// What a deletion leaves behind, and only while another installation may
// still need it.
//
// Another installation may have used a contact or an account while this one
// deleted it; when a record of that use arrives, the row it needs comes back
// from here (commands/sync). Such a row is kept as the data of its change
// record, a JSON object of its columns named like them, and only while it is
// not stored: whatever brings a row back forgets its kept copy. A product is
// never removed (its deletion makes it inactive, and the row stays), so what
// is kept of it is only who removed it, with no data.
//
// Only a row that may be held elsewhere leaves anything: one this book sent
// to the cloud (a full export, or its record pushed from the page's queue) or
// received from it (a pulled record), which `shared_rows` marks. A row that never left this book, and so every row of a
// book that never synchronised, leaves nothing when its owner deletes it.
// A row deleted by a pulled record was held by another installation, so it
// is always kept: a third may still use it.

#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

// The kinds of row kept, named as their change records name them.
enum class DeletedKind { account, contact, product };

// Who deleted the row: the owner of this book, through a command, or another
// installation, through a pulled record. Only the first is told when the row
// comes back, or when a product they removed was used elsewhere meanwhile.
enum class DeletedBy { this_installation, another_installation };

// "account", "contact" or "product".
const char* entity_type_of(DeletedKind kind);

// Before the stored row with that id is deleted (a product: made inactive),
// in the same transaction: keeps what another installation may still need of
// it, at `now`, in place of an earlier copy. A row deleted here is kept only
// when it is shared; nothing is kept of a row that is not stored. A deleted
// row is no longer shared (a product, which stays, still is).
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

// Whether the organisation holds a product its owner removed here: the only
// case in which a pulled record is looked at for what it does to one.
Result<bool> removed_products_here(Connection& conn, const std::string& organization_id);

// The row may be held by another installation: a pulled record wrote it.
Result<void> mark_shared(Connection& conn, DeletedKind kind, const std::string& organization_id, const std::string& id);

// The organisation's stored contact or product with that id is going to the
// cloud (its record is pushed): from now on another installation may hold
// it. An id that names no such row here marks nothing.
Result<void> mark_pushed(Connection& conn, DeletedKind kind, const std::string& organization_id, const std::string& id);

// Every contact and product of the organisation is going to the cloud (its
// whole books are exported for it).
Result<void> mark_all_shared(Connection& conn, const std::string& organization_id);

}  // namespace bukira::db
