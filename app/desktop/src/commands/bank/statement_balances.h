#pragma once
// The balances a statement states, all decided here: which lines state one
// (a balance column, a balance before beside it, an opening or closing line
// by its label or by its figure), and the check that the movements read
// make every balance step, or the file is refused naming the first line
// that disagrees, the difference and what to do.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_labels.h"
#include "commands/bank/statement_readings.h"
#include "core/result.h"

namespace bukira::bank_statement {

// A statement line's place in the balance check: its row's amount (0 for a
// line that gave none) and the balance the file states after it.
struct BalanceStep {
  uint64_t line = 0;
  double amount = 0;
  std::optional<double> stated;
  // An amount written without a direction in a file whose amounts carry
  // none: its balance step gives its direction.
  bool undirected = false;
  std::string unread;  // why a line that looks like a movement gave no row
  size_t row = SIZE_MAX;  // its row in the reading, if it gave one
  // What a pending line would move: the bank may have moved the balance by
  // it already, or not yet; the balances beside it tell.
  double pending = 0;
  bool confirmed = false;  // set by check_balances: a balance before and after it agree with it
  // An amount whose direction its line leaves unwritten where the file
  // writes others': only a balance may give it one.
  bool blank_direction = false;
  // A movement its words mark pending (marked_pending): where the balances
  // leave it out, check_balances sets `unbooked`, and it is no movement yet.
  bool marked_pending = false;
  bool unbooked = false;
  // An undirected amount whose line's own words give its direction
  // ("Setoran", "Tarik tunai"), its sign set by them: where no balance
  // shows its step, the words stand rather than the file being refused.
  bool worded = false;
};

// A balance the file states on a line of its own ("Saldo Awal", "Saldo Akhir").
struct StatedBalance {
  uint64_t line = 0;
  double balance = 0;
};

// The balance the line states in the reading's balance column, and the
// one before its movement where a column states that too.
std::optional<double> stated_balance(const Fields& fields, const Reading& reading);
std::optional<double> stated_before(const Fields& fields, const Reading& reading);

// The figure of a balance or total line whose label stands in field
// `label`: its balance column's (where `in_table`), else the figure its
// label's own field writes after the words ("Saldo Awal : 5.000.000"),
// else the first figure after that field ("Saldo Awal,:,5.000.000";
// "Mutasi Kredit,:,1.500.000,00,3" writes its count after it).
std::optional<double> label_figure(const Fields& fields, size_t label, const Reading& reading, bool in_table);

// The balances a file states, gathered line by line in file order.
struct StatedBalances {
  std::vector<BalanceStep> steps;
  std::optional<StatedBalance> opening, closing;
  // The balance stated last, before the line being read: one that line
  // states again shows it moved nothing.
  std::optional<double> latest;

  // A line whose label says it states a balance, with its figure; one
  // above the table is no step of the running balance.
  void add_balance_line(uint64_t line, LabelKind kind, std::optional<double> figure, bool in_table);
  // A line's step, after the balance a column states before it, if any.
  void add_step(BalanceStep step, std::optional<double> before = std::nullopt);
};

// Whether a line whose label says it states a balance does: it moves no
// figure, or the one it moves is its balance. A balance label on a line
// that moves another figure is a movement's description ("Saldo ditarik ke
// rekening").
bool states_balance(const Fields& fields, const Reading& reading);

// The balance check of a statement's lines in file order. The order of time
// is the file's, or the reverse where that agrees with more of the stated
// balances (a bank listing the newest line first). The opening balance is
// the opening line's, else the first stated balance less the rows up to it.
// Pending lines between two balances count where the balances show they
// moved; a movement marked pending is unbooked where they show it did not. An undirected amount whose balance step is its negative is money
// out (the step's amount is turned); one whose step nothing shows, in a
// file that proved an undirected amount to be money out, refuses the file.
// A closing line after pending lines at the file's end may state the
// balance before them or after them. Nothing when no balance is stated
// after the opening one. Refused, naming
// the first line whose balance step the movements read there do not make:
// "Saldo di file tidak cocok dengan mutasinya di Baris 16: saldo turun Rp
// 1.000.000 (dari Rp 73.000.000 menjadi Rp 72.000.000), sedangkan mutasi yang
// terbaca di baris itu tidak ada; selisih Rp 1.000.000. Baris 16 tidak
// terbaca: … Tidak ada mutasi yang diimpor: …". Money is written as the
// screens write it (rupiah_text).
Result<std::optional<StatementBalance>> check_balances(std::vector<BalanceStep>& steps,
                                                       std::optional<StatedBalance> opening,
                                                       std::optional<StatedBalance> closing);

// The end of every refusal of figures that disagree: nothing is stored, and
// the file may come again once mended.
inline constexpr std::string_view kMendAndRetry =
    " Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki.";

}  // namespace bukira::bank_statement
