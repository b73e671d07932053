#pragma once
// The readings a statement's lines allow, before any figure is asked: the
// delimiter; which rows form the header (a title or a print time above it
// does not end the search, a second row of names under it is part of it);
// what each column holds by its name, or for a file without a header by its
// fields' places; the order of day and month and the notation of numbers
// the texts prove. Where the lines allow more than one reading (which
// column is the balance, which of a pair is money in, whether a fee was
// taken, whether a comma split an unquoted decimal), each is proposed, and
// the file's own figures choose (statement_confirm). Not for use outside the
// reader's parts.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_columns.h"
#include "commands/bank/statement_dates.h"
#include "commands/bank/statement_directions.h"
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
Result<char> choose_delimiter(std::string_view text, const std::vector<std::string_view>& lines, Rows* rows = nullptr);

// The CSV reader's setting for a delimiter.
commands::CsvDelimiters delimiters_of(char delimiter);

// The field count most of `dated` lines fill (the larger of two as common),
// empty fields a delimiter at a line's end opens not counted.
size_t expected_width(const std::vector<const commands::CsvRow*>& dated);

// A line's fields fit a table of `width` columns: no more, but for empty
// ones delimiters at the line's end open.
bool fits_width(const Fields& fields, size_t width);

// How much a reading has for it before the figures are asked.
enum class Standing {
  named,     // the header names its columns and directions, or the lines' own marks show them
  placed,    // a file without a header, read by its fields' places as statements always were
  proposed,  // another reading the lines allow: kept only where the file's figures confirm it
};

// One way of reading a file's lines: a hypothesis its figures may confirm.
struct Reading {
  std::shared_ptr<const Rows> rows;  // the lines it reads, split by the delimiter
  char delimiter = ',';
  size_t header_first = 0;  // the header's rows, by their lines; 0: the file has none
  size_t header_line = 0;
  Fields names;  // the header's names, a second row's words after the first's
  // Each column the lines are read by; for a file without a header, those
  // its fields' places give (the date first, the description second).
  Columns columns;
  size_t width = 0;  // the fields of a line of the table
  NumberNotation notation = NumberNotation::indonesian;
  FileDates dates;
  // No amount of the file carries a direction, nor does a column beside it:
  // the balance steps give each its direction.
  bool undirected = false;
  // Beside the amounts stand words of direction the reader does not all
  // know: only a balance before and after gives an amount its direction.
  bool directions_by_balance = false;
  // The fee and tax beside an amount were taken from it: the account moved
  // by what is left.
  bool fees_taken = false;
  // A comma file whose decimals, unquoted, split each amount at its
  // decimal comma: its rows are read with each amount joined again.
  bool joined_decimals = false;
  // What a direction word whose meaning depends on the file ("Pembayaran")
  // means in this one.
  Column payments = Column::money_out;
  Standing standing = Standing::proposed;
  // Refused before any line is read: a header or a direction column it
  // cannot read, dates that contradict each other.
  std::optional<Error> refused;
};

// Every reading the lines of `rows` (the file split by `delimiter`) allow,
// the file's own first: its header's names, or for a file without one its
// fields' places; then the others its figures may confirm. Refused whole
// with refuse_header's refusals for a header of names the reader does not
// know right above the first movement.
Result<std::vector<Reading>> propose_readings(Rows rows, char delimiter);

// A line's fields quoted in a refusal, apart by the delimiter.
std::string line_text(const Fields& fields, char delimiter);

// The field of the file's single amount, where no pair of debit and credit
// columns gives each amount its direction.
std::optional<size_t> single_amount(const Reading& reading);

}  // namespace bukira::bank_statement
