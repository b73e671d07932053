#include "db/log_writes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "db/connection.h"
#include "support/test_app.h"

namespace bukira::db {
namespace {

using testing::make_temp_dir;

struct Folder {
  std::filesystem::path dir = make_temp_dir();
  std::filesystem::path file = dir / "book.db";
  ~Folder() { std::filesystem::remove_all(dir); }
};

// A connection through SQLite's own VFS: it sees only what is in the files.
struct PlainReader {
  sqlite3* db = nullptr;
  explicit PlainReader(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  ~PlainReader() { sqlite3_close_v2(db); }
  // The rows and the sum of their lengths, or -1 when the read fails.
  std::pair<int64_t, int64_t> rows() const {
    sqlite3_stmt* stmt = nullptr;
    std::pair<int64_t, int64_t> out{-1, -1};
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*), TOTAL(length(body)) FROM rows", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      out = {sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1)};
    }
    sqlite3_finalize(stmt);
    return out;
  }
};

Connection open_book(const std::filesystem::path& file, const std::string& synchronous) {
  auto conn = Connection::open(file);
  EXPECT_TRUE(conn) << conn.error().message;
  EXPECT_TRUE(conn->enable_wal());
  EXPECT_TRUE(conn->execute_batch("PRAGMA synchronous = " + synchronous +
                                  "; CREATE TABLE IF NOT EXISTS rows (body BLOB); "
                                  "CREATE INDEX IF NOT EXISTS rows_body ON rows(body);"));
  return std::move(conn).value();
}

void add_rows(Connection& conn, int count, int bytes) {
  ASSERT_TRUE(conn.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                           "INSERT INTO rows SELECT randomblob(?2) FROM n",
                           count, bytes));
}

TEST(LogWrites, TheConnectionsWriteTheirLogThroughTheVfs) { EXPECT_NE(log_writes_vfs(), nullptr); }

// Commits of one small row and of a thousand pages, read after each by a
// connection that reads the files alone. Below FULL nothing syncs the log at
// a commit: the frames must still be in the file before the commit shows.
TEST(LogWrites, EveryCommitIsInTheLogFileBeforeAnotherConnectionSeesItWhateverTheSyncSetting) {
  for (const char* synchronous : {"OFF", "NORMAL", "FULL"}) {
    SCOPED_TRACE(synchronous);
    Folder folder;
    auto writer = open_book(folder.file, synchronous);
    PlainReader reader(folder.file);
    int64_t rows = 0;
    int64_t bytes = 0;
    for (int i = 0; i < 40; ++i) {
      const int count = i % 10 == 9 ? 1000 : 1;
      const int size = i % 10 == 9 ? 3000 : 10 + i;
      add_rows(writer, count, size);
      rows += count;
      bytes += int64_t{count} * size;
      ASSERT_EQ(reader.rows(), std::make_pair(rows, bytes)) << "after commit " << i;
    }
  }
}

// A transaction larger than the page cache writes pages to the log before
// its commit and reads them back; a rolled-back one leaves nothing.
TEST(LogWrites, PagesWrittenBeforeTheCommitReadBackAndARollbackLeavesNothing) {
  Folder folder;
  auto writer = open_book(folder.file, "FULL");
  ASSERT_TRUE(writer.execute_batch("PRAGMA cache_size = 20"));
  ASSERT_TRUE(writer.execute_batch("BEGIN"));
  add_rows(writer, 3000, 2000);
  EXPECT_EQ(writer.query_int("SELECT COUNT(*) FROM rows INDEXED BY rows_body WHERE length(body) = 2000").value(), 3000);
  ASSERT_TRUE(writer.execute_batch("COMMIT"));
  ASSERT_TRUE(writer.execute_batch("BEGIN"));
  add_rows(writer, 3000, 1000);
  ASSERT_TRUE(writer.execute_batch("ROLLBACK"));
  add_rows(writer, 1, 7);

  PlainReader reader(folder.file);
  EXPECT_EQ(reader.rows(), std::make_pair(int64_t{3001}, int64_t{3000 * 2000 + 7}));
  auto check = writer.query("PRAGMA integrity_check");
  ASSERT_TRUE(check);
  ASSERT_TRUE(check->step());
  EXPECT_EQ(check->text_or_empty(0), "ok");
}

}  // namespace
}  // namespace bukira::db
