#pragma once
// Numbers as a user enters them: money, quantities, and the small whole
// numbers of calendars and schedules. Like business dates (core/date.h),
// every such value a command stores is read here first: a value outside
// these bounds would stay in the books for good (an infinite sum in the
// monthly totals, a negative stock, a tax mark for month 13).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace bukira {

// Far above any real business, yet low enough that no sum of stored amounts
// (or amount times quantity) can leave a double's finite range.
inline constexpr double kMaxAmount = 1e15;   // rupiah
inline constexpr double kMaxQuantity = 1e9;  // units

// A money amount, price or cost: finite, 0 to kMaxAmount. Refused with
// "Jumlah tidak valid: {value}"; a negative zero reads as 0.
Result<double> check_amount(double value);

// A quantity of goods: finite, 0 to kMaxQuantity. Refused with
// "Kuantitas tidak valid: {value}"; a negative zero reads as 0.
Result<double> check_quantity(double value);

// The refusals of check_amount and check_quantity for a value written as
// text that does not read as a number at all, with the text as written:
// "Jumlah tidak valid: Rp 150.000", "Kuantitas tidak valid: pcs".
Error unreadable_amount(std::string_view written);
Error unreadable_quantity(std::string_view written);

// A product's stock on hand as stored: a quantity either side of zero, since
// sales may run the stock below it. Finite, -kMaxQuantity to kMaxQuantity;
// refused like check_quantity.
Result<double> check_quantity_on_hand(double value);

// A fixed asset's salvage value: an amount (check_amount's refusal) no higher
// than the asset's cost, or it would depreciate upwards, by a negative monthly
// amount. Refused with "Nilai residu tidak valid: {value} melebihi nilai
// perolehan {cost}", both in whole rupiah.
Result<double> check_salvage_value(double value, double acquisition_cost);

// A month number, 1 to 12: "Bulan tidak valid: {value}".
Result<int32_t> check_month(int32_t value);

// A day of the month, 1 to 31: "Tanggal bulanan tidak valid: {value}".
Result<int32_t> check_day_of_month(int32_t value);

// A calendar year, 1900 to 9999: "Tahun tidak valid: {value}".
Result<int32_t> check_year(int32_t value);

// A useful life in months, 1 to 1200 (a hundred years): "Masa manfaat tidak valid: {value}".
Result<int32_t> check_useful_life(int32_t value);

// A whole number written in decimal within 32 bits, with at most one sign
// ("+" or "-") before its digits and nothing else: nothing for "", "+", "+-1",
// " 1", "1.0" or "2147483648".
std::optional<int32_t> read_int32(std::string_view text);

// The shortest text that reads back as the same double, with "." as the point
// whatever the process locale: "-5", "0.1", "1e+16", "inf".
std::string shortest_number(double value);

}  // namespace bukira
