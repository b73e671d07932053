/*
 * Rounds amounts to the sen by their decimal digits and writes them as text in layers: rupiah_text
 * groups the digits of rupiah_and_sen, which rounds with round_to_sen and leaves amounts without
 * sen to whole_rupiah.
 */
#include "core/money.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace bukira {

double round_to_sen(double amount) {
  const double magnitude = std::fabs(amount);
  // Written as a negation so that NaN takes this branch too.
  if (!(magnitude < 1e13)) {
    if (std::isnan(amount)) return amount;
    return std::round(amount * 100) / 100;
  }
  // "d.dddddddddddddde-xx": fifteen significant digits and the exponent.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
  if (ec != std::errc()) return std::round(amount * 100) / 100;
  const std::string_view written(text, static_cast<size_t>(end - text));
  const size_t e = written.find('e');
  int exponent = 0;
  std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1), end, exponent);
  std::string digits;
  for (const char c : written.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  // The digits down to the sen: those of the whole rupiah and two more.
  const int kept = exponent + 3;
  // Below 0.001 nothing can round up to a sen. With kept at 0 the first digit still decides: 0.005
  // becomes 0.01.
  if (kept < 0) return 0.0;
  int64_t sen = 0;
  for (int i = 0; i < kept; ++i) sen = sen * 10 + (digits[static_cast<size_t>(i)] - '0');
  if (kept < static_cast<int>(digits.size()) && digits[static_cast<size_t>(kept)] >= '5') ++sen;
  if (sen == 0) return 0.0;
  const double rounded = static_cast<double>(sen) / 100;
  return amount < 0 ? -rounded : rounded;
}

std::string round_to_sen_sql(std::string_view expression) {
  return "ROUND(" + std::string(expression) + ", 2)";
}

std::string whole_rupiah(double amount) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  const double whole = std::trunc(amount);
  if (std::isnan(whole)) return "0";
  // Both limits are tested before the cast, since converting a double outside the int64_t range is
  // undefined.
  if (whole >= kLimit) return std::to_string(std::numeric_limits<int64_t>::max());
  if (whole <= -kLimit) return std::to_string(std::numeric_limits<int64_t>::min());
  return std::to_string(static_cast<int64_t>(whole));
}

std::string rupiah_and_sen(double amount) {
  const double rounded = round_to_sen(amount);
  // From ten trillion on a double no longer keeps every sen.
  if (!(std::fabs(rounded) < 1e13)) return whole_rupiah(rounded);
  // llround removes the binary rest of the product: 0.29 * 100 falls just under 29 and truncation
  // would give 28.
  const auto sen = static_cast<int64_t>(std::llround(std::fabs(rounded) * 100));
  if (sen % 100 == 0) return whole_rupiah(rounded);
  std::string text = rounded < 0 ? "-" : "";
  text += std::to_string(sen / 100);
  text += ',';
  text += static_cast<char>('0' + sen % 100 / 10);
  text += static_cast<char>('0' + sen % 10);
  return text;
}

std::string rupiah_text(double amount) {
  const std::string plain = rupiah_and_sen(amount);
  const size_t sign = plain[0] == '-' ? 1 : 0;
  const size_t whole_end = std::min(plain.find(','), plain.size());
  std::string text = "Rp " + plain.substr(0, sign);
  for (size_t i = sign; i < whole_end; ++i) {
    // A dot goes before a digit when the whole digits left, itself included, are a multiple of
    // three: 1500000 gets one with six left and one with three. The first digit is exempt, so
    // 499999 gains no leading dot.
    if (i > sign && (whole_end - i) % 3 == 0) text += '.';
    text += plain[i];
  }
  return text + plain.substr(whole_end);
}

}  // namespace bukira
