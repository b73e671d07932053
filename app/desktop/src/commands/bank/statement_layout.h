#pragma once
// How the statement reader reads a file's lines once it has split them: the
// layout the header or the lines themselves give, and the reading of one
// line by it. Not for use outside the reader's parts.

#include <optional>
#include <string>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/files/csv_import.h"

namespace bukira::bank_statement {

using Rows = std::vector<commands::CsvRow>;

// How the lines under the header (or every line, without one) are read.
struct Layout {
  size_t header_line = 0;          // 0: the file has none
  std::vector<std::string> names;  // the header's fields
  // The header's columns; for a file without a header, those its lines show
  // (a field of debit and credit marks, or an amount and the balance after
  // it in four fields). Nothing: each line by its number of fields.
  std::optional<Columns> columns;
  size_t width = 0;  // the fields of a line of the table
  NumberNotation notation = NumberNotation::indonesian;
  DateOrder date_order = DateOrder::day_first;
  // No amount of the file carries a direction, nor does a column beside it:
  // the balance steps give each its direction.
  bool undirected = false;
};

// The layout of `rows`, the file split by `delimiter`. The search for a
// header ends at the first line that begins with a date: a file whose data
// comes first has none. Refused with refuse_header's and refuse_directions'
// refusals, and for dates written day first and month first in one file.
Result<Layout> find_layout(const Rows& rows, char delimiter);

// A line's fields quoted in a refusal, apart by the delimiter.
std::string line_text(const std::vector<std::string>& fields, char delimiter);

size_t date_index(const Layout& layout);
size_t description_index(const Layout& layout);

// Where a line without a header holds its amount fields: three fields hold a
// signed amount in field 3; more hold a pair, in fields 3 and 4 of four or
// five, 4 and 5 of six, 5 and 6 of seven or more.
size_t first_amount_field(size_t fields);

// A movement read from one line, and whether its direction was written.
struct LineRead {
  StatementRow row;
  bool directed = false;
};

// The line read by the layout, or the reason it gives no row.
Result<LineRead> read_line(const std::vector<std::string>& fields, const Layout& layout);

// The line gave no row but reads as a movement the user must hear of: its
// date reads, or a field where the layout keeps amounts holds a figure.
bool looks_like_movement(const std::vector<std::string>& fields, const Layout& layout);

// A figure the line writes where the layout keeps movements, other than 0.
bool moves_a_figure(const std::vector<std::string>& fields, const Layout& layout);

// The balance the line states in the layout's balance column.
std::optional<double> stated_balance(const std::vector<std::string>& fields, const Layout& layout);

// The figure of a balance or total line: its balance column's, else its
// last field that reads as an amount ("Saldo Awal,:,5.000.000").
std::optional<double> label_figure(const std::vector<std::string>& fields, const Layout& layout);

// The figure of a field, in the file's notation: nothing when it holds none.
std::optional<double> figure_in(std::string_view field, NumberNotation notation);

}  // namespace bukira::bank_statement
