/*
 * Checks the layer over SQLite: binding and reading values, transactions, savepoints, and the
 * errors callers get to see. A transaction or savepoint that leaves its scope without commit or
 * release undoes its writes, and the tests use inner blocks to bring that moment about. Engine
 * errors pass through word for word, except that a full disk, a read-only book and a lock held by
 * another connection become fixed sentences while the engine's text and code go to the log. The
 * last test follows those sentences up to the application's commands.
 */
#include "db/connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/log.h"
#include "support/test_app.h"

namespace bukira::db {
namespace {

Connection open_with_table() {
  auto conn = Connection::open_in_memory();
  EXPECT_TRUE(conn);
  // SQLite by default checks foreign keys only on connections that switch this on, and the tests
  // on violated references depend on it.
  EXPECT_TRUE(conn->execute_batch(
      "PRAGMA foreign_keys=ON;"
      "CREATE TABLE parent (id TEXT PRIMARY KEY);"
      "CREATE TABLE child (id TEXT PRIMARY KEY, parent_id TEXT REFERENCES parent(id),"
      "  amount REAL, note TEXT, n INTEGER);"
      "INSERT INTO parent VALUES ('p');"));
  return std::move(conn).value();
}

int64_t children(Connection& conn) {
  return conn.query_int("SELECT COUNT(*) FROM child").value();
}

// The bound values cover text, a real, an empty optional that is stored as NULL, and an integer
// too large for 32 bits. Readers are strict about the stored kind, so a mismatch is an error and
// not a converted value.
TEST(Statement, PositionalParametersAndCheckedReaders) {
  Connection conn = open_with_table();
  auto changed =
      conn.execute("INSERT INTO child (id, parent_id, amount, note, n) VALUES (?1, ?2, ?3, ?4, ?5)",
                   "c1", "p", 2.5, std::optional<std::string>{}, int64_t{9000000000});
  ASSERT_TRUE(changed) << changed.error().message;
  EXPECT_EQ(*changed, 1);

  auto row = conn.query("SELECT id, parent_id, amount, note, n FROM child WHERE id = ?1", "c1");
  ASSERT_TRUE(row);
  // The query has to be moved to its first row before columns can be read.
  ASSERT_TRUE(row->first_row());
  EXPECT_EQ(row->text(0).value(), "c1");
  EXPECT_EQ(row->real(2).value(), 2.5);
  // NULL is a proper answer for the optional reader; the plain text reader refuses the same column
  // below.
  EXPECT_EQ(row->optional_text(3).value(), std::nullopt);
  EXPECT_EQ(row->integer(4).value(), 9000000000);

  // A value of another kind is a mapping failure naming the column.
  auto note = row->text(3);
  ASSERT_FALSE(note);
  EXPECT_EQ(note.error().message, "Invalid column type Null at index: 3, name: note");
  EXPECT_FALSE(row->int32(4)) << "9000000000 does not fit 32 bits";
  // SQLite's own conversion would turn the text "c1" into 0; the reader refuses it.
  EXPECT_FALSE(row->integer(0));

  // No row is an error and not 0, so a caller cannot mistake a missing row for a stored zero.
  auto none = conn.query_int("SELECT n FROM child WHERE id = 'missing'");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "Query returned no rows");
}

TEST(Statement, EngineMessagesPassThrough) {
  Connection conn = open_with_table();
  auto fk = conn.execute("INSERT INTO child (id, parent_id) VALUES ('c', 'nobody')");
  ASSERT_FALSE(fk);
  EXPECT_EQ(fk.error().message, "FOREIGN KEY constraint failed");

  ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES ('c')"));
  auto dup = conn.execute("INSERT INTO child (id) VALUES ('c')");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().message, "UNIQUE constraint failed: child.id");

  // An unknown column is found when the statement is prepared, before anything runs.
  auto column = conn.prepare("SELECT nope FROM child");
  ASSERT_FALSE(column);
  EXPECT_EQ(column.error().message, "no such column: nope");
}

