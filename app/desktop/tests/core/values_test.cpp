/*
 * Checks the functions that accept or refuse numbers meant as money, quantities, calendar parts or
 * plain integers, and the text a number is shown in. Most tests walk a table: a row holds an input
 * and either the value expected back or its refusal, and SCOPED_TRACE names the row before the
 * function is called. Where a refusal's wording is checked, the whole sentence is compared, so a
 * changed digit, bracket or word fails here. Accepted values are compared exactly, without a
 * tolerance. The tests share no state and can run in any order.
 */
#include "core/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace bukira {
namespace {

// Used with both signs: the refusals spell it "inf" and "-inf".
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN equals nothing, itself included, so it can stand only in rows that expect a refusal;
// EXPECT_EQ on an accepted NaN could not pass.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row for a reader of doubles. The reader is a std::function so that a plain function such as
// check_amount and the capturing lambda of salvage_of_cost fit the same column.
struct DecimalCase {
  const char* name;
  std::function<Result<double>(double)> reader;
  double value;
  const char* refusal;  // nullptr: accepted
};

// A salvage value's ceiling is the asset's cost.
std::function<Result<double>(double)> salvage_of_cost(double cost) {
  // The cost is captured by value because the returned function is called after this parameter is
  // gone.
  return [cost](double value) { return check_salvage_value(value, cost); };
}

TEST(ValueReaders, MoneyAndQuantitiesAreFiniteAndWithinTheirCeiling) {
  // The bracketed hint about the ceiling belongs to finite amounts that are too large; negative,
  // infinite and NaN amounts get the bare sentence. A salvage value passes the amount rule before
  // it is compared with the cost, so -1 is refused as an amount and 12000000.01 for exceeding a
  // cost of 12000000. The refused number is shown in plain digits at 1e15 but with an exponent at
  // 2e16.
  const DecimalCase cases[] = {
      {"zero amount", check_amount, 0, nullptr},
      {"amount with sen", check_amount, 12500.5, nullptr},
      {"the largest amount, to the sen", check_amount, 9999999999999.99, nullptr},
      {"the double just below the ceiling", check_amount, 9999999999999.998, nullptr},
      {"amount at the ceiling", check_amount, 1e13, "Jumlah tidak valid: 10000000000000 (harus di bawah 10.000.000.000.000)"},
      {"amount a sen above the ceiling", check_amount, 10000000000000.01,
       "Jumlah tidak valid: 10000000000000.01 (harus di bawah 10.000.000.000.000)"},
      {"amount the old ceiling allowed", check_amount, 1e15,
       "Jumlah tidak valid: 1000000000000000 (harus di bawah 10.000.000.000.000)"},
      {"amount where plain digits would show ones nobody wrote", check_amount, 2e16,
       "Jumlah tidak valid: 2e+16 (harus di bawah 10.000.000.000.000)"},
      {"amount that two of would overflow", check_amount, 1e308,
       "Jumlah tidak valid: 1e+308 (harus di bawah 10.000.000.000.000)"},
      {"negative amount", check_amount, -5, "Jumlah tidak valid: -5"},
      {"smallest negative amount", check_amount, -1e-300, "Jumlah tidak valid: -1e-300"},
      {"infinite amount", check_amount, kInf, "Jumlah tidak valid: inf"},
      {"amount that is not a number", check_amount, kNaN, "Jumlah tidak valid: nan"},
      {"zero quantity", check_quantity, 0, nullptr},
      {"fractional quantity", check_quantity, 0.25, nullptr},
      {"quantity at the ceiling", check_quantity, 1e9, nullptr},
      {"quantity above the ceiling", check_quantity, 1e9 + 1, "Kuantitas tidak valid: 1000000001"},
      {"negative quantity", check_quantity, -3, "Kuantitas tidak valid: -3"},
      {"infinite quantity", check_quantity, -kInf, "Kuantitas tidak valid: -inf"},
      {"stock run below zero by sales", check_quantity_on_hand, -3.5, nullptr},
      {"stock at the ceiling below zero", check_quantity_on_hand, -1e9, nullptr},
      {"stock beyond the ceiling below zero", check_quantity_on_hand, -1e9 - 1, "Kuantitas tidak valid: -1000000001"},
      {"stock beyond the ceiling", check_quantity_on_hand, 1e308, "Kuantitas tidak valid: 1e+308"},
      {"stock that is not a number", check_quantity_on_hand, kNaN, "Kuantitas tidak valid: nan"},
      {"no salvage value", salvage_of_cost(12000000), 0, nullptr},
      {"salvage value equal to the cost", salvage_of_cost(12000000), 12000000, nullptr},
      {"salvage value with sen below the cost", salvage_of_cost(12000000), 11999999.99, nullptr},
      {"salvage value a sen above the cost", salvage_of_cost(12000000), 12000000.01,
       "Nilai residu tidak valid: Rp 12.000.000,01 melebihi nilai perolehan Rp 12.000.000"},
      {"salvage value twice the cost", salvage_of_cost(12000000), 24000000,
       "Nilai residu tidak valid: Rp 24.000.000 melebihi nilai perolehan Rp 12.000.000"},
      {"any salvage value of an asset that cost nothing", salvage_of_cost(0), 1,
       "Nilai residu tidak valid: Rp 1 melebihi nilai perolehan Rp 0"},
      {"negative salvage value, as any amount", salvage_of_cost(12000000), -1, "Jumlah tidak valid: -1"},
      {"salvage value that is not a number, as any amount", salvage_of_cost(12000000), kNaN, "Jumlah tidak valid: nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = c.reader(c.value);
    if (c.refusal) {
      // A failed ASSERT leaves the whole test, so the first row with the wrong outcome hides the
      // rows after it. A wrong message or value is only an EXPECT, and the loop goes on.
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().message, c.refusal);
    } else {
      ASSERT_TRUE(read.ok()) << read.error().message;
      // The value must come back unrounded. This comparison cannot tell -0.0 from 0; the sign has
      // a test of its own below.
      EXPECT_EQ(*read, c.value);
    }
  }
}

// Money paid or spent is whole sen as written: a value alone is judged by
// the text JSON writes for it, so what binary arithmetic leaves in a sum is
// a fraction of a sen as written (a form rounds what it computes before it
// sends it). A side the engine computes and posts (check_whole_sen) is
// whole sen at fifteen digits, arithmetic's rest beyond them being no
// fraction. Prices and costs (check_amount) keep every decimal.
TEST(ValueReaders, PaidOrSpentMoneyIsWholeSen) {
  // Builds the refusal for too many decimals around the figure the sentence should show.
  auto finer = [](const std::string& written) {
    return "Jumlah tidak valid: " + written + " (paling banyak dua angka di belakang koma)";
  };
  // The refusal is a std::string here because some rows build it at run time with the lambda
  // above, so an empty string marks acceptance where DecimalCase uses a null pointer.
  struct Case {
    const char* name;
    std::function<Result<double>(double)> reader;
    double value;
    std::string refusal;  // empty: accepted
  };
  // The same double can pass one reader and fail another. 0.1 + 0.2 prints as 0.30000000000000004,
  // which check_sen_amount refuses, while check_whole_sen takes it because at fifteen digits it is
  // 0.3. By contrast 8333.333333333343 still has more than two decimals at fifteen digits, so
  // check_whole_sen refuses it too. The row for 1000.3 - 0.1 gets its expected text from
  // shortest_number instead of spelling the digits out. Zero passes these readers; a document's
  // total is held against zero by check_has_value.
  const Case cases[] = {
      {"a sen", check_sen_amount, 0.01, ""},
      {"whole rupiah", check_sen_amount, 1500000, ""},
      {"ten sen", check_sen_amount, 12500.5, ""},
      {"the largest amount, to the sen", check_sen_amount, 9999999999999.99, ""},
      {"a sum of sen with arithmetic's rest", check_sen_amount, 0.1 + 0.2, finer("0.30000000000000004")},
      {"a product of sen that reads as whole sen", check_sen_amount, 3 * 33333.33, ""},
      {"a remainder with arithmetic's rest", check_sen_amount, 1000.3 - 0.1, finer(shortest_number(1000.3 - 0.1))},
      {"a posted sum with arithmetic's rest", check_whole_sen, 0.1 + 0.2, ""},
      {"nothing, which the value rules refuse", check_sen_amount, 0, ""},
      {"under half a sen", check_sen_amount, 0.004, finer("0.004")},
      {"half a sen", check_sen_amount, 0.005, finer("0.005")},
      {"a billionth of a rupiah", check_sen_amount, 1e-9, finer("0.000000001")},
      {"a tenth of a sen over whole rupiah", check_sen_amount, 150000.001, finer("150000.001")},
      {"half a sen short of a remainder", check_sen_amount, 39999.995, finer("39999.995")},
      {"a negative sen, refused as any amount", check_sen_amount, -0.01, "Jumlah tidak valid: -0.01"},
      {"the ceiling, refused as any amount", check_sen_amount, 1e13,
       "Jumlah tidak valid: 10000000000000 (harus di bawah 10.000.000.000.000)"},
      {"a posted side of whole sen, of either sign", check_whole_sen, -1250.75, ""},
      {"a posted side finer than a sen", check_whole_sen, 8333.333333333343, finer("8333.333333333343")},
      {"a price keeps a tenth of a sen", check_amount, 0.125, ""},
      {"a cost keeps many decimals", check_amount, 12345.6789, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = c.reader(c.value);
    // An empty refusal means the row expects acceptance, so a row that should fail must carry its
    // full sentence.
    if (!c.refusal.empty()) {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().message, c.refusal);
    } else {
      ASSERT_TRUE(read.ok()) << read.error().message;
      EXPECT_EQ(*read, c.value);
    }
  }
}

// Another installation's stored sums are taken as the whole sen they stand
// for when only binary arithmetic's rest parts them from it; a fraction of
// a sen as written is refused as at every door, however large the figure.
TEST(ValueReaders, StoredMoneyTakesArithmeticsRestAsItsSen) {
  // A bare double converts to an amount without a text, and the braced form pairs a value with the
  // text it was written in. The two are judged differently, so a row's form is part of what it
  // tests.
  struct Case {
    const char* name;
    EnteredAmount amount;
    // The value expected back, which can differ from the one handed in: 0.1 + 0.2 goes in as
    // 0.30000000000000004 and must come out as the double 0.3.
    double sen;  // NAN: refused
  };
  // What separates arithmetic's rest from a written fraction is its size. Doubles near 150000 lie
  // about 3e-11 apart, so the millionth in 150000.000001 is tens of thousands of steps wide and
  // cannot be a rest. For 9999999999999.995 the steps are about 0.002, too coarse for the value
  // alone to settle it, and the text goes along.
  const Case cases[] = {
      {"a product of sen", 1800000 * 0.9, 1620000},
      {"a sum of sen", 0.1 + 0.2, 0.3},
      {"a remainder of sen", 1000.3 - 0.1, 1000.2},
      {"whole sen as written", {150000.5, "150000.50"}, 150000.5},
      {"a number longer than its double", {1, "1.0000000000000000001"}, 1},
      {"a tenth of a sen", 150000.001, NAN},
      {"a ten-thousandth of a sen", 150000.000001, NAN},
      {"a third decimal at the ceiling", {9999999999999.995, "9999999999999.995"}, NAN},
      {"a fourth decimal written", {150000.0001, "150000.0001"}, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = check_stored_sen_amount(c.amount);
    // NaN marks a refused row and has to be asked for with isnan, since a comparison with NAN is
    // false for every value. The wording of the refusal is not checked in this test.
    if (std::isnan(c.sen)) {
      EXPECT_FALSE(read.ok());
    } else {
      ASSERT_TRUE(read.ok()) << read.error().message;
      // Exact equality shows that the rest is really taken off and not merely tolerated.
      EXPECT_EQ(*read, c.sen);
    }
  }
}

// Money is judged by the text it was written in, whatever its size: a digit
// finer than a sen refuses it, trailing zeros do not, and the refusal shows
// the text as written where the value would show another figure.
TEST(ValueReaders, MoneyIsJudgedByItsWrittenText) {
  // Here finer says whether the text holds a non-zero digit beyond the second decimal once its
  // exponent is applied.
  struct Case {
    const char* written;
    bool finer;
  };
  // The exponent moves the point before decimals are counted: 12.5e-1 is 1.25 and passes, 1.5e-3
  // is 0.0015 and does not, and 1234567e-5 is 12.34567 and does not. Zero is never finer, whatever
  // its exponent. Texts that are no numbers, such as "1." or "1e", answer false, so a false answer
  // does not mean that the text can be read.
  const Case texts[] = {
      {"0", false},          {"-5", false},           {"150000.50", false},   {"150000.500", false},
      {"1.2345e2", false},   {"1E+2", false},         {"12.5e-1", false},     {"0.00e-9", false},
      {"0.005", true},       {"-0.001", true},        {"1.5e-3", true},       {"150000.004", true},
      {"9999999999999.995", true}, {"1.0000000000000000001", true}, {"1234567e-5", true},
      {"", false},           {"1.", false},           {"abc", false},         {"1e", false},
  };
  for (const auto& c : texts) EXPECT_EQ(written_finer_than_sen(c.written), c.finer) << c.written;

  // The comparison is by value as written: the exponent form, trailing zeros and the sign of a
  // zero make no difference, while the sign of any other number does.
  EXPECT_TRUE(same_written_value("0.5", "5e-1"));
  EXPECT_TRUE(same_written_value("150000.500", "150000.5"));
  EXPECT_TRUE(same_written_value("0", "-0.0"));
  // Near 1e13 doubles are 1/512 apart. The one nearest to 9999999999999.995 reads as
  // 9999999999999.994, so the text and its own double name different figures.
  EXPECT_FALSE(same_written_value("9999999999999.995", shortest_number(9999999999999.995)));
  EXPECT_FALSE(same_written_value("-1", "1"));

  // The text goes with its value where the value's own text says another figure.
  EXPECT_TRUE(finer_than_its_double("9999999999999.995", 9999999999999.995));
  // With steps of 1/512, the text 9999999999999.991 lands on the same double as 9999999999999.99.
  // The value alone would look like whole sen, and only the text shows the third decimal.
  EXPECT_TRUE(finer_than_its_double("9999999999999.991", 9999999999999.991));
  // The digits past a double's precision are lost and leave exactly 5, so again only the text can
  // show the fraction.
  EXPECT_TRUE(finer_than_its_double("5.0000000000000000001", 5));
  EXPECT_FALSE(finer_than_its_double("0.005", 0.005)) << "the value says it";
  // False for the opposite reason to the row above it: this text has no digit finer than a sen at
  // all.
  EXPECT_FALSE(finer_than_its_double("9999999999999.99", 9999999999999.99));

  auto refusal = [](const std::string& shown) {
    return "Jumlah tidak valid: " + shown + " (paling banyak dua angka di belakang koma)";
  };
  // With the text at hand the sentence repeats what was typed, 9999999999999.995, and not the .994
  // the double reads as.
  EXPECT_EQ(check_sen_amount(EnteredAmount(9999999999999.995, "9999999999999.995")).error().message,
            refusal("9999999999999.995"));
  EXPECT_EQ(check_sen_amount(EnteredAmount(5, "5.0000000000000000001")).error().message,
            refusal("5.0000000000000000001"));
  EXPECT_EQ(check_sen_amount(EnteredAmount(9999999999999.995)).error().message, refusal("9999999999999.994"))
      << "a value alone is shown as it reads";
  // The third decimal is a trailing zero, so the amount is accepted, and the plain value comes
  // back without its text.
  EXPECT_EQ(*check_sen_amount(EnteredAmount(9999999999999.99, "9999999999999.990")), 9999999999999.99);
  EXPECT_EQ(check_sen_amount(EnteredAmount(1e13, "10000000000000.001")).error().message,
            "Jumlah tidak valid: 10000000000000 (harus di bawah 10.000.000.000.000)")
      << "the ceiling first, as for any amount";
}

// A document or an expense worth less than a sen is refused in its own words;
// half a sen rounds to one.
TEST(ValueReaders, ATotalOfNothingIsRefused) {
  // Each of these rounds to zero sen, with -0.0 among them so that the sign of a zero cannot slip
  // past. The sentence comes from the caller and is returned unchanged, without the refused
  // number.
  for (const double total : {0.0, -0.0, 0.004, 1e-9}) {
    SCOPED_TRACE(total);
    auto read = check_has_value(total, "Faktur harus memiliki nilai");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, "Faktur harus memiliki nilai");
  }
  // Rounding only decides whether there is a value: 0.005 counts as one sen but is handed back as
  // 0.005, not 0.01.
  EXPECT_EQ(*check_has_value(0.005, "Faktur harus memiliki nilai"), 0.005);
  EXPECT_EQ(*check_has_value(0.01, "Faktur harus memiliki nilai"), 0.01);
}

TEST(ValueReaders, NegativeZeroReadsAsPlainZero) {
  // The braced list compiles only while the three readers share one signature and none of them is
  // overloaded.
  for (auto reader : {check_amount, check_quantity, check_quantity_on_hand}) {
    auto read = reader(-0.0);
    ASSERT_TRUE(read.ok());
    // -0.0 == 0 holds, so an equality check would miss a kept sign; signbit sees it. A kept sign
    // would show in texts, since shortest_number writes -0.0 as "-0".
    EXPECT_FALSE(std::signbit(*read));
  }
}

// One row for a reader of whole numbers; low and high are the first and last accepted values, both
// included.
struct WholeCase {
  const char* name;
  std::function<Result<int32_t>(int32_t)> reader;
  int32_t low;
  int32_t high;
  const char* refusal;  // followed by the refused value
};

// Each range is tried at both ends and one step outside them, so moving a limit by one fails here.
// The day of the month is judged without a month: 31 is accepted on its own.
TEST(ValueReaders, CalendarAndScheduleNumbersStayInTheirRange) {
  const WholeCase cases[] = {
      {"month", check_month, 1, 12, "Bulan tidak valid: "},
      {"day of month", check_day_of_month, 1, 31, "Tanggal bulanan tidak valid: "},
      {"year", check_year, 1900, 9999, "Tahun tidak valid: "},
      {"useful life", check_useful_life, 1, 1200, "Masa manfaat tidak valid: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t inside : {c.low, c.high}) {
      auto read = c.reader(inside);
      ASSERT_TRUE(read.ok()) << read.error().message;
      EXPECT_EQ(*read, inside);
    }
    // The smallest int32 stands in for arithmetic at the edge of the type, and it must appear in
    // the sentence with all its digits. The one-step neighbours cannot overflow, as the widest
    // range ends at 9999.
    for (int32_t outside : {c.low - 1, c.high + 1, -5, std::numeric_limits<int32_t>::min()}) {
      auto read = c.reader(outside);
      ASSERT_FALSE(read.ok()) << outside;
      EXPECT_EQ(read.error().message, c.refusal + std::to_string(outside));
    }
  }
}

// The text is the shortest that reads back as the same double, so 0.1 has one decimal and 1500000
// has none. It keeps the sign of a negative zero and turns to an exponent at 1e16.
TEST(ShortestNumber, ReadsBackAsTheSameDoubleWithAPointWhateverTheLocale) {
  EXPECT_EQ(shortest_number(0.1), "0.1");
  EXPECT_EQ(shortest_number(1500000), "1500000");
  EXPECT_EQ(shortest_number(12500.5), "12500.5");
  EXPECT_EQ(shortest_number(-0.0), "-0");
  EXPECT_EQ(shortest_number(1e16), "1e+16");
}

// By default a point groups thousands and a comma opens the decimals, so "1.500" is 1500 and "2,5"
// is two and a half. Groups after the first need exactly three digits, and the first may have one
// to three. A text that breaks this is refused instead of being read the other way, since a wrong
// guess would change the number a thousandfold.
TEST(ReadNumberText, ReadsIndonesianNotationAndRefusesAPointThatGroupsNoThousands) {
  using K = NumberKind;
  // When a refusal is given, value and sign_written are not compared.
  struct Case {
    const char* text;
    NumberKind kind;
    double value;
    // True where the text carries a minus, a plus or accounting parentheses, so "+7" sets it
    // although the value equals that of "7".
    bool sign_written;
    const char* refusal;  // nullptr: read
  };
  // The comma hint is given where turning the last point into a comma makes a readable number:
  // 1.500.50 suggests 1.500,50, but 12.34.567 would still hold a group of two and gets the bare
  // sentence. Empty or blank text reads as 0. A currency mark is taken for amounts, in either
  // letter case, and refused for quantities. The no-break space literals are split because a hex
  // escape takes in every hex digit that follows it, so "\xA0" and "250" cannot be one literal.
  const Case cases[] = {
      {"1.250.000", K::amount, 1250000, false, nullptr},
      {"1.250.000,50", K::amount, 1250000.5, false, nullptr},
      {"1.500", K::quantity, 1500, false, nullptr},
      {"1500000", K::amount, 1500000, false, nullptr},
      {"2,5", K::quantity, 2.5, false, nullptr},
      {"0,125", K::quantity, 0.125, false, nullptr},
      {"007", K::quantity, 7, false, nullptr},
      {"1 250 000", K::amount, 1250000, false, nullptr},
      {"1\xC2\xA0" "250\xC2\xA0" "000,5", K::amount, 1250000.5, false, nullptr},  // no-break spaces
      {" \t1.500\xC2\xA0", K::amount, 1500, false, nullptr},
      {"", K::amount, 0, false, nullptr},
      {" \t", K::quantity, 0, false, nullptr},
      {"-75.000", K::amount, -75000, true, nullptr},
      {"+7", K::quantity, 7, true, nullptr},
      {"(75.000)", K::amount, -75000, true, nullptr},
      {"( 75.000 )", K::amount, -75000, true, nullptr},
      {"- 1.500", K::amount, -1500, true, nullptr},
      {"Rp 1.500", K::amount, 1500, false, nullptr},
      {"Rp1.500", K::amount, 1500, false, nullptr},
      {"Rp. 1.500,50", K::amount, 1500.5, false, nullptr},
      {"RP 1.500", K::amount, 1500, false, nullptr},
      {"IDR 2.000.000", K::amount, 2000000, false, nullptr},
      {"idr2.000.000", K::amount, 2000000, false, nullptr},
      {"-Rp 1.500", K::amount, -1500, true, nullptr},
      {"Rp -1.500", K::amount, -1500, true, nullptr},
      {"(Rp 1.500)", K::amount, -1500, true, nullptr},
      {"Rp (1.500)", K::amount, -1500, true, nullptr},
      {"Rp -(1.500)", K::amount, 0, true, "Jumlah tidak valid: Rp -(1.500)"},
      {"2.5", K::quantity, 0, false, "Kuantitas tidak valid: 2.5 (gunakan koma untuk desimal: 2,5)"},
      {"1.5", K::amount, 0, false, "Jumlah tidak valid: 1.5 (gunakan koma untuk desimal: 1,5)"},
      {"1500.50", K::amount, 0, false, "Jumlah tidak valid: 1500.50 (gunakan koma untuk desimal: 1500,50)"},
      {"1.500.50", K::amount, 0, false, "Jumlah tidak valid: 1.500.50 (gunakan koma untuk desimal: 1.500,50)"},
      {"-Rp 12.5", K::amount, 0, false, "Jumlah tidak valid: -Rp 12.5 (gunakan koma untuk desimal: -Rp 12,5)"},
      {"1.5000", K::amount, 0, false, "Jumlah tidak valid: 1.5000 (gunakan koma untuk desimal: 1,5000)"},
      {"1,250,000.00", K::amount, 0, false, "Jumlah tidak valid: 1,250,000.00"},
      {"1,234.5", K::amount, 0, false, "Jumlah tidak valid: 1,234.5"},
      {"12.34.567", K::amount, 0, false, "Jumlah tidak valid: 12.34.567"},
      {"1234.567", K::amount, 0, false, "Jumlah tidak valid: 1234.567 (gunakan koma untuk desimal: 1234,567)"},
      {"1.500 000", K::amount, 0, false, "Jumlah tidak valid: 1.500 000"},
      {"1.", K::amount, 0, false, "Jumlah tidak valid: 1."},
      {"5,", K::amount, 0, false, "Jumlah tidak valid: 5,"},
      {",5", K::amount, 0, false, "Jumlah tidak valid: ,5"},
      {"1,5,0", K::amount, 0, false, "Jumlah tidak valid: 1,5,0"},
      {"Rp 5", K::quantity, 0, false, "Kuantitas tidak valid: Rp 5"},
      {"5 kg", K::quantity, 0, false, "Kuantitas tidak valid: 5 kg"},
      {"1.500 rupiah", K::amount, 0, false, "Jumlah tidak valid: 1.500 rupiah"},
      {"Rp", K::amount, 0, false, "Jumlah tidak valid: Rp"},
      {"-", K::amount, 0, false, "Jumlah tidak valid: -"},
      {"--5", K::amount, 0, false, "Jumlah tidak valid: --5"},
      {"(-5)", K::amount, 0, false, "Jumlah tidak valid: (-5)"},
      {"1e3", K::amount, 0, false, "Jumlah tidak valid: 1e3"},
      {"0x10", K::amount, 0, false, "Jumlah tidak valid: 0x10"},
      {"inf", K::amount, 0, false, "Jumlah tidak valid: inf"},
      {"NaN", K::quantity, 0, false, "Kuantitas tidak valid: NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No notation is passed, so these rows also fix Indonesian as the default.
    const auto read = read_number_text(c.text, c.kind);
    if (c.refusal) {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().message, c.refusal);
    } else {
      ASSERT_TRUE(read.ok()) << read.error().message;
      EXPECT_EQ(read->value, c.value);
      EXPECT_EQ(read->sign_written, c.sign_written);
    }
  }
  // A number no double holds is no number; "-0" is 0.
  EXPECT_FALSE(read_number_text(std::string(400, '9'), NumberKind::amount).ok());
  const auto zero = read_number_text("-0", NumberKind::amount);
  ASSERT_TRUE(zero.ok());
  EXPECT_FALSE(std::signbit(zero->value));
}

// The same texts mean other numbers in English notation: a comma groups, a
// point comes before the decimals, and nothing asks for a comma.
TEST(ReadNumberText, ReadsEnglishNotationWhenTheFileWritesIt) {
  // The refusals' wording is left out of the table; one sentence is checked after the loop.
  struct Case {
    const char* text;
    std::optional<double> value;  // nothing: refused
  };
  // The text "1.500" is 1.5 here and 1500 in the test above, so the caller's choice of notation
  // decides the number. Grouping is as strict as there: "1,50,000" has a group of two, "1,500 000"
  // mixes two separators, and "15,000." has a point without decimals.
  const Case cases[] = {
      {"1,500,000.00", 1500000},
      {"15000.00", 15000},
      {"1,500", 1500},
      {"1.500", 1.5},
      {"0.5", 0.5},
      {"1 250 000.5", 1250000.5},
      {"(1,500.00)", -1500},
      {"-Rp 1,500.25", -1500.25},
      {"1500000", 1500000},
      {"", 0},
      {"1.500.000,00", std::nullopt},
      {"1.500,00", std::nullopt},
      {"2,5", std::nullopt},
      {"1,50,000", std::nullopt},
      {"15,000.", std::nullopt},
      {"1,500 000", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = read_number_text(c.text, NumberKind::amount, NumberNotation::english);
    // One assertion covers both outcomes. The message is streamed only for a failed read, because
    // a successful one has no error to show.
    ASSERT_EQ(read.ok(), c.value.has_value()) << (read.ok() ? "" : read.error().message);
    if (read.ok()) {
      EXPECT_EQ(read->value, *c.value);
    }
  }
  // Indonesian notation would read this text; here it is refused, and without a hint to use
  // another separator.
  EXPECT_EQ(read_number_text("2,5", NumberKind::quantity, NumberNotation::english).error().message,
            "Kuantitas tidak valid: 2,5");
}

// A refused text gives an empty optional and no message, so a caller has to word the refusal
// itself.
TEST(ValueReaders, Int32ReadsOneSignAndDecimalDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // The range is one wider below zero: -2147483648 reads and 2147483648 does not. Leading zeros
  // are plain padding, so "0042" is 42 and not octal. Spaces are not trimmed, unlike in
  // read_number_text.
  const Case cases[] = {
      {"7", 7},
      {"0042", 42},
      {"+5", 5},
      {"-5", -5},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"++1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Comparing the optionals checks both outcomes at once: a number where none is expected fails
    // just as a missing one does.
    EXPECT_EQ(read_int32(c.text), c.value);
  }
}

}  // namespace
}  // namespace bukira
