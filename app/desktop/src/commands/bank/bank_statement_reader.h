#pragma once
// Reading bank statements exported as delimited text by Indonesian banks,
// digital banks, e-wallets and payment gateways, without any configuration.
// The reader never guesses: it reads what the file's own figures confirm, or
// refuses the whole file with the reason, since a statement line once stored
// can be neither edited nor removed.
//
// - The delimiter is the one that gives the header's field count on every
//   dated line (commas inside descriptions never decide it).
// - A header line, found below any lines of account information, chooses
//   each column by its name or by what it holds, never by its place; a header
//   the reader cannot read so refuses the file. A file without one is read by
//   the number of fields in each line, a field of debit and credit marks
//   giving the direction of the figure beside it, and a fourth field beside
//   unsigned amounts taken for the running balance.
// - A column of a few direction words ("Masuk"/"Keluar", "Income"/"Expense",
//   "D"/"K", "+"/"-") gives each unsigned amount its direction; such a column
//   holding words it does not know, beside unsigned amounts, refuses the file.
// - Running balances and stated totals decide: every stored movement equals
//   its balance step, an unsigned amount whose step shows money out is money
//   out, and a file whose movements cannot agree with its balances or totals
//   is refused, naming the first line that disagrees.
// - Balance lines are lines that move nothing; summary lines (totals),
//   header-like lines and lines whose status says the transaction did not
//   happen are skipped and named, without an alarm.
// - The number notation is chosen once per file from its amounts, and the
//   order of day and month once per file from its dates.
//
// A line gives a row only with values the commands would store: a business
// date (check_date), amounts in whole sen below the money ceiling
// (check_sen_amount), a description within the limit of its key. No database
// here: the import command stores what this reader returns.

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
  // What tells this movement from another alike, where the file has it: the
  // time of day ("14:32" or "14:32:10") and the bank's reference.
  std::string time;
  std::string reference;
};

// What a line that was not stored is, as the bank screen sets it apart.
inline constexpr const char* kNoMovement = "no_movement";  // account information, a balance, a total, a failed transaction
inline constexpr const char* kMovement = "movement";  // a movement that could not be read: the user must know
inline constexpr const char* kAlreadyImported = "already_imported";  // the account holds it already

inline constexpr const char* kAlreadyImportedReason = "sudah diimpor";

// A line that gave no row, as the import's reply names it.
struct SkippedLine {
  uint64_t line = 0;   // counted from 1 over the file's lines, blank ones included
  std::string reason;  // "saldo awal, bukan mutasi", "tanggal tidak terbaca: 15/13/2024"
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

// The balances a file states, which its movements made: the balance before
// its first movement and the last one it states.
struct StatementBalance {
  double opening_balance = 0;
  double closing_balance = 0;