TEST(Transaction, RollsBackUnlessCommitted) {
  Connection conn = open_with_table();
  {
    // Nothing commits this one, so the end of the block has to roll it back.
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES ('gone')"));
    EXPECT_TRUE(conn.in_transaction());
  }
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(children(conn), 0);

  {
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES ('kept')"));
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(children(conn), 1);
}

TEST(Transaction, FailedCommitRollsBack) {
  Connection conn = open_with_table();
  {
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx);
    // With checks deferred, the violation is found only by COMMIT, which then
    // leaves the transaction open unless someone rolls it back.
    ASSERT_TRUE(conn.execute_batch("PRAGMA defer_foreign_keys=ON"));
    ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES ('fine')"));
    // With the check deferred this insert succeeds, and the violation waits for the commit.
    ASSERT_TRUE(conn.execute("INSERT INTO child (id, parent_id) VALUES ('orphan', 'nobody')"));
    auto done = tx->commit();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, "FOREIGN KEY constraint failed");
    // Checked while tx is still alive, which shows that the failed commit itself rolled back and
    // not the destructor.
    EXPECT_FALSE(conn.in_transaction());
  }
  // The valid row 'fine' is gone as well: a failed commit keeps nothing.
  EXPECT_EQ(children(conn), 0);
  // The connection is usable afterwards.
  ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES ('after')"));
  EXPECT_EQ(children(conn), 1);
}

TEST(Transaction, BeginInsideTransactionFails) {
  Connection conn = open_with_table();
  auto outer = Transaction::begin(conn);
  ASSERT_TRUE(outer);
  // A failed begin must not roll back on its way out, or it would end the outer transaction it
  // never owned.
  auto inner = Transaction::begin(conn);
  ASSERT_FALSE(inner);
  EXPECT_EQ(inner.error().message, "cannot start a transaction within a transaction");
  EXPECT_TRUE(conn.in_transaction()) << "the outer one is untouched";
}


TEST(Savepoint, UndoesOnlyItsOwnWritesUnlessReleased) {
  Connection conn = open_with_table();
  {
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES ('before')"));
    {
      auto kept = Savepoint::begin(conn, "kept");
      ASSERT_TRUE(kept);
      ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES ('kept')"));
      // Releasing hands the writes to the surrounding transaction; they are still lost if that one
      // does not commit.
      ASSERT_TRUE(kept->release());
    }
    {
      auto dropped = Savepoint::begin(conn, "dropped");
      ASSERT_TRUE(dropped);
      ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES ('dropped')"));
      // Out of scope unreleased, as after a failed write.
    }
    EXPECT_TRUE(conn.in_transaction()) << "the transaction goes on after the savepoint is undone";
    ASSERT_TRUE(tx->commit());
  }
  // The inner ORDER BY fixes the order of the joined ids. Had 'dropped' survived, it would stand
  // between the other two.
  auto ids = conn.query("SELECT group_concat(id, ',') FROM (SELECT id FROM child ORDER BY id)");
  ASSERT_TRUE(ids && ids->first_row());
  EXPECT_EQ(ids->text_or_empty(0), "before,kept");
}

TEST(Savepoint, SameNameCanBeUsedAgainAfterRelease) {
  Connection conn = open_with_table();
  auto tx = Transaction::begin(conn);
  ASSERT_TRUE(tx);
  for (const char* id : {"a", "b"}) {
    // Each pass opens a savepoint under the same name, as a loop over periods would; the release
    // in the pass before has ended the earlier one.
    auto month = Savepoint::begin(conn, "month");
    ASSERT_TRUE(month);
    ASSERT_TRUE(conn.execute("INSERT INTO child (id) VALUES (?1)", id));
    ASSERT_TRUE(month->release());
  }
  ASSERT_TRUE(tx->commit());
  EXPECT_EQ(children(conn), 2);
}

// Collects the log lines written while it lives.
class CapturedLog {
 public:
  CapturedLog() {
    // The sink keeps a pointer to this object, so the object must stay where it is while it lives;
    // a copy or move would leave the sink writing to the old one.
    log::set_sink([this](std::string_view, std::string_view message) { lines.emplace_back(message); });
  }
  // Without this, the next log line would be written into a destroyed vector.
  ~CapturedLog() { log::set_sink(nullptr); }
  std::vector<std::string> lines;
};

