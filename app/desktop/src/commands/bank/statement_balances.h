#pragma once
// A statement's own figures against the movements read from it: the running
// balances and the totals it states must be what the movements make, or
// the file is refused, naming the first line that disagrees, the
// difference and what to do.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_labels.h"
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
};

// A balance the file states on a line of its own ("Saldo Awal", "Saldo Akhir").
struct StatedBalance {
  uint64_t line = 0;
  double balance = 0;
};

// The balance check of a statement's lines in file order. The order of time
// is the file's, or the reverse where that agrees with more of the stated
// balances (a bank listing the newest line first). The opening balance is
// the opening line's, else the first stated balance less the rows up to it.
// Pending lines between two balances count where the balances show they
// moved. An undirected amount whose balance step is its negative is money
// out (the step's amount is turned); one whose step nothing shows, in a
// file that proved an undirected amount to be money out, refuses the file.
// Nothing when no balance is stated after the opening one. Refused, naming
// the first line whose balance step the movements read there do not make:
// "Saldo di file tidak cocok dengan mutasinya di Baris 16: saldo turun Rp
// 1.000.000 (dari Rp 73.000.000 menjadi Rp 72.000.000), sedangkan mutasi yang
// terbaca di baris itu tidak ada; selisih Rp 1.000.000. Baris 16 tidak
// terbaca: … Tidak ada mutasi yang diimpor: …". Money is written as the
// screens write it (rupiah_text).
Result<std::optional<StatementBalance>> check_balances(std::vector<BalanceStep>& steps,
                                                       std::optional<StatedBalance> opening,
                                                       std::optional<StatedBalance> closing);

// A total a summary line states.
struct StatedTotal {
  uint64_t line = 0;
  TotalOf of = TotalOf::unknown;
  double figure = 0;  // money out as a positive sum
  std::string label;
};

// The totals against the rows: each total of money in, money out or the
// count of movements that the file states once must be what the rows give,
// with or without the pending lines (`pending`, each what it would move).
// Refused, naming the line: "Total di file tidak cocok dengan mutasinya di
// Baris 13 (TOTAL MUTASI DEBET): file menulis Rp 1.012.500, mutasi keluar
// yang terbaca Rp 1.000.000; selisih Rp 12.500. …".
Result<void> check_totals(const std::vector<StatedTotal>& totals, const std::vector<StatementRow>& rows,
                          const std::vector<double>& pending = {});

// The end of every refusal of figures that disagree: nothing is stored, and
// the file may come again once mended.
inline constexpr std::string_view kMendAndRetry =
    " Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki.";

}  // namespace bukira::bank_statement
