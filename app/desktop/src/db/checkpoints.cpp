#include "db/checkpoints.h"

#include <sqlite3.h>

#include <utility>

namespace bukira::db {

BackgroundCheckpoints::BackgroundCheckpoints(sqlite3* db, std::filesystem::path file) : file_(std::move(file)) {
  sqlite3_wal_hook(db, &BackgroundCheckpoints::on_commit, this);
}

BackgroundCheckpoints::~BackgroundCheckpoints() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

int BackgroundCheckpoints::on_commit(void* self, sqlite3* db, const char* schema, int pages) {
  auto& me = *static_cast<BackgroundCheckpoints*>(self);
  std::unique_lock<std::mutex> guard(me.mutex_);
  bool here = false;  // copy the log in this commit, as SQLite would have
  if (me.no_worker_) {
    here = pages >= kThresholdPages;
  } else {
    if (pages < me.asked_at_) me.asked_at_ = 0;  // the log has started again
    if (pages - me.asked_at_ >= kThresholdPages) {
      me.asked_at_ = pages;
      me.wanted_ = true;
      if (!me.worker_.joinable()) me.worker_ = std::thread([&me] { me.run(); });
      guard.unlock();
      me.changed_.notify_all();
      return SQLITE_OK;
    }
    // Past the ceiling with the worker idle, what is left is what came after
    // its last copy: about a threshold's worth.
    here = pages >= kCeilingPages && me.asked_at_ > 0 && !me.wanted_ && !me.working_;
  }
  guard.unlock();
  if (here) sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

void BackgroundCheckpoints::run() {
  sqlite3* own = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  // A connection finds the file in write-ahead mode on its first read; until
  // then a checkpoint through it does nothing.
  if (sqlite3_open_v2(file_.c_str(), &own, flags, nullptr) != SQLITE_OK ||
      sqlite3_exec(own, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(own);
    std::lock_guard<std::mutex> guard(mutex_);
    no_worker_ = true;
    wanted_ = false;
    changed_.notify_all();
    return;
  }
  std::unique_lock<std::mutex> guard(mutex_);
  while (true) {
    changed_.wait(guard, [this] { return wanted_ || stopping_; });
    if (stopping_) break;
    wanted_ = false;
    working_ = true;
    guard.unlock();
    // A checkpoint that cannot finish (a reader still on older pages) copies
    // what it can; the next commit past the threshold asks again.
    sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    guard.lock();
    working_ = false;
    changed_.notify_all();
  }
  guard.unlock();
  sqlite3_close_v2(own);
}

void BackgroundCheckpoints::wait_until_idle() {
  std::unique_lock<std::mutex> guard(mutex_);
  changed_.wait(guard, [this] { return stopping_ || no_worker_ || (!wanted_ && !working_); });
}

}  // namespace bukira::db
