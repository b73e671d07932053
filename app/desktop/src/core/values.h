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
#include <utility>

#include "core/result.h"

namespace bukira {

// Ten trillion rupiah: far above any real business, and low enough that a
// double still tells every sen apart in the sums a book makes of its
// amounts (a double's step is under half a sen up to about 3.5e13), so no
// total, balance or settlement loses or invents a sen. An amount is below it.
inline constexpr double kMaxAmount = 1e13;   // rupiah, the first amount refused
inline constexpr double kMaxQuantity = 1e9;  // units

// A money amount, price or cost: finite, from 0 and below kMaxAmount. Refused
// with "Jumlah tidak valid: {value}"; at or above the ceiling with "Jumlah
// tidak valid: {value} (harus di bawah 10.000.000.000.000)", the value in
// plain digits. A negative zero reads as 0.
Result<double> check_amount(double value);

// Whether a finite value is whole sen: at most two decimals when written to
// fifteen significant digits (beyond them is binary arithmetic's rest, as in
// 0.1 + 0.2, not a fraction of a sen). Every amount the books post is.
bool is_whole_sen(double value);

// A value of whole sen (is_whole_sen), of either sign; refused with "Jumlah
// tidak valid: {value} (paling banyak dua angka di belakang koma)".
Result<double> check_whole_sen(double value);

// Whether a number written in JSON's notation ("150000.004", "-5", "1.5e-3")
// carries a digit finer than a sen: one other than 0 after the second
// decimal, once its exponent is applied. Trailing zeros carry none ("12.500",
// "1.25e2"). False for a text that is no such number.
bool written_finer_than_sen(std::string_view number);

// Whether two numbers written in JSON's notation have one decimal value
// ("0.5", "0.50", "5e-1").
bool same_written_value(std::string_view a, std::string_view b);

// Whether a number written as `text` (JSON's notation) and read as `value`
// carries a digit finer than a sen that the value's own text (shortest_number)
// does not carry alike: the text must then go with the value (EnteredAmount),
// or check_sen_amount would judge another figure.
bool finer_than_its_double(std::string_view text, double value);

// Money as a door receives it: its value and, where it arrived written in a
// text, that text when it says more than the value can. A double keeps some
// fifteen digits, so a number written with more reads as another one:
// 9999999999999.995 as 9999999999999.994..., 5.0000000000000000001 as 5.
// Without a text, the value's own shortest text (shortest_number) is what was
// written, as far as its sen go. Reads as its value.
struct EnteredAmount {
  double value = 0;
  std::string written;

  EnteredAmount() = default;
  EnteredAmount(double amount) : value(amount) {}  // NOLINT(google-explicit-constructor): a value is an amount
  EnteredAmount(double amount, std::string text) : value(amount), written(std::move(text)) {}
  operator double() const { return value; }  // NOLINT(google-explicit-constructor)
};

// Money that changes hands or is posted as typed, a payment, an expense, a
// journal line, a tax mark: an amount (check_amount) of whole sen, judged by
// the text it was written in (written_finer_than_sen of its written text, or
// of shortest_number of its value), whatever its size: 0.004 and
// 9999999999999.995 are refused, 9999999999999.99 is taken as written.
// Refused with "Jumlah tidak valid: {text} (paling banyak dua angka di
// belakang koma)", the text as written, or the value in plain digits. The one
// reader of entered money: every door (a command's input, a pulled record, a
// sample file, a bank statement) passes its money through it. Prices and
// costs, of which a quantity may take a fraction, keep their precision: they
// pass check_amount, and what they add up to is rounded to the sen.
Result<double> check_sen_amount(const EnteredAmount& amount);

// Money another installation stored and the cloud brought: check_sen_amount,
// except that a figure written with four decimals or more that lies within
// four units in the last place of a whole sen is that sen. Such a figure is
// the rest binary arithmetic left in a sum an earlier version stored
// (1800000 * 0.9 is 1619999.9999999998), not a fraction of a sen anyone
// wrote: refusing it would keep that record from this installation for good.
// A digit finer than a sen as written ("150000.004", "9999999999999.995")
// is refused as at every door.
Result<double> check_stored_sen_amount(const EnteredAmount& amount);

// What a document, an expense or an asset is worth must be some value, as an
// entry's must: a total that rounds to 0 sen is refused with `no_value`
// ("Faktur harus memiliki nilai"). The total has passed its amount reader, so
// it is not negative.
Result<double> check_has_value(double total, const char* no_value);

// A quantity of goods: finite, 0 to kMaxQuantity. Refused with
// "Kuantitas tidak valid: {value}"; a negative zero reads as 0.
Result<double> check_quantity(double value);

// What a number written as text stands for: money may carry its currency
// before it, a quantity may not.
enum class NumberKind { amount, quantity };

// Which marks a file writes its numbers with: the one grouping thousands and
// the one before the decimals.
enum class NumberNotation {
  indonesian,  // "1.250.000,50", as every form of this application
  english,     // "1,250,000.50" or "1250000.50", as some banks export
};

struct WrittenNumber {
  double value = 0;
  bool sign_written = false;  // a "-" or "+" before it, or parentheses around it
  std::string digits;         // its digits and any decimals after a ".", without a sign ("1250000.50")
};

// The one reader of numbers written as text in a file (an import's cells, a
// bank statement's fields), in Indonesian notation unless the file's own is
// given: "." between groups of three digits, "," before the decimals
// ("1.250.000,50", "1500000", "2,5"), a space also grouping ("1 250 000"); a
// "-" or "+" before the number, or parentheses around it for a negative
// ("(75.000)"); for an amount the currency first, in any letter case, with or
// without a point or a space ("Rp 1.500", "Rp.1.500", "IDR1.500", "-Rp
// 1.500", "Rp -1.500", "Rp (1.500)"). White space alone reads as 0. Anything else is
// refused in the words of its kind's checker, with the text as written
// ("Jumlah tidak valid: 1e3", "Kuantitas tidak valid: 5 kg"). A point that
// groups no thousands was meant as a decimal point, and read as grouping
// would make the value ten or a thousand times larger: its refusal asks for
// the comma ("Kuantitas tidak valid: 2.5 (gunakan koma untuk desimal: 2,5)").
// English notation swaps the two marks ("1,250,000.50", "15000.00"); its
// refusals give the text alone. The value is not bounded here: its checker
// (check_amount, check_quantity, ...) does that.
Result<WrittenNumber> read_number_text(std::string_view written, NumberKind kind,
                                       NumberNotation notation = NumberNotation::indonesian);

// A product's stock on hand as stored: a quantity either side of zero, since
// sales may run the stock below it. Finite, -kMaxQuantity to kMaxQuantity;
// refused like check_quantity.
Result<double> check_quantity_on_hand(double value);

// A fixed asset's salvage value: an amount of whole sen (check_sen_amount) no
// higher than the asset's cost, or it would depreciate upwards, by a negative
// monthly amount. Refused with "Nilai residu tidak valid: {value} melebihi nilai
// perolehan {cost}", both as the screens write money (rupiah_text).
Result<double> check_salvage_value(const EnteredAmount& value, double acquisition_cost);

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
