#include "core/report_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace bukira {
namespace {

struct AmountCase {
  double value;
  const char* text;
};

const AmountCase kCsvCases[] = {
    {0.0, "0.00"},          {-0.0, "0.00"},        {0.125, "0.12"},     {0.375, "0.38"},
    {-0.001, "-0.00"},      {1234567.891, "1234567.89"}, {-250000, "-250000.00"}, {0.004, "0.00"},
    {1e20, "100000000000000000000.00"}, {2.675, "2.67"},  // 2.675 is just below the tie in binary
    {1234.5, "1234.50"},
};

const AmountCase kPdfCases[] = {
    {0.0, "-"},
    {-0.0, "-"},
    {0.4, "0"},
    {-0.4, "(0)"},
    {999.99, "999"},
    {1000, "1.000"},
    // Sums of whole sen that binary arithmetic leaves a hair off: to the sen
    // first, as the screen and the CSV show them.
    {100.1 + 200.2 + 300.3 + 399.4, "1.000"},
    {-5762510.999999999, "(5.762.511)"},
    {0.004, "-"},
    {-0.004, "-"},
    {1234567.89, "1.234.567"},
    {-1234567.5, "(1.234.567)"},
    {-250000, "(250.000)"},
    {std::numeric_limits<double>::infinity(), "9.223.372.036.854.775.807"},
    {std::numeric_limits<double>::quiet_NaN(), "0"},
};

const AmountCase kWholeCases[] = {{82.5, "82"}, {83.5, "84"}, {80, "80"}, {-0.2, "0"}, {99.6, "100"}};

void expect_csv_amounts() {
  for (const auto& c : kCsvCases) EXPECT_EQ(format_csv_amount(c.value), c.text) << c.value;
}

void expect_pdf_amounts() {
  for (const auto& c : kPdfCases) EXPECT_EQ(format_report_amount(c.value), c.text) << c.value;
}

void expect_whole_numbers() {
  for (const auto& c : kWholeCases) EXPECT_EQ(format_whole_number(c.value), c.text) << c.value;
}

TEST(ReportNumber, CsvAmounts) { expect_csv_amounts(); }

TEST(ReportNumber, PdfAmounts) { expect_pdf_amounts(); }

TEST(ReportNumber, WholeNumbersTieToEven) { expect_whole_numbers(); }

// Puts the process locale back as it was, whatever the test did.
class LocaleKept {
 public:
  LocaleKept() : previous_(std::setlocale(LC_ALL, nullptr)) {}
  ~LocaleKept() { std::setlocale(LC_ALL, previous_.c_str()); }
  LocaleKept(const LocaleKept&) = delete;
  LocaleKept& operator=(const LocaleKept&) = delete;

 private:
  std::string previous_;
};

// The window runs under the user's locale (GTK sets it), and Indonesian and
// German ones write "," as the decimal point. `make deps` generates both; a
// machine without them fails here rather than passing without the check.
TEST(ReportNumber, IndependentOfTheProcessLocale) {
  for (const char* name : {"id_ID.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(name);
    LocaleKept kept;
    if (!std::setlocale(LC_ALL, name)) {
      ADD_FAILURE() << "the locale " << name << " cannot be set: `make deps` generates it";
      continue;
    }
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expect_csv_amounts();
    expect_pdf_amounts();
    expect_whole_numbers();
  }
}

}  // namespace
}  // namespace bukira
