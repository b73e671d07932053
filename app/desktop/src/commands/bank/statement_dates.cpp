// A statement's dates: in numbers, day first, month first or year first, or
// with the month named as Indonesian and English banks write it, a weekday
// before them and the time of day after them; the year of a date written
// without one, from the statement's period.

#include "commands/bank/statement_dates.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <utility>

#include "core/date.h"
#include "core/values.h"

namespace bukira::bank_statement {

namespace {

namespace chr = std::chrono;

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

int64_t number_of(std::string_view digits) {
  int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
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
      {"desember", 12}, {"december", 12}, {"mrt", 3},        {"agst", 8},      {"agus", 8},
      {"febr", 2},     {"spt", 9},       {"okto", 10},    {"nopb", 11},
  };
  for (const auto& [name, month] : kNames) {
    if (word == name) return month;
  }
  return 0;
}

// The weekday a name gives, Monday 1 to Sunday 7, whole or short,
// Indonesian or English, for a word already lower-cased; 0 for any other.
unsigned weekday_named(std::string_view word) {
  static constexpr std::pair<std::string_view, unsigned> kNames[] = {
      {"senin", 1},   {"sen", 1},    {"monday", 1},    {"mon", 1},   {"selasa", 2},   {"sel", 2},
      {"tuesday", 2}, {"tue", 2},    {"tues", 2},      {"rabu", 3},  {"rab", 3},      {"wednesday", 3},
      {"wed", 3},     {"kamis", 4},  {"kam", 4},       {"thursday", 4}, {"thu", 4},   {"thur", 4},
      {"thurs", 4},   {"jumat", 5},  {"jum'at", 5},    {"jum", 5},   {"friday", 5},   {"fri", 5},
      {"sabtu", 6},   {"sab", 6},    {"saturday", 6},  {"sat", 6},   {"minggu", 7},   {"min", 7},
      {"ahad", 7},    {"sunday", 7}, {"sun", 7},
  };
  for (const auto& [name, day] : kNames) {
    if (word == name) return day;
  }
  return 0;
}

// A date's parts as written: the year may be missing.
struct Written {
  int64_t day = 0, month = 0;
  std::optional<int64_t> year;
  // Two leading numbers, read as the order says: the other order reads them swapped.
  bool ordered = false;
};

// The day a year, month and day name, a two-digit year being 20xx: a real
// calendar day of a business date's years ("31/02/2024" names none, and a
// line with it is as unreadable as one without a date).
std::optional<chr::year_month_day> day_named(int64_t year, int64_t month, int64_t day) {
  if (year < 100) year += 2000;
  if (year < 1 || year > 9999 || day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
  const chr::year_month_day date{chr::year(static_cast<int>(year)), chr::month(static_cast<unsigned>(month)),
                                 chr::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return date;
}

// A day and month that some year has: 29/02 is one.
bool day_of_some_year(int64_t month, int64_t day) {
  return day_named(2024, month, day).has_value();
}

// "15 Jan 2024", "15-Jan-24", "15 Januari 2024", "15/Jan/2024", "15 Jan. 2024",
// "Jan 15, 2024", "January 15 2024": a day of one or two digits and a
// month's name, either first, then a year of two or four digits, apart by
// spaces, hyphens, slashes, points or commas; "15 Jan" and "Jan 15" without
// the year.
std::optional<Written> date_with_month_name(std::string_view text) {
  std::array<std::string_view, 3> parts;
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    if (!is_digit(text[i]) && !is_ascii_letter(text[i])) {
      if (text[i] != ' ' && text[i] != '-' && text[i] != '/' && text[i] != '.' && text[i] != ',') return std::nullopt;
      ++i;
      continue;
    }
    const bool digits = is_digit(text[i]);
    size_t end = i;
    while (end < text.size() && (digits ? is_digit(text[end]) : is_ascii_letter(text[end]))) ++end;
    if (count == parts.size()) return std::nullopt;
    parts[count++] = text.substr(i, end - i);
    i = end;
  }
  if (count != 3 && count != 2) return std::nullopt;
  const bool name_first = is_ascii_letter(parts[0][0]);
  const std::string_view name = name_first ? parts[0] : parts[1];
  const std::string_view day = name_first ? parts[1] : parts[0];
  if (!all_digits(day) || day.size() > 2) return std::nullopt;
  const int month = month_named(lower_ascii(name));
  if (month == 0) return std::nullopt;
  Written written{number_of(day), month, std::nullopt};
  if (count == 3) {
    const std::string_view year = parts[2];
    if (!all_digits(year) || (year.size() != 2 && year.size() != 4)) return std::nullopt;
    written.year = number_of(year);
  }
  return written;
}

// "20240115": a year from 1900 on, then month and day, eight digits
// together; else "15012024", day and month (in the file's order) before
// the year.
std::optional<Written> compact_date(std::string_view text, DateOrder order) {
  if (text.size() != 8 || !all_digits(text)) return std::nullopt;
  const int64_t year = number_of(text.substr(0, 4));
  const int64_t month = number_of(text.substr(4, 2)), day = number_of(text.substr(6, 2));
  if (year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31) return Written{day, month, year};
  const int64_t last_year = number_of(text.substr(4, 4));
  if (last_year < 1900) return std::nullopt;
  const int64_t first = number_of(text.substr(0, 2)), second = number_of(text.substr(2, 2));
  const bool month_first = order == DateOrder::month_first;
  return Written{month_first ? second : first, month_first ? first : second, last_year, true};
}

// Numbers apart by one kind of mark, "-", "/" or ".": three of them, or two
// apart by "-" or "/" (a day and a month).
std::optional<Written> numeric_date(std::string_view text, DateOrder order) {
  const size_t first_mark = text.find_first_of("-/.");
  if (first_mark == std::string_view::npos) return compact_date(text, order);
  const char separator = text[first_mark];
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
  if (count == 2) {
    // A point between two numbers is a decimal: no day and month.
    if (separator == '.') return std::nullopt;
    for (const auto part : {parts[0], parts[1]}) {
      if (!all_digits(part) || part.size() > 2) return std::nullopt;
    }
    const bool month_first = order == DateOrder::month_first;
    return Written{number_of(parts[month_first ? 1 : 0]), number_of(parts[month_first ? 0 : 1]), std::nullopt, true};
  }
  if (count != 3) return std::nullopt;
  const bool year_first = parts[0].size() == 4;
  const bool month_first = !year_first && order == DateOrder::month_first;
  const auto year = read_int32(parts[year_first ? 0 : 2]);
  const auto month = read_int32(parts[month_first ? 0 : 1]);
  const auto day = read_int32(parts[year_first ? 2 : month_first ? 1 : 0]);
  if (!year || !month || !day) return std::nullopt;
  return Written{*day, *month, *year, !year_first};
}

std::optional<Written> date_only(std::string_view text, DateOrder order) {
  for (const char c : text) {
    if (is_ascii_letter(c)) return date_with_month_name(text);
  }
  return numeric_date(text, order);
}

// An offset from UTC: "+07:00", "+0700", "+07", "+7".
bool is_offset(std::string_view text) {
  if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
  text.remove_prefix(1);
  if (text.size() == 5 && text[2] == ':') return all_digits(text.substr(0, 2)) && all_digits(text.substr(3));
  return all_digits(text) && (text.size() <= 2 || text.size() == 4);
}

// The time without the zone after it: "WIB", "WITA", "WIT", "UTC", "GMT", a
// "Z", an offset, or a name with its offset ("GMT+7"). The time is kept as
// written: the statement's day is the one it shows.
std::string_view without_zone(std::string_view time) {
  const auto trim = [](std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  time = trim(time);
  const size_t sign = time.find_last_of("+-");
  if (sign != std::string_view::npos && sign > 0 && is_offset(time.substr(sign))) time = trim(time.substr(0, sign));
  if (time.size() > 1 && (time.back() == 'Z' || time.back() == 'z') && is_digit(time[time.size() - 2])) {
    return time.substr(0, time.size() - 1);
  }
  static constexpr std::array<std::string_view, 5> kZones{"wita", "wib", "wit", "utc", "gmt"};
  for (const auto zone : kZones) {
    if (time.size() <= zone.size()) continue;
    const size_t at = time.size() - zone.size();
    if (lower_ascii(time.substr(at)) == zone && !is_ascii_letter(time[at - 1])) return trim(time.substr(0, at));
  }
  return time;
}

// The words that may stand before a time of day: "pukul 14.05", "jam 14:05", "at 2:32 PM".
bool before_time(std::string_view word) {
  const std::string lower = lower_ascii(word);
  return lower == "pukul" || lower == "pkl" || lower == "jam" || lower == "at";
}

// The text without a time of day at its end, and that time: "15/01/2024
// 14:32:10", "15 Jan 2024, 14:32", "2024-01-15T08:30:00", "01/15/2024 2:32
// PM", "15/01/2024 10:23 WIB", "15/01/2024 14.32 WIB", "15/01/2024 pukul
// 14.05", "05/10/2024 - 13:05".
std::pair<std::string_view, std::string> without_time(std::string_view text) {
  // The time begins after one of the last few spaces, or after a "T".
  size_t end = text.size();
  for (int tries = 0; tries < 4 && end > 0; ++tries) {
    const size_t start = text.find_last_of(" T", end - 1);
    if (start == std::string_view::npos || start == 0) break;
    end = start;
    auto time = read_time_of_day(without_zone(text.substr(start + 1)));
    if (!time) continue;
    std::string_view date = text.substr(0, start);
    while (true) {
      while (!date.empty() && (date.back() == ' ' || date.back() == ',' || date.back() == '-')) date.remove_suffix(1);
      size_t word = date.size();
      while (word > 0 && is_ascii_letter(date[word - 1])) --word;
      if (word == date.size() || !before_time(date.substr(word)) || (word > 0 && date[word - 1] != ' ')) break;
      date = date.substr(0, word);
    }
    return {date, std::move(*time)};
  }
  return {text, {}};
}

// The text without a weekday before it ("Senin, 15 Januari 2024", "Mon
// 15/01/2024"), and that weekday (0: none).
std::pair<std::string_view, unsigned> without_weekday(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && (is_ascii_letter(text[end]) || text[end] == '\'')) ++end;
  if (end == 0 || end == text.size() || (text[end] != ',' && text[end] != ' ')) return {text, 0};
  const unsigned weekday = weekday_named(lower_ascii(text.substr(0, end)));
  if (weekday == 0) return {text, 0};
  std::string_view rest = text.substr(end);
  while (!rest.empty() && (rest.front() == ',' || rest.front() == ' ')) rest.remove_prefix(1);
  return {rest, weekday};
}

// A date's text read apart: its weekday, its date as written, its time.
struct Parts {
  unsigned weekday = 0;
  std::optional<Written> written;
  std::string time;
};

Parts parts_of(std::string_view text, DateOrder order) {
  const auto [rest, weekday] = without_weekday(text);
  auto [date_text, time] = without_time(rest);
  return Parts{weekday, date_only(date_text, order), std::move(time)};
}

// The day of `year` with the written day and month, when it is one and
// falls on the weekday written (if any).
std::optional<chr::year_month_day> date_in(int64_t year, const Written& written, unsigned weekday) {
  const auto date = day_named(year, written.month, written.day);
  if (!date || weekday == 0) return date;
  if (chr::weekday(chr::sys_days(*date)).iso_encoding() != weekday) return std::nullopt;
  return date;
}

// The one year within the period that has the date, or why none is.
Result<std::string> date_within(const Written& written, unsigned weekday, const Period& period, std::string_view text) {
  const int64_t first = number_of(period.from.substr(0, 4)), last = number_of(period.to.substr(0, 4));
  std::optional<std::string> found;
  // A period of more years than a leap day takes to come again holds every day twice.
  for (int64_t year = first; year <= std::min(last, first + 8); ++year) {
    const auto day = date_in(year, written, weekday);
    if (!day) continue;
    std::string date = format_date(*day);
    if (date < period.from || date > period.to) continue;
    if (found) {
      return Error{"tanggal " + quoted(text) + " tanpa tahun, dan periode file (" + written_date(period.from) +
                   " \xE2\x80\x93 " + written_date(period.to) + ") lebih dari setahun"};
    }
    found = std::move(date);
  }
  if (!found) {
    return Error{"tanggal " + quoted(text) + " di luar periode file (" + written_date(period.from) + " \xE2\x80\x93 " +
                 written_date(period.to) + ")"};
  }
  return *std::move(found);
}

}  // namespace

std::optional<std::string> read_time_of_day(std::string_view text) {
  const auto trim_end = [&] {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  };
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // "pukul 14.05": the word before the time.
  const size_t space = text.find(' ');
  if (space != std::string_view::npos && before_time(text.substr(0, space))) text.remove_prefix(space + 1);
  text = without_zone(text);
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

std::optional<std::string> read_time_field(std::string_view text) {
  if (auto time = read_time_of_day(text)) return time;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() != 4 || !all_digits(text)) return std::nullopt;
  if (number_of(text.substr(0, 2)) > 23 || number_of(text.substr(2)) > 59) return std::nullopt;
  return std::string(text.substr(0, 2)) + ":" + std::string(text.substr(2));
}

std::optional<StatementDate> read_statement_date(std::string_view text, DateOrder order) {
  auto parts = parts_of(text, order);
  if (!parts.written || !parts.written->year) return std::nullopt;
  const auto date = date_in(*parts.written->year, *parts.written, parts.weekday);
  if (!date) return std::nullopt;
  return StatementDate{format_date(*date), std::move(parts.time)};
}

std::optional<std::string> parse_statement_date(std::string_view text, DateOrder order) {
  auto read = read_statement_date(text, order);
  if (!read) return std::nullopt;
  return std::move(read->date);
}

DateShown date_shown(std::string_view text) {
  DateShown shown;
  // A line left whole by another delimiter is no date.
  if (text.empty() || !holds_digit(text) || text.find_first_of(";\t|") != std::string_view::npos) return shown;
  const auto parts = parts_of(text, DateOrder::day_first);
  if (!parts.written) return shown;
  const Written day_first = *parts.written;
  Written month_first = day_first;
  if (day_first.ordered) std::swap(month_first.day, month_first.month);
  const auto is_date = [&](const Written& w) {
    return w.year ? date_in(*w.year, w, parts.weekday).has_value() : day_of_some_year(w.month, w.day);
  };
  const bool as_day_first = is_date(day_first), as_month_first = day_first.ordered && is_date(month_first);
  shown.dated = as_day_first || as_month_first;
  shown.yearless = shown.dated && !day_first.year;
  // A day above 12 where the other order would put the month.
  if (day_first.ordered) {
    if (day_first.day > 12 && day_first.month >= 1 && day_first.month <= 12) shown.order = DateOrder::day_first;
    if (day_first.month > 12 && day_first.day >= 1 && day_first.day <= 12) shown.order = DateOrder::month_first;
  }
  return shown;
}

bool reads_as_date(std::string_view text) {
  return date_shown(text).dated;
}

std::optional<DateOrder> order_named(std::string_view name) {
  const std::string lower = lower_ascii(name);
  // Runs of letters and the marks between a date's parts: "mm/dd/yyyy".
  size_t i = 0;
  while (i < lower.size()) {
    size_t end = i;
    while (end < lower.size() && (is_ascii_letter(lower[end]) || lower[end] == '/' || lower[end] == '-' ||
                                  lower[end] == '.')) {
      ++end;
    }
    const std::string_view run = std::string_view(lower).substr(i, end - i);
    i = end + 1;
    if (run.find_first_of("/-.") == std::string_view::npos) continue;
    int day_at = -1, month_at = -1, parts = 0;
    bool pattern = true, year_first = false;
    size_t start = 0;
    for (size_t j = 0; j <= run.size() && pattern; ++j) {
      if (j < run.size() && is_ascii_letter(run[j])) continue;
      const std::string_view part = run.substr(start, j - start);
      start = j + 1;
      if (part.empty() || part.size() > 4 || part.find_first_not_of(part[0]) != std::string_view::npos) {
        pattern = false;
        break;
      }
      const char c = part[0];
      if (c == 'd' || c == 'h') {
        day_at = day_at < 0 ? parts : 99;
      } else if (c == 'm' || c == 'b') {
        month_at = month_at < 0 ? parts : 99;
      } else if (c == 'y' || c == 't') {
        year_first = year_first || parts == 0;
      } else {
        pattern = false;
      }
      ++parts;
    }
    // A year first reads alike in either order: it states none.
    if (!pattern || parts < 2 || day_at < 0 || month_at < 0 || day_at == 99 || month_at == 99 || year_first) continue;
    return day_at < month_at ? DateOrder::day_first : DateOrder::month_first;
  }
  return std::nullopt;
}

std::optional<Period> period_stated(std::string_view text, DateOrder order) {
  const std::string lower = lower_ascii(text);
  // The label: "Periode", "Period", "Statement Period", "Periode Mutasi :".
  size_t at = std::string::npos;
  for (const std::string_view label : {"periode", "period"}) {
    at = lower.find(label);
    if (at != std::string::npos) {
      at += label.size();
      break;
    }
  }
  if (at == std::string::npos || (at < lower.size() && is_ascii_letter(lower[at]))) return std::nullopt;
  if (std::any_of(lower.begin(), lower.begin() + static_cast<std::ptrdiff_t>(at), is_digit)) return std::nullopt;
  // Past the label's other words, up to a date's first number or month.
  while (at < lower.size() && !is_digit(lower[at])) {
    if (!is_ascii_letter(lower[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < lower.size() && is_ascii_letter(lower[end])) ++end;
    const std::string_view word = std::string_view(lower).substr(at, end - at);
    if (month_named(word) != 0 || weekday_named(word) != 0) break;
    at = end;
  }
  const std::string_view range = text.substr(at);
  const std::string_view lower_range = std::string_view(lower).substr(at);
  const auto date_at = [&](std::string_view part) {
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    return parse_statement_date(part, order);
  };
  static constexpr std::array<std::string_view, 11> kBetween{" s/d ",    " s.d. ",   " sd ",     " to ",
                                                             " sampai ", " hingga ", " until ",  " - ",
                                                             "\xE2\x80\x93",  "s/d",      "-"};
  for (const auto between : kBetween) {
    for (size_t split = lower_range.find(between); split != std::string_view::npos;
         split = lower_range.find(between, split + 1)) {
      auto from = date_at(range.substr(0, split)), to = date_at(range.substr(split + between.size()));
      if (from && to && *from <= *to) return Period{std::move(*from), std::move(*to)};
    }
  }
  return std::nullopt;
}

Result<StatementDate> read_line_date(std::string_view text, const FileDates& dates) {
  if (auto date = read_statement_date(text, dates.order)) return *std::move(date);
  auto parts = parts_of(text, dates.order);
  if (parts.written && !parts.written->year && day_of_some_year(parts.written->month, parts.written->day)) {
    if (!dates.period) return Error{"tanggal tanpa tahun: " + quoted(text)};
    BUKIRA_TRY_ASSIGN(auto date, date_within(*parts.written, parts.weekday, *dates.period, text));
    return StatementDate{std::move(date), std::move(parts.time)};
  }
  return Error{"tanggal tidak terbaca: " + quoted(text)};
}

std::string written_date(std::string_view date) {
  if (date.size() != 10) return std::string(date);
  return std::string(date.substr(8, 2)) + "/" + std::string(date.substr(5, 2)) + "/" + std::string(date.substr(0, 4));
}

}  // namespace bukira::bank_statement
