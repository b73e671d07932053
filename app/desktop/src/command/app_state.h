#pragma once
// The shared state that command bodies receive, stored once at start-up.

#include <functional>
#include <memory>

#include "ai/provider.h"
#include "command/book_thread.h"
#include "core/cloud_config.h"
#include "db/db_state.h"

namespace bukira::command {

struct AppState {
  std::unique_ptr<db::DbState> db;
  std::unique_ptr<ai::AiState> ai;
  CloudService cloud;
  // Runs a task off the calling thread (the asynchronous command). The default
  // starts a detached thread.
  std::function<void(std::function<void()>)> spawn;
  // Where the calls that need the book run, one after another, when the
  // application has opened it; without it they run on the caller's thread.
  // Declared last, so that it ends, its call under way finished, before the
  // connection closes.
  std::unique_ptr<BookThread> book_thread;
};

}  // namespace bukira::command
