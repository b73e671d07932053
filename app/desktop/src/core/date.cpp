/*
 * Converts between calendar dates and fixed-width text whose alphabetical order is date order.
 * parse_date is the strict gate and check_date turns its refusal into an error message;
 * format_date writes the same form back. date_text and zero_padded take plain numbers and validate
 * nothing.
 */
#include "core/date.h"

#include <array>

namespace bukira {

namespace chr = std::chrono;

std::optional<chr::year_month_day> parse_date(std::string_view text) {
  // The length test comes first and keeps every index below in range. It also refuses unpadded
  // forms: "2025-3-01" has nine characters.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](size_t pos, size_t len) -> std::optional<int> {
    int value = 0;
    for (size_t i = pos; i < pos + len; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto y = number(0, 4);
  const auto m = number(5, 2);
  const auto d = number(8, 2);
  if (!y || !m || !d || *y < 1) return std::nullopt;
  const chr::year_month_day date{chr::year(*y), chr::month(static_cast<unsigned>(*m)),
                                 chr::day(static_cast<unsigned>(*d))};
  // ok() knows month lengths and leap years: 2024-02-29 passes, 2025-02-29 does not.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string format_date(chr::year_month_day date) {
  char out[10];
  // Fills the field from its last digit backwards, so 7 in two places becomes "07". Digits beyond
  // the field would be lost and a negative value would not give digits, hence the limit on the
  // year.
  auto put = [&](int value, size_t pos, size_t len) {
    for (size_t i = 0; i < len; ++i) {
      out[pos + len - 1 - i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  };
  put(static_cast<int>(date.year()), 0, 4);
  out[4] = '-';
  put(static_cast<int>(static_cast<unsigned>(date.month())), 5, 2);
  out[7] = '-';
  put(static_cast<int>(static_cast<unsigned>(date.day())), 8, 2);
  return std::string(out, sizeof out);
}

std::string zero_padded(int64_t value, size_t width) {
  // The magnitude as unsigned, so that the most negative value has one too.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  // The minus sign uses one place: -12 in width 4 leaves room for three digits, giving "-012". The
  // test on width keeps the unsigned subtraction from wrapping at 0.
  const size_t room = value < 0 && width > 0 ? width - 1 : width;
  if (digits.size() < room) digits.insert(0, room - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

std::string date_text(int64_t year, int64_t month, int64_t day) {
  return zero_padded(year, 4) + "-" + zero_padded(month, 2) + "-" + zero_padded(day, 2);
}

std::string_view month_name(unsigned month) {
  static constexpr std::array<std::string_view, 12> kNames{"Januari", "Februari", "Maret",     "April",
                                                           "Mei",     "Juni",     "Juli",      "Agustus",
                                                           "September", "Oktober", "November", "Desember"};
  // at() throws std::out_of_range for a month outside 1 to 12; 0 wraps to a huge index and throws
  // as well.
  return kNames.at(month - 1);
}

std::string format_long_date(chr::year_month_day date) {
  return std::to_string(static_cast<unsigned>(date.day())) + " " +
         std::string(month_name(static_cast<unsigned>(date.month()))) + " " +
         std::to_string(static_cast<int>(date.year()));
}

Result<void> check_date(std::string_view text) {
  if (!parse_date(text)) return Error{"Tanggal tidak valid: " + std::string(text)};
  return {};
}

}  // namespace bukira
