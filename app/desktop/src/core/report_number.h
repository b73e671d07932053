#pragma once
// Numbers as the report files print them. None of these depends on the
// process locale (GTK sets it, and Indonesian locales write "," as the
// decimal point).

#include <string>

namespace bukira {

// A CSV amount: fixed point with exactly two decimals and a "." point, the
// hundredth nearest to the exact double (an exact tie to the even digit),
// "-" before a negative value, and "0.00" for an exact zero of either sign
// (a negative value that rounds to zero keeps its sign: "-0.00").
std::string format_csv_amount(double value);

// A PDF amount: the value to the sen, as the screen and the CSV show it,
// then "-" for zero; otherwise the whole rupiah of the magnitude, its sen
// cut off, with "." between groups of three digits, wrapped in parentheses
// when negative ("(1.500)"). A sum of whole sen that binary arithmetic left
// just below a rupiah (5762510.999999999) prints as that rupiah, never one
// less. Saturates at the largest 64-bit integer; NaN prints as "0".
std::string format_report_amount(double value);

// A whole-number percentage: the nearest integer, an exact tie to the even
// neighbour (82.5 gives "82").
std::string format_whole_number(double value);

}  // namespace bukira
