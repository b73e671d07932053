#pragma once
// The PPh Final estimate (0.5 % of gross revenue, month by month, against the
// Rp 500,000,000 yearly limit) and the marks of months whose tax was paid.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct MonthlyTax {
  std::string month;  // Indonesian month name
  int32_t month_number = 0;
  double gross_revenue = 0;
  double tax_amount = 0;
  bool is_paid = false;
  std::optional<std::string> paid_date;
  std::optional<std::string> billing_code;

  static constexpr auto fields() {
    using R = MonthlyTax;
    return std::tuple{field("month", &R::month),           field("month_number", &R::month_number),
                      field("gross_revenue", &R::gross_revenue), field("tax_amount", &R::tax_amount),
                      field("is_paid", &R::is_paid),       field("paid_date", &R::paid_date),
                      field("billing_code", &R::billing_code)};
  }
};

struct TaxEstimation {
  int32_t year = 0;
  std::vector<MonthlyTax> months;
  double total_revenue = 0;
  double total_tax = 0;
  double ytd_revenue = 0;
  double threshold = 0;
  double threshold_percentage = 0;
  std::optional<std::string> threshold_warning;

  static constexpr auto fields() {
    using R = TaxEstimation;
    return std::tuple{field("year", &R::year),
                      field("months", &R::months),
                      field("total_revenue", &R::total_revenue),
                      field("total_tax", &R::total_tax),
                      field("ytd_revenue", &R::ytd_revenue),
                      field("threshold", &R::threshold),
                      field("threshold_percentage", &R::threshold_percentage),
                      field("threshold_warning", &R::threshold_warning)};
  }
};

struct MarkTaxPaidInput {
  std::string organization_id;
  int32_t year = 0;
  int32_t month = 0;
  EnteredAmount amount;
  std::string paid_date;
  std::optional<std::string> billing_code;

  static constexpr std::string_view record_name = "MarkTaxPaidInput";
  static constexpr auto fields() {
    using R = MarkTaxPaidInput;
    return std::tuple{field("organization_id", &R::organization_id), field("year", &R::year),
                      field("month", &R::month),     field("amount", &R::amount),
                      field("paid_date", &R::paid_date), field("billing_code", &R::billing_code)};
  }
};

// Twelve months of revenue (credit minus debit on revenue accounts, posted
// entries from the first of the month up to the first of the next; the
// annual closing entry left out), each with its tax and payment mark, and the
// year's totals against the limit. A month's tax is monthly_pph_final of its
// revenue: 0,5 % to the sen, and 0 for a month whose revenue is nothing or
// less; the year's tax is the sum of the twelve months' as shown, the year's
// revenue the sum of theirs. A query that fails fails the estimate.
Result<TaxEstimation> generate_tax_estimation(db::DbState& db, std::string organization_id, int32_t year);

// Records (or replaces) the payment of one month. The amount is the month's
// tax as the estimate shows it: whole sen, refused by check_sen_amount as
// every sum that changes hands is (a month without revenue is marked at 0).
// Every other value is stored as given.
Result<command::Nothing> mark_tax_paid(db::DbState& db, MarkTaxPaidInput input);

// Removes the payment mark of one month; a month without one is no error.
Result<command::Nothing> unmark_tax_paid(db::DbState& db, std::string organization_id, int32_t year, int32_t month);

}  // namespace bukira::commands
