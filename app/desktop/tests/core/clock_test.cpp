#include "core/clock.h"

#include <gtest/gtest.h>

namespace bukira {
namespace {

using namespace std::chrono;

struct TimestampCase {
  const char* name;
  TimePoint instant;
  const char* text;
};

const TimePoint kNoon = sys_days{2025y / March / 1} + 8h + 15min + 30s;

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

void PrintTo(const TimestampCase& c, std::ostream* os) { *os << c.text; }

class FormatTimestamp : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(FormatTimestamp, WritesRfc3339WithZeroOffsetAndFractionOnlyWhenNonZero) {
  EXPECT_EQ(format_timestamp(GetParam().instant), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTimestamp, ::testing::ValuesIn(kTimestampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clock, TimestampAndTodayComeFromTheSource) {
  const Clock clock = fixed_clock(sys_days{2025y / January / 31} + 23h + 59min + 59s + 500ms);
  EXPECT_EQ(clock.timestamp(), "2025-01-31T23:59:59.500+00:00");
  EXPECT_EQ(clock.today(), "2025-01-31");
}

TEST(Clock, TimestampsOfLaterInstantsSortLaterAsText) {
  // The audit list orders time stamps as text; the "+" of the offset must sort
  // below the fraction's "." and every digit.
  const TimePoint base = sys_days{2025y / June / 1} + 10h;
  const std::string whole = format_timestamp(base);
  const std::string fraction = format_timestamp(base + 1ms);
  const std::string next_second = format_timestamp(base + 1s);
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
