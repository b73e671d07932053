#pragma once
// Pulled change records that could not be applied, kept in the book with the
// reason they were refused until a later apply writes them: nothing a peer
// wrote is dropped because it arrived before what it needs (a document before
// its contact) or met something this book must first receive.

#include <optional>
#include <string>
#include <vector>

#include "commands/sync/sync.h"
#include "core/result.h"
#include "db/connection.h"

namespace bukira::commands::waiting {

// One waiting record as stored: its `data` as JSON text.
struct Stored {
  std::string entity_type;
  std::string entity_id;
  std::string action;
  std::string data;
  std::string timestamp;
};

// The records waiting for the organisation (none named: those of callers
// that name none), the longest waiting first.
Result<std::vector<Stored>> load(db::Connection& conn, const std::optional<std::string>& organization_id);

// Keeps the record waiting with its reason, in place of a waiting copy of
// the same row; it then counts as the latest to wait.
Result<void> keep(db::Connection& conn, const std::optional<std::string>& organization_id, const RemoteRecord& record,
                  const std::string& reason, const std::string& now);

// A waiting record refused again: the reason is the new one, its place stays.
Result<void> refused_again(db::Connection& conn, const std::string& entity_type, const std::string& entity_id,
                           const std::string& reason);

// The row's record no longer waits (it went in, or a later one did).
Result<void> applied(db::Connection& conn, const std::string& entity_type, const std::string& entity_id);

// How many wait for the organisation, and the first one's reason.
Result<WaitingRemoteChanges> summary(db::Connection& conn, const std::optional<std::string>& organization_id);

}  // namespace bukira::commands::waiting
