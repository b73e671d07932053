#pragma once
// The one thread that runs the calls that need the book, one at a time, in
// the order they were handed over. The window's thread only hands a call over
// and delivers its answer, so a long export or pull never freezes the window,
// and the calls that need no book are answered meanwhile.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace bukira::command {

class BookThread {
 public:
  BookThread();
  // close()
  ~BookThread();
  BookThread(const BookThread&) = delete;
  BookThread& operator=(const BookThread&) = delete;

  // Queues `task` behind every task handed over before it. Once close() has
  // begun the task is dropped unrun and the answer is false.
  bool post(std::function<void()> task);

  // Takes no more tasks; the task under way runs to its end, commit
  // included, and those not yet begun are dropped unrun; then the thread
  // ends. Returns once it has. A second call does nothing.
  void close();
  // The same with a bound: when the task under way has not ended within
  // `limit`, `cut_short` is called (on the closing thread) until it has,
  // at short intervals, so that a task between two steps is cut short at
  // its next one.
  void close(std::chrono::milliseconds limit, const std::function<void()>& cut_short);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable ended_wake_;
  std::deque<std::function<void()>> tasks_;  // guarded by mutex_
  bool closing_ = false;                     // guarded by mutex_
  bool ended_ = false;                       // guarded by mutex_: serve() has returned
  std::thread thread_;
};

}  // namespace bukira::command
