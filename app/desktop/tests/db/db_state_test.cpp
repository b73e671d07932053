/*
 * Checks what becomes of the database lock when its holder fails, and that two holders take turns.
 * A holder left by an exception poisons the state: its open transaction is undone and later calls
 * of lock() return an error. A failed statement does not poison it. What was really committed is
 * counted through a separate connection, which does not see another's uncommitted rows.
 */
#include "db/db_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "support/test_app.h"

namespace bukira::db {
namespace {

using testing::TestApp;

// Opens the file directly instead of calling lock(), so it can still count once the state is
// poisoned.
int64_t committed_organizations(const TestApp& app) {
  auto conn = Connection::open(app.db_file());
  EXPECT_TRUE(conn);
  return conn->query_int("SELECT COUNT(*) FROM organizations").value();
}

void insert_then_throw(DbState& state) {
  auto db = state.lock();
  ASSERT_TRUE(db);
  // A transaction without a guard: only the lock's own clean-up can undo it.
  ASSERT_TRUE(db->conn().execute_batch("BEGIN"));
  ASSERT_TRUE(db->conn().execute(
      "INSERT INTO organizations (id, name, business_type, created_at, updated_at) "
      "VALUES ('half', 'X', 'jasa', 't', 't')"));
  // Unwinding destroys db while this exception is in flight, which is how the lock learns that its
  // holder failed.
  throw std::runtime_error("fault while holding the lock");
}

TEST(DbState, HolderEndingByExceptionPoisonsTheLockAndUndoesItsTransaction) {
  TestApp app;
  EXPECT_FALSE(app.db().poisoned());
  EXPECT_THROW(insert_then_throw(app.db()), std::runtime_error);
  EXPECT_TRUE(app.db().poisoned());
  EXPECT_EQ(committed_organizations(app), 0);

  // Asked twice, because a refused lock() must not clear the poison for the next caller.
  for (int i = 0; i < 2; ++i) {
    auto again = app.db().lock();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "poisoned lock: another task failed inside");
  }
}

TEST(DbState, OrdinaryFailureDoesNotPoison) {
  TestApp app;
  {
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->conn().execute("INSERT INTO nowhere VALUES (1)"));
  }
  EXPECT_FALSE(app.db().poisoned());
  EXPECT_TRUE(app.db().lock());
}

TEST(DbState, LockTakenDuringUnwindingOfAnotherExceptionIsNotPoisonedByIt) {
  TestApp app;
  // The destructor runs while "unrelated" is already unwinding, so an exception is in flight both
  // when the lock is taken and when it is released. A lock that only asked at release whether one
  // is in flight would poison itself here.
  struct UsesDatabaseInDestructor {
    DbState* state;
    ~UsesDatabaseInDestructor() {
      auto db = state->lock();
      if (db) (void)db->conn().execute("SELECT 1");
    }
  };
  try {
    UsesDatabaseInDestructor user{&app.db()};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(app.db().poisoned());
}

TEST(DbState, SecondHolderWaitsForTheFirst) {
  TestApp app;
  std::atomic<bool> first_done{false};
  std::atomic<bool> second_saw_first_done{false};
  std::atomic<bool> first_has_lock{false};

  std::thread first([&] {
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    // Set with the lock already held; the main thread waits for it before starting the second
    // thread, so the order of the two holders is fixed.
    first_has_lock = true;
    auto tx = Transaction::begin(db->conn());
    ASSERT_TRUE(tx);
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(db->conn().execute(
          "INSERT INTO organizations (id, name, business_type, created_at, updated_at) "
          "VALUES (?1, 'X', 'jasa', 't', 't')",
          "org-" + std::to_string(i)));
      // Offers the second thread a turn after each of the 50 inserts, in the middle of the open
      // transaction.
      std::this_thread::yield();
    }
    ASSERT_TRUE(tx->commit());
    // Set before db is released at the end of the lambda, so whoever gets the lock next must read
    // true.
    first_done = true;
  });
  while (!first_has_lock) std::this_thread::yield();
  std::thread second([&] {
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    second_saw_first_done = first_done.load();
    // Never half of the first one's transaction.
    EXPECT_EQ(db->conn().query_int("SELECT COUNT(*) FROM organizations").value(), 50);
  });
  first.join();
  second.join();
  EXPECT_TRUE(second_saw_first_done);
}

TEST(DbState, RecoveryAfterAbnormalFailureRollsBackAndPoisons) {
  TestApp app;
  {
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->conn().execute_batch("BEGIN"));
    ASSERT_TRUE(db->conn().execute(
        "INSERT INTO organizations (id, name, business_type, created_at, updated_at) "
        "VALUES ('left-open', 'X', 'jasa', 't', 't')"));
  }
  // The holder above ended without an exception, leaving its BEGIN open, so the poison comes from
  // this call.
  app.db().recover_from_abnormal_failure();
  EXPECT_TRUE(app.db().poisoned());
  EXPECT_EQ(committed_organizations(app), 0);
}

}  // namespace
}  // namespace bukira::db
