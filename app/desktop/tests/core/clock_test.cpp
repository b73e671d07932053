/*
 * Checks how instants become text: format_timestamp and parse_utc against one table of instants,
 * and the day, month and time stamp of a Clock against instants in several zones. The clocks come
 * from fixed_clock, so no result hangs on the time of the run. The first table feeds both a
 * parameterised suite and the parse test, so a row added there has to hold in both directions. The
 * machine's zone is reached through TZ, set anew for each case of one test.
 */
#include "core/clock.h"

#include <gtest/gtest.h>

#include "support/machine_zone.h"

namespace bukira {
namespace {

using namespace std::chrono;

struct TimestampCase {
  const char* name;
  TimePoint instant;
  // Has to end in the six characters "+00:00", which the parse test cuts off by length.
  const char* text;
};

// This is 08:15:30 UTC, not midday. It is a whole second, so whatever a row adds to it is the
// entire fraction.
const TimePoint kNoon = sys_days{2025y / March / 1} + 8h + 15min + 30s;

// The fraction takes three, six or nine digits, the shortest of these that loses nothing: 5ms
// gives ".005", while 120001us needs six because 120ms would leave 1us over.
const TimestampCase kTimestampCases[] = {
    {"whole_second_has_no_fraction", kNoon, "2025-03-01T08:15:30+00:00"},
    {"milliseconds_three_digits", kNoon + 123ms, "2025-03-01T08:15:30.123+00:00"},
    {"leading_zero_milliseconds_kept", kNoon + 5ms, "2025-03-01T08:15:30.005+00:00"},
    {"microseconds_six_digits", kNoon + 123456us, "2025-03-01T08:15:30.123456+00:00"},
    {"millisecond_value_with_micro_rest", kNoon + 120001us, "2025-03-01T08:15:30.120001+00:00"},
    {"nanoseconds_nine_digits", kNoon + 123456789ns, "2025-03-01T08:15:30.123456789+00:00"},
    {"single_nanosecond", kNoon + 1ns, "2025-03-01T08:15:30.000000001+00:00"},
    {"midnight", TimePoint{sys_days{2024y / December / 31}}, "2024-12-31T00:00:00+00:00"},
    {"leap_day", sys_days{2024y / February / 29} + 23h + 59min + 59s + 999ms,
     "2024-02-29T23:59:59.999+00:00"},
    {"epoch", TimePoint{}, "1970-01-01T00:00:00+00:00"},
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the type;
// otherwise a failure shows the struct's raw bytes.
void PrintTo(const TimestampCase& c, std::ostream* os) { *os << c.text; }

class FormatTimestamp : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(FormatTimestamp, WritesRfc3339WithZeroOffsetAndFractionOnlyWhenNonZero) {
  EXPECT_EQ(format_timestamp(GetParam().instant), GetParam().text);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTimestamp, ::testing::ValuesIn(kTimestampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clock, TimestampAndTodayComeFromTheSourceInUtcUnlessGivenAZone) {
  // Half a second before February in UTC: rounding up to the second, or any zone ahead of UTC,
  // would turn the day into 2025-02-01.
  const Clock clock = fixed_clock(sys_days{2025y / January / 31} + 23h + 59min + 59s + 500ms);
  EXPECT_EQ(clock.timestamp(), "2025-01-31T23:59:59.500+00:00");
  EXPECT_EQ(clock.today(), "2025-01-31");
}

// Today is the calendar day where the book is kept; the time stamp stays UTC.
struct DayCase {
  const char* name;
  TimePoint instant;
  TimeZone zone;
  const char* today;
};

// The offset rows lie near a change of day. 18:44 UTC plus 7h is 01:44 on the 18th, 16:59:59 plus
// 7h is still 23:59:59 on the 17th, and 18:30 plus 5h30 is exactly 00:00 on 1 July.
const DayCase kDayCases[] = {
    {"utc", sys_days{2026y / December / 17} + 18h + 44min, TimeZone::utc(), "2026-12-17"},
    {"jakarta_evening_in_utc_is_tomorrow", sys_days{2026y / December / 17} + 18h + 44min, TimeZone::offset(7h),
     "2026-12-18"},
    {"jakarta_last_second_of_the_day", sys_days{2026y / December / 17} + 16h + 59min + 59s, TimeZone::offset(7h),
     "2026-12-17"},
    {"jakarta_new_year_before_utc", sys_days{2025y / December / 31} + 17h, TimeZone::offset(7h), "2026-01-01"},
    {"west_still_yesterday", sys_days{2025y / March / 1} + 5h, TimeZone::offset(-12h), "2025-02-28"},
    {"west_on_a_leap_day", sys_days{2024y / March / 1} + 11h + 59min, TimeZone::offset(-12h), "2024-02-29"},
    {"half_hour_zone", sys_days{2025y / June / 30} + 18h + 30min, TimeZone::offset(5h + 30min), "2025-07-01"},
};

void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

class TodayInAZone : public ::testing::TestWithParam<DayCase> {};

TEST_P(TodayInAZone, IsTheZonesCalendarDayWhileTheTimestampStaysUtc) {
  const DayCase& c = GetParam();
  const Clock clock = fixed_clock(c.instant, c.zone);
  EXPECT_EQ(clock.today(), c.today);
  // The first seven characters are year and month, so the month must follow the zone too: the new
  // year row expects "2026-01" while UTC is still in December 2025.
  EXPECT_EQ(clock.this_month(), std::string(c.today).substr(0, 7));
  EXPECT_EQ(clock.timestamp(), format_timestamp(c.instant));
}

INSTANTIATE_TEST_SUITE_P(Cases, TodayInAZone, ::testing::ValuesIn(kDayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The machine's zone is what TZ names, read at each question, with its
// summer time; a POSIX rule needs no zone files.
TEST(Clock, TheMachinesZoneIsWhatTzSays) {
  struct Case {
    const char* tz;
    TimePoint instant;
    const char* today;
  };
  // TZ counts its sign westward, the reverse of TimeZone::offset: "WIB-7" is seven hours ahead of
  // UTC, and "Etc/GMT+12" is twelve behind, so 11:00 on 1 March is 23:00 on 28 February there.
  const Case cases[] = {
      {"Asia/Jakarta", sys_days{2026y / December / 17} + 18h + 44min, "2026-12-18"},
      {"UTC", sys_days{2026y / December / 17} + 18h + 44min, "2026-12-17"},
      {"WIB-7", sys_days{2026y / December / 17} + 18h + 44min, "2026-12-18"},
      {"Pacific/Kiritimati", sys_days{2025y / June / 30} + 10h, "2025-07-01"},
      {"Etc/GMT+12", sys_days{2025y / March / 1} + 11h, "2025-02-28"},
      // 23:30 on 8 March in winter time, 00:30 on 2 November in summer time.
      {"America/Los_Angeles", sys_days{2025y / March / 9} + 7h + 30min, "2025-03-08"},
      {"America/Los_Angeles", sys_days{2025y / November / 2} + 7h + 30min, "2025-11-02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    // Has to come before the clock and outlive the questions put to it, because the machine's zone
    // is read when today() is asked, not when the clock is made.
    const testing::MachineZone zone(c.tz);
    const Clock clock = fixed_clock(c.instant, TimeZone::machine());
    EXPECT_EQ(clock.today(), c.today);
    EXPECT_EQ(clock.timestamp(), format_timestamp(c.instant));
  }
}

TEST(Clock, TimestampsOfLaterInstantsSortLaterAsText) {
  // The audit list orders time stamps as text; the "+" of the offset must sort
  // below the fraction's "." and every digit.
  const TimePoint base = sys_days{2025y / June / 1} + 10h;
  const std::string whole = format_timestamp(base);
  const std::string fraction = format_timestamp(base + 1ms);
  const std::string next_second = format_timestamp(base + 1s);
  // The texts first differ after the seconds, where "+" (0x2B) meets "." (0x2E); in the next pair
  // the seconds' last digit, 0 against 1, decides before the fraction is reached.
  EXPECT_LT(whole, fraction);
  EXPECT_LT(fraction, next_second);
}

TEST(Clock, ParseUtcReadsWhatFormatWrites) {
  for (const auto& c : kTimestampCases) {
    std::string text = c.text;
    text.resize(text.size() - 6);  // without "+00:00"
    EXPECT_EQ(parse_utc(text), c.instant) << c.name;
  }
}

}  // namespace
}  // namespace bukira
