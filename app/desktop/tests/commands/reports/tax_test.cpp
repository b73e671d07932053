/*
 * Exercises the yearly tax estimate and the commands that mark a month's tax as paid or unpaid. A
 * test builds its own ReportBook, posts journal entries or marks into it, and compares the JSON
 * reply, the error text or the stored rows with expected values. Entries go in through pair(date,
 * debit account, credit account, amount), so a sale debits cash 1-1000 and credits a revenue
 * account, and a return swaps the two. The estimate reads both the posted entries and the rows of
 * tax_payments, which is why the mark tests check a mark through SQL and again through the report.
 */
#include "commands/reports/tax.h"

#include <gtest/gtest.h>

#include "core/money.h"
#include "core/values.h"
#include "support/report_book.h"

namespace bukira {
namespace {

using command::Json;
using testing::ReportBook;

// The reply's months array is indexed from 0 while month_number starts at 1, so March is months[2]
// in the tests below.
Json estimate(ReportBook& b, int year) { return b.report("generate_tax_estimation", {{"year", year}}); }

TEST(TaxEstimation, EmptyYearHasTwelveZeroMonths) {
  ReportBook b;
  const Json r = estimate(b, 2025);
  ASSERT_EQ(r["months"].size(), 12u);
  // Comparing the dumped text pins the order of the keys and the 0.0 form of the numbers as well
  // as the values.
  EXPECT_EQ(r["months"][0].dump(),
            R"({"month":"Januari","month_number":1,"gross_revenue":0.0,"tax_amount":0.0,"is_paid":false,)"
            R"("paid_date":null,"billing_code":null})");
  EXPECT_EQ(r["months"][4]["month"], "Mei");
  EXPECT_EQ(r["months"][11]["month"], "Desember");
  // With the months taken out, the remaining keys can be compared as one string, so an added, lost
  // or reordered key fails here.
  Json rest = r;
  rest.erase("months");
  EXPECT_EQ(rest.dump(), R"({"year":2025,"total_revenue":0.0,"total_tax":0.0,"ytd_revenue":0.0,)"
                         R"("threshold":500000000.0,"threshold_percentage":0.0,"threshold_warning":null})");
}

TEST(TaxEstimation, MonthBoundsRevenueTypesAndReturns) {
  ReportBook b;
  b.add_account("9-0001", "Pendapatan Jasa", "revenue");  // chosen by type, not by code
  b.pair("2025-03-01", "1-1000", "4-1000", 1000000);      // first day: March
  b.pair("2025-02-28", "1-1000", "4-2000", 200000);
  b.pair("2025-12-31", "1-1000", "9-0001", 300000);       // last day of the year
  b.pair("2026-01-01", "1-1000", "4-1000", 999999);       // next year
  b.pair("2025-04-10", "4-1000", "1-1000", 80000);        // a return: negative revenue
  b.pair("2025-05-05", "1-1000", "3-1000", 5000000);      // not revenue
  // unpost takes the entry that pair returns. June must then read 0, because an entry that is no
  // longer posted does not count.
  b.unpost(b.pair("2025-06-06", "1-1000", "4-1000", 7777));
  const Json r = estimate(b, 2025);
  EXPECT_EQ(r["months"][1]["gross_revenue"], 200000.0);
  EXPECT_EQ(r["months"][2]["gross_revenue"], 1000000.0);
  // 0.5 % of 1,000,000 is 5,000.
  EXPECT_EQ(r["months"][2]["tax_amount"], 5000.0);
  EXPECT_EQ(r["months"][3]["gross_revenue"], -80000.0);
  EXPECT_EQ(r["months"][3]["tax_amount"], 0.0) << "a month of returns owes nothing, and is owed nothing";
  EXPECT_EQ(r["months"][5]["gross_revenue"], 0.0);
  EXPECT_EQ(r["months"][11]["gross_revenue"], 300000.0);
  // 200,000 + 1,000,000 - 80,000 + 300,000 = 1,420,000: the April return lowers the year's revenue
  // although it lowers no tax.
  EXPECT_EQ(r["total_revenue"], 1420000.0);
  EXPECT_EQ(r["ytd_revenue"], 1420000.0);
  // February 1,000, March 5,000, April 0 and December 1,500 make 7,500. Taking 0.5 % of the year's
  // net revenue would give 7,100 instead.
  EXPECT_EQ(r["total_tax"], 7500.0) << "the months' taxes added up, April's 0 among them";
}

// 0,5 % of a revenue is rarely whole sen: each month's tax is rounded to the
// sen, half away from zero, and the year's is what the months shown add up to.
TEST(TaxEstimation, TaxIsToTheSenHalfAwayFromZero) {
  ReportBook b;
  b.pair("2025-01-10", "1-1000", "4-1000", 20372360.40);  // 101.861,802
  b.pair("2025-02-10", "1-1000", "4-1000", 1001);         // 5,005: half a sen up
  b.pair("2025-03-10", "4-1000", "1-1000", 1001);         // a return, -5,005: half a sen down
  b.pair("2025-04-10", "1-1000", "4-1000", 333.33);       // 1,66665
  const Json r = estimate(b, 2025);
  std::vector<double> taxes;
  for (const auto& month : r["months"]) taxes.push_back(month["tax_amount"].get<double>());
  // All twelve months are compared at once, so the months without entries must be exactly 0.
  // March's return would come to -5.005 but is held at 0.
  EXPECT_EQ(taxes, (std::vector<double>{101861.80, 5.01, 0, 1.67, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Revenue is a sum of binary fractions and may be off in its last bits, hence the tolerance. The
  // taxes are rounded to the sen and can be compared exactly.
  EXPECT_NEAR(r["total_revenue"].get<double>(), 20372693.73, 1e-6);
  EXPECT_EQ(r["total_tax"], 101868.48);
}

// The year's tax is the sum of the months shown, to the sen, however their
// roundings fall: three months of Rp 1 owe 0,01 each, and the year 0,03, not
// the 0,02 of its revenue's 0,5 %.
TEST(TaxEstimation, TheYearsTaxIsTheSumOfItsMonths) {
  // The revenues run from January without gaps. Months past the end of either list are expected to
  // have no tax.
  struct Case {
    const char* name;
    std::vector<double> revenues;  // January on
    std::vector<double> taxes;
    double total;
  };
  // In the second case 1001 gives 5.005, rounded to 5.01, twice, and 3 gives 0.015, rounded to
  // 0.02, which makes 10.04. The year's revenue of 2005 taken as a whole would give 10.025, so the
  // two ways of rounding can be told apart.
  const Case cases[] = {
      {"three months of a rupiah", {1, 1, 1}, {0.01, 0.01, 0.01}, 0.03},
      {"halves of a sen rounded up month by month", {1001, 1001, 3}, {5.01, 5.01, 0.02}, 10.04},
      {"a month of returns adds nothing", {1000000, -400000, 200000}, {5000, 0, 1000}, 6000},
      {"a year of returns owes nothing", {-1000, -1}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh book for each case keeps the revenue of one from adding to the next.
    ReportBook b;
    for (size_t i = 0; i < c.revenues.size(); ++i) {
      // The month is one digit behind a fixed 0, so a case can hold at most nine revenues.
      const std::string date = "2025-0" + std::to_string(i + 1) + "-10";
      // The sign picks the direction of the entry and pair gets a positive amount. A revenue of 0
      // would post nothing.
      if (c.revenues[i] > 0) b.pair(date, "1-1000", "4-1000", c.revenues[i]);
      if (c.revenues[i] < 0) b.pair(date, "4-1000", "1-1000", -c.revenues[i]);
    }
    const Json r = estimate(b, 2025);
    double shown = 0;
    for (size_t i = 0; i < 12; ++i) {
      const double tax = r["months"][i]["tax_amount"].get<double>();
      EXPECT_EQ(tax, i < c.taxes.size() ? c.taxes[i] : 0.0) << "month " << i + 1;
      EXPECT_GE(tax, 0.0);
      shown += tax;
    }
    EXPECT_EQ(r["total_tax"], c.total);
    // Adding doubles can leave a residue, so the sum of the shown months is rounded before the
    // exact comparison.
    EXPECT_EQ(r["total_tax"].get<double>(), round_to_sen(shown));
  }
}

TEST(TaxEstimation, ThresholdWarnings) {
  struct Case {
    double revenue;
    const char* warning;  // nullptr: none
  };
  // The first case lies one rupiah under 80 % and gives no warning; exactly 80 % does. 412,500,000
  // is 82.5 %, which the text shows as 82 while threshold_percentage keeps the fraction. Exactly
  // 500,000,000 already gets the text for a passed limit.
  const Case cases[] = {
      {399999999, nullptr},
      {400000000, "Omzet sudah mencapai 80% dari batas Rp 500 juta. Perhatikan batas PPh Final."},
      {412500000, "Omzet sudah mencapai 82% dari batas Rp 500 juta. Perhatikan batas PPh Final."},
      {500000000,
       "Omzet sudah melebihi Rp 500 juta/tahun! Anda mungkin tidak lagi memenuhi syarat PPh Final 0,5%. "
       "Konsultasikan dengan konsultan pajak."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.revenue);
    ReportBook b;
    b.pair("2025-07-01", "1-1000", "4-1000", c.revenue);
    const Json r = estimate(b, 2025);
    // The comparison is exact, so the expected value divides first and multiplies afterwards;
    // another order could differ in the last bit.
    EXPECT_EQ(r["threshold_percentage"], c.revenue / 500000000.0 * 100);
    if (c.warning) {
      EXPECT_EQ(r["threshold_warning"], c.warning);
    } else {
      EXPECT_TRUE(r["threshold_warning"].is_null());
    }
  }
}

TEST(TaxEstimation, ClosingEntryDoesNotEraseTheYearsRevenue) {
  ReportBook b;
  b.pair("2024-12-10", "1-1000", "4-1000", 2000000);
  // The closing needs the sale to be posted first. It moves the year's profit out of the revenue
  // accounts, so counting it as a return would wipe out the 2,000,000 expected below.
  b.app.ok("generate_annual_closing_entry", {{"organizationId", b.org}, {"fiscalYear", 2024}});
  EXPECT_EQ(estimate(b, 2024)["months"][11]["gross_revenue"], 2000000.0);
}

TEST(TaxMarks, MarkReplaceAndUnmark) {
  ReportBook b;
  auto mark = [&](const Json& input) { return b.app.call("mark_tax_paid", {{"input", input}}); };
  // Joins each stored row into one text. In SQL a NULL operand makes the whole concatenation NULL,
  // hence the COALESCE around notes, the column in which the billing code is kept.
  auto row = [&] {
    return b.app.texts("SELECT id || '|' || amount || '|' || paid_date || '|' || COALESCE(notes, '<null>') || '|' || "
                       "created_at FROM tax_payments");
  };
  auto first = mark({{"organization_id", b.org}, {"year", 2025}, {"month", 3}, {"amount", 5000},
                     {"paid_date", "2025-04-10"}, {"billing_code", "123456789012345"}});
  ASSERT_TRUE(first.ok) << first.text;
  EXPECT_EQ(first.text, "null");
  const auto before = row();
  ASSERT_EQ(before.size(), 1u);
  // The id in front differs from run to run, so the search starts after it. The created_at value
  // is a constant here, which means the book runs on a fixed clock.
  EXPECT_NE(before[0].find("|5000.0|2025-04-10|123456789012345|2025-06-15T08:30:00+00:00"), std::string::npos);

  Json r = estimate(b, 2025);
  EXPECT_EQ(r["months"][2]["is_paid"], true);
  EXPECT_EQ(r["months"][2]["paid_date"], "2025-04-10");
  EXPECT_EQ(r["months"][2]["billing_code"], "123456789012345");

  // Marked again without a billing code: one row, the second call's values, a new id.
  ASSERT_TRUE(mark({{"organization_id", b.org}, {"year", 2025}, {"month", 3}, {"amount", 1}, {"paid_date", "2025-04-11"}}).ok);
  const auto after = row();
  ASSERT_EQ(after.size(), 1u);
  // The id is the first 36 characters of the joined row, the length of a UUID in text form.
  EXPECT_NE(after[0].substr(0, 36), before[0].substr(0, 36));
  r = estimate(b, 2025);
  EXPECT_EQ(r["months"][2]["is_paid"], true);
  EXPECT_TRUE(r["months"][2]["billing_code"].is_null());

  // Unmarking takes flat arguments with organizationId, whereas marking takes an input object with
  // organization_id.
  EXPECT_EQ(b.app.call("unmark_tax_paid", {{"organizationId", b.org}, {"year", 2025}, {"month", 3}}).text, "null");
  EXPECT_TRUE(row().empty());
  EXPECT_EQ(estimate(b, 2025)["months"][2]["is_paid"], false);
  EXPECT_TRUE(b.app.call("unmark_tax_paid", {{"organizationId", b.org}, {"year", 2025}, {"month", 3}}).ok)
      << "unmarking an unmarked month is no error";
}

// A mark is the month's tax as paid, whole sen, stored as given; a month
// without revenue is marked at 0. An amount finer than a sen is refused as
// every sum that changes hands is (the doors' table: tests/command), and the
// month keeps its mark.
TEST(TaxMarks, KeepTheAmountAsPaid) {
  ReportBook b;
  // The month is fixed, so each successful call replaces the mark of the one before.
  auto mark = [&](double amount, const char* date) {
    return b.app.call("mark_tax_paid", {{"input",
                                         {{"organization_id", b.org},
                                          {"year", 2025},
                                          {"month", 3},
                                          {"amount", amount},
                                          {"paid_date", date}}}});
  };
  // The order matters: 1234.5 comes last and is the mark that the refused calls below must leave
  // in place.
  const std::pair<double, const char*> cases[] = {{5000.01, "5000.01"}, {0, "0.00"}, {1234.5, "1234.50"}};
  for (const auto& [amount, stored] : cases) {
    SCOPED_TRACE(amount);
    ASSERT_TRUE(mark(amount, "2025-04-10").ok);
    // The query has no WHERE, so the one-element result also shows that replacing a mark adds no
    // second row.
    EXPECT_EQ(b.app.texts("SELECT printf('%.2f', amount) FROM tax_payments"), std::vector<std::string>{stored});
  }
  // The last amount is 5000.005, the unrounded 0.5 % of 1,000,001, so a caller has to round a tax
  // before marking it.
  for (const double amount : {0.005, 5000000.004, 1000001 * 0.005}) {
    SCOPED_TRACE(amount);
    // The date differs from the stored one, so a refused call that still touched the row would
    // show up in paid_date.
    const auto refused = mark(amount, "2025-04-11");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, check_sen_amount(amount).error().message);
    EXPECT_EQ(b.app.texts("SELECT printf('%.2f', amount) || ' ' || paid_date FROM tax_payments"),
              std::vector<std::string>{"1234.50 2025-04-10"});
  }
  // -0.01 is a whole number of sen, so it is refused for its sign and with a different message.
  const auto negative = mark(-0.01, "2025-04-11");
  EXPECT_EQ(negative.text, "Jumlah tidak valid: -0.01");
}

TEST(TaxMarks, InputErrorsAndUnknownOrganisation) {
  ReportBook b;
  // The arguments are raw JSON text, which keeps 3.0 a floating point number and lets the input be
  // an array.
  struct Case {
    const char* name;
    const char* args;
    const char* error;
  };
  // The input may also be an array of the six fields in order. Five elements are too few even
  // though the sixth, the billing code, may be null. The last case is well formed and gets as far
  // as the database, where the foreign key on the organisation stops it.
  const Case cases[] = {
      {"month_as_float", R"({"input":{"organization_id":"o","year":2025,"month":3.0,"amount":1,"paid_date":"d"}})",
       "invalid args `input` for command `mark_tax_paid`: invalid type: floating point `3.0`, expected i32"},
      {"month_as_string", R"({"input":{"organization_id":"o","year":2025,"month":"3","amount":1,"paid_date":"d"}})",
       "invalid args `input` for command `mark_tax_paid`: invalid type: string \"3\", expected i32"},
      {"missing_paid_date", R"({"input":{"organization_id":"o","year":2025,"month":3,"amount":1}})",
       "invalid args `input` for command `mark_tax_paid`: missing field `paid_date`"},
      {"short_array", R"({"input":["o",2025,3,1,"d"]})",
       "invalid args `input` for command `mark_tax_paid`: invalid length 5, expected struct MarkTaxPaidInput with 6 "
       "elements"},
      {"unknown_organisation", R"({"input":["nobody",2025,3,1,"2025-04-10",null]})", "FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = b.app.call("mark_tax_paid", std::string(c.args));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, c.error);
  }
  // Neither the badly formed inputs nor the one refused by the database may leave a row behind.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM tax_payments"), 0);
}

}  // namespace
}  // namespace bukira
