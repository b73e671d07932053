#include "db/db_state.h"

namespace bukira::db {

Db::Db(DbState& state, std::unique_lock<std::mutex> lock)
    : state_(&state), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}

Db::~Db() {
  // Leaving by an exception means the body did not finish: whatever it wrote
  // may be half done, so the lock stays poisoned from now on.
  if (state_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) {
    state_->conn_.rollback_if_open();
    state_->poisoned_ = true;
  }
  if (state_ && lock_.owns_lock()) {
    state_->changed_rows_.store(state_->conn_.total_changes(), std::memory_order_release);
  }
}

Connection& Db::conn() { return state_->conn_; }

const Clock& Db::clock() const { return state_->clock_; }

DbState::DbState(Connection conn, Clock clock)
    : conn_(std::move(conn)), clock_(std::move(clock)), book_folder_(conn_.file().parent_path()) {}

Result<Db> DbState::lock() {
  std::unique_lock<std::mutex> guard(mutex_);
  if (closed_) return Error{kBookClosed};
  if (poisoned_) return Error{kPoisonedLock};
  return Db(*this, std::move(guard));
}

Result<void> DbState::close() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (closed_) return {};
  closed_ = true;
  // The copy into the file is made outside any transaction.
  conn_.rollback_if_open();
  return conn_.close();
}

void DbState::interrupt() noexcept { conn_.interrupt(); }

bool DbState::poisoned() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return poisoned_;
}

void DbState::recover_from_abnormal_failure() noexcept {
  std::lock_guard<std::mutex> guard(mutex_);
  conn_.rollback_if_open();
  poisoned_ = true;
}

}  // namespace bukira::db
