#pragma once
// A pull large enough to be loaded in bulk: the derived tables' triggers and
// the journal's read indexes (the index of entries' lines among them) set
// aside while its records go in, and all of them built once at its end,
// inside the pull's transaction. The load writes through the write-ahead log
// like every other write, so other processes keep reading the book while it
// runs and the log's files stay where they are.

#include <vector>

#include "commands/sync/sync.h"
#include "core/result.h"
#include "db/connection.h"

namespace bukira::commands {

class BulkLoad {
 public:
  // Before the pull's transaction: whether the records hold so many journal
  // entries, against those already stored, that filling the derived tables
  // and building the indexes once costs less than keeping them row by row.
  static Result<BulkLoad> prepare(db::Connection& conn, const std::vector<RemoteRecord>& records);

  // After the pull's transaction (committed or not): after a bulk load the
  // log, which then holds most of a book, is copied into the book and cut
  // back now rather than at the next write.
  ~BulkLoad();
  BulkLoad(BulkLoad&& other) noexcept;
  BulkLoad& operator=(BulkLoad&&) = delete;

  bool active() const { return active_; }

  // Inside the transaction: sets the triggers and indexes aside.
  Result<void> begin();

  // Before a statement that finds a stored entry's lines or removes an
  // entry: the index of entries' lines is built again if the load set it
  // aside (once; it is then kept row by row).
  Result<void> reading_entry_lines();

  // Builds what begin set aside; before the transaction's commit.
  Result<void> finish();

 private:
  BulkLoad(db::Connection& conn, bool active) : conn_(&conn), active_(active), entry_lines_aside_(false) {}

  db::Connection* conn_;
  bool active_;
  bool entry_lines_aside_;
};

}  // namespace bukira::commands
