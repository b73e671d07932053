#include "core/money.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace bukira {

std::string whole_rupiah(double amount) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  const double whole = std::trunc(amount);
  if (std::isnan(whole)) return "0";
  if (whole >= kLimit) return std::to_string(std::numeric_limits<int64_t>::max());
  if (whole <= -kLimit) return std::to_string(std::numeric_limits<int64_t>::min());
  return std::to_string(static_cast<int64_t>(whole));
}

}  // namespace bukira
