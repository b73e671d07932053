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

std::optional<FileArgument> file_argument(std::span<const CommandRow> table, const CommandCall& call) {
  for (const auto& row : table) {
    if (row.name == call.name) return row.file ? row.file(call) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<FileArgument> file_argument(const CommandCall& call) {
  return file_argument(command_table(), call);
}

bool dispatch_command(AppState& state, CommandCall call, Reply reply) {
  return dispatch_command(command_table(), state, std::move(call), std::move(reply));
}

}  // namespace bukira::command
