#pragma once
// The tables derived from the journal against their plain readings: sums of
// the lines, counts of the entries and lines, the cash lines labelled afresh.
// Each check adds a test failure for every row that differs.

#include <optional>
#include <string>
#include <utility>

#include "support/test_app.h"

namespace bukira::testing {

// Every (account, month) of posted lines has its sums in account_month_totals,
// and every other row of the table stands at zero.
void expect_totals_match(TestApp& app);
// Every (organisation, date) of the entries has its count in entry_day_counts,
// and no other row is kept.
void expect_counts_match(TestApp& app);
// The statement's labels: the counterpart code's beginning decides the
// section (0 operating, 1 investing, 2 financing), then the direction of the
// cash its label.
std::pair<int, std::string> cash_flow_label_by_rule(double amount, const std::optional<std::string>& code,
                                                    const std::string& description);
// Every (cash account, date, section, label) of the posted cash lines,
// labelled afresh from the first other line of each entry (by amounts, then
// storage order), has its sum, its number of lines and its first line's row
// in the kept cash-flow sums, read with the codes and descriptions of now.
void expect_cash_flows_match(TestApp& app);
// All three.
void expect_derived_tables_match(TestApp& app);

}  // namespace bukira::testing
