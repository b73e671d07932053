/*
 * Tests the checks that hold a statement's own figures against the movements read from it: a
 * balance must follow from the one before it, a stated total must match the rows, and an unread
 * line that sums the movements above it is a total. Small helpers build the balance steps and turn
 * a check's result into one line of text. Refusals are compared whole, so rewording a message in
 * the checks means changing it here too.
 */
#include "commands/bank/statement_balances.h"
#include "commands/bank/statement_totals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bukira::bank_statement {
namespace {

// Two decimals hide the noise of double arithmetic: 1484999.9 is compared as 1484999.90 whatever
// its last bits.
std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The check as "opening | closing" and the amounts it leaves, "none", or the refusal.
std::string outcome(std::vector<BalanceStep> steps, std::optional<StatedBalance> opening = {},
                    std::optional<StatedBalance> closing = {}) {
  // check_balances writes into the steps: an undirected 200000 whose balance fell comes back as
  // -200000. So the amounts are printed after the call, and steps is taken by value to leave the
  // case's own list unchanged.
  const auto checked = check_balances(steps, opening, closing);
  if (!checked) return checked.error().message;
  // Success has two forms: a pair of balances, or an empty optional where no balance could be
  // compared, as with an opening line alone.
  std::string text = *checked ? number((*checked)->opening_balance) + " | " + number((*checked)->closing_balance)
                              : std::string("none");
  text += " |";
  for (const auto& step : steps) text += " " + number(step.amount);
  return text;
}

// undirected marks an amount the file wrote without a sign, whose direction the check may set;
// left false, the sign given here is final.
BalanceStep step(uint64_t line, double amount, std::optional<double> stated, bool undirected = false) {
  return BalanceStep{line, amount, stated, undirected};
}

// A line that did not read carries 0, so it adds nothing to the sum, and a reason, which the
// refusal quotes when the balance shows a movement there.
BalanceStep unread(uint64_t line, std::optional<double> stated, std::string reason) {
  return BalanceStep{line, 0, stated, false, std::move(reason)};
}

// The amount stays 0 and the pending figure is held apart from it: the check may use it to explain
// a balance, yet the line still prints as 0.00.
BalanceStep pending(uint64_t line, double amount, std::optional<double> stated) {
  BalanceStep step{line, 0, stated};
  step.pending = amount;
  return step;
}

// Begins with a space because it is joined to the refusal's last sentence. The refusal about an
// uncertain direction ends with advice of its own.
constexpr std::string_view kRetry =
    " Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki.";

TEST(CheckBalances, EveryMovementMustMakeItsBalanceStep) {
  struct Case {
    const char* name;
    std::vector<BalanceStep> steps;
    std::optional<StatedBalance> opening, closing;
    std::string outcome;
  };
  // The opening balance is worked back from the oldest movement: 985000 after -15000 gives
  // 1000000. Newest first, that movement is the bottom line, while the amounts still print in file
  // order. An undirected amount takes the sign of its step: 1500000 to 1300000 turns 200000 into
  // -200000. A pending -500000 counts where the balance goes from 985000 to 485000 and is passed
  // over where it stays at 985000.
  const std::vector<Case> cases = {
      {"oldest first", {step(2, -15000, 985000), step(3, 500000, 1485000), step(4, -0.1, 1484999.9)}, {}, {},
       "1000000.00 | 1484999.90 | -15000.00 500000.00 -0.10"},
      {"newest first", {step(2, -0.1, 1484999.9), step(3, 500000, 1485000), step(4, -15000, 985000)}, {}, {},
       "1000000.00 | 1484999.90 | -0.10 500000.00 -15000.00"},
      {"a line without a balance still moves it", {step(2, -15000, 985000), step(3, 500000, {}), step(4, 1000, 1486000)},
       {}, {}, "1000000.00 | 1486000.00 | -15000.00 500000.00 1000.00"},
      {"opening and closing lines alone", {step(2, -15000, {}), step(3, 500000, {})}, StatedBalance{1, 1000000},
       StatedBalance{4, 1485000}, "1000000.00 | 1485000.00 | -15000.00 500000.00"},
      {"no balance after the opening one", {step(2, -15000, {})}, StatedBalance{1, 1000000}, {}, "none | -15000.00"},
      {"no balance at all", {step(2, -15000, {}), step(3, 500000, {})}, {}, {}, "none | -15000.00 500000.00"},
      // Amounts the file writes without a direction take their balance's.
      {"an unsigned withdrawal", {step(2, 500000, 1500000, true), step(3, 200000, 1300000, true), step(4, 50000, 1350000, true)},
       StatedBalance{1, 1000000}, {}, "1000000.00 | 1350000.00 | 500000.00 -200000.00 50000.00"},
      // A pending line between two balances counts where they show it moved.
      {"a pending line the balance moved by",
       {step(2, -15000, 985000), pending(3, -500000, 485000), step(4, 1000, 486000)}, {}, {},
       "1000000.00 | 486000.00 | -15000.00 0.00 1000.00"},
      {"a pending line the balance did not move by",
       {step(2, -15000, 985000), pending(3, -500000, 985000), step(4, 1000, 986000)}, {}, {},
       "1000000.00 | 986000.00 | -15000.00 0.00 1000.00"},
      {"unsigned amounts all money in, the first shown by nothing",
       {step(2, 500000, 1500000, true), step(3, 200000, 1700000, true)}, {}, {},
       "1000000.00 | 1700000.00 | 500000.00 200000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.steps, c.opening, c.closing), c.outcome) << c.name;
}

// The file is refused at the first line whose balance step the movements
// read there do not make: a movement the reader skipped or misread would
// otherwise be missing from the account for good.
TEST(CheckBalances, RefusesAtTheFirstStepTheMovementsDoNotMake) {
  struct Case {
    const char* name;
    std::vector<BalanceStep> steps;
    std::optional<StatedBalance> opening, closing;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"a movement that did not read",
       {step(14, 250000, 73235000.4), step(15, 250000, 73485000.4),
        unread(16, 72485000.4, "angka 1,000,000.00 tidak sesuai format angka file ini (1.500.000,00)"),
        step(17, 100000, 72585000.4)},
       {}, {},
       "Saldo di file tidak cocok dengan mutasinya di Baris 16: saldo turun Rp 1.000.000 (dari Rp 73.485.000,40 menjadi "
       "Rp 72.485.000,40), sedangkan mutasi yang terbaca di baris itu tidak ada; selisih Rp 1.000.000. Baris 16 tidak terbaca: "
       "angka 1,000,000.00 tidak sesuai format angka file ini (1.500.000,00)."},
      {"an amount the balance does not follow", {step(2, -15000, 985000), step(3, 500000, 1485000), step(4, 1000, 1485000)},
       {}, {},
       "Saldo di file tidak cocok dengan mutasinya di Baris 4: saldo tetap (dari Rp 1.485.000 menjadi Rp 1.485.000), "
       "sedangkan mutasi yang terbaca di baris itu masuk Rp 1.000; selisih Rp 1.000."},
      {"lines without a balance before the one that disagrees",
       {step(2, -15000, 985000), step(3, 500000, {}), step(4, 1000, 1485000)}, {}, {},
       "Saldo di file tidak cocok dengan mutasinya di Baris 4: saldo naik Rp 500.000 (dari Rp 985.000 menjadi Rp "
       "1.485.000), sedangkan mutasi yang terbaca di Baris 3\xE2\x80\x93" "4 masuk Rp 501.000; selisih Rp 1.000."},
      {"the opening line's balance", {step(2, -15000, 975000), step(3, 500000, 1475000)}, StatedBalance{1, 1000000}, {},
       "Saldo di file tidak cocok dengan mutasinya di Baris 2: saldo turun Rp 25.000 (dari Rp 1.000.000 menjadi Rp "
       "975.000), sedangkan mutasi yang terbaca di baris itu keluar Rp 15.000; selisih Rp 10.000."},
      {"a closing line", {step(2, -15000, {}), step(3, 500000, {})}, StatedBalance{1, 1000000},
       StatedBalance{4, 1500000},
       "Saldo di file tidak cocok dengan mutasinya di Baris 4: saldo naik Rp 500.000 (dari Rp 1.000.000 menjadi Rp "
       "1.500.000), sedangkan mutasi yang terbaca di Baris 2\xE2\x80\x93" "4 masuk Rp 485.000; selisih Rp 15.000."},
      {"a signed amount is never turned", {step(2, 500000, 1500000), step(3, 200000, 1300000)}, {}, {},
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo turun Rp 200.000 (dari Rp 1.500.000 menjadi Rp "
       "1.300.000), sedangkan mutasi yang terbaca di baris itu masuk Rp 200.000; selisih Rp 400.000."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(c.steps, c.opening, c.closing), c.refusal + std::string(kRetry)) << c.name;
  }
  // Money out shown for one unsigned amount: the first one, whose step no
  // balance shows, is no more money in than out.
  EXPECT_EQ(outcome({step(2, 500000, 1500000, true), step(3, 200000, 1300000, true)}),
            "Arah mutasi di Baris 2 tidak dapat dipastikan: jumlahnya (Rp 500.000) ditulis tanpa tanda + atau -, saldo "
            "di file menunjukkan ada jumlah tanpa tanda yang keluar, dan tidak ada saldo sebelum atau sesudahnya yang "
            "menunjukkan arah baris ini. Tidak ada mutasi yang diimpor: beri tanda - pada jumlah yang keluar, atau "
            "tambahkan baris Saldo Awal, lalu impor lagi.");
}

// The rows hold 500000 in and 15000 + 485000 = 500000 out. Money out is negative in the rows and
// positive in a stated total, so its size is compared.
TEST(CheckTotals, AStatedTotalMustBeWhatTheRowsGive) {
  const std::vector<StatementRow> rows{{2, "2024-01-02", "Biaya", -15000}, {3, "2024-01-03", "Setoran", 500000},
                                       {4, "2024-01-04", "Tarik", -485000}};
  struct Case {
    const char* name;
    std::vector<StatedTotal> totals;
    std::string outcome;
  };
  // A stated 515000 against 500000 read is refused with the gap of 15000. Two different totals of
  // one kind are taken for totals of pages and pass, as do the page and unknown kinds.
  const std::vector<Case> cases = {
      {"in, out and the count agree",
       {{5, TotalOf::money_in, 500000, "Total Kredit"}, {6, TotalOf::money_out, 500000, "Total Debet"},
        {7, TotalOf::count, 3, "Jumlah Transaksi"}},
       "ok"},
      {"money out", {{5, TotalOf::money_out, 515000, "TOTAL MUTASI DEBET"}},
       "Total di file tidak cocok dengan mutasinya di Baris 5 (TOTAL MUTASI DEBET): file menulis Rp 515.000, mutasi "
       "keluar yang terbaca Rp 500.000; selisih Rp 15.000."},
      {"the count", {{7, TotalOf::count, 4, "Jumlah Transaksi"}},
       "Total di file tidak cocok dengan mutasinya di Baris 7 (Jumlah Transaksi): file menulis 4 transaksi, mutasi "
       "yang terbaca 3 transaksi."},
      {"a total of each page, stated twice, is no total of the file",
       {{5, TotalOf::money_in, 100, "Total Kredit"}, {9, TotalOf::money_in, 200, "Total Kredit"}}, "ok"},
      {"a subtotal or a total of both", {{5, TotalOf::page, 1, "Subtotal"}, {6, TotalOf::unknown, 2, "Grand Total"}},
       "ok"},
  };
  for (const auto& c : cases) {
    const auto checked = check_totals(c.totals, rows);
    const std::string refusal = c.outcome == "ok" ? "ok" : c.outcome + std::string(kRetry);
    EXPECT_EQ(checked ? std::string("ok") : checked.error().message, refusal) << c.name;
  }
  // A bank's total may count its pending lines, or not.
  const std::vector<StatedTotal> with_pending{{5, TotalOf::money_out, 700000, "Mutasi Debet"},
                                              {6, TotalOf::count, 4, "Jumlah Transaksi"}};
  // With the pending -200000 counted, money out is 500000 + 200000 = 700000 and the count 3 + 1 =
  // 4, as stated.
  EXPECT_TRUE(check_totals(with_pending, rows, {-200000}).ok());
  // Money out is 600000 with the pending -100000 and 500000 without it; neither is the stated
  // 700000, so the check fails although a count of 4 would fit.
  EXPECT_FALSE(check_totals(with_pending, rows, {-100000}).ok());
}

// Lines that gave no row are totals where their figures sum the movements
// above them; one below every movement states the file's total.
TEST(TotalsByFigure, SumsOfTheMovementsAboveAreTotals) {
  const std::vector<StatementRow> rows{{2, "2024-01-02", "Setoran", 500000}, {3, "2024-01-03", "Biaya", -15000},
                                       {5, "2024-01-05", "Setoran", 250000}};
  const auto line = [](uint64_t at, std::optional<double> out, std::optional<double> in) {
    return FiguredLine{at, out, in, std::nullopt, "\"Summe\""};
  };
  const std::vector<FiguredLine> figured{line(4, 15000, 500000), line(6, 15000, 750000), line(7, 15000, 700000)};
  const auto totals = totals_by_figure(rows, {}, figured);
  EXPECT_EQ(totals.figured, (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(totals.rows.empty());
  ASSERT_EQ(totals.stated.size(), 2u);
  EXPECT_EQ(std::pair(totals.stated[0].line, totals.stated[0].of), std::pair(uint64_t{6}, TotalOf::money_out));
  EXPECT_EQ(std::pair(totals.stated[1].line, totals.stated[1].figure), std::pair(uint64_t{6}, 750000.0));
  // One movement above is no sum.
  EXPECT_TRUE(totals_by_figure({rows[0]}, {}, {line(4, std::nullopt, 500000)}).figured.empty());
}

}  // namespace
}  // namespace bukira::bank_statement
