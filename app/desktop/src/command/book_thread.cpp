/*
 * Runs queued tasks one at a time on a single worker thread and shuts that thread down in order.
 * post() puts a task at the back of a queue guarded by mutex_, and serve() takes it from the front
 * and runs it with the lock released, so posting stays possible during a long task. close() sets
 * closing_ and empties the queue under the same lock, then waits for the worker. The two condition
 * variables point opposite ways: wake_ tells the worker about work or closing, ended_wake_ tells
 * the closing thread that serve() is leaving its loop.
 */
#include "command/book_thread.h"

#include <utility>

namespace bukira::command {

// The new thread may enter serve() before this constructor returns, so everything serve() touches
// must already be built. Members are initialised in declaration order, which is why thread_ has to
// stay the last one in the class.
BookThread::BookThread() : thread_([this] { serve(); }) {}

BookThread::~BookThread() { close(); }

// The closing_ test and the push happen under one lock, so a task is either queued before close()
// swaps the queue out or refused; none can slip in afterwards and be left behind. The lock is
// released before the notify so that the woken worker doesn't at once block on mutex_.
bool BookThread::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (closing_) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

// With an empty `cut_short` the timed wait is skipped altogether, so the limit given here is not
// used and the call goes straight to the join, however long the running task takes.
void BookThread::close() { close(std::chrono::milliseconds::max(), {}); }

void BookThread::close(std::chrono::milliseconds limit, const std::function<void()>& cut_short) {
  constexpr auto kCutInterval = std::chrono::milliseconds(100);
  // Holds the tasks not yet begun until this function returns, so that their captures are
  // destroyed without mutex_ held; a destructor that called back into post() would otherwise
  // deadlock.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    closing_ = true;
    dropped.swap(tasks_);
  }
  wake_.notify_one();
  // After the first join the thread is no longer joinable, which makes a repeated close() return
  // here. A task that calls close() on the worker itself also returns, since a thread can't join
  // itself; closing_ is already set, so serve() leaves its loop once that task ends.
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  if (cut_short) {
    std::unique_lock<std::mutex> guard(mutex_);
    const auto ended = [this] { return ended_; };
    // The predicate is tested before waiting, so a worker that has already ended gets no
    // `cut_short` call. The first wait lasts `limit`, later ones kCutInterval: with a limit of
    // 2000 ms and a task ending at 2250 ms, `cut_short` runs at about 2000, 2100 and 2200 ms, and
    // the next wait ends early through ended_wake_.
    for (auto wait = limit; !ended_wake_.wait_for(guard, wait, ended); wait = kCutInterval) {
      // serve() needs mutex_ to set ended_, and `cut_short` is the caller's code, which may take
      // its time or call post(); it therefore runs unlocked. The lock is taken again because
      // wait_for expects to be entered with it held.
      guard.unlock();
      cut_short();
      guard.lock();
    }
  }
  // Needed even when ended_ was seen: serve() sets that flag shortly before it returns, and a
  // std::thread destroyed while still joinable terminates the process.
  thread_.join();
  // The dropped tasks' captures (their calls' arguments and reply channels)
  // go here, after the thread has ended.
}

void BookThread::serve() {
  for (;;) {
    // Declared inside the loop but outside the locked block, so each task and its captures are
    // destroyed on this thread, unlocked, before the next wait begins.
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> guard(mutex_);
      // The predicate covers spurious wake-ups as well as a notify sent while a task was running
      // and nobody was waiting.
      wake_.wait(guard, [this] { return closing_ || !tasks_.empty(); });
      // Tested before the queue is read: close() has emptied tasks_ by the time closing_ is
      // visible, so calling front() here would be undefined.
      if (closing_) {
        ended_ = true;
        ended_wake_.notify_all();
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // An exception that leaves a thread's function calls std::terminate, so one failing task would
    // take the whole application down.
    try {
      task();
    } catch (...) {
      // A task answers its own call; nothing may end the thread.
    }
  }
}

}  // namespace bukira::command
