#pragma once
// Reading bank statements exported as delimited text by Indonesian banks,
// digital banks and e-wallets, without any configuration: the delimiter is
// guessed; a header line, found below any lines of account information,
// chooses each column by its name or by what it holds, never by its place,
// and a header the reader cannot read so refuses the whole file; a file
// without one is read by the number of fields in each line; the number
// notation is chosen once per file from its amounts; dates are read in the
// banks' local forms. A line gives a row only with values the commands would
// store: a business date (check_date), amounts in whole sen below the money
// ceiling (check_sen_amount), a description within the limit of its key. A
// line that gives no row is skipped and named with the reason, in Indonesian:
// no figure is ever guessed or taken from another column, and a balance is
// never an amount. Where the file states balances, the rows are checked
// against them. No database here: the import command stores what this reader
// returns.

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
  uint64_t line = 0;        // the file's line, counted as SkippedLine counts
  std::string date;         // "YYYY-MM-DD", a real calendar date
  std::string description;  // UTF-8, no longer than its key allows
  double amount = 0;        // not 0, whole sen, and below kMaxAmount either way
};

// What a line that was not stored is, as the bank screen sets it apart.
inline constexpr const char* kNoMovement = "no_movement";  // account information, a balance, a total
inline constexpr const char* kMovement = "movement";  // a movement that could not be read: the user must know
inline constexpr const char* kAlreadyImported = "already_imported";  // the account holds it already

inline constexpr const char* kAlreadyImportedReason = "sudah diimpor";

// A line that gave no row, as the import's reply names it.
struct SkippedLine {
  uint64_t line = 0;   // counted from 1 over the file's lines, blank ones included
  std::string reason;  // "saldo awal, bukan mutasi", "tanggal tidak terbaca: 15.01.2024"
  std::string kind;    // kNoMovement, kMovement or kAlreadyImported

  static constexpr auto fields() {
    using command::field;
    return std::tuple{field("line", &SkippedLine::line), field("reason", &SkippedLine::reason),
                      field("kind", &SkippedLine::kind)};
  }
};

// So many skipped lines are named at most: enough for any statement, while a
// large file that is none (every line skipped) keeps a reply of bounded size.
inline constexpr size_t kSkippedLinesNamed = 1000;

// The first point of the statement where the balance the file states is not
// the one its rows give.
struct BalanceMismatch {
  uint64_t line = 0;            // the line stating the balance
  double file_balance = 0;      // as the file states it there
  double imported_balance = 0;  // the opening balance and the rows up to there

  static constexpr auto fields() {
    using command::field;
    return std::tuple{field("line", &BalanceMismatch::line), field("file_balance", &BalanceMismatch::file_balance),
                      field("imported_balance", &BalanceMismatch::imported_balance)};
  }
};

// The rows against the balances the file states (a balance column, an
// opening or closing balance line), in the statement's own order of time,
// oldest or newest line first. Every row counts, stored now or before.
struct StatementBalance {
  double closing_balance = 0;   // the last balance the file states
  double imported_balance = 0;  // what the opening balance and the rows give at that point
  std::optional<BalanceMismatch> first_mismatch;

  static constexpr auto fields() {
    using command::field;
    return std::tuple{field("closing_balance", &StatementBalance::closing_balance),
                      field("imported_balance", &StatementBalance::imported_balance),
                      field("first_mismatch", &StatementBalance::first_mismatch)};
  }
};

struct StatementReading {
  std::vector<StatementRow> rows;          // one at least
  size_t skipped = 0;                      // non-blank lines, other than the header, that gave no row
  size_t unread_movements = 0;             // of those, the lines of kind kMovement
  std::vector<SkippedLine> skipped_lines;  // the first kSkippedLinesNamed of them, in file order
  std::optional<StatementBalance> balance;  // nothing: the file states no balance to check
};

// Reads a whole statement file. A byte-order mark before it is no part of
// its text. Lines end at a line feed (one carriage return before it is
// dropped). Fields are read as read_csv_rows reads them (quoted fields keep
// their delimiters, doubled quotes are one), each line trimmed first, so
// that a tab-separated line's outer tabs make no fields; a delimiter at a
// line's end opens an empty last field, which a file without a header reads
// by its place and a header leaves unread. Text that is not UTF-8 is read as
// Windows-1252, the code page Windows programs export in; a line with such a
// byte in a field it reads that the code page leaves undefined gives no row.
//
// Refused whole, nothing read, with: "File kosong" (no line holds anything);
// "File CSV tidak valid: isinya bukan teks" (a zero byte: a picture or a
// document renamed); read_csv_rows' refusal of a quote that never closes;
// refuse_header's refusals; "Tidak ada mutasi yang dapat diimpor dari file
// ini" when no line gives a row, followed by the first lines that look like
// a movement (or else the first lines) and why: ": Baris 2: tanggal tidak
// terbaca: 15.01.2024; Baris 3: … (dan 4 baris lain)".
Result<StatementReading> read_statement(std::string_view bytes);

// The file's lines as read_statement sees them.
std::vector<std::string_view> split_lines(std::string_view bytes);

// ';' or '\t' when it outnumbers both others in the first five lines that
// hold any of the three (lines of account information above the table often
// hold none), else ','.
char choose_delimiter(const std::vector<std::string_view>& lines);

