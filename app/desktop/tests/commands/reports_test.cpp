/*
 * Checks the income statement, balance sheet, trial balance, general ledger and cash flow reports
 * against small books of known entries. A test posts into a fresh ReportBook, runs a report
 * command over a period or up to a date, and compares lines and totals, often as dumped text so
 * that key order and number format count too. Two ways of posting are used: pair for a balanced
 * debit and credit, and post for free lines of account, debit and credit. The reports read the
 * same entries but differ in sign rules, in the treatment of closing entries and in when a zero
 * line is left out, and the expected numbers pin those differences.
 */
#include "commands/reports.h"

#include <gtest/gtest.h>

#include "support/report_book.h"

namespace bukira {
namespace {

using command::Json;
using testing::ReportBook;

// The dates are handed over as plain text, which lets tests pass impossible days and words that
// are no dates.
Json income(ReportBook& b, const std::string& start, const std::string& end) {
  return b.report("generate_income_statement", {{"startDate", start}, {"endDate", end}});
}
Json balance(ReportBook& b, const std::string& date) { return b.report("generate_balance_sheet", {{"asOfDate", date}}); }
Json trial(ReportBook& b, const std::string& start, const std::string& end) {
  return b.report("generate_trial_balance", {{"startDate", start}, {"endDate", end}});
}
Json cash(ReportBook& b, const std::string& start, const std::string& end) {
  return b.report("generate_cash_flow", {{"startDate", start}, {"endDate", end}});
}

// An organisation that does not exist gets an empty report and no error. The call names it
// explicitly and compares the raw reply.
TEST(IncomeStatement, ReplyKeysInOrderAndEmptyBook) {
  ReportBook b;
  EXPECT_EQ(b.app.call("generate_income_statement",
                       {{"organizationId", "nobody"}, {"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}})
                .text,
            R"({"period_start":"2025-01-01","period_end":"2025-12-31","revenue_lines":[],"expense_lines":[],)"
            R"("total_revenue":0.0,"total_expense":0.0,"net_profit":0.0})");
}

TEST(IncomeStatement, SectionsTotalsBoundsAndAbsoluteAmounts) {
  ReportBook b;
  b.pair("2025-03-01", "1-1000", "4-1000", 1000000);         // on the start date
  b.pair("2025-03-31", "1-1000", "4-2000", 250000);          // on the end date
  b.pair("2025-04-01", "1-1000", "4-1000", 999);             // the day after
  b.pair("2025-03-10", "5-1001", "1-1000", 300000);          // expense
  b.pair("2025-03-11", "1-1000", "5-1002", 20000);           // an expense refund only: a credit net
  // With the 250,000 above, this leaves 4-2000 at a net debit of 100,000. The report lists it as a
  // positive 100,000.
  b.pair("2025-03-12", "4-2000", "1-1000", 350000);          // a revenue account driven to a net debit
  const auto unposted = b.pair("2025-03-15", "1-1000", "4-1000", 777);
  // The entry lies inside the period, so its 777 would show in 4-1000 if unposted entries counted.
  b.unpost(unposted);
  b.pair("2025-03-20", "5-1003", "1-1000", 100);
  b.pair("2025-03-21", "1-1000", "5-1003", 100);  // cancels exactly: left out

  const Json r = income(b, "2025-03-01", "2025-03-31");
  EXPECT_EQ(r["revenue_lines"].dump(),
            R"([{"account_code":"4-1000","account_name":"Pendapatan Usaha","amount":1000000.0},)"
            R"({"account_code":"4-2000","account_name":"Pendapatan Lainnya","amount":100000.0}])");
  EXPECT_EQ(r["expense_lines"].dump(),
            R"([{"account_code":"5-1001","account_name":"Beban Sewa","amount":300000.0},)"
            R"({"account_code":"5-1002","account_name":"Beban Listrik","amount":20000.0}])");
  // The totals add the amounts as listed: 1,000,000 + 100,000 in revenue and 300,000 + 20,000 in
  // expense, which leaves a net profit of 780,000.
  EXPECT_EQ(r["total_revenue"], 1100000.0);
  EXPECT_EQ(r["total_expense"], 320000.0);
  EXPECT_EQ(r["net_profit"], 780000.0);
}

TEST(IncomeStatement, TextDatesResiduesAndInvertedPeriods) {
  ReportBook b;
  b.pair("2025-02-28", "1-1000", "4-1000", 500);
  // The lines are account, debit and credit. In doubles 0.1 + 0.2 - 0.3 is about 5.6e-17 and not
  // 0, so the account passes the exact test that drops cancelled accounts.
  b.post("2025-02-10", {{"5-1000", 0.1, 0}, {"5-1000", 0.2, 0}, {"5-1000", 0, 0.3}});
  // The 31st of February takes in every February date.
  const Json feb = income(b, "2025-02-01", "2025-02-31");
  EXPECT_EQ(feb["total_revenue"], 500.0);
  ASSERT_EQ(feb["expense_lines"].size(), 1u) << "a floating-point residue is not exactly zero";
  EXPECT_GT(feb["expense_lines"][0]["amount"].get<double>(), 0.0);
  // No date is both on or after the start and on or before the end, so an inverted period is
  // simply empty.
  EXPECT_TRUE(income(b, "2025-03-01", "2025-02-01")["revenue_lines"].empty());
  // Digits sort before letters, so as text no stored date reaches "garbage", and the words are not
  // rejected as dates.
  EXPECT_TRUE(income(b, "garbage", "nonsense")["revenue_lines"].empty());
}

TEST(IncomeStatement, AnnualClosingEntryLeftOutOfPeriodIncome) {
  ReportBook b;
  b.pair("2024-05-01", "1-1000", "4-1000", 800000);
  b.pair("2024-06-01", "5-1001", "1-1000", 200000);
  // Both entries have to be posted first, since the closing carries over the profit the year has
  // at that moment.
  b.app.ok("generate_annual_closing_entry", {{"organizationId", b.org}, {"fiscalYear", 2024}});
  const Json year = income(b, "2024-01-01", "2024-12-31");
  // The closing empties the revenue and expense accounts. If the income statement counted it, the
  // year would show no revenue and no profit.
  EXPECT_EQ(year["total_revenue"], 800000.0);
  EXPECT_EQ(year["net_profit"], 600000.0);
  // Balances keep the closing: the profit now stands in retained earnings.
  const Json sheet = balance(b, "2024-12-31");
  // 800,000 - 200,000 = 600,000 stands in 3-2000. No current earnings line appears beside it,
  // because the closed accounts have nothing left to add.
  EXPECT_EQ(sheet["equity_lines"].dump(),
            R"([{"account_code":"3-2000","account_name":"Laba Ditahan","balance":600000.0}])");
  EXPECT_EQ(sheet["total_equity"], 600000.0);
}

TEST(IncomeStatement, VoidWithinThePeriodCancelsAndLaterVoidMovesToItsPeriod) {
  ReportBook b;
  const auto sale = b.pair("2025-03-05", "1-1000", "4-1000", 40000);
  // Marks the sale as voided directly in the table. The entry stays posted, so it still counts in
  // March, and the reversal below is what takes it back.
  b.sql("UPDATE journal_entries SET description = '[BATAL] ' || description, source_type = 'voided' WHERE id = ?1",
        sale);
  b.pair("2025-04-02", "4-1000", "1-1000", 40000, "Pembatalan", "reversal");
  EXPECT_EQ(income(b, "2025-03-01", "2025-03-31")["total_revenue"], 40000.0);
  // April holds just the reversal, a net debit of 40,000 on the revenue account, shown as a
  // positive amount like other lines.
  EXPECT_EQ(income(b, "2025-04-01", "2025-04-30")["total_revenue"], 40000.0);
  // Over both months the credit and the debit cancel to exactly 0, and the account is left out.
  EXPECT_TRUE(income(b, "2025-03-01", "2025-04-30")["revenue_lines"].empty());
}

TEST(IncomeStatement, OrganisationMatchedOnTheAccount) {
  ReportBook b;
  b.pair("2025-03-05", "1-1000", "4-1000", 10000);
  // An entry filed under another organisation still counts through its accounts.
  b.sql("INSERT INTO organizations (id, name, business_type, created_at, updated_at) VALUES ('other', 'Lain', "
        "'jasa', 'now', 'now')");
  // Without a WHERE this moves all entries of the book. The new organisation is inserted first
  // because entries refer to it.
  b.sql("UPDATE journal_entries SET organization_id = 'other'");
  EXPECT_EQ(income(b, "2025-03-01", "2025-03-31")["total_revenue"], 10000.0);
  // The other organisation now owns the entry but none of the accounts it posts to, so its own
  // report stays empty.
  EXPECT_TRUE(b.app.ok("generate_income_statement",
                       {{"organizationId", "other"}, {"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}})
                  ["revenue_lines"]
                      .empty());
}

// Unlike the income statement, the balance sheet keeps signs. Assets are debit minus credit,
// liabilities and equity credit minus debit, so an overdrawn bank account is a negative asset and
// does not move to the liabilities.
TEST(BalanceSheet, SignsCurrentEarningsAndTotals) {
  ReportBook b;
  b.pair("2025-01-02", "1-1000", "3-1000", 10000000);
  b.pair("2025-01-03", "1-2000", "2-2000", 5000000);
  b.pair("2025-01-04", "2-2000", "1-2000", 1000000);
  b.pair("2025-01-05", "1-1000", "4-1000", 2000000);
  b.pair("2025-01-06", "5-1001", "1-1000", 500000);
  b.pair("2025-01-07", "1-5000", "1-2000", 4500000);  // bank driven to a credit balance
  b.pair("2025-01-08", "1-1000", "4-1000", 123);      // after the date
  const Json r = balance(b, "2025-01-07");
  EXPECT_EQ(r["as_of_date"], "2025-01-07");
  // Cash is 10,000,000 + 2,000,000 - 500,000 = 11,500,000. Bank is 5,000,000 - 1,000,000 -
  // 4,500,000 = -500,000.
  EXPECT_EQ(r["asset_lines"].dump(),
            R"([{"account_code":"1-1000","account_name":"Kas","balance":11500000.0},)"
            R"({"account_code":"1-2000","account_name":"Bank","balance":-500000.0},)"
            R"({"account_code":"1-5000","account_name":"Perlengkapan","balance":4500000.0}])");
  EXPECT_EQ(r["liability_lines"].dump(),
            R"([{"account_code":"2-2000","account_name":"Utang Bank","balance":4000000.0}])");
  // The profit not yet closed, 2,000,000 - 500,000, is added as a line with an empty code, since
  // no account stands behind it.
  EXPECT_EQ(r["equity_lines"].dump(),
            R"([{"account_code":"3-1000","account_name":"Modal Pemilik","balance":10000000.0},)"
            R"({"account_code":"","account_name":"Laba Berjalan","balance":1500000.0}])");
  // 15,500,000 in assets equals 4,000,000 in liabilities plus 11,500,000 in equity. Without the
  // current earnings line the two sides would be 1,500,000 apart.
  EXPECT_EQ(r["total_assets"], 15500000.0);
  EXPECT_EQ(r["total_liabilities"], 4000000.0);
  EXPECT_EQ(r["total_equity"], 11500000.0);
}

TEST(BalanceSheet, CurrentEarningsLineOnlyAboveOneCent) {
  struct Case {
    const char* name;
    double revenue;
    double expense;
    const char* line;  // nullptr: no line
  };
  // The line needs earnings of more than one cent in either direction: 0.01 gives none, -0.02
  // gives one under the name for a loss.
  const Case cases[] = {
      {"exactly_one_cent_no_line", 0.01, 0, nullptr},
      {"loss_of_two_cents", 0, 0.02, "Rugi Berjalan"},
      {"profit", 1000, 0, "Laba Berjalan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportBook b;
    if (c.revenue > 0) b.pair("2025-01-01", "1-1000", "4-1000", c.revenue);
    if (c.expense > 0) b.pair("2025-01-01", "5-1000", "1-1000", c.expense);
    const Json r = balance(b, "2025-12-31");
    const double e = c.revenue - c.expense;
    // The total takes in the earnings even where the line is too small to be shown, so at one cent
    // it is 0.01 above an empty list.
    EXPECT_EQ(r["total_equity"], e);
    if (!c.line) {
      EXPECT_TRUE(r["equity_lines"].empty());
    } else {
      ASSERT_EQ(r["equity_lines"].size(), 1u);
      EXPECT_EQ(r["equity_lines"][0]["account_code"], "");
      EXPECT_EQ(r["equity_lines"][0]["account_name"], c.line);
      EXPECT_EQ(r["equity_lines"][0]["balance"], e);
    }
  }
}

// Each account shows its net movement in one column: the debit side if debits are larger, the
// credit side if credits are.
TEST(TrialBalance, MovementOfThePeriodOnly) {
  ReportBook b;
  b.pair("2024-12-31", "1-1000", "3-1000", 9999);  // before the period: not brought forward
  b.pair("2025-01-01", "1-1000", "4-1000", 500000);
  b.pair("2025-01-02", "4-1000", "1-1000", 500000);
  b.pair("2025-01-03", "5-1000", "2-1000", 1000000);
  // With the entry before it, 2-1000 has 1,250,000 in debit against 1,000,000 in credit, a net
  // debit of 250,000. Account 5-1000 is the mirror image, a net credit of 250,000.
  b.pair("2025-01-04", "2-1000", "5-1000", 1250000);
  b.post("2025-01-05", {{"1-5000", 0, 0}, {"1-6000", 0, 0}});  // zero amounts: not listed
  const Json r = trial(b, "2025-01-01", "2025-01-31");
  // Accounts 1-1000 and 4-1000 net to 0 but had movement, so they stay listed with zeros. Account
  // 3-1000 moved only before the period and is missing.
  EXPECT_EQ(r.dump(),
            R"({"period_start":"2025-01-01","period_end":"2025-01-31","lines":[)"
            R"({"account_code":"1-1000","account_name":"Kas","account_type":"asset","debit_balance":0.0,"credit_balance":0.0},)"
            R"({"account_code":"2-1000","account_name":"Utang Usaha","account_type":"liability","debit_balance":250000.0,"credit_balance":0.0},)"
            R"({"account_code":"4-1000","account_name":"Pendapatan Usaha","account_type":"revenue","debit_balance":0.0,"credit_balance":0.0},)"
            R"({"account_code":"5-1000","account_name":"Beban Gaji","account_type":"expense","debit_balance":0.0,"credit_balance":250000.0}],)"
            R"("total_debit":250000.0,"total_credit":250000.0})");
}

// The opening balance gathers what was posted before the start date, and each entry carries the
// balance after it: 1,000,000, then 1,200,000 after the sale and 1,150,000 after the rent. The
// March entry touches neither the list nor the closing balance.
TEST(GeneralLedger, OpeningRunningAndClosingBalances) {
  ReportBook b;
  b.pair("2025-01-31", "1-1000", "3-1000", 1000000, "Modal awal");
  b.pair("2025-02-01", "1-1000", "4-1000", 200000, "Penjualan");
  b.pair("2025-02-05", "5-1001", "1-1000", 50000, "Sewa");
  b.pair("2025-03-01", "1-1000", "4-1000", 1, "Nanti");
  const Json r = b.report("generate_general_ledger", {{"accountId", b.accounts["1-1000"]},
                                                      {"startDate", "2025-02-01"},
                                                      {"endDate", "2025-02-28"}});
  EXPECT_EQ(r.dump(),
            R"({"account_code":"1-1000","account_name":"Kas","start_date":"2025-02-01","end_date":"2025-02-28","entries":[)"
            R"({"date":"2025-02-01","entry_number":2,"description":"Penjualan","debit_amount":200000.0,"credit_amount":0.0,"running_balance":1200000.0},)"
            R"({"date":"2025-02-05","entry_number":3,"description":"Sewa","debit_amount":0.0,"credit_amount":50000.0,"running_balance":1150000.0}],)"
            R"("opening_balance":1000000.0,"closing_balance":1150000.0})");

  const Json revenue = b.report("generate_general_ledger", {{"accountId", b.accounts["4-1000"]},
                                                            {"startDate", "2025-02-01"},
                                                            {"endDate", "2025-02-28"}});
  EXPECT_EQ(revenue["closing_balance"], -200000.0) << "debit minus credit for every type";
  // The opening balance follows the start date alone, so it already includes the sale of 1
  // February: 1,200,000. No entry falls in the period, and the closing balance equals the opening
  // one.
  const Json inverted = b.report("generate_general_ledger", {{"accountId", b.accounts["1-1000"]},
                                                             {"startDate", "2025-02-02"},
                                                             {"endDate", "2025-02-01"}});
  EXPECT_TRUE(inverted["entries"].empty());
  EXPECT_EQ(inverted["opening_balance"], 1200000.0);
  EXPECT_EQ(inverted["closing_balance"], 1200000.0);
}

TEST(GeneralLedger, AccountOfAnotherOrganisationOrUnknownIsNotFound) {
  ReportBook b;
  ReportBook other;
  // An id from a second book, an unknown id and an empty one all get the same answer, so a caller
  // cannot tell them apart.
  for (const std::string& id : {other.accounts["1-1000"], std::string("nope"), std::string()}) {
    auto out = b.app.call("generate_general_ledger", {{"organizationId", b.org},
                                                      {"accountId", id},
                                                      {"startDate", "2025-01-01"},
                                                      {"endDate", "2025-12-31"}});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "Akun tidak ditemukan");
  }
}

TEST(CashFlow, LabelsSectionsAndGrouping) {
  ReportBook b;
  // This liability account is added for the tax payment below, which gets a label of its own and
  // is not grouped with the payments to suppliers.
  b.add_account("2-3000", "Utang Pajak", "liability");
  b.pair("2025-01-01", "1-1000", "3-1000", 5000000, "Setoran");
  b.pair("2025-01-02", "1-1000", "4-1000", 100000, "Jual tunai");
  b.pair("2025-01-03", "1-1000", "1-3000", 40000, "Pelunasan piutang");
  b.pair("2025-01-04", "5-1001", "1-1000", 30000, "Sewa");
  b.pair("2025-01-05", "1-4000", "1-1000", 20000, "Beli stok");
  b.pair("2025-01-06", "2-1000", "1-1000", 10000, "Bayar pemasok");
  b.pair("2025-01-07", "5-2000", "1-1000", 5000, "HPP tunai");
  b.pair("2025-01-08", "1-7000", "1-1000", 700000, "Beli mesin");
  b.pair("2025-01-09", "1-6000", "1-1000", 60000, "Sewa dibayar dimuka");
  b.pair("2025-01-10", "1-1000", "2-2000", 1000000, "Pinjaman");
  b.pair("2025-01-11", "2-2000", "1-1000", 100000, "Cicilan");
  b.pair("2025-01-12", "3-1000", "1-1000", 200000, "Prive");
  // Bank account 1-2000 is not cash in this report, so moving money to or from it counts as an
  // operating flow.
  b.pair("2025-01-13", "1-1000", "1-2000", 3000, "Tarik dari bank");
  b.pair("2025-01-14", "1-2000", "1-1000", 4000, "Setor ke bank");
  b.pair("2025-01-15", "1-2000", "1-1000", 1000, "Setor ke bank");
  b.pair("2025-01-16", "2-3000", "1-1000", 7000, "PPh");
  // This entry has a cash line and nothing on the other side, and an empty description, so it
  // falls back to the general label for other payments.
  b.post("2025-01-17", {{"1-1000", 0, 800}}, "");
  b.post("2025-01-18", {{"1-1000", 0, 0}}, "Nol");
  const Json r = cash(b, "2025-01-01", "2025-01-31");
  // The zero line of "Nol" is an inflow of 0 and joins "Penerimaan operasional lain".
  EXPECT_EQ(r["operating_lines"].dump(),
            R"([{"description":"Penerimaan dari pelanggan","amount":140000.0},)"
            R"({"description":"Pembayaran beban operasional","amount":-30000.0},)"
            R"({"description":"Pembayaran kepada pemasok","amount":-35000.0},)"
            R"({"description":"Penerimaan operasional lain","amount":3000.0},)"
            R"({"description":"Setor ke bank","amount":-5000.0},)"
            R"({"description":"Pembayaran pajak","amount":-7000.0},)"
            R"({"description":"Pembayaran operasional lain","amount":-800.0}])");
  // The machine and the prepaid rent, 700,000 + 60,000, share one label.
  EXPECT_EQ(r["investing_lines"].dump(), R"([{"description":"Pembelian aset tetap","amount":-760000.0}])");
  EXPECT_EQ(r["financing_lines"].dump(),
            R"([{"description":"Setoran modal","amount":5000000.0},)"
            R"({"description":"Penerimaan pinjaman","amount":1000000.0},)"
            R"({"description":"Pembayaran pinjaman","amount":-100000.0},)"
            R"({"description":"Penarikan modal / dividen","amount":-200000.0}])");
  EXPECT_EQ(r["total_operating"], 65200.0);
  EXPECT_EQ(r["total_investing"], -760000.0);
  EXPECT_EQ(r["total_financing"], 5700000.0);
  // 65,200 - 760,000 + 5,700,000 = 5,005,200. The book held no cash before January, so this is the
  // closing cash too.
  EXPECT_EQ(r["net_change"], 5005200.0);
  EXPECT_EQ(r["opening_cash"], 0.0);
  EXPECT_EQ(r["closing_cash"], 5005200.0);
}

TEST(CashFlow, OpeningAndClosingCashFollowTheCashAccount) {
  ReportBook b;
  b.pair("2025-01-31", "1-1000", "3-1000", 900000);
  b.pair("2025-02-01", "1-1000", "4-1000", 100000);
  b.pair("2025-02-28", "5-1000", "1-1000", 50000);
  b.pair("2025-03-01", "1-1000", "4-1000", 7);
  const auto unposted = b.pair("2025-02-10", "1-1000", "4-1000", 5);
  // The unposted 5 lies inside February and would make the closing cash 950,005 if it counted.
  b.unpost(unposted);
  const Json r = cash(b, "2025-02-01", "2025-02-28");
  EXPECT_EQ(r["opening_cash"], 900000.0);
  // 900,000 + 100,000 - 50,000 = 950,000; the sale of 1 March comes too late for it.
  EXPECT_EQ(r["closing_cash"], 950000.0);
  const Json empty = cash(b, "2025-04-01", "2025-04-30");
  EXPECT_TRUE(empty["operating_lines"].empty());
  EXPECT_EQ(empty["net_change"], 0.0);
  EXPECT_EQ(empty["closing_cash"], empty["opening_cash"]);
  // A period without entries still carries the cash forward: 950,000 plus the 7 of 1 March.
  EXPECT_EQ(empty["opening_cash"], 950007.0);
}

TEST(CashFlow, GroupingKeepsFirstAppearanceAndMissingLabelsAreZero) {
  // Calls the grouping directly, without a book. The two "B" items merge into 1 + 3 = 4 at the
  // place of the first, and "b" stays apart because letter case counts.
  const auto items = commands::group_cash_flow_items({{"B", 1}, {"A", 2}, {"B", 3}, {"b", 4}});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].description, "B");
  EXPECT_EQ(items[0].amount, 4);
  EXPECT_EQ(items[1].description, "A");
  EXPECT_EQ(items[2].description, "b");
}

TEST(Reports, PoisonedLockIsReported) {
  ReportBook b;
  // From here on the database counts as poisoned, and the commands below must answer with the lock
  // error. Their dates are placeholders.
  b.app.db().recover_from_abnormal_failure();
  for (const char* name : {"generate_income_statement", "generate_trial_balance", "generate_cash_flow"}) {
    auto out = b.app.call(name, {{"organizationId", b.org}, {"startDate", "a"}, {"endDate", "b"}});
    EXPECT_EQ(out.text, "poisoned lock: another task failed inside");
  }
}

}  // namespace
}  // namespace bukira
