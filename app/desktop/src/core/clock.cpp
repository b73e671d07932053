/*
 * Turns instants into UTC time stamps and zone-dependent calendar days. A Clock pairs a
 * replaceable source of now with a TimeZone; timestamp ignores the zone, while today passes the
 * instant through day_at. The two can therefore name different dates: 20:00 UTC on 1 March is
 * already 2 March at an offset of 420 minutes.
 */
#include "core/clock.h"

#include <cstdio>
#include <ctime>

#include "core/date.h"

namespace bukira {

Clock::Clock()
    : source_([] { return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()); }),
      zone_(TimeZone::machine()) {}

std::chrono::year_month_day TimeZone::day_at(TimePoint t) const {
  using namespace std::chrono;
  // floor rounds toward the past, so instants before 1970 also land on their own day; a plain cast
  // would round them toward 1970.
  if (east_) return year_month_day{floor<days>(t + *east_)};
  const std::time_t seconds = floor<std::chrono::seconds>(t).time_since_epoch().count();
  // localtime_r need not read TZ again once it has read it; tzset does.
  tzset();
  std::tm local{};
  // If the C library cannot convert the instant, the UTC day is used. Below, tm_year counts from
  // 1900 and tm_mon from 0.
  if (localtime_r(&seconds, &local) == nullptr) return year_month_day{floor<days>(t)};
  return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
         day{static_cast<unsigned>(local.tm_mday)};
}

Clock::Clock(std::function<TimePoint()> source, TimeZone zone) : source_(std::move(source)), zone_(zone) {}

std::string Clock::timestamp() const { return format_timestamp(now()); }

std::string Clock::today() const { return format_date(zone_.day_at(now())); }

std::string format_timestamp(TimePoint t) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<nanoseconds> tod{t - day};
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                        static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                        static_cast<int>(tod.seconds().count()));
  std::string out(buf, static_cast<size_t>(n));
  const long long nanos = tod.subseconds().count();
  if (nanos != 0) {
    // The shortest of three widths that loses nothing: 120,000,000 ns gives ".120", 1,500,000
    // gives ".001500" and 1,500 gives ".000001500".
    if (nanos % 1'000'000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%03lld", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%06lld", nanos / 1'000);
    } else {
      n = std::snprintf(buf, sizeof buf, ".%09lld", nanos);
    }
    out.append(buf, static_cast<size_t>(n));
  }
  out += "+00:00";
  return out;
}

Clock fixed_clock(TimePoint t, TimeZone zone) {
  return Clock([t] { return t; }, zone);
}

TimePoint parse_utc(const std::string& text) {
  using namespace std::chrono;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  TimePoint t = sys_days{year{y} / month{static_cast<unsigned>(mo)} / day{static_cast<unsigned>(d)}} +
                hours{h} + minutes{mi} + seconds{s};
  if (auto dot = text.find('.'); dot != std::string::npos) {
    std::string digits;
    for (size_t i = dot + 1; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i)
      digits += text[i];
    // Padded on the right, or cut, to nine digits so the number reads as nanoseconds: ".5" becomes
    // 500000000.
    digits.resize(9, '0');
    t += nanoseconds{std::stoll(digits)};
  }
  return t;
}

}  // namespace bukira
