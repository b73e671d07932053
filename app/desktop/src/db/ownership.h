#pragma once
// Which organisation a row belongs to. A folder may hold several
// organisations; a command works in one of them, and every id it receives is
// looked up within it: another organisation's row is refused as if it were
// missing.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

// The tables whose rows carry their organisation.
enum class OwnedTable { accounts, contacts, products, bills, journal_entries };

// The organisation of the row with that id; nothing when there is no such row.
Result<std::optional<std::string>> owner_of(Connection& conn, OwnedTable table, const std::string& id);

// Refuses with `not_found` a row that belongs to another organisation than
// `organization_id`. A missing row passes: the caller's own rule for it
// applies (a foreign key, a line without a product). A failing read is the
// engine's message.
Result<void> refuse_other_organization(Connection& conn, OwnedTable table, const std::string& id,
                                       const std::string& organization_id, std::string_view not_found);

}  // namespace bukira::db
