#pragma once
// Amounts as the back end writes them into messages and compares them.

#include <cmath>
#include <string>

namespace bukira {

// Whole rupiah for a message: the fraction dropped toward zero, the sign kept,
// no digit grouping; saturates at the ends of the 64-bit range.
std::string whole_rupiah(double amount);

// True when two totals agree within the tolerance. Written as "within" so
// that totals that are not finite never agree.
inline bool amounts_agree(double a, double b, double tolerance) {
  const double difference = a - b;
  return difference <= tolerance && difference >= -tolerance;
}

// The amount rounded to the sen (a hundredth of a rupiah), half away from
// zero. Sums of doubles carry tiny remainders (0.1 + 0.2 - 0.3 is 5.55e-17);
// a balance within half a sen of zero is zero.
inline double round_to_sen(double amount) {
  const double sen = std::round(amount * 100) / 100;
  return sen == 0 ? 0.0 : sen;  // never a negative zero
}

}  // namespace bukira
