#pragma once
// Every line of a file read by one reading, in file order: each a
// movement, a line above the table, a balance or a total, a line whose
// status or date says it moved nothing yet, a line in another currency, or
// a line that could not be read; and the figures the file states about its
// movements, for statement_confirm to hold them against. Not for use
// outside the reader's parts.

#include <cstddef>
#include <optional>
#include <vector>

#include "commands/bank/statement_balances.h"
#include "commands/bank/statement_readings.h"
#include "commands/bank/statement_totals.h"

namespace bukira::bank_statement {

struct Pass {
  std::vector<StatementRow> rows;
  std::vector<SkippedLine> skipped;  // every one, in file order, capped only in the reply
  StatedBalances balances;
  std::vector<StatedTotal> totals;
  std::vector<double> pending;  // what each pending line would move
  // The rows whose label begins as a summary's and goes on, or whose
  // balance shows they moved nothing, and the lines that gave no row but
  // write figures: totals where their figures sum the movements above them
  // (statement_totals).
  std::vector<size_t> worded;
  std::vector<FiguredLine> figured;
  bool complete = true;  // every line was read, not the first ones only
  // A line whose amount could be read only as another: the file is refused there.
  std::optional<Error> refused;
};

// The lines of the reading's rows, up to the `limit`th line under its
// header (all of them by default).
Pass read_lines(const Reading& reading, size_t limit = SIZE_MAX);

}  // namespace bukira::bank_statement
