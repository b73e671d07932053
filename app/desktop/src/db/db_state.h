#pragma once
// The one open database connection of the process, behind one lock.
//
// Every command body that touches the database locks DbState for its whole run.
// A holder that ends by an exception poisons the lock for the rest of the
// process: every later lock attempt fails with
// "poisoned lock: another task failed inside".

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>

#include "core/clock.h"
#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

class DbState;

// Exclusive access to the connection while held.
class [[nodiscard]] Db {
 public:
  Db(Db&& other) noexcept
      : state_(other.state_), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {
    other.state_ = nullptr;
  }
  Db& operator=(Db&&) = delete;
  ~Db();

  Connection& conn();
  const Clock& clock() const;
  std::string timestamp() const { return clock().timestamp(); }
  std::string today() const { return clock().today(); }
  std::string this_month() const { return clock().this_month(); }

 private:
  friend class DbState;
  Db(DbState& state, std::unique_lock<std::mutex> lock);

  DbState* state_;
  std::unique_lock<std::mutex> lock_;
  int exceptions_;  // uncaught exceptions when the lock was taken
};

class DbState {
 public:
  explicit DbState(Connection conn, Clock clock = Clock());
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;

  // Takes the lock (waiting for a holder to release it), or fails when
  // poisoned or closed.
  Result<Db> lock();

  // The end of the book, as the application ends: waits for the lock's
  // holder to release it, then closes the connection (Connection::close:
  // the log copied into the file, and removed with its index when no other
  // process has the book open). Every later lock() fails with kBookClosed;
  // a second call does nothing.
  Result<void> close();
  // Cuts short the statement the lock's holder is running (it fails, its
  // transaction is rolled back), from another thread, without the lock.
  // Not once close() has begun.
  void interrupt() noexcept;

  bool poisoned() const;

  // The rows the book's holders have changed (Connection::total_changes) as
  // the last of them let the lock go; read without the lock, so that the
  // window can note it while a call runs.
  int64_t changed_rows() const { return changed_rows_.load(std::memory_order_acquire); }

  // The folder of the book (the database with its -wal and -shm files);
  // empty for a database in memory. Fixed when the state is made, so it is
  // read without the lock, by the commands that never take it.
  const std::filesystem::path& book_folder() const { return book_folder_; }
  // Called by the dispatcher when a command body failed abnormally: rolls back
  // whatever transaction the body left open and poisons the lock.
  void recover_from_abnormal_failure() noexcept;

 private:
  friend class Db;
  Connection conn_;
  Clock clock_;
  std::filesystem::path book_folder_;
  mutable std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  bool closed_ = false;    // guarded by mutex_
  std::atomic<int64_t> changed_rows_{0};
};

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";
inline constexpr const char* kBookClosed = "the book is closed: the application is ending";

}  // namespace bukira::db
