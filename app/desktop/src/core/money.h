#pragma once
// Amounts as the back end writes them into messages and compares them.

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

}  // namespace bukira
