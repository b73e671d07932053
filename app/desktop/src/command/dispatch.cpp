#include "command/dispatch.h"

#include <exception>

namespace bukira::command {

bool dispatch_command(std::span<const CommandRow> table, AppState& state, CommandCall call, Reply reply) {
  for (const auto& row : table) {
    if (row.name != call.name) continue;
    try {
      row.run(state, call, reply);
    } catch (const std::exception& e) {
      // A body that ends abnormally may have left its writes half done: undo
      // the open transaction and refuse the database from now on.
      if (state.db) state.db->recover_from_abnormal_failure();
      reply.reject(e.what());
    } catch (...) {
      if (state.db) state.db->recover_from_abnormal_failure();
      reply.reject("unknown failure");
    }
    return true;
  }
  return false;
}

bool dispatch_command(AppState& state, CommandCall call, Reply reply) {
  return dispatch_command(command_table(), state, std::move(call), std::move(reply));
}

}  // namespace bukira::command
