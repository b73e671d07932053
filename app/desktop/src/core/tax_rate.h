#pragma once
// The final income tax of a small business (PPh Final): a share of each
// month's gross revenue, due by the 15th of the next month.

#include "core/money.h"

namespace bukira {

inline constexpr double kPphFinalRate = 0.005;

// A month's PPh Final: its share of the month's gross revenue, to the sen
// (round_to_sen), as it is paid. A month whose revenue is nothing or less
// (returns above its sales) owes nothing: no tax is below 0. A year's tax is
// the sum of its months', so that the total shown is what the months add up
// to.
inline double monthly_pph_final(double gross_revenue) {
  return gross_revenue > 0 ? round_to_sen(gross_revenue * kPphFinalRate) : 0.0;
}

}  // namespace bukira
