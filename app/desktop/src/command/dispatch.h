#pragma once
// The command layer: matches a call's name against the command table, reads
// its arguments key by key, runs the body with the shared state it needs and
// answers the call exactly once.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "command/app_state.h"
#include "command/call.h"
#include "command/text_limits.h"
#include "core/result.h"
#include "reply/decode.h"
#include "reply/encode.h"
#include "reply/list_reply.h"

namespace bukira::command {

// What a command does with the file one of its arguments names.
enum class FileUse { read, write };

struct FileArgument {
  FileUse use = FileUse::read;
  std::string path;
};

struct CommandRow {
  std::string_view name;
  // Runs the call and replies (now, or later from a task for the asynchronous command).
  void (*run)(AppState& state, const CommandCall& call, const Reply& reply);
  // Reads the call's arguments exactly as `run` does, without running the
  // body: the decoded values written back as an arguments object (key by key,
  // in the command's order), or the refusal `run` would reply.
  Result<Json> (*read_arguments)(const CommandCall& call);
  // The file a call names, decoded exactly as the body's argument is; null for
  // a command that takes no path.
  std::optional<FileArgument> (*file)(const CommandCall& call) = nullptr;
  // Whether the body takes the book (DbState): such a call runs on the book's
  // thread when the application has one.
  bool needs_book = false;
};

// A call as the window receives it: the arguments are still the page's JSON
// text, read where the command runs (a whole-book pull's on the book's thread).
struct CallText {
  std::string name;
  std::string args;
};

// Decides whether a call's body may run, once its arguments are read: nothing,
// or the refusal the call gets instead (the window's check of a file's path).
// What it throws refuses the call with the exception's text.
using Admission = std::function<std::optional<std::string>(const CommandCall& call)>;

// The refusal of arguments that are not JSON text.
inline constexpr std::string_view kArgumentsNotJson = "invalid command message: expected the arguments as JSON text";

// The arguments of a call read from the page's JSON text, or the refusal the
// call gets: kArgumentsNotJson, or JsonTooDeep's text for arguments nested
// deeper than kMaxArgumentDepth.
Result<Json> read_arguments_text(std::string_view text);

// The fixed table of every command the back-end answers.
std::span<const CommandRow> command_table();

// The file a call asks its command to read or write. Nothing when the command
// takes no path, and when the path's argument does not decode: the command
// then fails on that argument before its body runs.
std::optional<FileArgument> file_argument(const CommandCall& call);
std::optional<FileArgument> file_argument(std::span<const CommandRow> table, const CommandCall& call);

// Dispatches one call. A command that needs the book runs on the state's book
// thread, after every call handed to it before, when the state has one; any
// other command, and every command of a state without that thread, runs at
// once on the calling thread. Returns false, without replying, when the name
// matches no command; the bridge then answers with command_not_found().
bool dispatch_command(AppState& state, CommandCall call, Reply reply);
// The same for a call whose arguments are JSON text: they are read, and
// `admit` asked, where the command runs. Arguments that are not JSON text are
// refused with kArgumentsNotJson, nested too deeply with JsonTooDeep's text.
bool dispatch_command(AppState& state, CallText call, Reply reply, Admission admit = {});
// The same against another table (tests).
bool dispatch_command(std::span<const CommandRow> table, AppState& state, CommandCall call, Reply reply);
bool dispatch_command(std::span<const CommandRow> table, AppState& state, CallText call, Reply reply,
                      Admission admit = {});

// Reads one argument of a call: the decoded value, or the argument error text.
template <class T>
Result<T> read_command_arg(const CommandCall& call, std::string_view command, std::string_view key) {
  if (call.bytes_payload) return Error{argument_error(key, command, bytes_payload(command, key))};
  const Json* member = nullptr;
  if (call.args.is_object()) {
    if (auto it = call.args.find(std::string(key)); it != call.args.end()) member = &*it;
  }
  if (!member) {
    if constexpr (is_optional_v<T>) {
      return T{};
    } else {
      return Error{argument_error(key, command, missing_key(command, key))};
    }
  }
  auto value = decode<T>(*member);
  if (!value) return Error{argument_error(key, command, std::move(value).error().message)};
  return value;
}

// Answers the call with a body's outcome: the JSON text of the value, or the error text.
template <class T>
void encode_reply(Result<T> outcome, const Reply& reply) {
  if (outcome) {
    // A reply already in JSON form is written as it is, without a copy.
    if constexpr (std::is_same_v<T, Json>) {
      reply.resolve(to_json_text(outcome.value()));
    } else if constexpr (std::is_same_v<T, JsonText>) {
      JsonText written = std::move(outcome).value();
      reply.resolve(std::move(written.text), std::move(written.item_ends));
    } else if constexpr (detail::is_vector_v<T>) {
      RecordsText items(0);
      for (const auto& item : outcome.value()) items.add(item);
      JsonText written = std::move(items).finish();
      reply.resolve(std::move(written.text), std::move(written.item_ends));
    } else {
      reply.resolve(to_reply_text(outcome.value()));
    }
  } else {
    reply.reject(std::move(outcome).error().message);
  }
}

namespace detail {

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using result = R;
  using params = std::tuple<A...>;
};

template <class P>
inline constexpr bool is_shared_state_v =
    std::is_same_v<std::decay_t<P>, db::DbState> || std::is_same_v<std::decay_t<P>, ai::AiState> ||
    std::is_same_v<std::decay_t<P>, CloudService>;

template <class Tuple>
struct SharedStateCount;
template <>
struct SharedStateCount<std::tuple<>> : std::integral_constant<size_t, 0> {};
template <class P, class... Rest>
struct SharedStateCount<std::tuple<P, Rest...>>
    : std::integral_constant<size_t, is_shared_state_v<P> ? 1 + SharedStateCount<std::tuple<Rest...>>::value : 0> {};

template <class P>
decltype(auto) shared_state(AppState& state) {
  if constexpr (std::is_same_v<std::decay_t<P>, db::DbState>) {
    return (*state.db);
  } else if constexpr (std::is_same_v<std::decay_t<P>, CloudService>) {
    return std::as_const(state.cloud);
  } else {
    return (*state.ai);
  }
}

template <auto Body, FixedString Name, FixedString... Keys>
struct Invoker {
  using Sig = Signature<decltype(Body)>;
  using Params = typename Sig::params;
  static constexpr size_t kStates = SharedStateCount<Params>::value;
  static constexpr size_t kArgs = std::tuple_size_v<Params> - kStates;
  static constexpr bool kNeedsBook = []<size_t... S>(std::index_sequence<S...>) {
    return (std::is_same_v<std::decay_t<std::tuple_element_t<S, Params>>, db::DbState> || ...);
  }(std::make_index_sequence<kStates>{});
  static_assert(kArgs == sizeof...(Keys), "one key per decoded argument");
  static constexpr std::array<std::string_view, sizeof...(Keys)> kKeys{Keys.view()...};