// What a column holds, by its name in a header line.
enum class ColumnKind {
  other,        // a time, a branch, a reference, a name: never read
  date,         // "Tanggal Transaksi", "TGL_TRAN", "Posting Date"
  description,  // "Keterangan", "Uraian", "DESK_TRAN", "Details", "Transaksi"
  amount,       // "Jumlah", "Mutasi", "Nominal", "Amount": signed, or marked
  money_out,    // "Debet", "MUTASI_DEBET", "Penarikan", "Money Out", "Withdrawal"
  money_in,     // "Kredit", "MUTASI_KREDIT", "Setoran", "Paid In", "Deposit"
  mark,         // "D/K", "DB/CR": the direction of the amount beside it
  balance,      // "Saldo", "SALDO_AKHIR_MUTASI": never an amount
  type,         // "Jenis", "Tipe", "Type": a direction when it holds marks
  price,        // "Harga", "Price": a list of goods, no statement
  quantity,     // "Qty", "Kuantitas", "Jumlah Barang": the same
};

// The kind of a column named `name`, read by its words in any letter case.
ColumnKind column_kind(std::string_view name);

// The columns a header line names: the first of each kind.
struct Columns {
  std::optional<size_t> date, description, amount, money_out, money_in, mark, balance;
  std::optional<size_t> type, price, quantity;

  // A date, a description and an amount or a debit or credit column, and
  // nothing of a list of goods: the lines can be read by these columns.
  bool readable() const {
    return date && description && (amount || money_out || money_in) && !price && !quantity;
  }
};

// The line's columns when it is a header: no field of it reads as a date (a
// line with a date is data, whatever words its description holds), and it
// names a date column and another column it knows, or a description and an
// amount, debit or credit column (a header refuse_header refuses).
std::optional<Columns> read_header(const std::vector<std::string>& fields);

// The columns `fields` name, each by its words: the first of each kind.
Columns columns_named(const std::vector<std::string>& fields);

// A line of column names, known or not: three named fields at least and no
// figure in any. Right above a table's first line it is that table's header,
// whose columns the reader must know: a title is one field, account
// information holds its number.
bool names_columns(const std::vector<std::string>& fields);

// The columns read_header found in `header`, completed by what the lines
// under it hold: without a mark column named, the first column whose every
// filled value is a debit or credit mark or word (parse_mark) is one,
// whatever its name or none (a date, balance or description column
// excepted); without a description column, a type column that is not the
// mark describes the line. `data` are the lines under the header whose
// date reads.
Columns complete_columns(Columns columns, const std::vector<std::string>& header,
                         const std::vector<const std::vector<std::string>*>& data);

// The refusal of a file whose header cannot be read by its names, quoting
// the header as `header_text`: "Kolom tanggal tidak ditemukan pada baris
// judul: {header}" without a date column; "Kolom jumlah tidak ditemukan pada
// baris judul: {header}" without an amount, debit or credit column; "Kolom {name}
// bukan kolom mutasi bank pada baris judul: {header}" for a price or a
// quantity; "Kolom keterangan tidak ditemukan pada baris judul: {header}"
// without a description. Nothing for columns that read.
std::optional<Error> refuse_header(const Columns& columns, const std::vector<std::string>& fields,
                                   std::string_view header_text);

// A line that is no movement, by the label in its first or description field:
// balances ("Saldo Awal", "Saldo sebelumnya", "Balance B/F", "Previous
// Balance", "Closing Balance", "C/F", any label beginning with "Saldo" or
// "Balance"), totals ("Total Kredit", "Jumlah Debet") and the bank's "Mutasi
// Debet"/"Mutasi Kredit" summaries. The reason its skipping names, or
// nothing for any other text.
std::optional<std::string_view> summary_label(std::string_view field);

// The reasons summary_label gives an opening and a closing balance.
inline constexpr std::string_view kOpeningBalance = "saldo awal, bukan mutasi";
inline constexpr std::string_view kClosingBalance = "saldo akhir, bukan mutasi";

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

// The direction a mark column's field gives: DB, D, DR, DEBET, DEBIT, KELUAR
// or OUT money out; CR, C, K, KR, KREDIT, CREDIT, MASUK or IN money in; in
// any letter case; Column::amount for an empty field. Refused with "tanda
// debet/kredit tidak dikenal: {text}".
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
// first part has four characters. A month may also be named, between a day
// and a year, in Indonesian or English, whole or short, in any letter case:
// "15 Jan 2024", "15-Jan-24", "15 Januari 2024", "3 Agt 2024", "1-Okt-24".
// Two-digit years are 20xx. Nothing when the text does not read or
// check_date refuses what it names ("31/02/2024", year 0).
std::optional<std::string> parse_statement_date(std::string_view text);

// A statement line's place in the balance check: its row's amount (0 for a
// movement that gave none) and the balance the file states after it.
struct BalanceStep {
  uint64_t line = 0;
  double amount = 0;
  std::optional<double> stated;
};

// A balance the file states on a line of its own ("Saldo Awal", "Saldo Akhir").
struct StatedBalance {
  uint64_t line = 0;
  double balance = 0;
};

// The balance check of a statement's movements in file order. The order of
// time is the file's, or the reverse where that agrees with more of the
// stated balances (a bank listing the newest line first). The opening
// balance is the opening line's, else the first stated balance less the rows
// up to it. Nothing when no balance is stated after the opening one.
std::optional<StatementBalance> check_balances(const std::vector<BalanceStep>& steps,
                                               std::optional<StatedBalance> opening,
                                               std::optional<StatedBalance> closing);

}  // namespace bukira::bank_statement
