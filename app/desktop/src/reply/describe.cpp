/*
 * Builds the texts of argument errors. describe_value renders the JSON value that was found, with
 * describe_double for its fractions, and invalid_type and invalid_value set that text beside what
 * was expected. The other functions join their arguments into fixed phrases, unescaped. Nothing
 * here keeps state.
 */
#include "reply/describe.h"

#include <charconv>
#include <cmath>

namespace bukira::command {

std::string describe_double(double value) {
  if (std::isnan(value)) return "NaN";
  // Handled before the ".0" step below, which would otherwise give "inf.0".
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation never shortens with an exponent: the largest double takes 309 digits, the
  // tiniest over 320 characters.
  char buf[512];
  // With no precision given, this writes the fewest digits that read back to the same double: 2.5
  // as "2.5", 5.0 as "5".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buf, end) : std::to_string(value);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    // Read as unsigned, since a value above INT64_MAX would turn negative through int64_t.
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + describe_double(value.get<double>()) + "`";
    case Json::value_t::string: {
      std::string out = "string \"";
      // Only these five characters are escaped; other control characters and UTF-8 bytes pass
      // unchanged.
      for (char c : value.get_ref<const std::string&>()) {
        switch (c) {
          case '"': out += "\\\""; break;
          case '\\': out += "\\\\"; break;
          case '\t': out += "\\t"; break;
          case '\r': out += "\\r"; break;
          case '\n': out += "\\n"; break;
          default: out += c;
        }
      }
      return out + "\"";
    }
    // A number kept as its text is shown through its double, so 5.0000000000000000001 reads `5.0`;
    // other binary values read "null".
    case Json::value_t::binary:
      if (auto number = number_value(value)) return "floating point `" + describe_double(*number) + "`";
      return "null";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "null";
  }
}

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe_value(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& found, std::string_view expected) {
  return "invalid value: " + describe_value(found) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view field) { return "missing field `" + std::string(field) + "`"; }

std::string invalid_length(size_t given, std::string_view expected) {
  return "invalid length " + std::to_string(given) + ", expected " + std::string(expected);
}

std::string missing_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

// Takes the key before the command, the reverse of missing_key and bytes_payload; swapped
// arguments would still compile.
std::string argument_error(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

std::string command_not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace bukira::command
