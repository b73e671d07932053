#pragma once
// A pull large enough to be loaded in bulk: the derived tables' triggers and
// the journal's read indexes (the index of entries' lines among them) set
// aside while its records go in, and all of them built once at its end,
// inside the pull's transaction.

#include <vector>

#include "commands/sync/sync.h"
#include "core/result.h"
#include "db/connection.h"

namespace bukira::commands {

class BulkLoad {
 public:
  // Sets the triggers and indexes aside when the records hold so many journal
  // entries, against those already stored, that filling the derived tables
  // and building the indexes once costs less than keeping them row by row.
  static Result<BulkLoad> begin(db::Connection& conn, const std::vector<RemoteRecord>& records);

  bool active() const { return active_; }

  // Before a statement that finds a stored entry's lines or removes an
  // entry: the index of entries' lines is built again if the load set it
  // aside (once; it is then kept row by row).
  Result<void> reading_entry_lines();

  // Builds what begin set aside; before the transaction's commit.
  Result<void> finish();

  // After the commit: the log the pull went through is emptied now rather
  // than at the next write.
  void after_commit();

 private:
  BulkLoad(db::Connection& conn, bool active) : conn_(&conn), active_(active), entry_lines_aside_(active) {}

  db::Connection* conn_;
  bool active_;
  bool entry_lines_aside_;
};

}  // namespace bukira::commands
