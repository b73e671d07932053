#pragma once
// The final income tax of a small business (PPh Final): a share of each
// month's gross revenue, due by the 15th of the next month.

namespace bukira {

inline constexpr double kPphFinalRate = 0.005;

}  // namespace bukira
