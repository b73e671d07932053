#pragma once
// How the statement reader reads a file's lines once it has split them: the
// delimiter, the layout the header or the lines themselves give, and the
// reading of one line by it. Not for use outside the reader's parts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_columns.h"
#include "commands/bank/statement_dates.h"
#include "commands/files/csv_import.h"
#include "core/values.h"

namespace bukira::bank_statement {

using Rows = std::vector<commands::CsvRow>;

// The delimiter of a file's lines, `text` being its lines trimmed, one a
// line: of the comma, the semicolon, the tab and the pipe, the one under
// which most dated lines have the field count of their header (a file
// without a header: of most dated lines), so that commas inside
// descriptions never decide it; on a tie, the one under which a header
// names the columns, then the one that dates more lines, then the one that
// makes more columns. Quoted fields keep their delimiters. Where no line
// reads as dated under any, the one the first five lines hold most of (a tie
// gives the comma). Refused with "Pemisah kolom tidak dapat dipastikan:
// Baris 1 dimulai dengan tanggal 02/01/2024 diikuti "#", …" where a line
// begins with a date followed by a mark none of the four. `rows`, where
// given, receives the lines split by the delimiter chosen among the four
// (left empty where it is the one the lines hold most of).
Result<char> choose_delimiter(std::string_view text, const std::vector<std::string_view>& lines,
                              Rows* rows = nullptr);

// The CSV reader's setting for a delimiter.
commands::CsvDelimiters delimiters_of(char delimiter);

// The field count most dated lines of a file without a header have (the
// larger of two as common).
size_t expected_width(const std::vector<const commands::CsvRow*>& dated);

// A line's fields fit a table of `width` columns: no more, but for empty
// ones delimiters at the line's end open.
bool fits_width(const Fields& fields, size_t width);

// How the lines under the header (or every line, without one) are read.
struct Layout {
  size_t header_line = 0;          // 0: the file has none
  Fields names;                    // the header's fields
  // The header's columns; for a file without a header, those its lines show
  // (a field of debit and credit marks, or an amount and the balance after
  // it in four fields). Nothing: each line by its number of fields.
  std::optional<Columns> columns;
  size_t width = 0;  // the fields of a line of the table
  NumberNotation notation = NumberNotation::indonesian;
  FileDates dates;
  // No amount of the file carries a direction, nor does a column beside it:
  // the balance steps give each its direction.
  bool undirected = false;
};

// The layout of `rows`, the file split by `delimiter`. The search for a
// header ends at the first line that begins with a date: a file whose data
// comes first has none. The order of day and month is the one the date
// column's name states, else the one the dates prove (day first where they
// prove none); the year of dates written without one comes from a period
// line above the table. Refused with refuse_header's and refuse_directions'
// refusals; for dates written day first and month first in one file, or
// against the order the header states; for dates without a year in a file
// that states no period.
Result<Layout> find_layout(const Rows& rows, char delimiter);

// A line's fields quoted in a refusal, apart by the delimiter.
std::string line_text(const Fields& fields, char delimiter);

size_t date_index(const Layout& layout);
size_t description_index(const Layout& layout);

// A movement read from one line, and whether its direction was written.
struct LineRead {
  StatementRow row;
  bool directed = false;
};

// The line read by the layout, or the reason it gives no row.
Result<LineRead> read_line(const Fields& fields, const Layout& layout);

// The line gave no row but reads as a movement the user must hear of: its
// date reads, or a field where the layout keeps amounts holds a figure.
bool looks_like_movement(const Fields& fields, const Layout& layout);

// A figure the line writes where the layout keeps movements, other than 0.
bool moves_a_figure(const Fields& fields, const Layout& layout);

// The balance the line states in the layout's balance column.
std::optional<double> stated_balance(const Fields& fields, const Layout& layout);

// The figure of a balance or total line whose label stands in field
// `label`: its balance column's, else the figure its label's own field
// writes after the words ("Saldo Awal : 5.000.000"), else the first figure
// after that field ("Saldo Awal,:,5.000.000"; "Mutasi Kredit,:,1.500.000,00,3"
// writes its count after it).
std::optional<double> label_figure(const Fields& fields, size_t label, const Layout& layout);

}  // namespace bukira::bank_statement
