#pragma once
// JSON values of the command layer. Objects keep their members in the order
// written, so replies list fields in declared order and argument objects are
// read in the order the page sent them, and find a member by name in time
// that does not grow with their number (reply/keyed_members.h).

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "reply/keyed_members.h"
#include "reply/record.h"

namespace bukira::command {

using Json = nlohmann::basic_json<KeyedMembers>;

// Compact JSON text: no blanks; doubles in their shortest round-trip form with
// ".0" on whole values and null when not finite, a number kept as its text
// (below) as that text; quotation mark, backslash and control characters
// escaped (the others as lower-case \u00xx); the slash and non-ASCII text
// written as they are.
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

// How deeply a call's arguments may nest arrays and objects. Copying and
// comparing a value recurse once per level, so a deeper document (a page can
// send one 55,000 levels deep) would overflow the stack.
inline constexpr int kMaxArgumentDepth = 256;

// Thrown by parse_json for text nested deeper than its limit, before anything
// deeper is built; what() is the message the caller reads.
class JsonTooDeep : public std::runtime_error {
 public:
  explicit JsonTooDeep(int limit);
};

// A number is kept as the text it was written in when that text says more
// about its sen than its double can (finer_than_its_double): a digit finer
// than a sen written with more digits than a double keeps, so that the
// double's own shortest text is another value (9999999999999.995 reads as the
// double of 9999999999999.994; 5.0000000000000000001 as 5).
// Money is judged by the text as written (check_sen_amount), and such a number
// would otherwise pass for whole sen, or be refused under another figure. It
// is held as a binary value of kNumberTextSubtype, which no JSON text gives.
// Every other number is a number of the library's own.
inline constexpr std::uint8_t kNumberTextSubtype = 1;

// The value of any JSON number, a kept one read from its text; nothing for
// any other value.
std::optional<double> number_value(const Json& value);

// The text a number is kept as; empty for any other value.
std::string_view kept_number_text(const Json& value);

// Reads the JSON text of a call's arguments on the calling thread, through
// the library's event interface: the value is the library's own reading of
// the text, but for the numbers kept as their text (above). Throws JsonTooDeep when arrays and objects nest deeper than
// `max_depth` (nothing deeper is built), else what the library's own reading
// throws (a parse_error, or out_of_range for a number beyond a double).
Json parse_json(std::string_view text, int max_depth = kMaxArgumentDepth);

}  // namespace bukira::command