// Caps the file at the pages it has, so that the next write needing a new
// page finds the disk full.
void fill_the_disk(Connection& conn) {
  // The limit belongs to this connection and is not stored in the file, so the next connection
  // that opens it starts without the limit.
  const int64_t pages = conn.query_int("PRAGMA page_count").value();
  ASSERT_TRUE(conn.execute_batch("PRAGMA max_page_count = " + std::to_string(pages)));
}

// Crosses three conditions with three ways to write: a single statement, a batch and a
// transaction. Each pair must give the fixed sentence, log the engine's message once and leave the
// book with its one row.
TEST(EngineFailures, AFullDiskAReadOnlyBookAndABookHeldElsewhereReadTheSystemsOwnSentence) {
  const auto dir = testing::make_temp_dir();
  const auto file = dir / "buku.db";
  {
    // The block closes this connection before the cases open the file themselves.
    auto conn = Connection::open(file);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch("CREATE TABLE t (b BLOB); INSERT INTO t VALUES (zeroblob(10));"));
  }
  struct Case {
    const char* what;
    std::string open;  // the name the connection opens
    std::function<void(Connection&)> condition;
    std::function<Result<void>(Connection&)> write;
    const char* text;
    const char* logged;
  };
  auto insert = [](Connection& conn) -> Result<void> {
    // A blob of 100000 bytes needs more than twenty pages of 4096 bytes, so it cannot fit into
    // space the file already has.
    BUKIRA_TRY(conn.execute("INSERT INTO t VALUES (zeroblob(100000))"));
    return {};
  };
  auto batch = [](Connection& conn) { return conn.execute_batch("INSERT INTO t VALUES (zeroblob(100000));"); };
  auto in_transaction = [](Connection& conn) -> Result<void> {
    // If begin or the insert fails, the macro returns early and tx rolls back as it is destroyed;
    // the loop's check that no transaction is open rests on that.
    BUKIRA_TRY_ASSIGN(auto tx, Transaction::begin(conn));
    BUKIRA_TRY(conn.execute("INSERT INTO t VALUES (zeroblob(100000))"));
    return tx.commit();
  };
  auto query_only = [](Connection& conn) { ASSERT_TRUE(conn.execute_batch("PRAGMA query_only = ON")); };
  auto nothing = [](Connection&) {};
  // Another connection, as another process would, holds the write lock past
  // a busy timeout made short for the test.
  std::optional<Connection> other_writer;
  auto held_by_another = [&](Connection& conn) {
    // In milliseconds: the write gives up after this wait, and the case does not stall the test.
    ASSERT_TRUE(conn.execute_batch("PRAGMA busy_timeout = 50"));
    // Kept outside the lambda because the lock lasts only as long as this connection, and the
    // write comes after the lambda has returned.
    other_writer = Connection::open(file).value();
    // IMMEDIATE takes the write lock at once, without needing a write first.
    ASSERT_TRUE(other_writer->execute_batch("BEGIN IMMEDIATE"));
  };
  // A URI name with mode=ro makes SQLite itself open the file read-only, unlike query_only, which
  // is a setting on a writable connection.
  const std::string read_only = "file:" + file.string() + "?mode=ro";
  const std::vector<Case> cases = {
      {"a full disk, a statement", file.string(), fill_the_disk, insert, kStorageFull,
       "database or disk is full (code 13)"},
      {"a full disk, a batch", file.string(), fill_the_disk, batch, kStorageFull, "database or disk is full (code 13)"},
      {"a full disk, in a transaction", file.string(), fill_the_disk, in_transaction, kStorageFull,
       "database or disk is full (code 13)"},
      {"a book kept from writes", file.string(), query_only, insert, kBookReadOnly,
       "attempt to write a readonly database (code 8)"},
      {"a book opened read-only", read_only, nothing, insert, kBookReadOnly,
       "attempt to write a readonly database (code 8)"},
      {"a book opened read-only, a transaction", read_only, nothing, in_transaction, kBookReadOnly,
       "attempt to write a readonly database (code 8)"},
      {"a book another process writes, a statement", file.string(), held_by_another, insert, kBookBusy,
       "database is locked (code 5)"},
      {"a book another process writes, a transaction", file.string(), held_by_another, in_transaction, kBookBusy,
       "database is locked (code 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto conn = Connection::open(c.open);
    ASSERT_TRUE(conn);
    c.condition(*conn);
    // Installed after the condition is set up, so that only lines from the write are counted.
    CapturedLog log;
    auto written = c.write(*conn);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, c.text);
    // Comparing the whole list shows the failure is logged exactly once, even when it passes
    // through a transaction.
    EXPECT_EQ(log.lines, std::vector<std::string>{c.logged});
    EXPECT_FALSE(conn->in_transaction());
    // Another connection's write lock still lets this one read, so the count works while
    // other_writer holds it.
    EXPECT_EQ(conn->query_int("SELECT COUNT(*) FROM t").value(), 1) << "nothing was written";
    // Gives the lock back before the next case opens the same file.
    other_writer.reset();
  }
  // Every other failure keeps the engine's message, and logs nothing.
  CapturedLog log;
  auto conn = Connection::open(file);
  ASSERT_TRUE(conn);
  auto missing = conn->execute("INSERT INTO nowhere VALUES (1)");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "no such table: nowhere");
  EXPECT_TRUE(log.lines.empty());
  std::filesystem::remove_all(dir);
}

