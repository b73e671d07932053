#include "db/page_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "db/connection.h"
#include "support/test_app.h"

namespace bukira::db {
namespace {

struct Folder {
  std::filesystem::path dir = testing::make_temp_dir();
  ~Folder() { std::filesystem::remove_all(dir); }
};

Connection open_book(const std::filesystem::path& file) {
  auto conn = Connection::open(file);
  EXPECT_TRUE(conn) << conn.error().message;
  EXPECT_TRUE(conn->enable_wal());
  // A cache larger than the file, as the application sets it, so pages stay
  // cached across transactions.
  EXPECT_TRUE(conn->execute_batch("PRAGMA cache_size=-65536;"));
  return std::move(conn).value();
}

// Every row's key and value, folded into one number, read through `conn`.
int64_t fingerprint(Connection& conn) {
  return conn
      .query_int(
          "SELECT COALESCE(SUM(length(k) * 7 + length(v) + unicode(substr(v, 1 + length(v) / 2, 1))), 0) "
          "+ COUNT(*) * 1000003 FROM t")
      .value();
}

int64_t model_fingerprint(const std::map<std::string, std::string>& rows) {
  int64_t sum = 0;
  for (const auto& [k, v] : rows) {
    sum += static_cast<int64_t>(k.size()) * 7 + static_cast<int64_t>(v.size()) +
           static_cast<unsigned char>(v[v.size() / 2]);
  }
  return sum + static_cast<int64_t>(rows.size()) * 1000003;
}

std::string integrity(Connection& conn) {
  auto row = conn.query("PRAGMA integrity_check");
  EXPECT_TRUE(row);
  EXPECT_TRUE(row->first_row());
  auto text = row->text(0);
  return text ? *text : "?";
}

// A book written and read by two connections, with page splits at random
// places in an index (which make SQLite park pages under a far page number),
// rolled-back growth, rolled-back savepoints, deletes that free pages and
// VACUUMs that shrink the file under the other connection's cache. Both
// connections must read exactly the rows a plain map holds after each step:
// a cached page beyond the end of the file kept past its truncation would
// show as lost, doubled or corrupt rows.
TEST(PageCache, TwoConnectionsReadWhatWasCommittedThroughGrowthRollbacksAndShrinking) {
  ASSERT_TRUE(install_page_cache());
  Folder folder;
  const auto file = folder.dir / "book.db";
  Connection a = open_book(file);
  Connection b = open_book(file);
  ASSERT_TRUE(a.execute_batch("CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT NOT NULL); CREATE INDEX t_v ON t(v);"));

  std::mt19937 random(20261215);
  std::map<std::string, std::string> rows;
  auto text = [&](size_t length) {
    std::string out(length, 'a');
    for (auto& c : out) c = static_cast<char>('a' + random() % 26);
    return out;
  };
  // Adds `count` rows through `conn` inside its open transaction; returns them.
  auto add = [&](Connection& conn, int count) {
    std::map<std::string, std::string> added;
    for (int i = 0; i < count; ++i) {
      std::string k = text(24);
      std::string v = text(40 + random() % 200);
      EXPECT_TRUE(conn.execute("INSERT INTO t (k, v) VALUES (?1, ?2)", k, v));
      added.emplace(std::move(k), std::move(v));
    }
    return added;
  };

  for (int step = 0; step < 60; ++step) {
    Connection& writer = (random() % 2) ? a : b;
    switch (step % 6) {
      case 0:
      case 3: {  // growth, committed
        ASSERT_TRUE(writer.execute_batch("BEGIN IMMEDIATE"));
        auto added = add(writer, 300);
        ASSERT_TRUE(writer.execute_batch("COMMIT"));
        rows.merge(added);
        break;
      }
      case 1: {  // growth, rolled back
        ASSERT_TRUE(writer.execute_batch("BEGIN IMMEDIATE"));
        add(writer, 400);
        ASSERT_TRUE(writer.execute_batch("ROLLBACK"));
        break;
      }
      case 2: {  // a savepoint rolled back inside a committed transaction
        ASSERT_TRUE(writer.execute_batch("BEGIN IMMEDIATE"));
        auto kept = add(writer, 50);
        ASSERT_TRUE(writer.execute_batch("SAVEPOINT s"));
        add(writer, 300);
        ASSERT_TRUE(writer.execute_batch("ROLLBACK TO s; RELEASE s; COMMIT"));
        rows.merge(kept);
        break;
      }
      case 4: {  // deletes that free pages
        ASSERT_TRUE(writer.execute_batch("BEGIN IMMEDIATE"));
        for (auto it = rows.begin(); it != rows.end();) {
          if (random() % 3 == 0) {
            ASSERT_TRUE(writer.execute("DELETE FROM t WHERE k = ?1", it->first));
            it = rows.erase(it);
          } else {
            ++it;
          }
        }
        ASSERT_TRUE(writer.execute_batch("COMMIT"));
        break;
      }
      case 5:  // the file shrinks under the other connection
        ASSERT_TRUE(writer.execute_batch("VACUUM"));
        break;
    }
    const int64_t expected = model_fingerprint(rows);
    ASSERT_EQ(fingerprint(a), expected) << "step " << step;
    ASSERT_EQ(fingerprint(b), expected) << "step " << step;
  }
  EXPECT_EQ(integrity(a), "ok");
  EXPECT_EQ(integrity(b), "ok");
}

}  // namespace
}  // namespace bukira::db
