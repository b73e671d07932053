#include "core/report_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/money.h"

namespace bukira {

namespace {

// std::to_chars with a precision rounds the exact binary value to nearest,
// ties to even, and never consults the locale.
std::string fixed(double value, int decimals) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string group_thousands(uint64_t whole) {
  const std::string digits = std::to_string(whole);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string format_csv_amount(double value) {
  if (value == 0.0) return "0.00";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return fixed(value, 2);
}

std::string format_report_amount(double value) {
  value = round_to_sen(value);
  if (value == 0.0) return "-";
  uint64_t whole = 0;
  if (!std::isnan(value)) {
    const double magnitude = std::fabs(value);
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // 2^63 is the first double that no longer fits a signed 64-bit integer.
    whole = magnitude >= 9223372036854775808.0 ? kMax : static_cast<uint64_t>(std::trunc(magnitude));
  }
  const std::string text = group_thousands(whole);
  return value < 0 ? "(" + text + ")" : text;
}

std::string format_whole_number(double value) {
  std::string text = fixed(value, 0);
  if (text == "-0") text = "0";
  return text;
}

}  // namespace bukira