  template <size_t I>
  using Arg = std::decay_t<std::tuple_element_t<kStates + I, Params>>;

  // Reads every key in order (stopping at the first failure) and runs the body.
  static void run(AppState& state, const CommandCall& call, const Reply& reply) {
    run_with(state, call, reply, std::make_index_sequence<kStates>{}, std::make_index_sequence<kArgs>{});
  }

  // The asynchronous form: the whole call moves into a task, which reads the
  // arguments and replies when the body ends.
  static void spawn(AppState& state, const CommandCall& call, const Reply& reply) {
    state.spawn([&state, call, reply] {
      try {
        run(state, call, reply);
      } catch (const std::exception& e) {
        reply.reject(e.what());
      } catch (...) {
        reply.reject("unknown failure");
      }
    });
  }

  static Result<Json> read_arguments(const CommandCall& call) {
    return arguments_object(call, std::make_index_sequence<kArgs>{});
  }

  // The path under the last key: a text argument, or the `file_path` of the
  // record given there.
  template <FileUse Use>
  static std::optional<FileArgument> file_argument(const CommandCall& call) {
    static_assert(kArgs > 0, "the file is named by the last argument");
    using T = Arg<kArgs - 1>;
    auto value = read_command_arg<T>(call, Name.view(), kKeys[kArgs - 1]);
    if (!value) return std::nullopt;
    if constexpr (std::is_same_v<T, std::string>) {
      return FileArgument{Use, std::move(value).value()};
    } else {
      return FileArgument{Use, std::move(value).value().file_path};
    }
  }

