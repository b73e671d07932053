#pragma once
// Business dates: calendar dates written exactly "YYYY-MM-DD". The ledger
// compares dates as text, so every date a user chooses is read here before it
// is stored; any other form would fall outside periods, closings and reports.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace bukira {

// The date when `text` is a real calendar date written YYYY-MM-DD, year 1 to 9999.
std::optional<std::chrono::year_month_day> parse_date(std::string_view text);

// "YYYY-MM-DD" of a date whose year is 1 to 9999.
std::string format_date(std::chrono::year_month_day date);

// `value` in decimal, zero-padded to `width` characters with a minus sign
// counted in the width, never cut: (7, 2) "07", (-1, 4) "-001", (12345, 4) "12345".
std::string zero_padded(int64_t value, size_t width);

// "YYYY-MM-DD" of a year, month and day as they are, unchecked: the year
// padded to four characters and the others to two by zero_padded.
std::string date_text(int64_t year, int64_t month, int64_t day);

// The Indonesian name of a month 1 to 12, "Januari" to "Desember".
std::string_view month_name(unsigned month);

// A date as messages write it for the reader: "1 Januari 2027".
std::string format_long_date(std::chrono::year_month_day date);

// Refuses a date that parse_date does not read, with "Tanggal tidak valid: {text}".
Result<void> check_date(std::string_view text);

}  // namespace bukira
