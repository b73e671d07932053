#pragma once
// The shared state that command bodies receive, stored once at start-up.

#include <functional>
#include <memory>

#include "ai/provider.h"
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
};

}  // namespace bukira::command
