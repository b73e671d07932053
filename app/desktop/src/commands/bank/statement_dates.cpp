// A statement's dates: in numbers, day first or year first, or with the
// month named as Indonesian and English banks write it.

#include <array>
#include <cstdint>
#include <utility>

#include "commands/bank/bank_statement_reader.h"
#include "core/date.h"

namespace bukira::bank_statement {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The month a name gives, whole or short, Indonesian or English, for a word
// already lower-cased; 0 for any other word.
int month_named(std::string_view word) {
  static constexpr std::pair<std::string_view, int> kNames[] = {
      {"jan", 1},      {"januari", 1},   {"january", 1},  {"feb", 2},         {"peb", 2},
      {"februari", 2}, {"pebruari", 2},  {"february", 2}, {"mar", 3},         {"maret", 3},
      {"march", 3},    {"apr", 4},       {"april", 4},    {"mei", 5},         {"may", 5},
      {"jun", 6},      {"juni", 6},      {"june", 6},     {"jul", 7},         {"juli", 7},
      {"july", 7},     {"agu", 8},       {"agt", 8},      {"ags", 8},         {"aug", 8},
      {"agustus", 8},  {"august", 8},    {"sep", 9},      {"sept", 9},        {"september", 9},
      {"okt", 10},     {"oct", 10},      {"oktober", 10}, {"october", 10},    {"nov", 11},
      {"nop", 11},     {"november", 11}, {"nopember", 11}, {"des", 12},       {"dec", 12},
      {"desember", 12}, {"december", 12},
  };
  for (const auto& [name, month] : kNames) {
    if (word == name) return month;
  }
  return 0;
}

std::optional<std::string> checked_date(int64_t year, int64_t month, int64_t day) {
  if (year < 100) year += 2000;
  if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
  std::string date = date_text(year, month, day);
  // "31/02/2024" names no day: a line with it is as unreadable as one without a date.
  if (!check_date(date)) return std::nullopt;
  return date;
}

// "15 Jan 2024", "15-Jan-24", "15 Januari 2024", "15/Jan/2024", "15 Jan. 2024":
// a day of one or two digits, a month's name, a year of two or four digits,
// apart by spaces, hyphens, slashes, points or commas.
std::optional<std::string> date_with_month_name(std::string_view text) {
  std::array<std::string_view, 3> parts;
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    if (!is_digit(text[i]) && !is_letter(text[i])) {
      if (text[i] != ' ' && text[i] != '-' && text[i] != '/' && text[i] != '.' && text[i] != ',') return std::nullopt;
      ++i;
      continue;
    }
    const bool digits = is_digit(text[i]);
    size_t end = i;
    while (end < text.size() && (digits ? is_digit(text[end]) : is_letter(text[end]))) ++end;
    if (count == parts.size()) return std::nullopt;
    parts[count++] = text.substr(i, end - i);
    i = end;
  }
  if (count != 3) return std::nullopt;
  const auto& [day, name, year] = parts;
  if (day.empty() || day.size() > 2 || !is_digit(day[0])) return std::nullopt;
  if ((year.size() != 2 && year.size() != 4) || !is_digit(year[0])) return std::nullopt;
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const int month = month_named(lower);
  if (month == 0) return std::nullopt;
  const auto number = [](std::string_view digits) {
    int64_t value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
  };
  return checked_date(number(year), month, number(day));
}

}  // namespace

std::optional<std::string> parse_statement_date(std::string_view text) {
  for (const char c : text) {
    if (is_letter(c)) return date_with_month_name(text);
  }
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
  return checked_date(*year, *month, *day);
}

}  // namespace bukira::bank_statement
