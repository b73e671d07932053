#pragma once
// Reading bank statements exported as delimited text by Indonesian banks,
// without any configuration: the delimiter is guessed; a header line, found
// below any lines of account information, chooses each column by its name
// (a file without one is read by the number of fields in each line); the
// number notation is chosen once per file from its amounts; dates are read in
// the banks' local forms. A line gives a row only with values the commands
// would store: a business date (check_date), amounts in whole sen below
// the money ceiling (check_sen_amount), a description within the limit of its key. A line that gives no row
// is skipped and named with the reason, in Indonesian: no figure is ever
// guessed or taken from another column, and a balance is never an amount. No
// database here: the import command stores what this reader returns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "reply/record.h"

namespace bukira::bank_statement {

// A statement line that gave a row: money in is positive, money out negative.
struct StatementRow {
  std::string date;         // "YYYY-MM-DD", a real calendar date
  std::string description;  // UTF-8, no longer than its key allows
  double amount = 0;        // not 0, whole sen, and below kMaxAmount either way
};

// A line that gave no row, as the import's reply names it.
struct SkippedLine {
  uint64_t line = 0;   // counted from 1 over the file's lines, blank ones included
  std::string reason;  // "saldo awal, bukan mutasi", "tanggal tidak terbaca: 15.01.2024"

  static constexpr auto fields() {
    using command::field;
    return std::tuple{field("line", &SkippedLine::line), field("reason", &SkippedLine::reason)};
  }
};

// So many skipped lines are named at most: enough for any statement, while a
// large file that is none (every line skipped) keeps a reply of bounded size.
inline constexpr size_t kSkippedLinesNamed = 1000;

struct StatementReading {
  bool has_lines = false;  // false: the file held no line at all ("File kosong")
  std::vector<StatementRow> rows;
  size_t skipped = 0;                      // non-blank lines, other than the header, that gave no row
  std::vector<SkippedLine> skipped_lines;  // the first kSkippedLinesNamed of them, in file order
};

// Reads a whole statement file. Lines end at a line feed (one carriage return
// before it is dropped). Fields are read as read_csv_rows reads them (quoted
// fields keep their delimiters, doubled quotes are one), each line trimmed
// first, so that a tab-separated line's outer tabs make no fields, and a
// delimiter at a line's end opens no field. Text that is not UTF-8 is read as
// Windows-1252, the code page Windows programs export in; a line with such a
// byte in a field it reads that the code page leaves undefined gives no row.
// Fails with read_csv_rows' refusal of a quote that never closes.
Result<StatementReading> read_statement(std::string_view bytes);

// The file's lines as read_statement sees them.
std::vector<std::string_view> split_lines(std::string_view bytes);

// ';' or '\t' when it outnumbers both others in the first five lines that
// hold any of the three (lines of account information above the table often
// hold none), else ','.
char choose_delimiter(const std::vector<std::string_view>& lines);

// What a column holds, by its name in a header line.
enum class ColumnKind {
  other,        // a branch, a reference, a number: never read
  date,         // "Tanggal Transaksi", "TGL_TRAN", "Posting Date"
  description,  // "Keterangan", "Uraian", "DESK_TRAN"
  amount,       // "Jumlah", "Mutasi", "Nominal": signed, or marked
  money_out,    // "Debet", "MUTASI_DEBET", "Penarikan"
  money_in,     // "Kredit", "MUTASI_KREDIT", "Setoran"
  mark,         // "D/K", "DB/CR": the direction of the amount beside it
  balance,      // "Saldo", "SALDO_AKHIR_MUTASI": never an amount
};

// The kind of a column named `name`, read by its words in any letter case.
ColumnKind column_kind(std::string_view name);

// The columns a header line names: the first of each kind. An unnamed column
// right after the amount column is its mark column (a bank writing "DB" and
// "CR" under no name).
struct Columns {
  std::optional<size_t> date, description, amount, money_out, money_in, mark, balance;

  // A date, a description and an amount or a debit or credit column: the
  // lines can be read by these columns.
  bool readable() const { return date && description && (amount || money_out || money_in); }
};

// The line's columns when it is a header: it names a date column and another
// column it knows, and no field of it reads as a date (a line with a date is
// data, whatever words its description holds).
std::optional<Columns> read_header(const std::vector<std::string>& fields);

// A line that is no movement, by the label in its first or description field:
// "Saldo Awal", "Saldo Akhir" (in English too), totals ("Total Kredit",
// "Jumlah Debet") and the bank's "Mutasi Debet"/"Mutasi Kredit" summaries.
// The reason its skipping names ("saldo awal, bukan mutasi"), or nothing for
// any other text.
std::optional<std::string_view> summary_label(std::string_view field);

// What a field's column says of an amount written without a sign or a mark.
enum class Column {
  amount,     // a signed amount: as written
  money_out,  // the debit column: money out of the account
  money_in,   // the credit column: money into it
};

// A field's amount, signed from the account's side. The number is read by
// read_number_text in the file's notation ("Rp 1.250.000,50", "(75.000)",
// "1.500"; "1,250,000.00", "15000.00"); a debit or credit mark before or
// after it, in any letter case, gives its direction whatever the column
// ("15.000,00 DB", "DB 15.000", "500.000CR", "1.500 D", "K 1.500": DB and D
// money out, CR and K money in); a written sign does the same, and a number
// with neither takes its column's. The empty field is 0. Refused with the
// reason a skipped line names: "angka 1500.50 tidak sesuai format angka file
// ini (1.500.000,00)" for a number in the other notation, "jumlah tidak
// terbaca: {text}" for any other text ("-15.000 DB", "DB"), "jumlah melebihi
// batas: {text}" from kMaxAmount either way, "jumlah lebih dari dua angka di
// belakang koma: {text}" for a fraction of a sen (check_sen_amount).
Result<double> parse_statement_amount(std::string_view text, Column column = Column::amount,
                                      NumberNotation notation = NumberNotation::indonesian);

// The direction a mark column's field gives: DB, D, DR, DEBET or DEBIT money
// out, CR, C, K, KR, KREDIT or CREDIT money in, in any letter case;
// Column::amount for an empty field. Refused with "tanda debet/kredit tidak
// dikenal: {text}".
Result<Column> parse_mark(std::string_view text);

// The notation most of a file's amount fields are written in, where they
// tell: "1.500.000,00" and "1.500" are Indonesian, "1,500,000.00", "1,500" and
// "15000.00" English, "1500" either. Indonesian when they do not tell.
class NotationTally {
 public:
  void add(std::string_view field);
  NumberNotation notation() const;

 private:
  size_t indonesian_ = 0;
  size_t english_ = 0;
};

// "15/01/2024", "15-1-24", "2024/01/15" -> "2024-01-15": day first unless the
// first part has four characters; two-digit years are 20xx. Nothing when the
// text does not read or check_date refuses what it names ("31/02/2024", year 0).
std::optional<std::string> parse_statement_date(std::string_view text);

}  // namespace bukira::bank_statement
