#include "db/database.h"

#include <system_error>

#include "db/schema.h"

namespace bukira::db {

Result<std::unique_ptr<DbState>> init_database(const std::filesystem::path& data_dir, Clock clock) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return Error{ec.message()};
  BUKIRA_TRY_ASSIGN(Connection conn, Connection::open(data_dir / kDatabaseFileName));
  BUKIRA_TRY(conn.enable_wal());
  // Every commit syncs the log before it returns, so a save the user was
  // told about survives a power cut, not only the end of the process.
  BUKIRA_TRY(conn.execute_batch("PRAGMA synchronous=FULL;"));
  // SQLite's automatic checkpoints copy the log back into the file once it
  // holds a thousand pages, but a log file made larger by one big write (a
  // whole-book pull, a reset) keeps its size; past this limit it is cut back
  // at the next write.
  BUKIRA_TRY(conn.execute_batch("PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit) + ";"));
  BUKIRA_TRY(conn.execute_batch("PRAGMA foreign_keys=ON;"));
  // What is deleted leaves no bytes behind: SQLite overwrites a deleted row's
  // content, and the pages it frees, with zeros, so that a contact deleted
  // here, or a reset of all data, leaves nothing of it in the file.
  BUKIRA_TRY(conn.execute_batch("PRAGMA secure_delete=ON;"));
  // A larger page cache keeps the ledger's hot indexes in memory on books of
  // many years; it changes no result.
  BUKIRA_TRY(conn.execute_batch("PRAGMA cache_size=-65536;"));
  BUKIRA_TRY(init_schema(conn, clock));
  return std::make_unique<DbState>(std::move(conn), std::move(clock));
}

}  // namespace bukira::db
