#pragma once
// The texts of argument errors, in the words the page has always received.

#include <string>
#include <string_view>

#include "reply/json.h"

namespace bukira::command {

// Describes a JSON value found where another was expected: "null",
// "boolean `true`", "integer `5`", "floating point `2.5`", "string \"2025\"",
// "sequence" or "map".
std::string describe_value(const Json& value);

// "floating point" form of a double: plain digits, ".0" on whole values.
std::string describe_double(double value);

std::string invalid_type(const Json& found, std::string_view expected);
std::string invalid_value(const Json& found, std::string_view expected);
std::string missing_field(std::string_view field);
std::string invalid_length(size_t given, std::string_view expected);
std::string missing_key(std::string_view command, std::string_view key);
std::string bytes_payload(std::string_view command, std::string_view key);
std::string argument_error(std::string_view key, std::string_view command, std::string_view reason);
std::string command_not_found(std::string_view command);

}  // namespace bukira::command
