/*
 * Makes the cloud provider with its fixed "not connected" texts, and turns numbers into text
 * without consulting the process locale.
 */
#include "ai/provider.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bukira::ai {

// An address made only of slashes ends up empty.
std::unique_ptr<CloudProvider> new_cloud_provider(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::make_unique<CloudProvider>(std::string(url));
}

AdvisorAnswer CloudProvider::answer_question(const AdvisorContext&) const {
  return {"[Server belum terhubung]\n\nPastikan server berjalan di: " + base_url_ +
              "\n\nSet KESTRO_API_URL untuk mengkonfigurasi.",
          {}};
}

InsightResult CloudProvider::generate_insight(const InsightContext&) const {
  return {"[Menunggu koneksi ke server AI]", {}};
}

std::string format_advisor_amount(double amount) {
  const double magnitude = std::fabs(amount);
  uint64_t whole = 0;
  if (std::isnan(magnitude)) {
    whole = 0;
  } else if (magnitude >= 9223372036854775808.0) {
    // Infinity lands here too; casting a double beyond the integer's range would be undefined.
    whole = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  } else {
    whole = static_cast<uint64_t>(magnitude);  // cut toward zero
  }
  const std::string digits = std::to_string(whole);
  std::string out = amount < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot precedes each digit that has a multiple of three digits left from it on: 1234567 gets
    // dots at indexes 1 and 4, giving 1.234.567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string format_fixed(double value, int decimals) {
  // Large enough for any double in fixed notation.
  char buf[400];
  // to_chars writes no terminating NUL, so the string must end at the pointer it returns.
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  return std::string(buf, result.ptr);
}

}  // namespace bukira::ai
