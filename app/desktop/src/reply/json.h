#pragma once
// JSON values of the command layer. Objects keep their members in the order
// written, so replies list fields in declared order and argument objects are
// read in the order the page sent them.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "reply/record.h"

namespace bukira::command {

using Json = nlohmann::ordered_json;

// Compact JSON text: no blanks; doubles in their shortest round-trip form with
// ".0" on whole values and null when not finite; quotation mark, backslash and
// control characters escaped (the others as lower-case \u00xx); the slash and
// non-ASCII text written as they are.
std::string to_json_text(const Json& value);

// A double as replies write it ("2.5", "100.0", "1e+20").
std::string format_reply_double(double value);

// The pieces of to_json_text, appending to `out`: a double as above, a whole
// number, a string with its quotes and escapes, and a whole value.
void append_reply_double(std::string& out, double value);
void append_json_integer(std::string& out, int64_t value);
void append_json_string(std::string& out, std::string_view text);
void append_json_value(std::string& out, const Json& value);

// A value inside a call's arguments, read where it lies instead of copied:
// valid while the call's arguments live, that is for the body's run. A
// large pull would otherwise copy (and free again) every record's data.
struct JsonRef {
  const Json* value = nullptr;
  const Json& operator*() const { return *value; }
};

// How deeply a call's arguments may nest arrays and objects. Building and
// copying a value recurses once per level, so a deeper document (a page can
// send one 55,000 levels deep) would overflow the stack.
inline constexpr int kMaxArgumentDepth = 256;

// Thrown by parse_json for text nested deeper than its limit, before any value
// is built; what() is the message the caller reads.
class JsonTooDeep : public std::runtime_error {
 public:
  explicit JsonTooDeep(int limit);
};

// A text whose largest array spans at least this many bytes (a whole book's
// records) has that array's items read on several threads at once, in runs
// of about this many bytes, at most one run per processor.
inline constexpr std::size_t kJsonRunBytes = std::size_t{4} << 20;

// Parses the JSON text of a call's arguments; throws JsonTooDeep when arrays
// and objects nest deeper than `max_depth`, else nlohmann's parse_error. The
// value is the same however the text was read; `run_bytes` is the size above.
Json parse_json(std::string_view text, int max_depth = kMaxArgumentDepth, std::size_t run_bytes = kJsonRunBytes);

// The index of the quote closing the JSON string whose opening quote is at
// `open` (the next quote not escaped by an odd run of backslashes before
// it); npos when the string is not closed.
std::size_t json_string_end(std::string_view text, std::size_t open);

// The text between a JSON array's brackets, `items`, in runs of whole items
// with the commas between them: a run closes at the first comma between
// items once it is `run_bytes` long or more. nullopt when its brackets and
// braces do not pair up or a string is left open; nothing else is checked.
std::optional<std::vector<std::string_view>> json_item_runs(std::string_view items, std::size_t run_bytes);

// Whether the text is only JSON's white space (or empty).
bool is_json_space(std::string_view text);

}  // namespace bukira::command
