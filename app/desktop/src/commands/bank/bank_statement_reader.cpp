#include "commands/bank/bank_statement_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/date.h"
#include "core/utf8.h"
#include "core/values.h"

namespace bukira::bank_statement {

namespace {

// Length of the Unicode white space character that `text` starts with, 0 when none.
size_t space_at_start(std::string_view text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
  if (text.size() >= 2 && b0 == 0xC2) {
    const auto b1 = static_cast<unsigned char>(text[1]);
    if (b1 == 0x85 || b1 == 0xA0) return 2;  // U+0085, U+00A0
  }
  if (text.size() >= 3) {
    const auto b1 = static_cast<unsigned char>(text[1]);
    const auto b2 = static_cast<unsigned char>(text[2]);
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
    if (b0 == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) && b2 >= 0x80) {
      return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    }
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
  }
  return 0;
}

size_t space_at_end(std::string_view text) {
  for (size_t len = 1; len <= 3 && len <= text.size(); ++len) {
    const auto tail = text.substr(text.size() - len);
    if (space_at_start(tail) == len) return len;
  }
  return 0;
}

// The field cleaned: trimmed, stripped of surrounding double quotes, trimmed again.
std::string_view clean_field(std::string_view field) {
  field = trim_space(field);
  while (!field.empty() && field.front() == '"') field.remove_prefix(1);
  while (!field.empty() && field.back() == '"') field.remove_suffix(1);
  return trim_space(field);
}

std::vector<std::string_view> split_fields(std::string_view line, char delimiter) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t end = line.find(delimiter, start);
    if (end == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

// A standard decimal number: optional sign, digits with an optional fraction
// (at least one digit in all), optional exponent. Nothing for anything else.
std::optional<double> read_decimal(std::string_view text) {
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t number_start = i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto body = text.substr(number_start);
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  // Beyond the range of a double (either way) the text gives no amount.
  if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return negative ? -value : value;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::string_view trim_space(std::string_view text) {
  while (size_t n = space_at_start(text)) text.remove_prefix(n);
  while (size_t n = space_at_end(text)) text.remove_suffix(n);
  return text;
}

std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    std::string_view line;
    if (end == std::string_view::npos) {
      line = bytes.substr(start);
      start = bytes.size();
    } else {
      line = bytes.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      start = end + 1;
    }
    if (is_valid_utf8(line)) lines.push_back(line);
  }
  return lines;
}

char choose_delimiter(const std::vector<std::string_view>& lines) {
  size_t commas = 0, semicolons = 0, tabs = 0, sampled = 0;
  for (const auto line : lines) {
    if (sampled == 5) break;
    if (trim_space(line).empty()) continue;
    ++sampled;
    for (const char c : line) {
      commas += c == ',';
      semicolons += c == ';';
      tabs += c == '\t';
    }
  }
  if (semicolons > commas && semicolons > tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

bool is_header(std::string_view trimmed_line) {
  // Lower-cased as Unicode does it; of the characters outside ASCII only the
  // Kelvin sign (U+212A) lower-cases to a letter of the keywords.
  std::string lower;
  lower.reserve(trimmed_line.size());
  for (size_t i = 0; i < trimmed_line.size(); ++i) {
    const char c = trimmed_line[i];
    if (c >= 'A' && c <= 'Z') {
      lower.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (trimmed_line.substr(i, 3) == "\xE2\x84\xAA") {
      lower.push_back('k');
      i += 2;
    } else {
      lower.push_back(c);
    }
  }
  static constexpr std::array<std::string_view, 9> kKeywords{
      "tanggal", "date", "tgl", "keterangan", "description", "mutasi", "saldo", "no.", "nomor"};
  for (const auto keyword : kKeywords) {
    if (contains(lower, keyword)) return true;
  }
  return false;
}

std::optional<StatementRow> read_line(std::string_view trimmed_line, char delimiter) {
  const auto fields = split_fields(trimmed_line, delimiter);
  const size_t n = fields.size();
  if (n < 3) return std::nullopt;
  auto date = parse_statement_date(clean_field(fields[0]));
  const auto description = clean_field(fields[1]);
  if (n >= 4) {
    const size_t out_index = n <= 5 ? 2 : n == 6 ? 3 : 4;
    const double money_out = parse_statement_amount(clean_field(fields[out_index]));
    const double money_in = parse_statement_amount(clean_field(fields[out_index + 1]));
    // Two amounts near the top of a double's range can differ by more than
    // a double holds: such a line has no amount to store.
    const double amount = money_in - money_out;
    if (date && !description.empty() && !(money_out == 0 && money_in == 0)) {
      if (!std::isfinite(amount)) return std::nullopt;
      return StatementRow{std::move(*date), std::string(description), amount};
    }
  }
  const double amount = parse_statement_amount(clean_field(fields[2]));
  if (!date || description.empty() || amount == 0) return std::nullopt;
  return StatementRow{std::move(*date), std::string(description), amount};
}

double parse_statement_amount(std::string_view text) {
  text = trim_space(text);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    text.remove_prefix(1);
    negative = true;
  } else if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
    negative = true;
  }
  std::string number;
  number.reserve(text.size());
  for (const char c : text) {
    if (c == '.' || c == ' ') continue;
    number.push_back(c == ',' ? '.' : c);
  }
  const auto value = read_decimal(number);
  if (!value || !std::isfinite(*value)) return 0;
  return negative ? -*value : *value;
}

std::optional<std::string> parse_statement_date(std::string_view text) {
  std::array<std::string_view, 3> parts;
  size_t count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-' || text[i] == '/') {
      if (count == parts.size()) return std::nullopt;
      parts[count++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  if (count != 3) return std::nullopt;
  const bool year_first = parts[0].size() == 4;
  const auto year = read_int32(parts[year_first ? 0 : 2]);
  const auto month = read_int32(parts[1]);
  const auto day = read_int32(parts[year_first ? 2 : 0]);
  if (!year || !month || !day) return std::nullopt;
  int64_t full_year = *year;
  if (full_year < 100) full_year += 2000;
  if (*day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
  std::string date = date_text(full_year, *month, *day);
  // "31/02/2024" names no day: a line with it is as unreadable as one without a date.
  if (!parse_date(date)) return std::nullopt;
  return date;
}

StatementReading read_statement(std::string_view bytes) {
  StatementReading reading;
  const auto lines = split_lines(bytes);
  reading.has_lines = !lines.empty();
  if (lines.empty()) return reading;
  const char delimiter = choose_delimiter(lines);
  bool met_line = false;
  for (const auto line : lines) {
    const auto trimmed = trim_space(line);
    if (trimmed.empty()) continue;
    if (!met_line) {
      met_line = true;
      if (is_header(trimmed)) continue;
    }
    if (auto row = read_line(trimmed, delimiter)) {
      reading.rows.push_back(std::move(*row));
    } else {
      ++reading.skipped;
    }
  }
  return reading;
}

}  // namespace bukira::bank_statement
