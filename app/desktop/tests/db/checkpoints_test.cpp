/*
 * Checks that pages committed to a SQLite write-ahead log are copied into the database file by a
 * background worker, that the log stays bounded under steady writing, and that closing the
 * connection empties and removes it. The tests write through one connection, wait until the worker
 * is idle, and then count the rows that the file holds without its log.
 */
#include "db/checkpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "db/connection.h"
#include "support/test_app.h"

namespace bukira::db {
namespace {

using testing::make_temp_dir;

// A page in the log is a 24-byte frame header followed by the page itself.
constexpr uintmax_t kFrameBytes = 24 + 4096;

// Declare it before the connection: locals are destroyed in reverse order, so the connection
// closes before the folder is removed. Inside, dir has to come first, as the other two paths are
// built from it.
struct Folder {
  std::filesystem::path dir = make_temp_dir();
  std::filesystem::path file = dir / "book.db";
  std::filesystem::path log = dir / "book.db-wal";
  ~Folder() { std::filesystem::remove_all(dir); }
};

Connection open_with_worker(const std::filesystem::path& file) {
  auto conn = Connection::open(file);
  EXPECT_TRUE(conn) << conn.error().message;
  EXPECT_TRUE(conn->enable_wal());
  conn->checkpoint_in_background();
  EXPECT_TRUE(conn->execute_batch("CREATE TABLE IF NOT EXISTS pages (body BLOB)"));
  return std::move(conn).value();
}

// Adds `rows` rows of about one page each, in one commit.
void write_pages(Connection& conn, int rows) {
  // Two bodies of 3000 bytes cannot share a 4096-byte page, which lets row counts stand for page
  // counts.
  ASSERT_TRUE(conn.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                           "INSERT INTO pages SELECT randomblob(3000) FROM n", rows));
}

// Rows as the database file alone holds them, without its log.
int64_t rows_in_file(const std::filesystem::path& file) {
  // With immutable=1 SQLite takes the file as unchanging and ignores the log beside it.
  auto conn = Connection::open("file:" + file.string() + "?immutable=1");
  EXPECT_TRUE(conn);
  auto tables = conn->query_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'pages'");
  // The table's own creation may still be only in the log, and counting its rows would then be an
  // error instead of 0.
  if (!tables || *tables == 0) return 0;
  return conn->query_int("SELECT COUNT(*) FROM pages").value();
}

TEST(BackgroundCheckpoints, CopiesTheLogIntoTheFileAfterACommitPastTheThreshold) {
  Folder folder;
  auto conn = open_with_worker(folder.file);
  write_pages(conn, 200);
  conn.background_checkpoints()->wait_until_idle();
  EXPECT_EQ(rows_in_file(folder.file), 0) << "below the threshold the pages stay in the log";

  write_pages(conn, BackgroundCheckpoints::kThresholdPages);
  conn.background_checkpoints()->wait_until_idle();
  EXPECT_EQ(rows_in_file(folder.file), 200 + BackgroundCheckpoints::kThresholdPages);
  EXPECT_EQ(conn.query_int("SELECT COUNT(*) FROM pages").value(), 200 + BackgroundCheckpoints::kThresholdPages);
}

TEST(BackgroundCheckpoints, KeepTheLogBoundedUnderWritesThatNeverPause) {
  Folder folder;
  auto conn = open_with_worker(folder.file);
  // Three ceilings' worth of pages: without the log starting again it would
  // hold every one of them.
  constexpr int kPerCommit = 100;
  constexpr int kCommits = 3 * BackgroundCheckpoints::kCeilingPages / kPerCommit;
  uintmax_t longest = 0;
  for (int i = 0; i < kCommits; ++i) {
    write_pages(conn, kPerCommit);
    longest = std::max(longest, std::filesystem::file_size(folder.log));
  }
  // Three ceilings are written in all, so a log that never started again would outgrow this bound
  // of two.
  EXPECT_LT(longest, 2 * BackgroundCheckpoints::kCeilingPages * kFrameBytes);
  conn.background_checkpoints()->wait_until_idle();
  EXPECT_EQ(conn.query_int("SELECT COUNT(*) FROM pages").value(), kCommits * kPerCommit);
}

TEST(BackgroundCheckpoints, StopBeforeTheConnectionClosesSoTheCloseCopiesTheRestAndDropsTheLog) {
  Folder folder;
  {
    // The connection is closed by the end of this block, without waiting for the worker first.
    auto conn = open_with_worker(folder.file);
    for (int i = 0; i < 30; ++i) write_pages(conn, 100);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.log));
  EXPECT_EQ(rows_in_file(folder.file), 3000);
}

}  // namespace
}  // namespace bukira::db
