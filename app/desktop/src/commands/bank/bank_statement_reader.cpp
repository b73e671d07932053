#include "commands/bank/bank_statement_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/date.h"
#include "core/text_limits.h"
#include "core/utf8.h"
#include "core/values.h"

namespace bukira::bank_statement {

namespace {

// The field cleaned: trimmed, stripped of surrounding double quotes, trimmed again.
std::string_view clean_field(std::string_view field) {
  field = trim_white_space(field);
  while (!field.empty() && field.front() == '"') field.remove_prefix(1);
  while (!field.empty() && field.back() == '"') field.remove_suffix(1);
  return trim_white_space(field);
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

// What a field's number text says.
struct Decimal {
  enum class Kind { none, number, out_of_range } kind = Kind::none;
  double value = 0;
};

// A standard decimal number: optional sign, digits with an optional fraction
// (at least one digit in all), optional exponent. `none` for anything else,
// `out_of_range` for a number a double cannot hold (too large, or too small
// to tell from 0).
Decimal read_decimal(std::string_view text) {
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
  if (digits == 0) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
    if (exponent_digits == 0) return {};
  }
  if (i != text.size()) return {};
  double value = 0;
  const auto body = text.substr(number_start);
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error == std::errc::result_out_of_range) return {Decimal::Kind::out_of_range};
  if (error != std::errc() || end != body.data() + body.size()) return {};
  return {Decimal::Kind::number, negative ? -value : value};
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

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
    if (trim_white_space(line).empty()) continue;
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
  if (!date || description.empty() || overlong("description", description)) return std::nullopt;
  // Two figures within the bound can still differ by more than it.
  auto row = [&](double amount) -> std::optional<StatementRow> {
    if (!check_amount(std::fabs(amount))) return std::nullopt;
    return StatementRow{std::move(*date), std::string(description), amount};
  };
  if (n >= 4) {
    const size_t out_index = n <= 5 ? 2 : n == 6 ? 3 : 4;
    const auto money_out = parse_statement_amount(clean_field(fields[out_index]));
    const auto money_in = parse_statement_amount(clean_field(fields[out_index + 1]));
    if (!money_out || !money_in) return std::nullopt;
    if (!(*money_out == 0 && *money_in == 0)) return row(*money_in - *money_out);
  }
  const auto amount = parse_statement_amount(clean_field(fields[2]));
  if (!amount || *amount == 0) return std::nullopt;
  return row(*amount);
}

std::optional<double> parse_statement_amount(std::string_view text) {
  text = trim_white_space(text);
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
  const auto read = read_decimal(number);
  if (read.kind == Decimal::Kind::none) return 0.0;
  const double value = negative ? -read.value : read.value;
  if (read.kind == Decimal::Kind::out_of_range || !check_amount(std::fabs(value))) return std::nullopt;
  return value;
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
  if (!check_date(date)) return std::nullopt;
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
    const auto trimmed = trim_white_space(line);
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
