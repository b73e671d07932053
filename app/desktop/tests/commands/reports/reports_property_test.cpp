// Every report on random books against a plain reading of the journal lines:
// posted lines only, the organisation matched on the account, dates compared
// as text, the annual closing entry left out of period income. Amounts are
// multiples of 0.5, so every sum is exact whatever order it is added in.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "support/report_book.h"

namespace bukira {
namespace {

using command::Json;
using testing::ReportBook;

struct PlainLine {
  std::string account_id;
  std::string code;
  std::string name;
  std::string type;
  std::string date;
  int64_t entry_number = 0;
  bool posted = false;
  bool closing = false;
  double debit = 0;
  double credit = 0;
};

// Dates around month and year ends, and a few that are not calendar dates.
const std::vector<std::string> kDates = {
    "2024-11-30", "2024-12-01", "2024-12-15", "2024-12-31", "2025-01-01", "2025-01-17", "2025-01-31",
    "2025-02-01", "2025-02-28", "2025-02-30", "2025-03-01", "2025-03-10", "2025-04-30", "2025-05-02"};

const std::vector<std::pair<std::string, std::string>> kPeriods = {
    {"2024-12-01", "2024-12-31"}, {"2025-01-01", "2025-01-31"}, {"2025-01-17", "2025-02-28"},
    {"2024-11-01", "2025-05-31"}, {"2025-02-01", "2025-02-28"}, {"2025-01-02", "2025-03-09"},
    {"2025-03-01", "2025-01-01"}, {"2024-12-31", "2025-01-01"}, {"2025-02-15", "2025-04-30"}};

struct RandomBook : ReportBook {
  std::vector<std::string> codes;

