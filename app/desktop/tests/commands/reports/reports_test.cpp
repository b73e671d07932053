#include "commands/reports/reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "commands/reports/report_ledger.h"
#include "core/date.h"
#include "db/cash_flow_rules.h"
#include "reply/encode.h"

#include "support/derived_tables.h"
#include "support/report_book.h"

namespace bukira {
namespace {

using command::Json;
using testing::ReportBook;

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

TEST(IncomeStatement, ReplyKeysInOrderAndEmptyBook) {
  ReportBook b;
  EXPECT_EQ(b.app.call("generate_income_statement",
                       {{"organizationId", "nobody"}, {"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}})
                .text,
            R"({"period_start":"2025-01-01","period_end":"2025-12-31","revenue_lines":[],"expense_lines":[],)"
            R"("total_revenue":0.0,"total_expense":0.0,"net_profit":0.0})");
}

TEST(IncomeStatement, SectionsTotalsBoundsAndAmountsSignedOnTheAccountsSide) {
  ReportBook b;
  b.pair("2025-03-01", "1-1000", "4-1000", 1000000);         // on the start date
  b.pair("2025-03-31", "1-1000", "4-2000", 250000);          // on the end date
  b.pair("2025-04-01", "1-1000", "4-1000", 999);             // the day after
  b.pair("2025-03-10", "5-1001", "1-1000", 300000);          // expense
  b.pair("2025-03-11", "1-1000", "5-1002", 20000);           // an expense refund only: a credit net, negative
  b.pair("2025-03-12", "4-2000", "1-1000", 350000);          // a revenue account driven to a net debit, negative
  const auto unposted = b.pair("2025-03-15", "1-1000", "4-1000", 777);
  b.unpost(unposted);
  b.pair("2025-03-20", "5-1003", "1-1000", 100);
  b.pair("2025-03-21", "1-1000", "5-1003", 100);  // cancels exactly: left out

  const Json r = income(b, "2025-03-01", "2025-03-31");
  EXPECT_EQ(r["revenue_lines"].dump(),
            R"([{"account_code":"4-1000","account_name":"Pendapatan Usaha","amount":1000000.0},)"
            R"({"account_code":"4-2000","account_name":"Pendapatan Lainnya","amount":-100000.0}])");
  EXPECT_EQ(r["expense_lines"].dump(),
            R"([{"account_code":"5-1001","account_name":"Beban Sewa","amount":300000.0},)"
            R"({"account_code":"5-1002","account_name":"Beban Listrik","amount":-20000.0}])");
  EXPECT_EQ(r["total_revenue"], 900000.0);
  EXPECT_EQ(r["total_expense"], 280000.0);
  EXPECT_EQ(r["net_profit"], 620000.0);
}

// Regression: amounts moved against their account's side used to add their
// magnitude to their section, so a month with a refund of last month's rent
// showed more profit than the balance sheet's earnings gained.
TEST(IncomeStatement, NetProfitIsTheChangeOfTheCurrentEarnings) {
  ReportBook b;
  b.pair("2025-01-10", "5-1001", "1-1000", 1000000);  // January's rent
  b.pair("2025-02-05", "1-1000", "4-1000", 5000000);  // a cash sale
  b.pair("2025-02-12", "1-1000", "5-1001", 200000);   // the landlord refunds part of the rent
  b.pair("2025-02-20", "4-2000", "1-1000", 300000);   // other income paid back
  const auto transport = b.pair("2025-01-15", "5-1004", "1-1000", 150000);
  b.app.ok("delete_journal_entry", {{"journalEntryId", transport}});  // voided today, in June

  auto earnings = [&](const std::string& date) {
    const Json sheet = balance(b, date);
    return sheet["total_equity"].get<double>();  // no equity account moved: the current earnings alone
  };
  const Json february = income(b, "2025-02-01", "2025-02-28");
  EXPECT_EQ(february["total_revenue"], 4700000.0);
  EXPECT_EQ(february["total_expense"], -200000.0);
  EXPECT_EQ(february["net_profit"], 4900000.0);
  EXPECT_EQ(february["net_profit"].get<double>(), earnings("2025-02-28") - earnings("2025-01-31"));

  // The void posts its reversal on its own date: June gains back January's transport.
  const Json june = income(b, "2025-06-01", "2025-06-30");
  EXPECT_EQ(june["expense_lines"].dump(),
            R"([{"account_code":"5-1004","account_name":"Beban Transportasi","amount":-150000.0}])");
  EXPECT_EQ(june["net_profit"], 150000.0);
  EXPECT_EQ(june["net_profit"].get<double>(), earnings("2025-06-30") - earnings("2025-05-31"));
}

TEST(IncomeStatement, ResiduesInvertedPeriodsAndDatesThatDoNotRead) {
  ReportBook b;
  b.pair("2025-02-28", "1-1000", "4-1000", 500);
  b.post("2025-02-10", {{"5-1000", 0.1, 0}, {"5-1000", 0.2, 0}, {"5-1000", 0, 0.3}});
  const Json feb = income(b, "2025-02-01", "2025-02-28");
  EXPECT_EQ(feb["total_revenue"], 500.0);
  ASSERT_EQ(feb["expense_lines"].size(), 1u) << "a floating-point residue is not exactly zero";
  EXPECT_GT(feb["expense_lines"][0]["amount"].get<double>(), 0.0);
  EXPECT_TRUE(income(b, "2025-03-01", "2025-02-01")["revenue_lines"].empty());
  // A 31st of February would have taken in every February date, a word every date.
  for (const auto& [start, end] : {std::pair{"2025-02-01", "2025-02-31"}, std::pair{"garbage", "2025-02-28"}}) {
    const auto out = b.app.call("generate_income_statement",
                                {{"organizationId", b.org}, {"startDate", start}, {"endDate", end}});
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.text, std::string("Tanggal tidak valid: ") + (start == std::string("garbage") ? start : end));
  }
}

TEST(IncomeStatement, AnnualClosingEntryLeftOutOfPeriodIncome) {
  ReportBook b;
  b.pair("2024-05-01", "1-1000", "4-1000", 800000);
  b.pair("2024-06-01", "5-1001", "1-1000", 200000);
  b.app.ok("generate_annual_closing_entry", {{"organizationId", b.org}, {"fiscalYear", 2024}});
  const Json year = income(b, "2024-01-01", "2024-12-31");
  EXPECT_EQ(year["total_revenue"], 800000.0);
  EXPECT_EQ(year["net_profit"], 600000.0);
  // Balances keep the closing: the profit now stands in retained earnings.
  const Json sheet = balance(b, "2024-12-31");
  EXPECT_EQ(sheet["equity_lines"].dump(),
            R"([{"account_code":"3-2000","account_name":"Laba Ditahan","balance":600000.0}])");
  EXPECT_EQ(sheet["total_equity"], 600000.0);
}

TEST(IncomeStatement, VoidWithinThePeriodCancelsAndLaterVoidMovesToItsPeriod) {
  ReportBook b;
  const auto sale = b.pair("2025-03-05", "1-1000", "4-1000", 40000);
  b.sql("UPDATE journal_entries SET description = '[BATAL] ' || description, source_type = 'voided' WHERE id = ?1",
        sale);
  b.pair("2025-04-02", "4-1000", "1-1000", 40000, "Pembatalan", "reversal");
  EXPECT_EQ(income(b, "2025-03-01", "2025-03-31")["total_revenue"], 40000.0);
  EXPECT_EQ(income(b, "2025-04-01", "2025-04-30")["total_revenue"], -40000.0);
  EXPECT_TRUE(income(b, "2025-03-01", "2025-04-30")["revenue_lines"].empty());
}

TEST(IncomeStatement, OrganisationMatchedOnTheAccount) {
  ReportBook b;
  b.pair("2025-03-05", "1-1000", "4-1000", 10000);
  // An entry filed under another organisation still counts through its accounts.
  b.sql("INSERT INTO organizations (id, name, business_type, created_at, updated_at) VALUES ('other', 'Lain', "
        "'jasa', 'now', 'now')");
  b.sql("UPDATE journal_entries SET organization_id = 'other'");
  EXPECT_EQ(income(b, "2025-03-01", "2025-03-31")["total_revenue"], 10000.0);
  EXPECT_TRUE(b.app.ok("generate_income_statement",
                       {{"organizationId", "other"}, {"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}})
                  ["revenue_lines"]
                      .empty());
}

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
  EXPECT_EQ(r["asset_lines"].dump(),
            R"([{"account_code":"1-1000","account_name":"Kas","balance":11500000.0},)"
            R"({"account_code":"1-2000","account_name":"Bank","balance":-500000.0},)"
            R"({"account_code":"1-5000","account_name":"Perlengkapan","balance":4500000.0}])");
  EXPECT_EQ(r["liability_lines"].dump(),
            R"([{"account_code":"2-2000","account_name":"Utang Bank","balance":4000000.0}])");
  EXPECT_EQ(r["equity_lines"].dump(),
            R"([{"account_code":"3-1000","account_name":"Modal Pemilik","balance":10000000.0},)"
            R"({"account_code":"","account_name":"Laba Berjalan","balance":1500000.0}])");
  EXPECT_EQ(r["total_assets"], 15500000.0);
  EXPECT_EQ(r["total_liabilities"], 4000000.0);
  EXPECT_EQ(r["total_equity"], 11500000.0);
}

TEST(BalanceSheet, CurrentEarningsLineFromASen) {
  struct Case {
    const char* name;
    double revenue;
    double expense;
    const char* line;  // nullptr: no line
  };
  const Case cases[] = {
      {"nothing_no_line", 0, 0, nullptr},
      {"a_sen_of_profit", 0.01, 0, "Laba Berjalan"},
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

TEST(TrialBalance, MovementOfThePeriodOnly) {
  ReportBook b;
  b.pair("2024-12-31", "1-1000", "3-1000", 9999);  // before the period: not brought forward
  b.pair("2025-01-01", "1-1000", "4-1000", 500000);
  b.pair("2025-01-02", "4-1000", "1-1000", 500000);
  b.pair("2025-01-03", "5-1000", "2-1000", 1000000);
  b.pair("2025-01-04", "2-1000", "5-1000", 1250000);
  b.post("2025-01-05", {{"1-5000", 0, 0}, {"1-6000", 0, 0}});  // zero amounts: not listed
  const Json r = trial(b, "2025-01-01", "2025-01-31");
  EXPECT_EQ(r.dump(),
            R"({"period_start":"2025-01-01","period_end":"2025-01-31","lines":[)"
            R"({"account_code":"1-1000","account_name":"Kas","account_type":"asset","debit_balance":0.0,"credit_balance":0.0},)"
            R"({"account_code":"2-1000","account_name":"Utang Usaha","account_type":"liability","debit_balance":250000.0,"credit_balance":0.0},)"
            R"({"account_code":"4-1000","account_name":"Pendapatan Usaha","account_type":"revenue","debit_balance":0.0,"credit_balance":0.0},)"
            R"({"account_code":"5-1000","account_name":"Beban Gaji","account_type":"expense","debit_balance":0.0,"credit_balance":250000.0}],)"
            R"("total_debit":250000.0,"total_credit":250000.0})");
}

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
  b.pair("2025-01-13", "1-1000", "1-2000", 3000, "Tarik dari bank");
  b.pair("2025-01-14", "1-2000", "1-1000", 4000, "Setor ke bank");
  b.pair("2025-01-15", "1-2000", "1-1000", 1000, "Setor ke bank");
  b.pair("2025-01-16", "2-3000", "1-1000", 7000, "PPh");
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
  EXPECT_EQ(r["investing_lines"].dump(), R"([{"description":"Pembelian aset tetap","amount":-760000.0}])");
  EXPECT_EQ(r["financing_lines"].dump(),
            R"([{"description":"Setoran modal","amount":5000000.0},)"
            R"({"description":"Penerimaan pinjaman","amount":1000000.0},)"
            R"({"description":"Pembayaran pinjaman","amount":-100000.0},)"
            R"({"description":"Penarikan modal / dividen","amount":-200000.0}])");
  EXPECT_EQ(r["total_operating"], 65200.0);
  EXPECT_EQ(r["total_investing"], -760000.0);
  EXPECT_EQ(r["total_financing"], 5700000.0);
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
  b.unpost(unposted);
  const Json r = cash(b, "2025-02-01", "2025-02-28");
  EXPECT_EQ(r["opening_cash"], 900000.0);
  EXPECT_EQ(r["closing_cash"], 950000.0);
  const Json empty = cash(b, "2025-04-01", "2025-04-30");
  EXPECT_TRUE(empty["operating_lines"].empty());
  EXPECT_EQ(empty["net_change"], 0.0);
  EXPECT_EQ(empty["closing_cash"], empty["opening_cash"]);
  EXPECT_EQ(empty["opening_cash"], 950007.0);
}

// One table of codes decides a cash line twice: when the line is kept
// (whether its entry's description labels it) and when the statement names
// it. Each prefix of the table, as a code of its own and at the head of a
// longer one, codes beside them and a line without a counterpart get, in
// each direction, the table's label, or their entry's description where no
// rule names cash paid out.
TEST(CashFlow, EveryCodeOfTheRulesGetsItsLabelInBothDirections) {
  ReportBook b;
  std::set<std::string> codes = {"", "1-1999", "1-2000", "1-5000", "2-4000", "4", "7-1000"};
  for (const auto& rule : db::kCashFlowRules) {
    for (auto prefix : rule.prefixes) {
      if (prefix.empty()) continue;
      codes.emplace(prefix);
      codes.insert(std::string(prefix) + std::string(6 - prefix.size(), '9'));
    }
  }
  const char* sections[] = {"operating_lines", "investing_lines", "financing_lines"};
  int day = 0;
  for (const auto& code : codes) {
    if (!code.empty() && !b.accounts.contains(code)) b.add_account(code, "Akun " + code, "asset");
    for (const bool outflow : {false, true}) {
      SCOPED_TRACE((outflow ? "paid to '" : "received from '") + code + "'");
      // A day of its own for each line, counted on from the first of 2025:
      // however long the table grows, every date is a real one.
      const std::chrono::sys_days first{std::chrono::year{2025} / std::chrono::January / 1};
      const std::string date = format_date(std::chrono::year_month_day{first + std::chrono::days{day++}});
      const std::string description = (outflow ? "Keluar " : "Masuk ") + code;
      const double amount = outflow ? -1500 : 2500;
      if (code.empty()) {
        b.post(date, {{"1-1000", std::max(amount, 0.0), std::max(-amount, 0.0)}}, description);
      } else if (outflow) {
        b.pair(date, code, "1-1000", -amount, description);
      } else {
        b.pair(date, "1-1000", code, amount, description);
      }
      db::CashSection section = db::CashSection::operating;
      std::string label = outflow ? description : std::string(db::kOtherReceipts);
      if (const auto* rule = db::cash_flow_rule(outflow, code)) {
        section = rule->section;
        label = outflow ? rule->outflow : rule->inflow;
      }
      const Json r = cash(b, date, date);
      for (int s = 0; s < 3; ++s) {
        if (s != static_cast<int>(section)) {
          EXPECT_TRUE(r[sections[s]].empty()) << r.dump();
          continue;
        }
        ASSERT_EQ(r[sections[s]].size(), 1u) << r.dump();
        EXPECT_EQ(r[sections[s]][0]["description"], label);
        EXPECT_EQ(r[sections[s]][0]["amount"], amount);
      }
    }
  }
}

TEST(CashFlow, GroupingKeepsFirstAppearanceAndMissingLabelsAreZero) {
  const auto items = commands::group_cash_flow_items({{"B", 1}, {"A", 2}, {"B", 3}, {"b", 4}});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].description, "B");
  EXPECT_EQ(items[0].amount, 4);
  EXPECT_EQ(items[1].description, "A");
  EXPECT_EQ(items[2].description, "b");
}

// Thousands of labels, each met several times in a shuffled order, some
// differing only in their last character or their length, keep one line
// each, in the order they first appear, with their amounts added in the
// order they come; a negative zero adds up to zero.
TEST(CashFlow, GroupingManyLabelsKeepsOneLinePerLabel) {
  std::vector<std::pair<std::string, double>> movements;
  std::mt19937 rng(9);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5000; ++i) {
      const int label = static_cast<int>(rng() % 5000);
      movements.emplace_back("Setor ke bank " + std::to_string(label) + (label % 3 == 0 ? "" : "a"),
                             0.1 * static_cast<double>(rng() % 1000));
    }
  }
  movements.emplace_back("Nol", -0.0);
  std::vector<std::string> order;
  std::map<std::string, double> sums;
  for (const auto& [label, amount] : movements) {
    auto [it, added] = sums.try_emplace(label, 0.0);
    if (added) order.push_back(label);
    it->second += amount;
  }
  const auto items = commands::group_cash_flow_items(movements);
  ASSERT_EQ(items.size(), order.size());
  for (size_t i = 0; i < items.size(); ++i) {
    ASSERT_EQ(items[i].description, order[i]) << i;
    EXPECT_EQ(items[i].amount, sums.at(order[i])) << order[i];
  }
  EXPECT_EQ(command::to_reply_text(items.back()), R"({"description":"Nol","amount":0.0})");
}

// The statement read the plain way: every cash line with the code of the
// first other line of its entry (by amounts, then as written), ordered by
// date, then as written, then labelled and grouped in that order.
std::string cash_flow_read_plainly(ReportBook& b, const std::string& start, const std::string& end) {
  auto db = b.app.db().lock();
  auto& conn = db->conn();
  auto stmt = conn.query("SELECT je.description, jl.debit_amount - jl.credit_amount, "
                         "(SELECT a2.code FROM journal_lines jl2 JOIN accounts a2 ON a2.id = "
                         "jl2.account_id WHERE jl2.journal_entry_id = jl.journal_entry_id AND jl2.id <> "
                         "jl.id ORDER BY jl2.debit_amount, jl2.credit_amount, jl2.rowid LIMIT 1) "
                         "FROM journal_lines jl JOIN journal_entries je ON je.id = jl.journal_entry_id "
                         "WHERE jl.account_id IN (SELECT id FROM accounts WHERE organization_id = ?1 AND "
                         "code = '1-1000') AND je.is_posted = 1 AND je.date >= ?2 AND je.date <= ?3 "
                         "ORDER BY je.date, jl.rowid",
                         b.org, start, end);
  EXPECT_TRUE(stmt) << stmt.error().message;
  std::vector<std::pair<std::string, double>> sections[3];
  while (*stmt->step()) {
    auto [section, label] = testing::cash_flow_label_by_rule(*stmt->real(1), *stmt->optional_text(2), *stmt->text(0));
    sections[section].emplace_back(std::move(label), *stmt->real(1));
  }
  commands::CashFlowReport r;
  r.period_start = start;
  r.period_end = end;
  r.operating_lines = commands::group_cash_flow_items(sections[0]);
  r.investing_lines = commands::group_cash_flow_items(sections[1]);
  r.financing_lines = commands::group_cash_flow_items(sections[2]);
  for (const auto& i : r.operating_lines) r.total_operating += i.amount;
  for (const auto& i : r.investing_lines) r.total_investing += i.amount;
  for (const auto& i : r.financing_lines) r.total_financing += i.amount;
  auto opening = conn.query(
      "SELECT COALESCE(SUM(jl.debit_amount - jl.credit_amount), 0) FROM journal_lines jl JOIN journal_entries je ON "
      "je.id = jl.journal_entry_id WHERE jl.account_id = ?1 AND je.is_posted = 1 AND je.date < ?2",
      b.accounts.at("1-1000"), start);
  EXPECT_TRUE(opening && opening->first_row());
  r.opening_cash = *opening->real(0);
  r.net_change = r.total_operating + r.total_investing + r.total_financing;
  r.closing_cash = r.net_change + r.opening_cash;
  return command::to_reply_text(r);
}

using Period = std::pair<const char*, const char*>;

// The statement of each period is the plain reading's, byte for byte.
template <size_t N>
void expect_plain_statements(ReportBook& b, const Period (&periods)[N]) {
  for (const auto& [start, end] : periods) {
    EXPECT_EQ(b.app.call("generate_cash_flow", {{"organizationId", b.org}, {"startDate", start}, {"endDate", end}}).text,
              cash_flow_read_plainly(b, start, end))
        << start << " " << end;
  }
}

// A busy book: many entries a day, entries of two to four lines with equal
// amounts on several lines, cash on both sides or twice in one entry, cash
// alone, zero lines, unposted entries and another organisation's entries,
// one in ten with a line on this organisation's cash.
void fill_busy_book(ReportBook& b) {
  const std::vector<std::string> others = {"4-1000", "1-3000", "5-1001", "5-2000", "2-1000", "3-1000",
                                           "2-2000", "1-7000", "1-2000", "1-4000"};
  std::mt19937 rng(7);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  for (int i = 0; i < 600; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + i / 100, 1 + static_cast<int>(pick(4)));
    const double amount = 1000.0 * static_cast<double>(1 + pick(3));
    std::vector<testing::BookLine> lines;
    switch (pick(20)) {
      case 0: lines = {{"1-1000", amount, 0}, {others[pick(10)], 0, amount}}; break;
      case 1: lines = {{others[pick(10)], amount, 0}, {"1-1000", 0, amount}}; break;
      case 2:  // two equal credits after the cash debit
        lines = {{"1-1000", 2 * amount, 0}, {others[pick(10)], 0, amount}, {others[pick(10)], 0, amount}};
        break;
      case 3:  // cash twice, and a zero line
        lines = {{"1-1000", amount, 0}, {"1-1000", 0, amount}, {others[pick(10)], 0, 0}, {others[pick(10)], 0, 0}};
        break;
      case 4: lines = {{"1-1000", 0, amount}}; break;
      default: lines = {{others[pick(10)], amount, 0}, {others[pick(10)], 0, amount}};
    }
    const auto id = b.post(date, lines, i % 7 == 0 ? "" : "Transaksi " + std::to_string(i % 5));
    if (i % 23 == 0) b.unpost(id);
  }
  {
    // Another organisation's entries: on its own cash they never count; its
    // line on this organisation's cash (which only an older or synchronised
    // book can hold) does.
    const std::string other = b.app.create_org();
    std::map<std::string, std::string> theirs;
    for (const auto& a : b.app.ok("list_accounts", {{"organizationId", other}})) {
      theirs[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
    auto db = b.app.db().lock();
    for (int i = 0; i < 40; ++i) {
      const std::string date = "2025-0" + std::to_string(1 + i % 6) + "-02";
      ledger::NewEntry e{other, date, "Lain", "manual", std::nullopt, {}};
      e.lines = {{theirs.at("1-1000"), 3000, 0, std::nullopt}, {theirs.at("4-1000"), 0, 3000, std::nullopt}};
      auto posted = ledger::post_entry(*db, e);
      ASSERT_TRUE(posted);
      if (i % 10 == 0) {
        ASSERT_TRUE(db->conn().execute("UPDATE journal_lines SET account_id = ?1 WHERE id = ?2", b.accounts.at("1-1000"),
                                       posted->line_ids[1]));
      }
    }
  }
}

// The reply must be the plain reading's, byte for byte, whatever the period.
TEST(CashFlow, SameStatementAsThePlainReadingOnABusyBook) {
  ReportBook b;
  fill_busy_book(b);
  const Period periods[] = {
      {"2025-01-01", "2025-01-02"}, {"2025-03-01", "2025-03-31"}, {"2025-01-01", "2025-02-28"},
      {"2025-01-01", "2025-06-30"}, {"2025-02-03", "2025-05-04"}, {"2025-04-04", "2025-04-04"},
      {"2025-07-01", "2025-07-31"}};
  expect_plain_statements(b, periods);
}

// A book whose labels are many: every expense carries a small fee on an
// account no rule names, which labels its cash by the expense's description
// (some descriptions repeat, some are empty), beside sales, supplier
// payments and transfers to the bank on the same days. The labels that
// begin on one day keep the order of their first lines.
TEST(CashFlow, SameStatementAsThePlainReadingWhenEachExpenseIsItsOwnLabel) {
  ReportBook b;
  std::mt19937 rng(5);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  for (int i = 0; i < 400; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + i / 80, 1 + static_cast<int>(pick(6)));
    const double amount = 1000.0 * static_cast<double>(2 + pick(9));
    switch (i % 4) {
      case 0:
      case 1: {
        const std::string description =
            pick(8) == 0 ? "" : "Belanja " + std::to_string(pick(3) == 0 ? i % 7 : i);
        b.post(date, {{"5-100" + std::to_string(pick(6)), amount - 500, 0}, {"1-5000", 500, 0}, {"1-1000", 0, amount}},
               description);
        break;
      }
      case 2: b.post(date, {{"1-1000", amount, 0}, {"4-1000", 0, amount}}, "Penjualan"); break;
      default:
        b.post(date, {{pick(2) ? "1-2000" : "2-1000", amount, 0}, {"1-1000", 0, amount}},
               "Setor " + std::to_string(i));
    }
  }
  const Period periods[] = {
      {"2025-01-01", "2025-05-31"}, {"2025-02-03", "2025-02-03"}, {"2025-03-02", "2025-04-05"}};
  expect_plain_statements(b, periods);
  const Json year = cash(b, "2025-01-01", "2025-12-31");
  EXPECT_GT(year["operating_lines"].size(), 150u) << "the expenses' own descriptions are labels";
}

// The statement from the kept decisions and sums is the one read from the
// lines, byte for byte, through voids, entries taken out of the books, lines
// changed in place, synchronised accounts under new codes and new
// descriptions, for days, months, parts of months and half a year.
TEST(CashFlow, KeptSumsGiveTheStatementOfTheLines) {
  ReportBook b;
  fill_busy_book(b);
  std::mt19937 rng(3);
  const auto ids = b.app.texts("SELECT id FROM journal_entries ORDER BY rowid");
  for (int i = 0; i < 30; ++i) {
    const std::string& id = ids[rng() % ids.size()];
    switch (i % 5) {
      case 0: b.app.call("delete_journal_entry", {{"journalEntryId", id}}); break;
      case 1: b.unpost(id); break;
      case 2: b.sql("UPDATE journal_entries SET description = ?1 WHERE id = ?2", std::string(i % 2 ? "" : "Setor"), id); break;
      case 3: b.sql("UPDATE journal_entries SET date = '2025-03-02' WHERE id = ?1", id); break;
      default: b.sql("UPDATE journal_lines SET debit_amount = debit_amount + 500 WHERE journal_entry_id = ?1 AND "
                     "debit_amount > 0", id);
    }
  }
  // The loan account becomes an expense, the fixed assets a loan.
  b.sql("UPDATE accounts SET code = '5-1999' WHERE id = ?1", b.accounts.at("2-2000"));
  b.sql("UPDATE accounts SET code = '2-2999' WHERE id = ?1", b.accounts.at("1-7000"));

  const Period periods[] = {
      {"2025-01-01", "2025-01-02"}, {"2025-03-01", "2025-03-31"}, {"2025-01-01", "2025-02-28"},
      {"2025-01-01", "2025-06-30"}, {"2025-02-03", "2025-05-04"}, {"2025-04-04", "2025-04-04"},
      {"2025-03-02", "2025-03-02"}, {"2025-06-30", "2025-01-01"}, {"2024-01-01", "2025-12-31"}};
  expect_plain_statements(b, periods);
  testing::expect_cash_flows_match(b.app);
}

// The ledger read the plain way: the opening sum and the items of the
// account's lines, found by the account.
std::string general_ledger_read_plainly(ReportBook& b, const std::string& account, const std::string& start,
                                        const std::string& end) {
  auto db = b.app.db().lock();
  auto& conn = db->conn();
  commands::GeneralLedgerReport r;
  auto found = conn.query("SELECT code, name FROM accounts WHERE id = ?1", account);
  EXPECT_TRUE(found && found->first_row());
  r.account_code = found->text_or_empty(0);
  r.account_name = found->text_or_empty(1);
  r.start_date = start;
  r.end_date = end;
  auto opening = conn.query(
      "SELECT COALESCE(SUM(jl.debit_amount - jl.credit_amount), 0) FROM journal_lines jl JOIN journal_entries je ON "
      "je.id = jl.journal_entry_id WHERE jl.account_id = ?1 AND je.is_posted = 1 AND je.date < ?2",
      account, start);
  EXPECT_TRUE(opening && opening->first_row());
  r.opening_balance = opening->real_or_zero(0);
  auto items = conn.query(
      "SELECT je.date, je.entry_number, je.description, jl.debit_amount, jl.credit_amount FROM journal_lines jl "
      "JOIN journal_entries je ON je.id = jl.journal_entry_id WHERE jl.account_id = ?1 AND je.is_posted = 1 "
      "AND je.date >= ?2 AND je.date <= ?3 ORDER BY je.date, je.entry_number",
      account, start, end);
  EXPECT_TRUE(items);
  double running = r.opening_balance;
  while (*items->step()) {
    commands::LedgerEntry e{items->text_or_empty(0), items->integer_or_zero(1), items->text_or_empty(2),
                            items->real_or_zero(3), items->real_or_zero(4), 0};
    running += e.debit_amount - e.credit_amount;
    e.running_balance = running;
    r.entries.push_back(std::move(e));
  }
  r.closing_balance = running;
  return command::to_reply_text(r);
}

// Busy accounts over months, part months, a day and an inverted range, read
// through the entries or through the account: the plain reading's reply.
TEST(GeneralLedger, SameLedgerAsThePlainReadingOnABusyBook) {
  ReportBook b;
  fill_busy_book(b);
  const Period periods[] = {{"2025-03-01", "2025-03-31"}, {"2025-03-02", "2025-03-31"},
                                                         {"2025-02-03", "2025-05-04"}, {"2025-01-01", "2025-06-30"},
                                                         {"2025-04-04", "2025-04-04"}, {"2025-05-02", "2025-04-01"},
                                                         {"2025-01-01", "2025-01-04"}};
  std::set<bool> ways;  // through the entries
  for (const char* code : {"1-1000", "4-1000", "1-3000"}) {
    for (const auto& [start, end] : periods) {
      const std::string& account = b.accounts.at(code);
      {
        namespace lr = commands::ledger_read;
        auto db = b.app.db().lock();
        ways.insert(lr::line_route(db->conn(), account, lr::DateRange::period(start, end), 1).through_entries);
      }
      EXPECT_EQ(b.app
                    .call("generate_general_ledger",
                          {{"organizationId", b.org}, {"accountId", account}, {"startDate", start}, {"endDate", end}})
                    .text,
                general_ledger_read_plainly(b, account, start, end))
          << code << " " << start << " " << end;
    }
  }
  EXPECT_EQ(ways.size(), 2u) << "both ways of reading the lines are exercised";
}

// Two organisations' entries of one day with the same numbers, each with
// lines on this organisation's cash (the other's only as an older or
// synchronised book holds them), and cash twice in each of this one's
// entries: the ledger's rows that tie on date and number come in the order
// the engine's own sort of the period's lines gives them.
TEST(GeneralLedger, RowsThatTieOnDateAndNumberKeepTheEnginesOrder) {
  ReportBook b;
  for (int i = 0; i < 6; ++i) {
    b.post("2025-02-05", {{"1-1000", 1000.0 * (6 - i), 0}, {"1-1000", 0, 500}, {"4-1000", 0, 1000.0 * (6 - i) - 500}},
           "Hari ini " + std::to_string(i));
  }
  for (int i = 0; i < 10; ++i)
    b.post("2025-02-0" + std::to_string(1 + i % 4), {{"1-1000", 700, 0}, {"1-1000", 0, 700}});
  const std::string other = b.app.create_org();
  std::map<std::string, std::string> theirs;
  for (const auto& a : b.app.ok("list_accounts", {{"organizationId", other}})) {
    theirs[a["code"].get<std::string>()] = a["id"].get<std::string>();
  }
  {
    auto db = b.app.db().lock();
    for (int i = 0; i < 6; ++i) {
      ledger::NewEntry e{other, "2025-02-05", "Lain " + std::to_string(i), "manual", std::nullopt, {}};
      e.lines = {{theirs.at("4-1000"), 0, 1000, std::nullopt}, {theirs.at("1-1000"), 1000, 0, std::nullopt}};
      auto posted = ledger::post_entry(*db, e);
      ASSERT_TRUE(posted);
      ASSERT_TRUE(db->conn().execute("UPDATE journal_lines SET account_id = ?1 WHERE id = ?2", b.accounts.at("1-1000"),
                                     posted->line_ids[1]));
    }
  }
  const std::string& cash = b.accounts.at("1-1000");
  std::vector<std::string> expected;
  {
    namespace lr = commands::ledger_read;
    auto db = b.app.db().lock();
    const auto route = lr::line_route(db->conn(), cash, lr::DateRange::period("2025-02-05", "2025-02-05"), 1);
    ASSERT_TRUE(route.through_entries);
    auto rows = db->conn().query(
        "SELECT je.date || ' ' || je.entry_number || ' ' || je.description || ' ' || jl.debit_amount || ' ' || "
        "jl.credit_amount FROM organizations o CROSS JOIN journal_entries je ON je.organization_id = o.id CROSS JOIN "
        "journal_lines jl ON jl.journal_entry_id = je.id WHERE +jl.account_id = ?1 AND je.is_posted = 1 AND je.date "
        ">= '2025-02-05' AND je.date <= '2025-02-05' ORDER BY je.date, je.entry_number",
        cash);
    ASSERT_TRUE(rows);
    while (*rows->step()) expected.push_back(rows->text_or_empty(0));
  }
  ASSERT_EQ(expected.size(), 18u);
  const auto listed = [&](const char* end) {
    std::vector<std::string> got;
    const Json ledger =
        b.report("generate_general_ledger", {{"accountId", cash}, {"startDate", "2025-02-05"}, {"endDate", end}});
    for (const auto& e : ledger["entries"]) {
      got.push_back(e["date"].get<std::string>() + " " + std::to_string(e["entry_number"].get<int64_t>()) + " " +
                    e["description"].get<std::string>() + " " +
                    command::format_reply_double(e["debit_amount"].get<double>()) + " " +
                    command::format_reply_double(e["credit_amount"].get<double>()));
    }
    return got;
  };
  EXPECT_EQ(listed("2025-02-05"), expected);

  // A busy next day without cash sends the ledger of both days through the
  // account's lines: the same rows in the same order.
  for (int i = 0; i < 40; ++i) b.post("2025-02-06", {{"5-1001", 100, 0}, {"1-3000", 0, 100}});
  {
    namespace lr = commands::ledger_read;
    auto db = b.app.db().lock();
    ASSERT_FALSE(lr::line_route(db->conn(), cash, lr::DateRange::period("2025-02-05", "2025-02-06"), 1).through_entries);
  }
  EXPECT_EQ(listed("2025-02-06"), expected);
}

// An entry number that is not an integer fails the ledger only where one of
// the account's lines is on that entry, with the engine's own text.
TEST(GeneralLedger, AnEntryNumberThatIsNotAnIntegerFailsOnlyTheLedgerThatShowsIt) {
  ReportBook b;
  for (int i = 0; i < 8; ++i) b.post("2025-03-0" + std::to_string(1 + i % 3), {{"1-1000", 900, 0}, {"4-1000", 0, 900}});
  const auto other_account = b.post("2025-03-02", {{"5-1001", 300, 0}, {"1-3000", 0, 300}});
  b.sql("UPDATE journal_entries SET entry_number = 'X-1' WHERE id = ?1", other_account);
  const Json args = {{"organizationId", b.org},
                     {"accountId", b.accounts.at("1-1000")},
                     {"startDate", "2025-03-01"},
                     {"endDate", "2025-03-31"}};
  EXPECT_EQ(b.app.ok("generate_general_ledger", args)["entries"].size(), 8u);
  const auto cash_entry = b.app
                              .texts("SELECT journal_entry_id FROM journal_lines WHERE account_id = '" +
                                     b.accounts.at("1-1000") + "' LIMIT 1")
                              .at(0);
  b.sql("UPDATE journal_entries SET entry_number = 'X-2' WHERE id = ?1", cash_entry);
  const auto failed = b.app.call("generate_general_ledger", args);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.text, "Invalid column type Text at index: 1, name: entry_number");
}

TEST(Reports, PoisonedLockIsReported) {
  ReportBook b;
  b.app.db().recover_from_abnormal_failure();
  for (const char* name : {"generate_income_statement", "generate_trial_balance", "generate_cash_flow"}) {
    auto out = b.app.call(name, {{"organizationId", b.org}, {"startDate", "2025-01-01"}, {"endDate", "2025-01-31"}});
    EXPECT_EQ(out.text, "poisoned lock: another task failed inside");
  }
}

}  // namespace
}  // namespace bukira
