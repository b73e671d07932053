// The JSON argument reader and every command's argument decoding, through
// the command table itself, over arbitrary argument texts. A text is read or
// refused; what is read nests no deeper than the limit and writes back to a
// text that reads the same, and the same when its largest array is read in
// runs. A text refused whole is refused when read in runs too. Each command reads the arguments or refuses them
// with its argument error text or a text's length; arguments it read, written
// back, read again to the same values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json args;
  try {
    args = parse_json(text);
  } catch (const bukira::command::JsonTooDeep&) {
    return 0;
  } catch (const Json::exception&) {
    // Not JSON, or a number beyond a double ("1e400"): refused, as the bridge refuses it.
    try {
      parse_json(text, kMaxArgumentDepth, 1);
    } catch (const Json::exception&) {
      return 0;
    }
    __builtin_trap();
  }
  if (depth_of(args) > kMaxArgumentDepth) __builtin_trap();
  // Read with its largest array cut into the smallest runs, the text gives the same value.
  try {
    if (parse_json(text, kMaxArgumentDepth, 1) != args) __builtin_trap();
  } catch (const Json::exception&) {
    __builtin_trap();
  }
  const std::string written = to_json_text(args);
  if (to_json_text(parse_json(written)) != written) __builtin_trap();

  for (const auto& row : bukira::command::command_table()) {
    const std::string name(row.name);
    const auto read = row.read_arguments(CommandCall{name, args});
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
