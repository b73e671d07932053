#pragma once
// Amounts as the back end writes them into messages and compares them.

#include <cmath>
#include <string>

namespace bukira {

// Whole rupiah for a message: the fraction dropped toward zero, the sign kept,
// no digit grouping; saturates at the ends of the 64-bit range.
std::string whole_rupiah(double amount);

// An amount for a message that must tell every sen: rounded to the sen
// (round_to_sen), written as whole_rupiah writes it where that leaves no
// sen ("1500000", "-15000"), else with its two digits of sen after a comma
// ("0,50", "-1500000,01"); no digit grouping.
std::string rupiah_and_sen(double amount);

// An amount as the screens write money, for a message the owner compares
// with what they see: "Rp " before rupiah_and_sen's digits grouped by "."
// in threes ("Rp 1.500.000", "Rp 499.999,98", "Rp 0,50", "Rp -1.500").
std::string rupiah_text(double amount);

// True when two totals agree within the tolerance. Written as "within" so
// that totals that are not finite never agree.
inline bool amounts_agree(double a, double b, double tolerance) {
  const double difference = a - b;
  return difference <= tolerance && difference >= -tolerance;
}

// The amount rounded to the sen (a hundredth of a rupiah), half away from
// zero, as its decimal digits read: the value is written to fifteen
// significant digits first, the precision a double keeps through the sums
// and products of amounts, so that 1,005 and a product that binary
// arithmetic left at 1000.0049999999999 (3 × 333,335) round up as written,
// and a remainder such as 0.1 + 0.2 - 0.3 (5.55e-17) is zero. The page
// rounds alike (toSen). Never a negative zero; from ten trillion on, where
// a double's step nears the sen, the nearest hundredth of the value itself.
double round_to_sen(double amount);

// Whether two amounts are a sen or more apart: their difference rounds to a
// sen or more. Sums of whole sen keep a rest of binary arithmetic far below
// half a sen, which is no difference.
inline bool differ_to_the_sen(double a, double b) { return round_to_sen(a - b) != 0; }

}  // namespace bukira
