/*
 * Tests how a statement's columns are found: a column's name gives its kind, a line of names gives
 * the header, the data lines below it settle what the names leave open, and a header that still
 * lacks what a statement needs is refused with a message. complete_columns starts from what
 * read_header returned, so the tests call them in that order. Columns are positions counted from
 * 0, and an empty optional is a column the file does not have.
 */
#include "commands/bank/statement_columns.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace bukira::bank_statement {
namespace {

// The whole name decides, not one known word in it: Jumlah is an amount but Jumlah Barang a
// quantity, Transaksi a description but Jenis Transaksi a type. Case, dots and underscores make no
// difference, as in TGL_TRAN and Tgl. Update ends in the letters of date and is still no date
// column.
TEST(ColumnKind, NamesColumnsByTheirWords) {
  using K = ColumnKind;
  struct Case {
    const char* name;
    ColumnKind kind;
  };
  // Both directions in one name make a mark column, as in DB/CR, but Mutasi Debet/Kredit is an
  // amount. One direction beside an amount word wins over it, so MUTASI_DEBET is money out, and
  // Saldo wins over Mutasi in SALDO_AKHIR_MUTASI.
  const std::vector<Case> cases = {
      {"Tanggal Transaksi", K::date},
      {"TGL_TRAN", K::date},
      {"Tgl.", K::date},
      {"Posting Date", K::date},
      {"Keterangan", K::description},
      {"Ket.", K::description},
      {"Uraian", K::description},
      {"DESK_TRAN", K::description},
      {"Deskripsi", K::description},
      {"Description", K::description},
      {"Details", K::description},
      {"Remarks", K::description},
      {"Narration", K::description},
      {"Transaksi", K::description},
      {"Detail Transaksi", K::description},
      {"Jumlah", K::amount},
      {"Mutasi", K::amount},
      {"Nominal (Rp)", K::amount},
      {"Amount", K::amount},
      {"Nominal Transaksi", K::amount},
      {"Mutasi Debet/Kredit", K::amount},
      {"Debet", K::money_out},
      {"MUTASI_DEBET", K::money_out},
      {"Penarikan", K::money_out},
      {"Pengeluaran", K::money_out},
      {"Mutasi DB", K::money_out},
      {"Uang Keluar", K::money_out},
      {"Dana Keluar", K::money_out},
      {"Money Out", K::money_out},
      {"Paid Out", K::money_out},
      {"Withdrawal", K::money_out},
      {"Withdrawals (IDR)", K::money_out},
      {"Mutasi CR", K::money_in},
      {"Kredit", K::money_in},
      {"MUTASI_KREDIT", K::money_in},
      {"Uang Masuk", K::money_in},
      {"Dana Masuk", K::money_in},
      {"Money In", K::money_in},
      {"Paid In", K::money_in},
      {"Deposit", K::money_in},
      {"Setoran", K::money_in},
      {"Pemasukan", K::money_in},
      {"D/K", K::mark},
      {"DB/CR", K::mark},
      {"Kredit / Debet", K::mark},
      {"DK", K::mark},
      {"Masuk/Keluar", K::mark},
      {"In/Out", K::mark},
      {"Saldo", K::balance},
      {"SALDO_AKHIR_MUTASI", K::balance},
      {"Running Balance", K::balance},
      {"Jenis", K::type},
      {"Tipe", K::type},
      {"Transaction Type", K::type},
      {"Jenis Transaksi", K::type},
      {"Harga", K::price},
      {"Harga Beli", K::price},
      {"Unit Price", K::price},
      {"Qty", K::quantity},
      {"Kuantitas", K::quantity},
      {"Jumlah Barang", K::quantity},
      {"Perihal", K::description},
      {"Arus Kas", K::other},  // a direction only by what it holds
      {"Pemasukan/Pengeluaran", K::mark},
      {"Income/Expense", K::mark},
      // What tells a movement from another alike.
      {"Time", K::time},
      {"Waktu Transaksi", K::time},
      {"Jam", K::time},
      {"No. Referensi", K::reference},
      {"Reference", K::reference},
      {"Reference No", K::reference},
      {"ID Transaksi", K::reference},
      {"Order ID", K::reference},
      {"Status", K::status},
      {"Status Transaksi", K::status},
      // A gateway's settlement.
      {"Gross Amount", K::gross},
      {"Jumlah Kotor", K::gross},
      {"Fee", K::fee},
      {"Biaya Admin", K::fee},
      {"MDR", K::fee},
      {"Net Amount", K::net},
      {"Jumlah Bersih", K::net},
      {"Netto", K::net},
      {"Nominal Diterima", K::net},
      {"Amount Received", K::net},
      {"Tax", K::tax},
      {"PPN", K::tax},
      // Named otherwise: the payer, the income, a time holding dates.
      {"Nama Pembayar", K::counterpart},
      {"Pengirim", K::counterpart},
      {"Customer Name", K::counterpart},
      {"Total Penghasilan", K::money_in},
      {"Income", K::money_in},
      {"Expense", K::money_out},
      {"Metode Pembayaran", K::other},
      {"Created", K::time},
      {"Transaction Time", K::time},
      {"Keterangan Mutasi", K::description},
      // A branch, a row number or a code is never read, whatever else its name says.
      {"Cabang", K::other},
      {"Branch", K::other},
      {"No.", K::other},
      {"Kode Transaksi", K::other},
      {"Update", K::other},
      {"Nama Barang", K::other},
      {"", K::other},
      {"\xE2\x84\xAA" "ETERANGAN", K::description},  // the Kelvin sign lower-cases to k
  };
  for (const auto& c : cases) EXPECT_EQ(column_kind(c.name), c.kind) << '"' << c.name << '"';
}

// Copies seven of the columns into a tuple so that two Columns compare in one EXPECT_EQ. Others,
// such as price, reference, gross and fee, are not compared here: a test about them must check
// them itself.
auto tie(const Columns& k) {
  return std::tuple{k.date, k.description, k.amount, k.money_out, k.money_in, k.mark, k.balance};
}

// Money out comes before money in, so a header with Money In at 3 and Money Out at 4 is written as
// 4, 3. Columns is filled by position and its fields here share one type, so reordering them would
// still compile and give wrong expectations.
Columns columns(std::optional<size_t> date, std::optional<size_t> description, std::optional<size_t> amount,
                std::optional<size_t> out, std::optional<size_t> in, std::optional<size_t> mark,
                std::optional<size_t> balance) {
  return Columns{date, description, amount, out, in, mark, balance};
}

TEST(ReadHeader, ALineNamingADateColumnAndAnotherIsAHeader) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::optional<Columns> columns;
  };
  // A date column needs one other known column beside it, so Date and Desc make a header though
  // neither holds money; without a date, a description needs an amount. The goods list passes on
  // its price and quantity, which tie() does not show. A line that itself holds a date is data
  // even if another field reads Tanggal, so a movement is not taken for a second header.
  const std::vector<Case> cases = {
      {"debit, credit, balance", {"Tanggal", "Keterangan", "Debit", "Kredit", "Saldo"}, columns(0, 1, {}, 2, 3, {}, 4)},
      {"an unnamed column is none, whatever its place",
       {"Tanggal Transaksi", "Keterangan", "Cabang", "Jumlah", "", "Saldo"},
       columns(0, 1, 3, {}, {}, {}, 5)},
      {"the first of two date columns", {"Tanggal", "Tanggal Valuta", "Uraian", "Nominal", "D/K"},
       columns(0, 2, 3, {}, {}, 4, {})},
      {"money in and out, the time never the description", {"Date", "Time", "Details", "Money In", "Money Out", "Balance"},
       columns(0, 2, {}, 4, 3, {}, 5)},
      {"deposits and withdrawals", {"Date", "Description", "Deposit", "Withdrawal", "Balance"},
       columns(0, 1, {}, 3, 2, {}, 4)},
      {"a date and a description, no amount", {"Date", "Desc"}, columns(0, 1, {}, {}, {}, {}, {})},
      {"a list of goods", {"Tanggal Beli", "Nama Barang", "Harga Beli", "Qty"}, columns(0, {}, {}, {}, {}, {}, {})},
      {"no date column, a description and an amount", {"No.", "Keterangan", "Jumlah"},
       columns({}, 1, 2, {}, {}, {}, {})},
      {"no date column, a description alone", {"No.", "Keterangan", "Saldo"}, std::nullopt},
      {"a date alone", {"Tanggal"}, std::nullopt},
      {"a date and names it does not know", {"Tanggal Cetak", "10:00"}, std::nullopt},
      {"account information", {"No. rekening : 0123456789"}, std::nullopt},
      {"a line with a date is data", {"15/01/2024", "BIAYA UPDATE KARTU", "Tanggal", "15.000"}, std::nullopt},
      {"a line with a named month is data", {"15 Jan 2024", "Tanggal", "Keterangan"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_header(c.fields);
    // Has to end the test on a mismatch, because c.columns is dereferenced below whenever a header
    // was read.
    ASSERT_EQ(read.has_value(), c.columns.has_value());
    if (!read) continue;
    EXPECT_EQ(tie(*read), tie(*c.columns));
  }
  // Being a header is not the same as being readable: the goods list is recognised, with its price
  // at 2 and quantity at 3, and still has no amount. The table above has already asserted that
  // this header reads, so goods holds a value.
  const auto goods = read_header({"Tanggal Beli", "Nama Barang", "Harga Beli", "Qty"});
  EXPECT_EQ(std::tuple(goods->price, goods->quantity), std::tuple(std::optional<size_t>(2), std::optional<size_t>(3)));
  EXPECT_FALSE(goods->readable());
}

// A direction column is known by what it holds, whatever its name: a bank
// writing "Masuk" and "Keluar" under "Tipe" stored its withdrawals as
// deposits.
TEST(CompleteColumns, AColumnOfDebitAndCreditMarksGivesTheDirection) {
  using Lines = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    std::vector<std::string> header;
    Lines data;
    Columns columns;
  };
  // A column becomes the mark when its cells are direction words, blanks aside: DB, empty, cr will
  // do, but a single 5 among them spoils it, and so does a column wholly empty. It may lie past
  // the header's names, as position 3 under three names. A Mutasi holding DB leaves the amount to
  // Nominal at 3. A column already named as the mark keeps its place: D/K holding X stays, and
  // Tipe holding D is passed over. The only description column is not taken for a mark, but a
  // second one can be.
  const std::vector<Case> cases = {
      {"Tipe holding Masuk and Keluar", {"Tanggal", "Keterangan", "Tipe", "Nominal"},
       {{"02/01/2024", "Top up", "Masuk", "500.000"}, {"03/01/2024", "Bayar", "Keluar", "20.000"}},
       columns(0, 1, 3, {}, {}, 2, {})},
      {"Jenis holding DB and CR, some left blank", {"Tanggal", "Uraian", "Jenis", "Jumlah", "Saldo"},
       {{"02/01/2024", "Biaya", "DB", "15.000", "985.000"}, {"03/01/2024", "Bunga", "", "-", "985.000"},
        {"04/01/2024", "Setor", "cr", "5.000", "990.000"}},
       columns(0, 1, 3, {}, {}, 2, 4)},
      {"Type holding DR and CR beside an amount", {"Date", "Narration", "Amount", "Type"},
       {{"02/01/2024", "Fee", "15.00", "DR"}, {"03/01/2024", "Salary", "500.00", "CR"}},
       columns(0, 1, 2, {}, {}, 3, {})},
      {"an unnamed column of marks", {"Tanggal Transaksi", "Keterangan", "Cabang", "Jumlah", "", "Saldo"},
       {{"02/01/2024", "BIAYA ADM", "0000", "15,000.00", "DB", "4,985,000.00"}},
       columns(0, 1, 3, {}, {}, 4, 5)},
      {"marks past the header's names", {"Tanggal", "Keterangan", "Jumlah"},
       {{"02/01/2024", "BIAYA ADM", "15.000", "D"}, {"03/01/2024", "SETORAN", "20.000", "K"}},
       columns(0, 1, 2, {}, {}, 3, {})},
      {"a Mutasi of marks leaves the amount to the Nominal beside it", {"Tanggal", "Keterangan", "Mutasi", "Nominal"},
       {{"02/01/2024", "Biaya", "DB", "15.000"}},
       columns(0, 1, 3, {}, {}, 2, {})},
      {"a type that is no mark describes the line", {"Tanggal", "Jenis Transaksi", "Nominal"},
       {{"02/01/2024", "Top Up", "500.000"}, {"03/01/2024", "Pembayaran", "-20.000"}},
       columns(0, 1, 2, {}, {}, {}, {})},
      {"a column named as marks keeps its name", {"Tanggal", "Keterangan", "Nominal", "D/K", "Tipe"},
       {{"02/01/2024", "Biaya", "15.000", "X", "D"}},
       columns(0, 1, 2, {}, {}, 3, {})},
      {"a description holding mark words stays the description", {"Tanggal", "Keterangan", "Nominal"},
       {{"02/01/2024", "Kredit", "15.000"}},
       columns(0, 1, 2, {}, {}, {}, {})},
      {"a column with one figure among marks is none", {"Tanggal", "Keterangan", "Tipe", "Nominal"},
       {{"02/01/2024", "Biaya", "D", "15.000"}, {"03/01/2024", "Setor", "5", "15.000"}},
       columns(0, 1, 3, {}, {}, {}, {})},
      {"a column left empty is none", {"Tanggal", "Keterangan", "Jumlah", ""},
       {{"02/01/2024", "Biaya", "-15.000", ""}},
       columns(0, 1, 2, {}, {}, {}, {})},
      {"a time column holding dates is the date column", {"Waktu Transaksi", "Keterangan", "Nominal"},
       {{"15/01/2024 10:23 WIB", "Top up", "50.000"}, {"16/01/2024 08:00 WIB", "Bayar", "-5.000"}},
       columns(0, 1, 2, {}, {}, {}, {})},
      {"a second description column of Debit and Kredit is the mark",
       {"Tanggal", "Uraian", "Keterangan Mutasi", "Nominal"},
       {{"02/01/2024", "Transfer", "Kredit", "1.000"}, {"03/01/2024", "Biaya", "Debit", "15"}},
       columns(0, 1, 3, {}, {}, 2, {})},
      {"the payer's name describes where nothing else does", {"Tanggal", "Nama Pembayar", "Jumlah"},
       {{"02/01/2024", "Rina", "1.000"}},
       columns(0, 1, 2, {}, {}, {}, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lines are handed over as pointers into c.data, which must stay in place until
    // complete_columns has returned.
    std::vector<const std::vector<std::string>*> data;
    for (const auto& line : c.data) data.push_back(&line);
    const auto named = read_header(c.header);
    // The completion starts from this reading, so a header that does not read ends the test before
    // it is dereferenced.
    ASSERT_TRUE(named);
    EXPECT_EQ(tie(complete_columns(*named, c.header, data)), tie(c.columns));
  }
}

// A reference column that counts the export's rows would make the same
// movement in two overlapping statements two movements.
TEST(CompleteColumns, AReferenceOfRowNumbersIsNone) {
  // The name makes the first column a reference in both tables below; only the cells decide
  // whether it stays one.
  const std::vector<std::string> header{"No. Transaksi", "Tanggal", "Keterangan", "Jumlah"};
  // 1 and 2 merely count the lines of this file, and another export could give the same movement a
  // different number.
  const std::vector<std::vector<std::string>> counted{{"1", "02/01/2024", "Biaya", "-15.000"},
                                                      {"2", "03/01/2024", "Setoran", "20.000"}};
  // TX0041 followed by TX0017 is no count of lines, so the column is kept at position 0.
  const std::vector<std::vector<std::string>> referenced{{"TX0041", "02/01/2024", "Biaya", "-15.000"},
                                                         {"TX0017", "03/01/2024", "Setoran", "20.000"}};
  for (const auto& [lines, reference] : {std::pair{counted, std::optional<size_t>()}, std::pair{referenced, std::optional<size_t>(0)}}) {
    std::vector<const std::vector<std::string>*> data;
    for (const auto& line : lines) data.push_back(&line);
    EXPECT_EQ(complete_columns(*read_header(header), header, data).reference, reference);
  }
}

// The amount beside what a payment report says the account received is the
// gross: read as the amount, the fee was stored with it.
TEST(CompleteColumns, AnAmountBesideWhatWasReceivedIsTheGross) {
  const std::vector<std::string> header{"Tanggal", "Keterangan", "Nominal", "MDR", "Nominal Diterima"};
  // The figures bear the reading out: 100.000 less the fee of 700 is the 99.300 received.
  const std::vector<std::string> line{"15/01/2024", "QRIS", "100.000", "700", "99.300"};
  const auto completed = complete_columns(*read_header(header), header, {&line});
  // The amount is empty because its column, position 2, has become the gross. Gross, fee and net
  // are outside what tie() compares, so they are checked by name.
  EXPECT_EQ(std::tuple(completed.amount, completed.gross, completed.fee, completed.net),
            std::tuple(std::optional<size_t>(), std::optional<size_t>(2), std::optional<size_t>(3),
                       std::optional<size_t>(4)));
}

// The sign of a made-up header is one word repeated with a number after it. Such a line must be
// told both from names a bank wrote and from data.
TEST(NumbersColumns, ASpreadsheetsOwnNamesAreNoHeader) {
  EXPECT_TRUE(numbers_columns({"Column1", "Column2", "Column3", "Column4", "Column5"}));
  // A space before the number and a blank field are both allowed.
  EXPECT_TRUE(numbers_columns({"Kolom 1", "Kolom 2", ""}));
  // The numbers run on but the word changes, so this is no numbering.
  EXPECT_FALSE(numbers_columns({"Column1", "Field2"}));
  EXPECT_FALSE(numbers_columns({"Tanggal", "Keterangan", "Jumlah"}));
  EXPECT_FALSE(numbers_columns({"15/01/2024", "Setoran", "1500"}));
  // A single numbered name is not enough to show a sequence.
  EXPECT_FALSE(numbers_columns({"Column1"}));
}

TEST(RefuseHeader, QuotesTheHeaderItCannotRead) {
  struct Case {
    std::vector<std::string> header;
    std::optional<std::string> refusal;
  };
  // H is the header text handed in, which the message quotes as given. The goods list is refused
  // for its missing amount, though it has a price too; with Jumlah present, a Harga or Qty beside
  // it is what refuses the header. One money column is enough, as Debet or Uang Masuk alone shows.
  // A refusal of nullopt means the header is accepted.
  const std::vector<Case> cases = {
      {{"Tanggal Beli", "Nama Barang", "Harga Beli", "Qty"}, "Kolom jumlah tidak ditemukan pada baris judul: H"},
      {{"Date", "Desc"}, "Kolom jumlah tidak ditemukan pada baris judul: H"},
      {{"Tanggal", "Keterangan", "Harga", "Jumlah"}, "Kolom Harga bukan kolom mutasi bank pada baris judul: H"},
      {{"Tanggal", "Keterangan", "Jumlah", "Qty"}, "Kolom Qty bukan kolom mutasi bank pada baris judul: H"},
      {{"Tanggal", "Nama", "Jumlah"}, "Kolom keterangan tidak ditemukan pada baris judul: H"},
      // No column of text: each line is described by its money column's name.
      {{"Tanggal", "Waktu", "Nominal"}, std::nullopt},
      {{"Tanggal", "Jumlah Transaksi", "Total Nominal", "Total MDR", "Total Diterima"}, std::nullopt},
      {{"Waktu", "Deskripsi", "Masuk", "Keluar", "Saldo"}, "Kolom tanggal tidak ditemukan pada baris judul: H"},
      {{"Tanggal", "Keterangan", "Debet"}, std::nullopt},
      {{"Tanggal", "Keterangan", "Uang Masuk"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto named = read_header(c.header);
    ASSERT_TRUE(named) << c.header[0];
    // With no data lines, only the names decide. Waktu therefore stays a time and the date is
    // reported missing, whereas cells holding dates would have made it the date column, as in the
    // CompleteColumns case above.
    const auto refused = refuse_header(complete_columns(*named, c.header, {}), c.header, "H");
    // Reduces the error to its message, so that an accepted header and a refused one compare as
    // optionals.
    EXPECT_EQ(refused ? std::optional(refused->message) : std::nullopt, c.refusal) << c.header[1];
  }
}

}  // namespace
}  // namespace bukira::bank_statement
