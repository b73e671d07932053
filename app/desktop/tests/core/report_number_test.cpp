#include "core/report_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace bukira {
namespace {

struct AmountCase {
  double value;
  const char* text;
};

TEST(ReportNumber, CsvAmounts) {
  const AmountCase cases[] = {
      {0.0, "0.00"},          {-0.0, "0.00"},        {0.125, "0.12"},     {0.375, "0.38"},
      {-0.001, "-0.00"},      {1234567.891, "1234567.89"}, {-250000, "-250000.00"}, {0.004, "0.00"},
      {1e20, "100000000000000000000.00"}, {2.675, "2.67"},  // 2.675 is just below the tie in binary
  };
  for (const auto& c : cases) EXPECT_EQ(format_csv_amount(c.value), c.text) << c.value;
}

TEST(ReportNumber, PdfAmounts) {
  const AmountCase cases[] = {
      {0.0, "-"},
      {-0.0, "-"},
      {0.4, "0"},
      {-0.4, "(0)"},
      {999.99, "999"},
      {1000, "1.000"},
      {1234567.89, "1.234.567"},
      {-1234567.5, "(1.234.567)"},
      {-250000, "(250.000)"},
      {std::numeric_limits<double>::infinity(), "9.223.372.036.854.775.807"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_report_amount(c.value), c.text) << c.value;
}

TEST(ReportNumber, WholeNumbersTieToEven) {
  EXPECT_EQ(format_whole_number(82.5), "82");
  EXPECT_EQ(format_whole_number(83.5), "84");
  EXPECT_EQ(format_whole_number(80), "80");
  EXPECT_EQ(format_whole_number(-0.2), "0");
}

TEST(ReportNumber, IndependentOfTheProcessLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "id_ID.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_EQ(format_csv_amount(1234.5), "1234.50");
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
}  // namespace bukira
