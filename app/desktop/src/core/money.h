#pragma once
// Amounts as the back end writes them into messages and compares them.

#include <cmath>
#include <string>
#include <string_view>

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

// True when two values agree within the tolerance. Written as "within" so
// that values that are not finite never agree. For quantities and costs,
// which may take fractions; money is compared by the rule of the sen below.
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

// The rule of the sen, the one every comparison of money keeps (the page
// mirrors it in components/money.ts): money is whole sen, so two amounts are
// equal when their difference rounds to 0 sen and apart when it rounds to a
// sen or more. The rest binary arithmetic leaves in sums of whole sen, far
// below half a sen, is no difference; a sen always is. Debits and credits
// balance, payments settle, totals agree, only when they are equal by it.
inline bool differ_to_the_sen(double a, double b) { return round_to_sen(a - b) != 0; }

// Whether `amount` is above `limit` by a sen or more, by the same rule: a
// payment that exceeds what is left of its document by it is refused, one a
// sen short leaves that sen owed.
inline bool exceeds_to_the_sen(double amount, double limit) { return round_to_sen(amount - limit) > 0; }

// The rule in a query, for sums the database adds up: the SQL expression of
// `expression` rounded to the sen. SQLite rounds half away from zero from the
// binary value, which for sums of whole sen is what round_to_sen gives.
std::string round_to_sen_sql(std::string_view expression);

}  // namespace bukira
