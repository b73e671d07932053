#include "core/money.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bukira {
namespace {

// The books round to the sen as the page does (toSen): half away from zero,
// from the value's fifteen significant digits, so a total, a remainder and
// the form that shows them agree.
TEST(RoundToSen, RoundsHalfAwayFromZeroAsTheDigitsRead) {
  struct Case {
    const char* name;
    double value;
    double sen;
  };
  const Case cases[] = {
      {"a remainder in sen", 150000.5, 150000.5},
      {"a total of fractional prices", 1.5 * 12345.67, 18518.51},
      {"a total of thirds", 3 * 333.333, 1000},
      {"a product binary arithmetic leaves below the half", 3 * 333.335, 1000.01},
      {"half a sen written as such", 1.005, 1.01},
      {"binary arithmetic's rest", 0.1 + 0.2, 0.3},
      {"a sum of sen a hair below a rupiah", 100.1 + 200.2 + 300.3 + 399.4, 1000},
      {"under half a sen", 0.004, 0},
      {"half a sen", 0.005, 0.01},
      {"a negative half", -2.675, -2.68},
      {"a remainder of nothing, never a negative zero", 0.1 + 0.2 - 0.3 - 1e-16, 0},
      {"the largest amount", 9999999999999.99, 9999999999999.99},
      {"beyond ten trillion, the nearest hundredth", 12345678901234.56, 12345678901234.56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double sen = round_to_sen(c.value);
    EXPECT_EQ(sen, c.sen);
    EXPECT_FALSE(std::signbit(sen) && sen == 0);
  }
  EXPECT_TRUE(std::isnan(round_to_sen(std::nan(""))));
  EXPECT_EQ(round_to_sen(-INFINITY), -INFINITY);
}

// A message names an amount the owner can find in the file: its sen where it
// has them, whole rupiah where it has none.
TEST(RupiahAndSen, WritesTheSenOnlyWhereThereAreSome) {
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"whole rupiah", 1500000, "1500000"},
      {"half a rupiah", 0.5, "0,50"},
      {"one sen", 0.01, "0,01"},
      {"a sen beside millions", 73485000.4, "73485000,40"},
      {"a negative amount with sen", -1500000.01, "-1500000,01"},
      {"a sum of sen a hair below a rupiah", 100.1 + 200.2 + 300.3 + 399.4, "1000"},
      {"binary arithmetic's rest of a sen", 0.1 + 0.2, "0,30"},
      {"under half a sen, never a negative zero", -0.004, "0"},
      {"half a sen", 0.005, "0,01"},
      {"the largest amount", 9999999999999.99, "9999999999999,99"},
      {"beyond ten trillion, whole rupiah", 12345678901234.56, "12345678901234"},
  };
  for (const auto& c : cases) EXPECT_EQ(rupiah_and_sen(c.value), c.text) << c.name;
  EXPECT_EQ(rupiah_and_sen(std::nan("")), "0");
}

// Money in a message reads as the screen writes it, so the owner finds the
// figure they see.
TEST(RupiahText, GroupsTheRupiahAndWritesTheSenWhereThereAreSome) {
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"a sen", 0.01, "Rp 0,01"},
      {"half a rupiah", 0.5, "Rp 0,50"},
      {"three digits, no group", 500, "Rp 500"},
      {"four digits", 1500, "Rp 1.500"},
      {"millions to the sen", 499999.98, "Rp 499.999,98"},
      {"whole millions", 13292500, "Rp 13.292.500"},
      {"negative, the sign after Rp", -1500000.01, "Rp -1.500.000,01"},
      {"under half a sen", -0.004, "Rp 0"},
      {"the largest amount", 9999999999999.99, "Rp 9.999.999.999.999,99"},
  };
  for (const auto& c : cases) EXPECT_EQ(rupiah_text(c.value), c.text) << c.name;
}

// The rule of the sen: equal when the difference rounds to no sen, apart at
// a sen, whichever side is larger; binary arithmetic's rest is no difference.
TEST(SenRule, EqualToTheSen) {
  struct Case {
    const char* name;
    double a, b;
    bool apart;
  };
  const Case cases[] = {
      {"the same amount", 150000, 150000, false},
      {"binary arithmetic's rest", 0.1 + 0.2, 0.3, false},
      {"a sum of whole sen a hair short", 60000 + 39999.99, 99999.99, false},
      {"a sen over", 1000000.01, 1000000, true},
      {"a sen under", 99.99, 100, true},
      {"a sen against nothing", 0.01, 0, true},
      {"a sen apart at the ceiling", 9999999999999.99, 9999999999999.98, true},
      {"half a rupiah below zero", -0.5, 0, true},
      {"less than half a sen, as an earlier version stored", 0.004, 0, false},
      {"not a number", std::nan(""), 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(differ_to_the_sen(c.a, c.b), c.apart) << c.name;
    EXPECT_EQ(differ_to_the_sen(c.b, c.a), c.apart) << c.name << ", the other way";
  }
}

// Over by a sen is over; a sen short is not, and leaves that sen owed.
TEST(SenRule, OverByASen) {
  struct Case {
    const char* name;
    double amount, limit;
    bool over;
  };
  const Case cases[] = {
      {"exactly the limit", 100000, 100000, false},
      {"a sen over", 100000.01, 100000, true},
      {"a sen short", 99999.99, 100000, false},
      {"a sum of whole sen a hair over", 0.1 + 0.2, 0.3, false},
      {"a payment of 0,02 on 0,01 left", 0.02, 0.01, true},
      {"less than half a sen over", 100000.004, 100000, false},
      {"not a number", std::nan(""), 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(exceeds_to_the_sen(c.amount, c.limit), c.over) << c.name;
}

}  // namespace
}  // namespace bukira
