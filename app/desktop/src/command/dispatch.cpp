#include "command/dispatch.h"

#include <exception>
#include <utility>

namespace bukira::command {

namespace {

const CommandRow* find_row(std::span<const CommandRow> table, std::string_view name) {
  for (const auto& row : table) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Runs a matched call to its end and answers it exactly once.
void run_row(const CommandRow& row, AppState& state, const CommandCall& call, const Reply& reply) {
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
}

// Runs `task` on the book's thread, behind the calls handed to it before,
// when the row needs the book and the state has that thread; here otherwise.
// The call's arguments go with the task and are freed where it ran, after
// the answer.
template <class Task>
void run_where_it_belongs(const CommandRow& row, AppState& state, Task task) {
  if (row.needs_book && state.book_thread) {
    // Refused only once the application is closing: nobody waits for the answer.
    state.book_thread->post(std::move(task));
    return;
  }
  task();
}

}  // namespace

Result<Json> read_arguments_text(std::string_view text) {
  try {
    return parse_json(text);
  } catch (const JsonTooDeep& e) {
    return Error{e.what()};
  } catch (const std::exception&) {
    return Error{std::string(kArgumentsNotJson)};
  }
}

bool dispatch_command(std::span<const CommandRow> table, AppState& state, CommandCall call, Reply reply) {
  const CommandRow* row = find_row(table, call.name);
  if (!row) return false;
  run_where_it_belongs(*row, state, [row, &state, call = std::move(call), reply = std::move(reply)] {
    run_row(*row, state, call, reply);
  });
  return true;
}

bool dispatch_command(std::span<const CommandRow> table, AppState& state, CallText call, Reply reply,
                      Admission admit) {
  const CommandRow* row = find_row(table, call.name);
  if (!row) return false;
  run_where_it_belongs(*row, state,
                       [row, &state, call = std::move(call), reply = std::move(reply),
                        admit = std::move(admit)]() mutable {
                         auto args = read_arguments_text(call.args);
                         // The text is not needed past here; a pull's is a hundred megabytes.
                         std::string().swap(call.args);
                         if (!args) {
                           reply.reject(std::move(args).error().message);
                           return;
                         }
                         const CommandCall decoded{std::move(call.name), std::move(args).value(), false};
                         if (admit) {
                           std::optional<std::string> refusal;
                           try {
                             refusal = admit(decoded);
                           } catch (const std::exception& e) {
                             refusal = e.what();
                           }
                           if (refusal) {
                             reply.reject(std::move(*refusal));
                             return;
                           }
                         }
                         run_row(*row, state, decoded, reply);
                       });
  return true;
}

std::optional<FileArgument> file_argument(std::span<const CommandRow> table, const CommandCall& call) {
  const CommandRow* row = find_row(table, call.name);
  return row && row->file ? row->file(call) : std::nullopt;
}

std::optional<FileArgument> file_argument(const CommandCall& call) {
  return file_argument(command_table(), call);
}

bool dispatch_command(AppState& state, CommandCall call, Reply reply) {
  return dispatch_command(command_table(), state, std::move(call), std::move(reply));
}

bool dispatch_command(AppState& state, CallText call, Reply reply, Admission admit) {
  return dispatch_command(command_table(), state, std::move(call), std::move(reply), std::move(admit));
}

}  // namespace bukira::command
