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
  conn.checkpoint_in_background();
  BUKIRA_TRY(conn.execute_batch("PRAGMA foreign_keys=ON;"));
  // A larger page cache keeps the ledger's hot indexes in memory on books of
  // many years; it changes no result.
  BUKIRA_TRY(conn.execute_batch("PRAGMA cache_size=-65536;"));
  BUKIRA_TRY(init_schema(conn, clock));
  return std::make_unique<DbState>(std::move(conn), std::move(clock));
}

}  // namespace bukira::db
