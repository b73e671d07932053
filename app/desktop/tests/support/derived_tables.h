#pragma once
// The tables derived from the journal against their plain readings: sums of
// the lines, counts of the entries and lines, the cash lines labelled afresh.
// Each check adds a test failure for every row that differs.

#include "support/test_app.h"

namespace bukira::testing {

// Every (account, month) of posted lines has its sums in account_month_totals,
// and every other row of the table stands at zero.
void expect_totals_match(TestApp& app);
// Every (organisation, date) of the entries has its count in entry_day_counts,
// and no other row is kept.
void expect_counts_match(TestApp& app);
// Every (cash account, date, section, label) of the posted cash lines has its
// sum and its number of lines in cash_flow_days, and no other row is kept.
void expect_cash_flows_match(TestApp& app);
// All three.
void expect_derived_tables_match(TestApp& app);

}  // namespace bukira::testing