// Whatever command meets the full disk, the read-only book or a book another
// process writes answers the sentence and leaves the book as it was.
TEST(EngineFailures, ACommandAnswersTheSentenceAndChangesNothing) {
  // The same three conditions as above, but set on the connection inside a running application and
  // met by a command instead of a direct write.
  struct Case {
    const char* what;
    std::function<void(Connection&)> condition;
    const char* text;
  };
  std::optional<Connection> other_writer;
  const std::vector<Case> cases = {
      {"a full disk", fill_the_disk, kStorageFull},
      {"a read-only book", [](Connection& conn) { ASSERT_TRUE(conn.execute_batch("PRAGMA query_only = ON")); },
       kBookReadOnly},
      {"a book another process writes",
       [&](Connection& conn) {
         ASSERT_TRUE(conn.execute_batch("PRAGMA busy_timeout = 50"));
         // The second connection opens whatever file the application's connection has open, so
         // both compete for one lock.
         other_writer = Connection::open(conn.file()).value();
         ASSERT_TRUE(other_writer->execute_batch("BEGIN IMMEDIATE"));
       },
       kBookBusy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new application for each case, because the conditions are not switched off afterwards.
    testing::TestApp app;
    const std::string org = app.create_org();
    {
      // The inner block gives this hold on the database back before the commands below are called.
      auto db = app.db().lock();
      ASSERT_TRUE(db);
      c.condition(db->conn());
    }
    // Contacts until one needs a page the file cannot have.
    testing::CallOutcome refused;
    std::string before;
    // The first call is always made, and the loop stops at the first refusal. On a full disk some
    // contacts may still fit into free space, but an address of 5000 characters is longer than a
    // 4096-byte page and soon needs a new one. The count of 1000 only keeps the test from running
    // forever.
    for (int i = 0; i < 1000 && (i == 0 || refused.ok); ++i) {
      // Taken before each call, so the comparison after the loop concerns the refused command
      // alone; contacts saved earlier are part of it.
      before = app.fingerprint();
      refused = app.call("create_contact", {{"input",
                                             {{"organization_id", org},
                                              {"name", "Pelanggan " + std::to_string(i)},
                                              {"contact_type", "customer"},
                                              {"address", std::string(5000, 'x')}}}});
    }
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, c.text);
    EXPECT_EQ(app.fingerprint(), before);
    // This connection is declared outside the loop and would otherwise outlive the application
    // whose file it has open.
    other_writer.reset();
  }
}

}  // namespace
}  // namespace bukira::db