  static constexpr auto fields() {
    using command::field;
    return std::tuple{field("opening_balance", &StatementBalance::opening_balance),
                      field("closing_balance", &StatementBalance::closing_balance)};
  }
};

struct StatementReading {
  std::vector<StatementRow> rows;          // one at least
  size_t skipped = 0;                      // non-blank lines, other than the header, that gave no row
  size_t unread_movements = 0;             // of those, the lines of kind kMovement
  std::vector<SkippedLine> skipped_lines;  // the first kSkippedLinesNamed of them, in file order
  std::optional<StatementBalance> balance;  // nothing: the file states no balance its rows reach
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
// choose_delimiter's refusal; refuse_header's refusals; refuse_directions'
// refusal; a file whose dates are written day first and month first; the
// refusals of check_balances and check_totals; "Tidak ada mutasi yang dapat
// diimpor dari file ini" when no line gives a row, followed by the first
// lines that look like a movement (or else the first lines) and why: ":
// Baris 2: tanggal tidak terbaca: 15/13/2024; Baris 3: … (dan 4 baris lain)".
Result<StatementReading> read_statement(std::string_view bytes);

// The file's lines as read_statement sees them.
std::vector<std::string_view> split_lines(std::string_view bytes);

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
// begins with a date followed by a mark none of the four.
Result<char> choose_delimiter(std::string_view text, const std::vector<std::string_view>& lines);

// What a column holds, by its name in a header line.
enum class ColumnKind {
  other,        // a branch, a row number, a name: never read
  date,         // "Tanggal Transaksi", "TGL_TRAN", "Posting Date"
  time,         // "Waktu", "Jam", "Transaction Time": part of a movement's identity
  description,  // "Keterangan", "Uraian", "DESK_TRAN", "Details", "Transaksi", "Perihal"
  amount,       // "Jumlah", "Mutasi", "Nominal", "Amount": signed, or marked
  money_out,    // "Debet", "MUTASI_DEBET", "Penarikan", "Money Out", "Withdrawal"
  money_in,     // "Kredit", "MUTASI_KREDIT", "Setoran", "Paid In", "Deposit"
  mark,         // "D/K", "DB/CR", "Arus Kas": the direction of the amount beside it
  balance,      // "Saldo", "SALDO_AKHIR_MUTASI": never an amount
  type,         // "Jenis", "Tipe", "Type": a direction when it holds direction words
  status,       // "Status": a failed, cancelled, refunded or pending line moved nothing
  reference,    // "No. Referensi", "Reference No", "ID Transaksi", "Order ID": part of a movement's identity
  gross,        // "Gross", "Bruto", "Jumlah Kotor": before the fee
  fee,          // "Fee", "Biaya", "MDR", "Potongan": what the gateway kept
  net,          // "Net", "Netto", "Jumlah Bersih": what reached the account
  price,        // "Harga", "Price": a list of goods, no statement
  quantity,     // "Qty", "Kuantitas", "Jumlah Barang": the same
};

// The kind of a column named `name`, read by its words in any letter case.
ColumnKind column_kind(std::string_view name);

// The columns a header line names: the first of each kind.
struct Columns {
  std::optional<size_t> date, description, amount, money_out, money_in, mark, balance;
  std::optional<size_t> type, price, quantity;
  std::optional<size_t> time, status, reference, gross, fee, net;

