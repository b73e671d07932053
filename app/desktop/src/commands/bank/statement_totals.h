#pragma once
// The totals a statement states, all decided here: which lines state one
// (by their label, or by their figures: a line worded as a summary, or
// written as no movement is, whose figures are sums of the movements above
// it), what each adds up, and the
// check that the movements read make every total the file states once, or
// the file is refused naming the line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/bank/statement_labels.h"
#include "commands/bank/statement_readings.h"
#include "core/result.h"

namespace bukira::bank_statement {

// A total a summary line states.
struct StatedTotal {
  uint64_t line = 0;
  TotalOf of = TotalOf::unknown;
  double figure = 0;  // money out as a positive sum
  std::string label;
};

// The totals the line `row` states, its label `label` standing in field
// `label_index`: of its direction, in that direction's column where the
// reading has one, else its figure; of both directions where the reading
// has both columns, each in its own; a count no larger than the file's
// `lines`. A line above the table (not `in_table`) is read by its figures
// alone.
void gather_totals(std::vector<StatedTotal>& totals, const commands::CsvRow& row, const LineLabel& label,
                   size_t label_index, const Reading& reading, bool in_table, size_t lines);

// A line that gave no row but writes figures where the reading keeps
// money: a debit and a credit both, or, undated, any. A total where they
// are the sums of the movements above it.
struct FiguredLine {
  uint64_t line = 0;
  std::optional<double> out, in;  // a pair's figures, each in its column, other than 0
  std::optional<double> figure;   // a single amount's, other than 0
  std::string label;              // its description, quoted
};

// The figures of a line that gave no row, where they may be a total's;
// nothing for a line that writes no figure, or a single one beside a date
// (a movement as likely as a total).
std::optional<FiguredLine> figured_line(const Fields& fields, const Reading& reading, uint64_t line);

// The rows and lines that are totals by their figures, no movements, each
// in file order: of the rows at `worded` (those whose label begins as a
// summary's but goes on, "Total Transaksi Masuk Bulan Ini", "Saldo Awal
// Januari", or whose balance shows they moved nothing), the ones whose
// figure the movements above them sum to (money in, money out, both, or
// their count); of the `figured` lines, those whose debit and credit are
// each the sum of their column above, or whose figure is such a sum. Two
// movements at least above: one alone is as likely a movement of the same
// figure.
struct FigureTotals {
  std::vector<size_t> rows;     // into the rows
  std::vector<size_t> figured;  // into the figured lines
  std::vector<StatedTotal> stated;  // what the figured ones after the last row state of the whole file
};
FigureTotals totals_by_figure(const std::vector<StatementRow>& rows, const std::vector<size_t>& worded,
                              const std::vector<FiguredLine>& figured);

// The totals against the rows: each total of money in, money out or the
// count of movements that the file states once must be what the rows give,
// with or without the pending lines (`pending`, each what it would move).
// How many totals the rows make; refused, naming the line: "Total di file
// tidak cocok dengan mutasinya di Baris 13 (TOTAL MUTASI DEBET): file menulis
// Rp 1.012.500, mutasi keluar yang terbaca Rp 1.000.000; selisih Rp 12.500. …".
Result<size_t> check_totals(const std::vector<StatedTotal>& totals, const std::vector<StatementRow>& rows,
                            const std::vector<double>& pending = {});

}  // namespace bukira::bank_statement
