#pragma once
// Current time as the application writes it: RFC 3339 text in UTC with the
// numeric offset "+00:00", and a fraction of seconds (3, 6 or 9 digits) only
// when it is not zero. Today, the date of what the system dates itself, is
// the calendar day where the book is kept: the machine's own time zone.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace bukira {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// The time zone whose calendar day is today: the machine's own, or a fixed
// offset from UTC (for tests and tools, e.g. two installations in two zones).
class TimeZone {
 public:
  // The machine's own zone, as the C library reads it: TZ when set, else the
  // system's setting. TZ is read anew at every question.
  static TimeZone machine() { return TimeZone(std::nullopt); }
  static TimeZone utc() { return offset(std::chrono::minutes{0}); }
  // UTC plus `east` (negative west of Greenwich), whatever the season.
  static TimeZone offset(std::chrono::minutes east) { return TimeZone(east); }

  // The calendar day of the instant in this zone.
  std::chrono::year_month_day day_at(TimePoint t) const;

 private:
  explicit TimeZone(std::optional<std::chrono::minutes> east) : east_(east) {}
  std::optional<std::chrono::minutes> east_;
};

// The source of "now" and the zone of today. The application uses the system
// clock in the machine's zone; tests fix both.
class Clock {
 public:
  Clock();  // the system clock, in the machine's zone
  // A clock of tests and tools: its zone is fixed, UTC unless given.
  explicit Clock(std::function<TimePoint()> source, TimeZone zone = TimeZone::utc());

  TimePoint now() const { return source_(); }
  // RFC 3339 time stamp of now, in UTC, e.g. "2025-03-01T08:15:30.123+00:00".
  std::string timestamp() const;
  // The current calendar date in the clock's zone, "YYYY-MM-DD".
  std::string today() const;
  // The current calendar month in the clock's zone, "YYYY-MM".
  std::string this_month() const { return today().substr(0, 7); }

 private:
  std::function<TimePoint()> source_;
  TimeZone zone_;
};

std::string format_timestamp(TimePoint t);

// A clock that always answers the given instant (for tests and tools).
Clock fixed_clock(TimePoint t, TimeZone zone = TimeZone::utc());

// Parses "YYYY-MM-DDTHH:MM:SS[.fff]" (UTC) into a time point; for tests and tools.
TimePoint parse_utc(const std::string& text);

}  // namespace bukira