  explicit RandomBook(unsigned seed) {
    add_account("4-3000", "Pendapatan Jasa", "revenue");
    add_account("9-9999", "Pendapatan Aneh", "revenue");  // chosen by type, whatever its code
    for (const auto& [code, id] : accounts) codes.push_back(code);
    // Another organisation whose lines must never show.
    ReportBook::sql("INSERT INTO organizations (id, name, business_type, created_at, updated_at) VALUES ('lain', "
                    "'Lain', 'jasa', 'x', 'x')");
    ReportBook::sql("INSERT INTO accounts (id, organization_id, code, name, account_type, created_at, updated_at) "
                    "VALUES ('lain-kas', 'lain', '1-1000', 'Kas Lain', 'asset', 'x', 'x'), "
                    "('lain-rev', 'lain', '4-1000', 'Pendapatan Lain', 'revenue', 'x', 'x')");

    std::mt19937 rng(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto amount = [&] { return static_cast<double>(1 + rng() % 200000) * 0.5; };
    for (int i = 0; i < 160; ++i) {
      const std::string date = kDates[pick(kDates.size())];
      std::vector<testing::BookLine> lines;
      const size_t count = 1 + pick(4);
      for (size_t l = 0; l < count; ++l) {
        const std::string& code = codes[pick(codes.size())];
        if (rng() % 2) lines.push_back({code, amount(), 0});
        else lines.push_back({code, 0, amount()});
      }
      if (i % 7 == 0) lines.push_back({"1-1000", 0, 0});
      const std::string source = i % 11 == 0 ? "closing" : (i % 13 == 0 ? "voided" : "manual");
      const auto id = post(date, lines, i % 5 == 0 ? "" : "Entri " + std::to_string(i % 9), source);
      if (i % 9 == 4) unpost(id);
    }
    // Lines of the other organisation's accounts, some inside this one's entries.
    ReportBook::sql("INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, credit_amount) "
                    "SELECT 'x-' || id, id, 'lain-rev', 0, 12345 FROM journal_entries WHERE entry_number % 3 = 0");
  }

  std::vector<PlainLine> lines() {
    std::vector<PlainLine> out;
    auto db = app.db().lock();
    auto stmt = db->conn().query(
        "SELECT a.id, a.code, a.name, a.account_type, je.date, je.entry_number, je.is_posted, "
        "COALESCE(je.source_type, ''), jl.debit_amount, jl.credit_amount FROM journal_lines jl "
        "JOIN accounts a ON a.id = jl.account_id JOIN journal_entries je ON je.id = jl.journal_entry_id "
        "WHERE a.organization_id = ?1",
        org);
    while (*stmt->step()) {
      out.push_back({stmt->text_or_empty(0), stmt->text_or_empty(1), stmt->text_or_empty(2), stmt->text_or_empty(3),
                     stmt->text_or_empty(4), stmt->integer_or_zero(5), stmt->integer_or_zero(6) == 1,
                     stmt->text_or_empty(7) == "closing", stmt->real_or_zero(8), stmt->real_or_zero(9)});
    }
    return out;
  }
};

struct Sums {
  std::string code, name, type;
  double debit = 0, credit = 0;
  bool any = false;
};

// Per account code, over the posted lines that `keep` accepts.
template <class Keep>
std::map<std::string, Sums> by_account(const std::vector<PlainLine>& lines, Keep keep) {
  std::map<std::string, Sums> out;
  for (const auto& l : lines) {
    if (!l.posted || !keep(l)) continue;
    auto& s = out[l.code];
    s.code = l.code;
    s.name = l.name;
    s.type = l.type;
    s.debit += l.debit;
    s.credit += l.credit;
    s.any = true;
  }
  return out;
}

bool in_period(const PlainLine& l, const std::string& start, const std::string& end) {
  return l.date >= start && l.date <= end;
}

enum class Source { month_totals, lines_only };

class ReportsOnRandomBooks : public ::testing::TestWithParam<std::tuple<unsigned, Source>> {};

// With the derived month totals whole months are read from them; without
// them (an older file) every figure is summed from the lines.
TEST_P(ReportsOnRandomBooks, MatchAPlainReadingOfTheLines) {
  RandomBook b(std::get<0>(GetParam()));
  const bool derived = b.app.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'account_month_totals'") > 0;
  if (std::get<1>(GetParam()) == Source::month_totals && !derived) GTEST_SKIP() << "no month totals in this schema";
  if (std::get<1>(GetParam()) == Source::lines_only && derived) b.sql("DROP TABLE account_month_totals");
  const auto lines = b.lines();

  // Plain names rather than a structured binding: clang before 16 cannot
  // capture a binding in the lambdas below (the sanitizer build uses clang).
  for (const auto& period : kPeriods) {
    const std::string& start = period.first;
    const std::string& end = period.second;
    SCOPED_TRACE(start + " .. " + end);
    // Income statement: revenue and expense, each on its own side, closing left out.
    {
      Json revenue = Json::array(), expense = Json::array();
      double total_revenue = 0, total_expense = 0;
      for (const auto& [code, s] : by_account(lines, [&](const PlainLine& l) {
             return in_period(l, start, end) && !l.closing && (l.type == "revenue" || l.type == "expense");
           })) {
        const double amount = s.type == "revenue" ? s.credit - s.debit : s.debit - s.credit;
        if (amount == 0) continue;
        (s.type == "revenue" ? revenue : expense)
            .push_back({{"account_code", s.code}, {"account_name", s.name}, {"amount", amount}});
        (s.type == "revenue" ? total_revenue : total_expense) += amount;
      }
      const Json r = b.report("generate_income_statement", {{"startDate", start}, {"endDate", end}});
      EXPECT_EQ(r["revenue_lines"], revenue);
      EXPECT_EQ(r["expense_lines"], expense);
      EXPECT_EQ(r["total_revenue"], total_revenue);
      EXPECT_EQ(r["total_expense"], total_expense);
      EXPECT_EQ(r["net_profit"], total_revenue - total_expense);
    }
    // Trial balance: every account's movement, closing counted.
    {
      Json expected = Json::array();
      for (const auto& [code, s] : by_account(lines, [&](const PlainLine& l) { return in_period(l, start, end); })) {
        if (s.debit == 0 && s.credit == 0) continue;
        const double d = s.debit - s.credit;
        expected.push_back({{"account_code", s.code},
                            {"account_name", s.name},
                            {"account_type", s.type},
                            {"debit_balance", d > 0 ? d : 0.0},
                            {"credit_balance", d < 0 ? -d : 0.0}});
      }
      EXPECT_EQ(b.report("generate_trial_balance", {{"startDate", start}, {"endDate", end}})["lines"], expected);
    }
    // Balance sheet as of the end date.
    {
      double assets = 0, equity = 0, earnings = 0;
      Json asset_lines = Json::array();
      for (const auto& [code, s] : by_account(lines, [&](const PlainLine& l) { return l.date <= end; })) {
        const double net = s.debit - s.credit;
        if (s.type == "revenue" || s.type == "expense") {
          earnings += -net;
          continue;
        }
        if (net == 0) continue;
        if (s.type == "asset") {
          asset_lines.push_back({{"account_code", s.code}, {"account_name", s.name}, {"balance", net}});
          assets += net;
        } else if (s.type == "equity") {
          equity += -net;
        }
      }
      const Json r = b.report("generate_balance_sheet", {{"asOfDate", end}});
      EXPECT_EQ(r["asset_lines"], asset_lines);
      EXPECT_EQ(r["total_assets"], assets);
      EXPECT_EQ(r["total_equity"], equity + earnings);
    }
    // General ledger and cash flow of the cash account.
    {
      double opening = 0, movement = 0;
      size_t items = 0;
      for (const auto& l : lines) {
        if (!l.posted || l.code != "1-1000") continue;
        if (l.date < start) opening += l.debit - l.credit;
        if (in_period(l, start, end)) {
          movement += l.debit - l.credit;
          ++items;
        }
      }
      const Json gl = b.report("generate_general_ledger",
                               {{"accountId", b.accounts["1-1000"]}, {"startDate", start}, {"endDate", end}});
      EXPECT_EQ(gl["opening_balance"], opening);
      EXPECT_EQ(gl["entries"].size(), items);
      EXPECT_EQ(gl["closing_balance"], opening + movement);
      const Json cf = b.report("generate_cash_flow", {{"startDate", start}, {"endDate", end}});
      EXPECT_EQ(cf["opening_cash"], opening);
      EXPECT_EQ(cf["net_change"], movement);
      EXPECT_EQ(cf["closing_cash"], opening + movement);
    }
  }

  // Tax estimate: revenue per month from the first up to the first of the next.
  for (int year : {2024, 2025}) {
    const Json r = b.report("generate_tax_estimation", {{"year", year}});
    for (int m = 1; m <= 12; ++m) {
      char from[16], until[16];
      std::snprintf(from, sizeof from, "%d-%02d-01", year, m);
      std::snprintf(until, sizeof until, "%d-%02d-01", m == 12 ? year + 1 : year, m == 12 ? 1 : m + 1);
      double revenue = 0;
      for (const auto& l : lines) {
        if (l.posted && !l.closing && l.type == "revenue" && l.date >= from && l.date < until)
          revenue += l.credit - l.debit;
      }
      EXPECT_EQ(r["months"][m - 1]["gross_revenue"], revenue) << from;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReportsOnRandomBooks,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u, 42u),
                                            ::testing::Values(Source::month_totals, Source::lines_only)));

}  // namespace
}  // namespace bukira
