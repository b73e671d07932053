/*
 * Pins how numbers are padded with zeros and joined into a date's text, including values no
 * calendar has.
 */
#include "core/date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace bukira {
namespace {

TEST(ZeroPadded, PadsToTheWidthWithTheSignCountedAndNeverCuts) {
  struct Case {
    int64_t value;
    size_t width;
    const char* text;
  };
  // The sign takes one place of the width, so -1 at width 4 gets two zeros. The smallest int64_t
  // has no positive counterpart in its type, so negating it to get the digits would overflow.
  const Case cases[] = {
      {7, 2, "07"},
      {12, 2, "12"},
      {0, 4, "0000"},
      {2025, 4, "2025"},
      {12345, 4, "12345"},
      {-1, 4, "-001"},
      {-12345, 4, "-12345"},
      {5, 0, "5"},
      {std::numeric_limits<int64_t>::min(), 4, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.width));
    EXPECT_EQ(zero_padded(c.value, c.width), c.text);
  }
}

TEST(DateText, WritesYearMonthAndDayUncheckedAsTheyAre) {
  EXPECT_EQ(date_text(2025, 3, 1), "2025-03-01");
  EXPECT_EQ(date_text(10000, 1, 1), "10000-01-01");
  EXPECT_EQ(date_text(987, 12, 28), "0987-12-28");
  // 30 February passes through, so a caller must check the date itself.
  EXPECT_EQ(date_text(-1, 2, 30), "-001-02-30");
}

}  // namespace
}  // namespace bukira
