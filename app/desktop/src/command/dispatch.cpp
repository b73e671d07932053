#include "command/dispatch.h"

#include <exception>
#include <memory>

namespace bukira::command {

namespace {

// Arguments of at least this many values (a whole-book pull carries
// millions) are freed off the caller's thread: taking apart a large parsed
// document costs a third of a second that the window's thread would
// otherwise spend after the reply.
constexpr size_t kValuesFreedAside = 10000;

// Whether `value`, its members and elements all the way down, count at least
// `left` values; the count stops there.
bool holds_at_least(const Json& value, size_t& left) {
  if (--left == 0) return true;
  if (value.is_structured()) {
    for (const auto& member : value) {
      if (holds_at_least(member, left)) return true;
    }
  }
  return false;
}

// Frees a call's arguments once its body is done with them: large ones on a
// task of their own, when the state can run one.
void release_arguments(AppState& state, Json args) noexcept {
  size_t left = kValuesFreedAside;
  if (!state.spawn || !holds_at_least(args, left)) return;
  try {
    state.spawn([held = std::make_shared<Json>(std::move(args))]() mutable { held.reset(); });
  } catch (...) {
    // No task could start: the arguments are freed here instead.
  }
}

}  // namespace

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
    release_arguments(state, std::move(call.args));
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
