#pragma once
// Reading bank statements exported as delimited text by Indonesian banks,
// without any configuration: the delimiter is guessed, a header line is
// recognised and dropped, the columns follow from the number of fields in each
// line, and amounts and dates are read in the banks' local forms. A line
// gives a row only with values the commands would store: a business date
// (check_date), amounts within check_amount's bound, a description within
// the limit of its key. No database here: the import command stores what
// this reader returns.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bukira::bank_statement {

// A statement line that gave a row: money in is positive, money out negative.
struct StatementRow {
  std::string date;         // "YYYY-MM-DD", a real calendar date
  std::string description;  // no longer than its key allows
  double amount = 0;        // at most kMaxAmount either way
};

struct StatementReading {
  bool has_lines = false;  // false: the file held no line at all ("File kosong")
  std::vector<StatementRow> rows;
  size_t skipped = 0;  // non-blank lines, other than the header, that gave no row
};

// Reads a whole statement file. Lines end at a line feed (one carriage return
// before it is dropped); a line that is not valid UTF-8 is dropped uncounted.
StatementReading read_statement(std::string_view bytes);

// The file's lines as read_statement sees them, invalid UTF-8 lines dropped.
std::vector<std::string_view> split_lines(std::string_view bytes);

// ';' or '\t' when it outnumbers both others in the first five non-blank
// lines, else ','.
char choose_delimiter(const std::vector<std::string_view>& lines);

// A first non-blank line (trimmed) that names a column: "tanggal", "date",
// "tgl", "keterangan", "description", "mutasi", "saldo", "no." or "nomor"
// anywhere in it, in any letter case.
bool is_header(std::string_view trimmed_line);

// One trimmed data line by its field count; nothing when it gives no row:
// too few fields, no date, no description or one longer than its key
// allows, no amount, or an amount the money reader refuses (a figure the
// line's layout reads, or the row's amount, beyond kMaxAmount either way).
std::optional<StatementRow> read_line(std::string_view trimmed_line, char delimiter);

// "1.250.000,50" -> 1250000.5, "(75.000)" -> -75000; the point always groups
// thousands. Text that is no number reads as 0; nothing for a number the
// money reader refuses, beyond kMaxAmount either way ("1e308", "1e400").
std::optional<double> parse_statement_amount(std::string_view text);

// "15/01/2024", "15-1-24", "2024/01/15" -> "2024-01-15": day first unless the
// first part has four characters; two-digit years are 20xx. Nothing when the
// text does not read or check_date refuses what it names ("31/02/2024", year 0).
std::optional<std::string> parse_statement_date(std::string_view text);

}  // namespace bukira::bank_statement