  // A date, a description and a money column, and nothing of a list of
  // goods: the lines can be read by these columns.
  bool readable() const { return date && description && moves_money() && !price && !quantity; }
  bool moves_money() const { return amount || money_out || money_in || gross || net; }
};

// The line's columns when it is a header: no field of it reads as a date (a
// line with a date is data, whatever words its description holds), and it
// names a date column and another column it knows, or a description and a
// money column (a header refuse_header refuses).
std::optional<Columns> read_header(const std::vector<std::string>& fields);

// The columns `fields` name, each by its words: the first of each kind.
Columns columns_named(const std::vector<std::string>& fields);

// A line of column names, known or not: three named fields at least and no
// figure in any. Right above a table's first line it is that table's header,
// whose columns the reader must know: a title is one field, account
// information holds its number.
bool names_columns(const std::vector<std::string>& fields);

// A spreadsheet's own names for columns it was not told: "Column1",
// "Column2", …, "Kolom 1", "Field3". Such a line is no header and no movement.
bool numbers_columns(const std::vector<std::string>& fields);

// The columns read_header found in `header`, completed by what the lines
// under it hold: without a mark column named, the first column whose every
// filled value is a direction word or mark (direction_of) is one, whatever
// its name or none (a date, balance, description or amount column
// excepted); without a description column, a type column that is not the
// mark describes the line; a reference column of row numbers (1, 2, 3, …)
// is none. `data` are the lines under the header whose date reads.
Columns complete_columns(Columns columns, const std::vector<std::string>& header,
                         const std::vector<const std::vector<std::string>*>& data);

// The refusal of a file whose header cannot be read by its names, quoting
// the header as `header_text`: "Kolom tanggal tidak ditemukan pada baris
// judul: {header}" without a date column; "Kolom jumlah tidak ditemukan pada
// baris judul: {header}" without a money column; "Kolom {name} bukan kolom
// mutasi bank pada baris judul: {header}" for a price or a quantity; "Kolom
// keterangan tidak ditemukan pada baris judul: {header}" without a
// description. Nothing for columns that read.
std::optional<Error> refuse_header(const Columns& columns, const std::vector<std::string>& fields,
                                   std::string_view header_text);

// The refusal of a file whose amounts are written without a sign or a mark
// while the direction beside them is in words the reader does not know: the
// mark column holding one ("D", "K" and "X"), or, without a mark column, a
// column of `others` named for directions ("Arus Kas") or holding a few
// words repeated, some of them directions ("Masuk", "Keluar", "Koreksi").
// "Kolom Arus berisi arah mutasi yang tidak dikenal: Koreksi; jumlah di file
// ini ditulis tanpa tanda + atau -, jadi arah mutasinya tidak dapat
// dipastikan". `names` are the columns' names as the header gives them (none
// for a file without one, whose columns are "ke-4"); `data` the dated lines.
std::optional<Error> refuse_directions(const std::vector<std::string>& names, std::optional<size_t> mark,
                                       const std::vector<size_t>& others,
                                       const std::vector<const std::vector<std::string>*>& data);

// What a line's label says it is, when it is no movement.
enum class LabelKind {
  opening,  // "Saldo Awal", "Balance B/F"
  closing,  // "Saldo Akhir", "Closing Balance"
  balance,  // "Saldo", "Saldo Rata-rata": a balance of no stated place
  total,    // "Total Kredit", "Jumlah Mutasi Debet", "Grand Total", "Subtotal"
};

// What a total adds up, by its words.
enum class TotalOf {
  unknown,    // "Total", "Grand Total": both directions or their sum
  money_in,   // "Total Kredit", "Total Setoran", "Total Deposits"
  money_out,  // "Jumlah Mutasi Debet", "Total Penarikan", "Total Withdrawals"
  count,      // "Jumlah Transaksi", "Total Transactions": how many
  page,       // "Subtotal": a part of the statement only
};

struct LineLabel {
  LabelKind kind;
  TotalOf total = TotalOf::unknown;
  std::string_view reason;  // what the line's skipping names
};

// A line that is no movement by the label in its first or description field,
// its whole label being a balance's or a total's words: "Saldo Awal",
// "Saldo sebelumnya", "Balance B/F", "Closing Balance", "SALDO"; "Total
// Kredit", "Jumlah Mutasi Debet", "Grand Total", "Subtotal", "Total
// Withdrawals". A label that goes on with other words names a movement
// ("Saldo ditarik ke rekening", "Balance Top Up", "TOTAL BELANJA TOKO").
std::optional<LineLabel> line_label(std::string_view field);

// The reason line_label gives, or nothing.
std::optional<std::string_view> summary_label(std::string_view field);

inline constexpr std::string_view kOpeningBalance = "saldo awal, bukan mutasi";
inline constexpr std::string_view kClosingBalance = "saldo akhir, bukan mutasi";

// What a line's status says of it.
enum class LineStatus {
  done,       // "Berhasil", "Sukses", "Success", "Completed", "Selesai", or none written
  not_done,   // failed, cancelled, refunded to its source or pending: it moved nothing
  unknown,    // a status the reader does not know
};

// The status a status column's field gives, in any letter case.
LineStatus line_status(std::string_view text);

// What a field's column says of an amount written without a sign or a mark.
enum class Column {
  amount,     // a signed amount: as written
  money_out,  // the debit column: money out of the account
  money_in,   // the credit column: money into it
};

// A field's amount, signed from the account's side. The number is read by
// read_number_text in the file's notation ("Rp 1.250.000,50", "(75.000)",
// "1.500"; "1,250,000.00", "15000.00"), "Rp 1.500.000,-" writing no sen and
// a minus after the number ("1.500.000,00-") as before it; a debit or credit
// mark before or after it, in any letter case, gives its direction whatever
// the column ("15.000,00 DB", "DB 15.000", "500.000CR", "2,450,000.00 Dr",
// "1.500 D", "K 1.500": DB, DR and D money out, CR, KR and K money in); a
// written sign does the same, and a number with neither takes its column's.
// The empty field is 0. Refused with the reason a skipped line names: "angka
// 1500.50 tidak sesuai format angka file ini (1.500.000,00)" for a number in
// the other notation, "jumlah tidak terbaca: {text}" for any other text
// ("-15.000 DB", "DB"), "jumlah melebihi batas: {text}" from kMaxAmount
// either way, "jumlah lebih dari dua angka di belakang koma: {text}" for a
// fraction of a sen (check_sen_amount).
Result<double> parse_statement_amount(std::string_view text, Column column = Column::amount,
                                      NumberNotation notation = NumberNotation::indonesian);

// An amount as parse_statement_amount reads it, and whether its direction
// was written: a sign, a mark, or a column of one direction.
struct ReadAmount {
  double value = 0;
  bool directed = false;
};
Result<ReadAmount> read_amount(std::string_view text, Column column, NumberNotation notation);

// Whether a field's figure carries its direction: a sign, parentheses, a
// trailing minus or a debit or credit mark.
bool written_with_direction(std::string_view field);

// The direction a direction column's field gives: a mark ("DB", "D", "DR",
// "CR", "K", "KR", "C"), a sign ("+", "-", "−"), or words meaning money in or
// out in Indonesian or English ("Masuk", "Uang Keluar", "Transfer Masuk",
// "Pemasukan", "Pengeluaran", "Penerimaan", "Pembayaran", "Debet", "Kredit",
// "Income", "Expense", "In", "Out"), in any letter case; Column::amount for
// an empty field or one it does not know.
Column direction_of(std::string_view text);

// direction_of for a mark column's field: Column::amount for an empty field;
// refused with "tanda debet/kredit tidak dikenal: {text}".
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

// Which of two leading numbers of a date is the day.
enum class DateOrder { day_first, month_first };

// A statement's date with the time of day it may carry.
struct StatementDate {
  std::string date;  // "YYYY-MM-DD"
  std::string time;  // "HH:MM" or "HH:MM:SS", or empty
};

// "15/01/2024", "15-1-24", "15.01.2024", "2024/01/15", "20240115" ->
// "2024-01-15": day first unless the first part has four characters, or
// `order` says month first ("01/15/2024"). A month may also be named, after a
// day or before it, in Indonesian or English, whole or short, in any letter
// case: "15 Jan 2024", "15-Jan-24", "15 Januari 2024", "3 Agt 2024", "Jan 15,
// 2024". A time of day may follow ("15/01/2024 14:32:10", "15 Jan 2024,
// 14:32", "2024-01-15T08:30:00", "01/15/2024 2:32 PM"). Two-digit years are
// 20xx. Nothing when the text does not read or check_date refuses what it
// names ("31/02/2024", year 0).
std::optional<StatementDate> read_statement_date(std::string_view text, DateOrder order = DateOrder::day_first);
std::optional<std::string> parse_statement_date(std::string_view text, DateOrder order = DateOrder::day_first);

// The order a date written in numbers proves: a first number above 12 that
// can only be a day, or a second one that can only be. Nothing otherwise.
std::optional<DateOrder> order_shown(std::string_view text);

// "14:32", "9:05:10", "14.32", "2:32 PM" -> "14:32", "09:05:10", "14:32",
// "14:32"; nothing for any other text.
std::optional<std::string> read_time_of_day(std::string_view text);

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
// An undirected amount whose balance step is its negative is money out (the
// step's amount is turned); one whose step nothing shows, in a file that
// proved an undirected amount to be money out, refuses the file. Nothing
// when no balance is stated after the opening one. Refused, naming the
// first line whose balance step the movements read there do not make:
// "Saldo di file tidak cocok dengan mutasinya di Baris 16: saldo turun Rp
// 1000000 (dari Rp 73000000 menjadi Rp 72000000), sedangkan mutasi yang
// terbaca di baris itu tidak ada; selisih Rp 1000000. Baris 16 tidak
// terbaca: … Tidak ada mutasi yang diimpor: periksa file, lalu impor lagi."
// Amounts are named to the sen where they have sen ("selisih Rp 0,50").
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
// count of movements that the file states once must be what the rows give.
// Refused, naming the line: "Total di file tidak cocok dengan mutasinya di
// Baris 13 (TOTAL MUTASI DEBET): file menulis Rp 1012500, mutasi keluar yang
// terbaca Rp 1000000; selisih Rp 12500. …".
Result<void> check_totals(const std::vector<StatedTotal>& totals, const std::vector<StatementRow>& rows);

// The end of every refusal of figures that disagree: nothing is stored, and
// the file may come again once mended.
inline constexpr std::string_view kMendAndRetry =
    " Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki.";

}  // namespace bukira::bank_statement
