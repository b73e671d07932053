// A statement's dates: in numbers, day first, month first or year first, or
// with the month named as Indonesian and English banks write it, and the
// time of day a bank may write after them.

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

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

int64_t number_of(std::string_view digits) {
  int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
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

// "15 Jan 2024", "15-Jan-24", "15 Januari 2024", "15/Jan/2024", "15 Jan. 2024",
// "Jan 15, 2024", "January 15 2024": a day of one or two digits and a
// month's name, either first, then a year of two or four digits, apart by
// spaces, hyphens, slashes, points or commas.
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
  const bool name_first = is_letter(parts[0][0]);
  const std::string_view name = name_first ? parts[0] : parts[1];
  const std::string_view day = name_first ? parts[1] : parts[0];
  const std::string_view year = parts[2];
  if (!all_digits(day) || day.size() > 2) return std::nullopt;
  if (!all_digits(year) || (year.size() != 2 && year.size() != 4)) return std::nullopt;
  const int month = month_named(lower_ascii(name));
  if (month == 0) return std::nullopt;
  return checked_date(number_of(year), month, number_of(day));
}

// "20240115": a year from 1900 on, then month and day, eight digits together.
std::optional<std::string> compact_date(std::string_view text) {
  if (text.size() != 8 || !all_digits(text)) return std::nullopt;
  const int64_t year = number_of(text.substr(0, 4));
  if (year < 1900) return std::nullopt;
  return checked_date(year, number_of(text.substr(4, 2)), number_of(text.substr(6, 2)));
}

// Three numbers apart by one kind of mark: "-", "/" or ".".
std::optional<std::array<std::string_view, 3>> numeric_parts(std::string_view text) {
  const size_t mark = text.find_first_of("-/.");
  if (mark == std::string_view::npos) return std::nullopt;
  const char separator = text[mark];
  std::array<std::string_view, 3> parts;
  size_t count = 0, start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && (text[i] == '-' || text[i] == '/' || text[i] == '.') && text[i] != separator) {
      return std::nullopt;
    }
    if (i == text.size() || text[i] == separator) {
      if (count == parts.size()) return std::nullopt;
      parts[count++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  if (count != 3) return std::nullopt;
  return parts;
}

std::optional<std::string> numeric_date(std::string_view text, DateOrder order) {
  const auto parts = numeric_parts(text);
  if (!parts) return compact_date(text);
  const auto& p = *parts;
  const bool year_first = p[0].size() == 4;
  const bool month_first = !year_first && order == DateOrder::month_first;
  const auto year = read_int32(p[year_first ? 0 : 2]);
  const auto month = read_int32(p[month_first ? 0 : 1]);
  const auto day = read_int32(p[year_first ? 2 : month_first ? 1 : 0]);
  if (!year || !month || !day) return std::nullopt;
  return checked_date(*year, *month, *day);
}

std::optional<std::string> date_only(std::string_view text, DateOrder order) {
  for (const char c : text) {
    if (is_letter(c)) return date_with_month_name(text);
  }
  return numeric_date(text, order);
}

// The text without a time of day at its end, and that time: "15/01/2024
// 14:32:10", "15 Jan 2024, 14:32", "2024-01-15T08:30:00", "01/15/2024 2:32 PM".
std::pair<std::string_view, std::string> without_time(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {text, {}};
  size_t start = text.find_last_of(" T", colon);
  if (start == std::string_view::npos) return {text, {}};
  auto time = read_time_of_day(text.substr(start + 1));
  if (!time) return {text, {}};
  std::string_view date = text.substr(0, start);
  while (!date.empty() && (date.back() == ' ' || date.back() == ',')) date.remove_suffix(1);
  return {date, std::move(*time)};
}

}  // namespace

std::optional<std::string> read_time_of_day(std::string_view text) {
  const auto trim_end = [&] {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  };
  trim_end();
  // "2:32 PM": a twelve-hour clock.
  std::optional<bool> afternoon;
  const std::string lower = lower_ascii(text);
  if (lower.size() > 2 && (lower.ends_with("am") || lower.ends_with("pm"))) {
    afternoon = lower.ends_with("pm");
    text.remove_suffix(2);
    trim_end();
  }
  std::array<std::string_view, 3> parts;
  size_t count = 0, start = 0;
  const char separator = text.find(':') != std::string_view::npos ? ':' : '.';
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      if (count == parts.size()) return std::nullopt;
      parts[count++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  if (count < 2) return std::nullopt;
  // Seconds may carry a fraction ("14:32:10.123"), read no further.
  if (count == 3 && parts[2].size() > 2 && parts[2][2] == '.') parts[2] = parts[2].substr(0, 2);
  for (size_t i = 0; i < count; ++i) {
    if (!all_digits(parts[i]) || parts[i].size() > 2 || (i > 0 && parts[i].size() != 2)) return std::nullopt;
  }
  int64_t hour = number_of(parts[0]);
  if (afternoon) {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (*afternoon ? 12 : 0);
  }
  if (hour > 23 || number_of(parts[1]) > 59 || (count == 3 && number_of(parts[2]) > 59)) return std::nullopt;
  std::string time = std::string(1, static_cast<char>('0' + hour / 10)) + static_cast<char>('0' + hour % 10) + ":" +
                     std::string(parts[1]);
  if (count == 3) time += ":" + std::string(parts[2]);
  return time;
}

std::optional<StatementDate> read_statement_date(std::string_view text, DateOrder order) {
  auto [date_text, time] = without_time(text);
  auto date = date_only(date_text, order);
  if (!date) return std::nullopt;
  return StatementDate{std::move(*date), std::move(time)};
}

std::optional<std::string> parse_statement_date(std::string_view text, DateOrder order) {
  auto read = read_statement_date(text, order);
  if (!read) return std::nullopt;
  return std::move(read->date);
}

std::optional<DateOrder> order_shown(std::string_view text) {
  const auto parts = numeric_parts(without_time(text).first);
  if (!parts || (*parts)[0].size() == 4) return std::nullopt;
  const auto first = read_int32((*parts)[0]), second = read_int32((*parts)[1]);
  if (!first || !second) return std::nullopt;
  if (*first > 12 && *second >= 1 && *second <= 12) return DateOrder::day_first;
  if (*second > 12 && *first >= 1 && *first <= 12) return DateOrder::month_first;
  return std::nullopt;
}

}  // namespace bukira::bank_statement
