/*
 * Turns JSON values into compact text and text back into values. Writing is one recursive walk
 * that appends to a single output string, with keys and strings sharing one escaper and doubles
 * going through their own formatter. Reading first scans the raw text for its nesting depth and
 * hands it to the parser only when the limit holds.
 */
#include "command/json.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace bukira::command {

namespace {

void write_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // Characters that need no escape are copied in runs, not one by one.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Compared as unsigned: with a signed char, a UTF-8 byte of 0x80 or above would be negative
    // and land in the control-character branch. Such bytes are copied unchanged.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0x0f];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

void write_value(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: out += "null"; break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(value.get<int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<uint64_t>()); break;
    case Json::value_t::number_float: out += format_reply_double(value.get<double>()); break;
    case Json::value_t::string: write_string(out, value.get_ref<const std::string&>()); break;
    case Json::value_t::binary: out += "null"; break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        write_value(out, element);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        write_string(out, key);
        out += ':';
        write_value(out, member);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) { write_string(out, text); }

std::string format_reply_double(double value) {
  // JSON has no form for NaN or the infinities.
  if (!std::isfinite(value)) return "null";
  char buf[64];
  // Whole values of ordinary size in plain digits with ".0"; the rest in the
  // shortest form that reads back to the same double.
  if (value == std::trunc(value) && std::fabs(value) < 1e16) {
    // Fixed notation with precision 0 prints no decimal point, so ".0" is added: 3 becomes 3.0.
    // Below 1e16 that is at most 16 digits and a sign, well inside buf.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    return std::string(buf, end) + ".0";
  }
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

std::string to_json_text(const Json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

JsonTooDeep::JsonTooDeep(int limit)
    : std::runtime_error("Argumen bersarang terlalu dalam: lebih dari " + std::to_string(limit) + " tingkat.") {}

namespace {

// True when arrays and objects nest deeper than `limit`, found without
// building anything; brackets inside strings do not count.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, [[1]] passes and [[[ stops at the third bracket.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Json parse_json(std::string_view text, int max_depth) {
  // The depth check comes first, so text nested too deeply never reaches the parser; malformed
  // text within the limit is left for the parser to report.
  if (nests_deeper_than(text, max_depth)) throw JsonTooDeep(max_depth);
  return Json::parse(text.begin(), text.end());
}

}  // namespace bukira::command
