#pragma once
// Current time as the application writes it: RFC 3339 text in UTC with the
// numeric offset "+00:00", and a fraction of seconds (3, 6 or 9 digits) only
// when it is not zero.

#include <chrono>
#include <functional>
#include <string>

namespace bukira {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// The source of "now". The application uses the system clock; tests fix it.
class Clock {
 public:
  Clock();  // the system clock
  explicit Clock(std::function<TimePoint()> source);

  TimePoint now() const { return source_(); }
  // RFC 3339 time stamp of now, e.g. "2025-03-01T08:15:30.123+00:00".
  std::string timestamp() const;
  // The current UTC calendar date, "YYYY-MM-DD".
  std::string today() const;
  // The current UTC calendar month, "YYYY-MM".
  std::string this_month() const { return today().substr(0, 7); }

 private:
  std::function<TimePoint()> source_;
};

std::string format_timestamp(TimePoint t);

// A clock that always answers the given instant (for tests and tools).
Clock fixed_clock(TimePoint t);

// Parses "YYYY-MM-DDTHH:MM:SS[.fff]" (UTC) into a time point; for tests and tools.
TimePoint parse_utc(const std::string& text);

}  // namespace bukira