  // Every key in order, stopping at the first failure, then every text
  // against its limit.
  template <size_t... I>
  static Result<std::tuple<Arg<I>...>> read_args(const CommandCall& call, std::index_sequence<I...>) {
    std::tuple<Arg<I>...> values;
    std::optional<Error> failure;
    [[maybe_unused]] auto read = [&](auto index_constant) {
      constexpr size_t index = decltype(index_constant)::value;
      if (failure) return;
      auto value = read_command_arg<Arg<index>>(call, Name.view(), kKeys[index]);
      if (!value) {
        failure = std::move(value).error();
        return;
      }
      std::get<index>(values) = std::move(value).value();
    };
    (read(std::integral_constant<size_t, I>{}), ...);
    // Every text is measured before the body does any work.
    [[maybe_unused]] auto measure = [&](auto index_constant) {
      constexpr size_t index = decltype(index_constant)::value;
      if (!failure) failure = overlong_text(kKeys[index], std::get<index>(values));
    };
    (measure(std::integral_constant<size_t, I>{}), ...);
    if (failure) return std::move(*failure);
    return values;
  }

  template <size_t... I>
  static Result<Json> arguments_object(const CommandCall& call, std::index_sequence<I...> keys) {
    BUKIRA_TRY_ASSIGN([[maybe_unused]] auto values, read_args(call, keys));
    Json out = Json::object();
    ((out[std::string(kKeys[I])] = encode(std::get<I>(values))), ...);
    return out;
  }

  template <size_t... S, size_t... I>
  static void run_with(AppState& state, const CommandCall& call, const Reply& reply, std::index_sequence<S...>,
                       std::index_sequence<I...> keys) {
    auto values = read_args(call, keys);
    if (!values) {
      reply.reject(std::move(values).error().message);
      return;
    }
    encode_reply(Body(shared_state<std::tuple_element_t<S, Params>>(state)..., std::move(std::get<I>(*values))...),
                 reply);
  }
};

}  // namespace detail

// A row for a synchronous command:
//   command<&list_accounts, "list_accounts", "organizationId">()
// The body's leading DbState& / const AiState& / const CloudService& parameters come from the shared
// state; the others are read from the keys, in order.
template <auto Body, FixedString Name, FixedString... Keys>
constexpr CommandRow command() {
  using Invoker = detail::Invoker<Body, Name, Keys...>;
  return CommandRow{Name.view(), &Invoker::run, &Invoker::read_arguments, nullptr, Invoker::kNeedsBook};
}

// Rows for the commands that read or write the file named by their last
// argument, a text or a record with a `file_path`:
//   reads_file<&read_file_text, "read_file_text", "path">()
template <auto Body, FixedString Name, FixedString... Keys>
constexpr CommandRow reads_file() {
  using Invoker = detail::Invoker<Body, Name, Keys...>;
  return CommandRow{Name.view(), &Invoker::run, &Invoker::read_arguments,
                    &Invoker::template file_argument<FileUse::read>, Invoker::kNeedsBook};
}
template <auto Body, FixedString Name, FixedString... Keys>
constexpr CommandRow writes_file() {
  using Invoker = detail::Invoker<Body, Name, Keys...>;
  return CommandRow{Name.view(), &Invoker::run, &Invoker::read_arguments,
                    &Invoker::template file_argument<FileUse::write>, Invoker::kNeedsBook};
}

// A row for the asynchronous command: the call is answered from a task.
template <auto Body, FixedString Name, FixedString... Keys>
constexpr CommandRow async_command() {
  using Invoker = detail::Invoker<Body, Name, Keys...>;
  static_assert(!Invoker::kNeedsBook, "the asynchronous command's task never touches the book");
  return CommandRow{Name.view(), &Invoker::spawn, &Invoker::read_arguments};
}

}  // namespace bukira::command
