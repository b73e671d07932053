#pragma once
// Copies the write-ahead log back into the database file on a thread of its
// own, so that no command waits for it.
//
// By default SQLite does that copy (a checkpoint) inside the commit that
// takes the log past its threshold: one posting in every twenty or so then
// reads and writes every page the last ones changed and syncs the file, a
// fifth of the cost of posting on a large book. Here a commit that adds a
// threshold's worth of pages to the log only wakes a worker, which
// checkpoints through a connection of its own. The checkpoint is the
// engine's passive one: it never waits for, nor blocks, the connection that
// writes, and a process stopped in the middle of one loses nothing (the log
// stays the record until the copy is complete).
//
// The log starts again from its beginning only when a write begins with all
// of it copied. Under writes that never pause, the worker's copy is always a
// few commits behind, so once the log is past a ceiling, a commit that finds
// the worker idle copies the rest itself, as SQLite's own checkpoint would
// have: what came after the worker's last copy, up to a threshold's worth,
// and a sync of the file. The higher the ceiling, the rarer that commit: at
// sixteen thresholds (64 MiB of log) it is one commit in some three hundred
// postings of ten lines, against one in seventy at four.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace bukira::db {

class BackgroundCheckpoints {
 public:
  // The log length, in pages, at which a checkpoint starts: SQLite's own.
  static constexpr int kThresholdPages = 1000;
  // The log length past which a commit finishes the copy itself.
  static constexpr int kCeilingPages = 16 * kThresholdPages;

  // Takes over the checkpoints of `db`, an open connection to `file` in
  // write-ahead mode, from SQLite's automatic ones. The worker starts on the
  // first commit that finds the log past the threshold.
  BackgroundCheckpoints(sqlite3* db, std::filesystem::path file);
  // Waits for a checkpoint under way, then closes the worker's connection.
  // Runs before `db` closes, which then copies what is left itself.
  ~BackgroundCheckpoints();
  BackgroundCheckpoints(const BackgroundCheckpoints&) = delete;
  BackgroundCheckpoints& operator=(const BackgroundCheckpoints&) = delete;

  // Waits until no checkpoint is asked for or under way (tests, benchmarks).
  void wait_until_idle();

 private:
  static int on_commit(void* self, sqlite3* db, const char* schema, int pages);
  void run();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int asked_at_ = 0;        // the log's length when the worker was last woken
  bool wanted_ = false;     // the worker was woken and has not started yet
  bool working_ = false;    // a checkpoint is under way
  bool stopping_ = false;
  bool no_worker_ = false;  // the worker's connection could not be opened
  std::thread worker_;
};

}  // namespace bukira::db
