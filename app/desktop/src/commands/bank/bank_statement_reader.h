#pragma once
// Reading bank statements exported as delimited text by Indonesian banks,
// without any configuration: the delimiter is guessed, a header line is
// recognised and dropped, the columns follow from the number of fields in each
// line, and amounts and dates are read in the banks' local forms. A line
// gives a row only with values the commands would store: a business date
// (check_date), amounts within check_amount's bound, a description within
// the limit of its key. A line whose figures cannot be read as the bank wrote
// them gives no row and is counted: no figure is ever guessed or taken from
// another column. No database here: the import command stores what this
// reader returns.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace bukira::bank_statement {

// A statement line that gave a row: money in is positive, money out negative.
struct StatementRow {
  std::string date;         // "YYYY-MM-DD", a real calendar date
  std::string description;  // UTF-8, no longer than its key allows
  double amount = 0;        // not 0, and at most kMaxAmount either way
};

struct StatementReading {
  bool has_lines = false;  // false: the file held no line at all ("File kosong")
  std::vector<StatementRow> rows;
  size_t skipped = 0;  // non-blank lines, other than the header, that gave no row
};

// Reads a whole statement file. Lines end at a line feed (one carriage return
// before it is dropped). Fields are read as read_csv_rows reads them (quoted
// fields keep their delimiters, doubled quotes are one), each line trimmed
// first, so that a tab-separated line's outer tabs make no fields. Text that
// is not UTF-8 is read as Windows-1252, the code page Windows programs
// export in; a line with such a byte in a field it reads that the code page
// leaves undefined gives no row. Fails with read_csv_rows' refusal of a quote
// that never closes.
Result<StatementReading> read_statement(std::string_view bytes);

// The file's lines as read_statement sees them.
std::vector<std::string_view> split_lines(std::string_view bytes);

// ';' or '\t' when it outnumbers both others in the first five non-blank
// lines, else ','.
char choose_delimiter(const std::vector<std::string_view>& lines);

// A first non-blank line (trimmed) that names a column: "tanggal", "date",
// "tgl", "keterangan", "description", "mutasi", "saldo", "no." or "nomor"
// anywhere in it, in any letter case.
bool is_header(std::string_view trimmed_line);

// What a field's column says of an amount written without a sign or a mark.
enum class Column {
  amount,     // a signed amount: as written
  money_out,  // the debit column: money out of the account
  money_in,   // the credit column: money into it
};

// A field's amount, signed from the account's side. The number is read by
// read_number_text ("Rp 1.250.000,50", "(75.000)", "1.500"); a debit or
// credit mark before or after it, in any letter case, gives its direction
// whatever the column ("15.000,00 DB", "DB 15.000", "500.000CR", "1.500 D",
// "K 1.500": DB and D money out, CR and K money in); a written sign does the
// same, and a number with neither takes its column's. The empty field is 0.
// Nothing for a field that does not read so ("1500.50", "1,250,000.00",
// "-15.000 DB", "DB"), or beyond kMaxAmount either way.
std::optional<double> parse_statement_amount(std::string_view text, Column column = Column::amount);

// "15/01/2024", "15-1-24", "2024/01/15" -> "2024-01-15": day first unless the
// first part has four characters; two-digit years are 20xx. Nothing when the
// text does not read or check_date refuses what it names ("31/02/2024", year 0).
std::optional<std::string> parse_statement_date(std::string_view text);

}  // namespace bukira::bank_statement
