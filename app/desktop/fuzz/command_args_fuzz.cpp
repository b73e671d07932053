// The JSON argument reader and every command's argument decoding, through
// the command table itself, over arbitrary argument texts. The reader reads
// a text exactly when the library's own reading does, to the same value,
// unless it nests deeper than the limit, which it refuses as too deep (and
// only then), but for a number whose text says more of its sen than its
// double, kept as that text; what it reads writes back to a text that reads
// the same. Each
// command reads the arguments or refuses them with its argument error text
// or a text's length; arguments it read, written back, read again to the
// same values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "command/dispatch.h"
#include "reply/json.h"

namespace {

using bukira::command::CommandCall;
using bukira::command::Json;
using bukira::command::kMaxArgumentDepth;
using bukira::command::parse_json;
using bukira::command::to_json_text;

int depth_of(const Json& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (const auto& element : value) deepest = std::max(deepest, depth_of(element));
  return deepest + 1;
}

// The deepest level of arrays and objects the library's own reading of the
// text reaches before it ends or refuses the text.
int deepest_level_read(std::string_view text) {
  int deepest = 0;
  try {
    (void)Json::parse(text, [&deepest](int depth, Json::parse_event_t event, Json&) {
      if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
        deepest = std::max(deepest, depth + 1);
      return true;
    });
  } catch (const Json::exception&) {
  }
  return deepest;
}

// Whether `read` is the library's own reading `plain` but for the numbers
// kept as their text, each of which is the library's number at its place.
bool same_but_kept_numbers(const Json& read, const Json& plain) {
  if (!bukira::command::kept_number_text(read).empty()) {
    return plain.is_number_float() && bukira::command::number_value(read) == plain.get<double>();
  }
  if (read.type() != plain.type() || read.size() != plain.size()) return false;
  if (read.is_object()) {
    for (auto it = read.begin(); it != read.end(); ++it) {
      const auto other = plain.find(it.key());
      if (other == plain.end() || !same_but_kept_numbers(it.value(), *other)) return false;
    }
    return true;
  }
  if (read.is_array()) {
    for (size_t i = 0; i < read.size(); ++i) {
      if (!same_but_kept_numbers(read[i], plain[i])) return false;
    }
    return true;
  }
  return read == plain;
}

// The text read with the depth limit `limit`, checked against the library's
// own reading; nullopt when it is refused.
std::optional<Json> read_as_promised(std::string_view text, int limit) {
  std::optional<Json> read;
  bool too_deep = false;
  try {
    read = parse_json(text, limit);
  } catch (const bukira::command::JsonTooDeep&) {
    too_deep = true;
  } catch (const Json::exception&) {
    // Not JSON, or a number beyond a double ("1e400").
  }
  std::optional<Json> plain;
  try {
    plain = Json::parse(text);
  } catch (const Json::exception&) {
  }
  if (too_deep) {
    if (deepest_level_read(text) <= limit) __builtin_trap();
    return std::nullopt;
  }
  if (!read) {
    if (plain) __builtin_trap();
    return std::nullopt;
  }
  if (depth_of(*read) > limit || !plain || !same_but_kept_numbers(*read, *plain)) __builtin_trap();
  // Where no number is kept as its text, the two write the same text.
  if (*plain == *read && to_json_text(*plain) != to_json_text(*read)) __builtin_trap();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A small limit too, which short texts reach, for the limit's edge.
  (void)read_as_promised(text, 3);
  const auto args = read_as_promised(text, kMaxArgumentDepth);
  if (!args) return 0;
  const std::string written = to_json_text(*args);
  if (to_json_text(parse_json(written)) != written) __builtin_trap();

  for (const auto& row : bukira::command::command_table()) {
    const std::string name(row.name);
    const auto read = row.read_arguments(CommandCall{name, *args});
    if (!read) {
      const std::string& message = read.error().message;
      const bool argument_error =
          message.starts_with("invalid args `") && message.find("` for command `" + name + "`: ") != std::string::npos;
      const bool overlong =
          message.starts_with("Teks ") && message.find(" terlalu panjang (paling banyak ") != std::string::npos;
      if (!argument_error && !overlong) __builtin_trap();
      continue;
    }
    const auto again = row.read_arguments(CommandCall{name, *read});
    if (!again || to_json_text(*again) != to_json_text(*read)) __builtin_trap();
  }
  return 0;
}
