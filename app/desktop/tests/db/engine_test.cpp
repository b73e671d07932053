#include "db/engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "db/connection.h"
#include "support/test_app.h"

namespace bukira::db {
namespace {

// A connection's work allocates without counting itself: no lock taken on
// each allocation for statistics nothing reads.
TEST(Engine, AllocationsGoUncountedOnceAConnectionIsOpen) {
  const auto dir = testing::make_temp_dir();
  {
    auto conn = Connection::open(dir / "book.db");
    ASSERT_TRUE(conn) << conn.error().message;
    ASSERT_TRUE(conn->execute_batch("CREATE TABLE t (v TEXT); INSERT INTO t SELECT hex(randomblob(500)) FROM "
                                    "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                    "SELECT i FROM n);"));
    EXPECT_EQ(conn->query_int("SELECT COUNT(*) FROM t").value(), 1000);
    EXPECT_EQ(sqlite3_memory_used(), 0);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bukira::db
