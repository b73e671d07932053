#pragma once
// The columns of a statement's table: each chosen by the words of its name
// in the header line, or by what the lines under it hold, never by its
// place; a header the reader cannot read refuses the file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/statement_text.h"
#include "core/result.h"

namespace bukira::bank_statement {

// What a column holds, by its name in a header line.
enum class ColumnKind {
  other,        // a branch, a row number, a name of no one: never read
  date,         // "Tanggal Transaksi", "TGL_TRAN", "Posting Date"
  time,         // "Waktu", "Jam", "Transaction Time", "Created": part of a movement's identity, or its date
  description,  // "Keterangan", "Uraian", "DESK_TRAN", "Details", "Transaksi", "Perihal"
  counterpart,  // "Nama Pembayar", "Pengirim", "Customer Name": the description where there is no other
  amount,       // "Jumlah", "Mutasi", "Nominal", "Amount": signed, or marked
  money_out,    // "Debet", "MUTASI_DEBET", "Penarikan", "Money Out", "Withdrawal"
  money_in,     // "Kredit", "MUTASI_KREDIT", "Setoran", "Paid In", "Deposit", "Total Penghasilan"
  mark,         // "D/K", "DB/CR", "Arus Kas": the direction of the amount beside it
  balance,      // "Saldo", "SALDO_AKHIR_MUTASI", "Saldo Sesudah": the balance after the line, never an amount
  balance_before,  // "Saldo Sebelum", "Saldo Awal", "Opening Balance": the balance before the line
  type,         // "Jenis", "Tipe", "Type": a direction when it holds direction words
  status,       // "Status": a failed, cancelled, refunded or pending line moved nothing yet
  reference,    // "No. Referensi", "Reference No", "ID Transaksi", "Order ID": part of a movement's identity
  gross,        // "Gross", "Bruto", "Jumlah Kotor": before the fee and the tax
  fee,          // "Fee", "Biaya", "MDR", "Potongan": what the gateway kept
  tax,          // "Tax", "Pajak", "PPN": the tax taken with the fee
  net,          // "Net", "Netto", "Jumlah Bersih", "Nominal Diterima": what reached the account
  price,        // "Harga", "Price": a list of goods, no statement
  quantity,     // "Qty", "Kuantitas", "Jumlah Barang": the same
  currency,     // "Mata Uang", "Currency", "Ccy": a line in another currency moved no rupiah
  count,        // "Jumlah Transaksi", "Jml Trx", "Count": how many movements a recap's line sums, never money
};

// The kind of a column named `name`, read by its words in any letter case.
ColumnKind column_kind(std::string_view name);

// The columns a header line names: the first of each kind.
struct Columns {
  std::optional<size_t> date, description, amount, money_out, money_in, mark, balance;
  std::optional<size_t> type, price, quantity;
  std::optional<size_t> time, status, reference, gross, fee, tax, net, counterpart;
  std::optional<size_t> balance_before, currency, count;
  std::optional<size_t> value_date;  // a second date column: the day the bank valued the movement
  // What describes a line whose description is empty: the type or the
  // counterpart ("Transfer Masuk", "Rina Wati").
  std::optional<size_t> describes;
  // The reference follows the description, where a type alone describes.
  bool reference_described = false;
  std::vector<size_t> more_fees;  // fee columns after the first: all are taken alike
  // No column of text: each line is described by the name of the column
  // its money is read from, and its count ("Total Diterima (12 transaksi)").
  bool described_by_name = false;

  // A date, a description and a money column, and nothing of a list of
  // goods: the lines can be read by these columns.
  bool readable() const {
    return date && (description || described_by_name) && moves_money() && !price && !quantity;
  }
  bool moves_money() const { return amount || money_out || money_in || gross || net; }
  // The column whose fields hold the lines' dates: the date column, else
  // a time column, which may hold them (complete_columns decides).
  std::optional<size_t> dated() const { return date ? date : time; }
};

// The line's columns when it is a header: no field of it reads as a date (a
// line with a date is data, whatever words its description holds), and it
// names a date or time column and another column it knows, or a
// description and a money column (a header refuse_header refuses).
std::optional<Columns> read_header(const Fields& fields);

// The columns `fields` name, each by its words: the first of each kind.
Columns columns_named(const Fields& fields);

// A line of column names, known or not: three named fields at least and no
// figure in any. Right above a table's first line it is that table's header,
// whose columns the reader must know: a title is one field, account
// information holds its number.
bool names_columns(const Fields& fields);

// A spreadsheet's own names for columns it was not told: "Column1",
// "Column2", …, "Kolom 1", "Field3". Such a line is no header and no movement.
bool numbers_columns(const Fields& fields);

// The columns read_header found in `header`, completed by what the lines
// under it hold (`data`, those whose date reads):
// - without a date column, a time column whose every value is a date
//   ("Waktu Transaksi" holding "15/01/2024 10:23 WIB") is the date column;
// - without a mark column named, the first column whose every filled value
//   is a direction word or mark (direction_of) is one, whatever its name or
//   none: a date, time, balance, status, reference, gross, fee, tax or net
//   column excepted, and the description unless another column can describe;
// - without a description column, the counterpart's name describes the
//   line, else a type column that is not the mark, else the reference, else
//   the status, else (no column of text the reader does not know) the name
//   of its money column (described_by_name); a line whose description is
//   empty is described by its type, else its counterpart;
// - beside a net column, an amount column is the gross;
// - a reference column of row numbers (1, 2, 3, …) is none.
Columns complete_columns(Columns columns, const Fields& header, const Data& data);

// The fields a movement's direction may stand in: every one but those the
// columns read for something else.
std::vector<size_t> other_fields(const Columns& c, size_t width);

// The refusal of a file whose header cannot be read by its names, quoting
// the header as `header_text`: "Kolom tanggal tidak ditemukan pada baris
// judul: {header}" without a date column; "Kolom jumlah tidak ditemukan pada
// baris judul: {header}" without a money column; "Kolom {name} bukan kolom
// mutasi bank pada baris judul: {header}" for a price or a quantity; "Kolom
// keterangan tidak ditemukan pada baris judul: {header}" without a
// description. Nothing for columns that read.
std::optional<Error> refuse_header(const Columns& columns, const Fields& fields, std::string_view header_text);

}  // namespace bukira::bank_statement
