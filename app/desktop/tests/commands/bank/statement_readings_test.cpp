// Statements whose lines allow more than one reading (invented banks,
// wallets and gateways): the file's own figures choose the one stored, the
// forms a bookkeeper reads at a glance are read, no amount is read as
// another, and a file nothing decides is refused saying what to add.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/bank/statement_cases.h"

namespace bukira::bank_statement {
namespace {

using testing::expect_reading;
using testing::expect_refusal;
using testing::FileCase;
using testing::kRetry;
using testing::RefusedCase;
using testing::Row;

// ASCII text as a Windows program saves "Unicode" text: UTF-16 behind its mark.
std::string utf16(std::string_view text, bool big_endian) {
  // The byte order mark comes first: FE FF for big-endian, FF FE for little-endian. Neither mark
  // holds a zero byte, so building the string from a plain literal copies both bytes. The text
  // after it is full of zero bytes, which is why it is appended byte by byte; a literal holding
  // them would be cut at the first zero when converted to std::string.
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // Each character becomes one two-byte unit whose high byte is zero. "T", 0x54, is written 00 54
  // in big-endian and 54 00 in little-endian. That holds for ASCII only: a UTF-8 sequence such as
  // the three bytes of an en dash would come out as three unrelated characters, so text passed in
  // must stay plain ASCII.
  for (const char c : text) {
    bytes.push_back(big_endian ? '\0' : c);
    bytes.push_back(big_endian ? c : '\0');
  }
  return bytes;
}

// The note expected for each line above the table's header, such as a title, an account number or
// a period. Cases put the file's line number in front, as in "1: " + kAbove, which compiles
// because kAbove is a std::string and not a bare literal. Header rows get no note, not even the
// second row of a two-row header.
const std::string kAbove = "keterangan di atas tabel, bukan mutasi";

// Builds the whole refusal for an amount whose direction nothing gives. It is a function, in spite
// of its constant-like name, because the line number stands in the middle of the sentence. The
// number is the file's own, counting the header: a blank direction on the second movement is "3",
// and where every amount is unsigned the first such line, "2", is named.
std::string kNoDirection(const std::string& line) {
  // The text is what the user sees, so it says which evidence was looked for (a sign, a known
  // direction, balances on both sides), that nothing was imported, and what to change in the file.
  // The comparison covers the full message, so any edit to the wording in the importer has to be
  // repeated here.
  return "Arah mutasi di Baris " + line +
         " tidak dapat dipastikan: jumlahnya ditulis tanpa tanda + atau - dan tanpa arah yang dikenal, dan tidak ada "
         "saldo sebelum dan sesudahnya yang menunjukkan arahnya. Tidak ada mutasi yang diimpor: beri tanda + pada "
         "jumlah yang masuk dan - pada yang keluar, atau ekspor ulang mutasi dengan kolom saldo, lalu impor lagi.";
}

// Each was stored with its signs reversed, or with a balance as its amount,
// or with its months for days: the readings the lines allow are held
// against the file's balances, totals and dates.
TEST(ReadStatement, TheFilesOwnFiguresChooseHowItIsRead) {
  // Each case gives a title, the file's text, the movements expected (ISO date, description,
  // amount with money out negative) and the notes on lines left out. Where no header names the
  // columns, the balances do. After 985.000 a line with 500.000 in its fourth field ends at
  // 1.485.000, so that field is money in; elsewhere 1.500.000 followed by 200.000 in the fourth
  // field gives 1.300.000, so there it is money out. Dates work alike: 01/31/2024 in a period line
  // can only be month first, which makes 01/05/2024 the fifth of January.
  const std::vector<FileCase> cases = {
      {"a title and a print time with dates above the header of money in and out",
       "BANK TANI MAKMUR\nLaporan Mutasi Rekening\nDicetak: 05/04/2024 09:15:33\n31 Januari 2024\n"
       "Tanggal,Keterangan,Masuk,Keluar,Saldo\n02/01/2024,Setoran tunai,500.000,,1.500.000\n"
       "03/01/2024,Biaya admin,,15.000,1.485.000\n",
       {{"2024-01-02", "Setoran tunai", 500000}, {"2024-01-03", "Biaya admin", -15000}},
       {"1: " + kAbove, "2: " + kAbove, "3: " + kAbove, "4: " + kAbove}},
      {"a second header row: Mutasi over Debet and Kredit",
       "Rekening;0012345678\nTanggal;Keterangan;Mutasi;;Saldo\n;;Debet;Kredit;\n02/01/2024;Biaya admin;15.000;;985.000\n"
       "03/01/2024;Setoran;;500.000;1.485.000\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Setoran", 500000}},
       {"1: " + kAbove}},
      {"a second header row stating the date order",
       "Tanggal;Uraian;Jumlah\n(BB/HH/TTTT);;(Rp)\n01/02/2024;Setoran;250.000\n01/03/2024;Biaya;-2.500\n",
       {{"2024-01-02", "Setoran", 250000}, {"2024-01-03", "Biaya", -2500}},
       {}},
      // Without a header, the balances tell the places, never the field count alone.
      {"a delimiter after every balance",
       "02/01/2024,Biaya admin,15.000,,985.000,\n03/01/2024,Setoran,,500.000,1.485.000,\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Setoran", 500000}},
       {}},
      {"a branch code after the balance",
       "02/01/2024;Biaya admin;15.000;;985.000;0038\n03/01/2024;Setoran;;500.000;1.485.000;0038\n"
       "04/01/2024;Tarik tunai;100.000;;1.385.000;0101\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Setoran", 500000}, {"2024-01-04", "Tarik tunai", -100000}},
       {}},
      {"Indonesian decimals unquoted in a comma file",
       "02/01/2024,Biaya admin,15.000,00,,985.000,00\n03/01/2024,Setoran,,500.000,00,1.485.000,00\n"
       "04/01/2024,Bunga,,1.234,56,1.486.234,56\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Setoran", 500000}, {"2024-01-04", "Bunga", 1234.56}},
       {}},
      {"the same under a header naming fewer fields than the comma makes",
       "Tanggal,Keterangan,Debet,Kredit,Saldo\n02/01/2024,Biaya admin,15.000,50,,984.999,50\n"
       "03/01/2024,Setoran,,500.000,00,1.484.999,50\n",
       {{"2024-01-02", "Biaya admin", -15000.5}, {"2024-01-03", "Setoran", 500000}},
       {}},
      {"money in before money out, as the balances show",
       "03/01/2024,Setoran,500.000,,1.500.000\n04/01/2024,Tarik tunai,,200.000,1.300.000\n"
       "05/01/2024,Biaya,,2.500,1.297.500\n",
       {{"2024-01-03", "Setoran", 500000}, {"2024-01-04", "Tarik tunai", -200000}, {"2024-01-05", "Biaya", -2500}},
       {}},
      {"a reference before the date, a time after it, then the pair and the balance",
       "KAS-0101|12-02-2025|0915|Setoran kas|0|400.000|1.400.000\nKAS-0102|12-02-2025|1347|Bayar sewa kios|250.000|0|"
       "1.150.000\nKAS-0103|13-02-2025|08:02|Biaya admin|2.500|0|1.147.500\n",
       {{"2025-02-12", "Setoran kas", 400000}, {"2025-02-12", "Bayar sewa kios", -250000},
        {"2025-02-13", "Biaya admin", -2500}},
       {}},
      {"a row number before the date",
       "1;02/03/2025;Setoran;;500.000;1.500.000\n2;03/03/2025;Tarik tunai;200.000;;1.300.000\n"
       "3;04/03/2025;Biaya;2.500;;1.297.500\n",
       {{"2025-03-02", "Setoran", 500000}, {"2025-03-03", "Tarik tunai", -200000}, {"2025-03-04", "Biaya", -2500}},
       {}},
      // January was stored as February to December.
      {"unsigned amounts whose own words say which way",
       "Tanggal;Keterangan;Jumlah\n02/01/2024;Setoran tunai;500.000\n03/01/2024;Tarik tunai ATM;75.000\n"
       "04/01/2024;Penjualan harian;120.000\n",
       {{"2024-01-02", "Setoran tunai", 500000}, {"2024-01-03", "Tarik tunai ATM", -75000},
        {"2024-01-04", "Penjualan harian", 120000}},
       {}},
      // The balance before the first line is not in the file: its words give
      // its direction, as the balances give the others'.
      {"a first unsigned amount its words give, the rest its balances",
       "15/01/2024,Setoran tunai,1.500.000,6.500.000\n16/01/2024,Transfer BI-FAST 0012,500.000,6.000.000\n",
       {{"2024-01-15", "Setoran tunai", 1500000}, {"2024-01-16", "Transfer BI-FAST 0012", -500000}},
       {}},
      {"day first, in a file without a header whose movements are worded in Indonesian",
       "02/01/2024,Biaya admin,-15000\n03/01/2024,Setoran tunai,500000\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Setoran tunai", 500000}},
       {}},
      {"month first, as the period line proves",
       "Account Statement\nPeriod : 01/01/2024 - 01/31/2024\nDate,Description,Amount,Balance\n"
       "01/02/2024,Deposit,\"1,000.00\",\"6,000.00\"\n01/05/2024,Fee,-25.00,\"5,975.00\"\n"
       "01/12/2024,Transfer,500.00,\"6,475.00\"\n",
       {{"2024-01-02", "Deposit", 1000}, {"2024-01-05", "Fee", -25}, {"2024-01-12", "Transfer", 500}},
       {"1: " + kAbove, "2: " + kAbove}},
      {"month first, as a value date proves",
       "Post Date,Value Date,Description,Debit,Credit,Balance\n02/01/2024,02/01/2024,Card fee,25.00,,975.00\n"
       "02/12/2024,02/13/2024,Salary,,\"1,500.00\",\"2,475.00\"\n",
       {{"2024-02-01", "Card fee", -25}, {"2024-02-12", "Salary", 1500}},
       {}},
      // Columns the header does not name, or names as no statement did.
      {"a header naming fewer columns than the lines hold",
       "Tanggal;Keterangan;Jumlah\n02/01/2024;Setoran;1.500.000;TRF\n03/01/2024;Biaya;-2.500;ADM\n",
       {{"2024-01-02", "Setoran", 1500000}, {"2024-01-03", "Biaya", -2500}},
       {}},
      {"an unnamed column of balances signs the unsigned amounts",
       "Tanggal;Keterangan;Nominal;\n01/01/2024;Saldo Awal;;1.000.000\n02/01/2024;Saldo masuk;500.000;1.500.000\n"
       "03/01/2024;Bayar listrik;250.000;1.250.000\n04/01/2024;Top up;100.000;1.350.000\n",
       {{"2024-01-02", "Saldo masuk", 500000}, {"2024-01-03", "Bayar listrik", -250000}, {"2024-01-04", "Top up", 100000}},
       {"2: saldo awal, bukan mutasi"}},
      {"the balance before beside the balance after",
       "Tanggal;Keterangan;Saldo Sebelum;Mutasi;Saldo Sesudah\n02/01/2024;Top up;100.000;50.000;150.000\n"
       "03/01/2024;Bayar parkir;150.000;5.000;145.000\n",
       {{"2024-01-02", "Top up", 50000}, {"2024-01-03", "Bayar parkir", -5000}},
       {}},
      {"money in and its fee on one line, the balance after both",
       "Tanggal;Keterangan;Masuk;Biaya;Saldo\n02/01/2024;Penjualan #101;100.000;2.500;1.097.500\n"
       "03/01/2024;Penjualan #102;50.000;1.250;1.146.250\n",
       {{"2024-01-02", "Penjualan #101", 97500}, {"2024-01-03", "Penjualan #102", 48750}},
       {}},
      {"a fee the balance shows was not taken from the line",
       "Tanggal;Keterangan;Masuk;Biaya;Saldo\n02/01/2024;Penjualan #101;100.000;2.500;1.100.000\n"
       "03/01/2024;Penjualan #102;50.000;1.250;1.150.000\n",
       {{"2024-01-02", "Penjualan #101", 100000}, {"2024-01-03", "Penjualan #102", 50000}},
       {}},
      // The gross was stored: the footer shows what the account received.
      {"a QRIS report of Nominal and MDR whose footer proves the net",
       "Tanggal;Keterangan;Nominal;MDR\n01/03/2024;QRIS 0001;100.000;700\n01/03/2024;QRIS 0002;50.000;350\n"
       ";Total Diterima;;148.950\n",
       {{"2024-03-01", "QRIS 0001", 99300}, {"2024-03-01", "QRIS 0002", 49650}},
       {"4: jumlah total, bukan mutasi"}},
      // A customer's payment into a merchant's wallet was stored as money out.
      {"Pembayaran beside a withdrawal is money in",
       "Tanggal;Keterangan;Jenis;Nominal\n01/03/2024;Pembayaran QRIS dari pelanggan;Pembayaran;75.000\n"
       "03/03/2024;Tarik ke rekening bank;Penarikan;100.000\n",
       {{"2024-03-01", "Pembayaran QRIS dari pelanggan", 75000}, {"2024-03-03", "Tarik ke rekening bank", -100000}},
       {}},
      {"Debit and Kredit whose lines' own words agree with them, most of them",
       "Tanggal,Keterangan,Debit,Kredit\n03/08/2025,Setoran tunai,,\"420.000\"\n04/08/2025,Tarik tunai ATM,\"180.000\",\n"
       "05/08/2025,Retur pembelian,,\"35.000\"\n06/08/2025,Transfer dari CV Lancar,,\"90.000\"\n",
       {{"2025-08-03", "Setoran tunai", 420000}, {"2025-08-04", "Tarik tunai ATM", -180000},
        {"2025-08-05", "Retur pembelian", 35000}, {"2025-08-06", "Transfer dari CV Lancar", 90000}},
       {}},
      {"Pembayaran alone, the balance telling which way",
       "Tanggal;Keterangan;Jenis;Nominal;Saldo\n01/03/2024;QRIS dari pelanggan;Pembayaran;75.000;175.000\n"
       "02/03/2024;QRIS dari pelanggan;Pembayaran;30.000;205.000\n",
       {{"2024-03-01", "QRIS dari pelanggan", 75000}, {"2024-03-02", "QRIS dari pelanggan", 30000}},
       {}},
  };
  // Several cases come in pairs with the same columns and different figures, so a changed rule has
  // to satisfy both. With a fee column, 1.097.500 to 1.146.250 is a rise of 48.750, or 50.000 less
  // 1.250, and the net is stored; 1.100.000 to 1.150.000 is a rise of 50.000, and the gross is
  // stored. Without balances a footer can decide: 99.300 and 49.650 make the 148.950 received.
  // "Pembayaran" is money in beside a "Penarikan", or when the balance rises from 175.000 to
  // 205.000.
  for (const auto& c : cases) expect_reading(c);
}

// Balances and totals in other words than the usual labels, and those known
// by their figures alone.
TEST(ReadStatement, LinesThatAreNoMovementAreKnownByTheirWordsOrFigures) {
  // Wording alone does not make a total; its figure has to fit the movements above. 15.000 and
  // 400.000 out make 415.000, so "TOTAL MUTASI KELUAR BULAN INI" is left out, while "TOTAL BELANJA
  // TOKO MAJU" over 80.000 matches no sum and stays a movement. Figures can also suffice without
  // known words: "Gesamtbetrag" carries 750.000 and 2.300.000, the sums of both columns. One
  // matching figure on a dated line is weaker: it needs the balance to stand still, as at
  // 1.750.000, or else, like "Tarik semua", it is a movement.
  const std::vector<FileCase> cases = {
      {"Total Debits and Total Credits, Saldo Pembuka and Saldo Penutup",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n01/02/2024;SALDO PEMBUKA;;;1.000.000\n02/02/2024;Setoran;;500.000;1.500.000\n"
       "03/02/2024;Biaya;2.500;;1.497.500\n;Total Debits;2.500;;\n;Total Credits;;500.000;\n"
       "29/02/2024;SALDO PENUTUP;;;1.497.500\n",
       {{"2024-02-02", "Setoran", 500000}, {"2024-02-03", "Biaya", -2500}},
       {"2: saldo awal, bukan mutasi", "5: jumlah total, bukan mutasi", "6: jumlah total, bukan mutasi",
        "7: saldo akhir, bukan mutasi"}},
      {"an opening balance dated the day before the period",
       "Periode : 01/05/2024 - 31/05/2024\nTanggal;Keterangan;Debet;Kredit;Saldo\n30/04/2024;Saldo Awal;;;1.000.000\n"
       "02/05/2024;Setoran;;500.000;1.500.000\n",
       {{"2024-05-02", "Setoran", 500000}},
       {"1: " + kAbove, "3: saldo awal, bukan mutasi"}},
      {"totals in words of their own, known by what the movements above sum to",
       "01/03/2024,Setoran tunai,1.500.000\n02/03/2024,Biaya admin,-15.000\n05/03/2024,Transfer ke CV Maju,-400.000\n"
       "31/03/2024,TOTAL MUTASI MASUK BULAN INI,1.500.000\n31/03/2024,TOTAL MUTASI KELUAR BULAN INI,415.000\n",
       {{"2024-03-01", "Setoran tunai", 1500000},
        {"2024-03-02", "Biaya admin", -15000},
        {"2024-03-05", "Transfer ke CV Maju", -400000}},
       {"4: jumlah total, bukan mutasi", "5: jumlah total, bukan mutasi"}},
      // Named as movements that did not read.
      {"a dated line of both columns' sums, in words of its own",
       "Tanggal;Keterangan;Debet;Kredit\n01/04/2025;Setoran toko;;2.000.000\n02/04/2025;Bayar pemasok;750.000;\n"
       "03/04/2025;Transfer masuk;;300.000\n30/04/2025;Gesamtbetrag;750.000;2.300.000\n",
       {{"2025-04-01", "Setoran toko", 2000000}, {"2025-04-02", "Bayar pemasok", -750000},
        {"2025-04-03", "Transfer masuk", 300000}},
       {"5: jumlah total, bukan mutasi"}},
      {"an undated line of the sums",
       "Date;Narrative;Debit;Credit\n01/04/2025;Shop rent;1.200.000;\n02/04/2025;Card sales;;900.000\n"
       "03/04/2025;Card sales;;450.000\n;Rekapitulasi April;1.200.000;1.350.000\n",
       {{"2025-04-01", "Shop rent", -1200000}, {"2025-04-02", "Card sales", 900000}, {"2025-04-03", "Card sales", 450000}},
       {"5: jumlah total, bukan mutasi"}},
      {"a dated figure of a column's sum, the balance showing it moved nothing",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n01/05/2025;Setoran;;500.000;1.500.000\n"
       "02/05/2025;Setoran;;250.000;1.750.000\n31/05/2025;Summe Haben;;750.000;1.750.000\n",
       {{"2025-05-01", "Setoran", 500000}, {"2025-05-02", "Setoran", 250000}},
       {"4: jumlah total, bukan mutasi"}},
      {"a dated figure of a column's sum is a movement where nothing says otherwise",
       "Tanggal;Keterangan;Debet;Kredit\n01/05/2025;Setoran;;500.000\n02/05/2025;Setoran;;250.000\n"
       "03/05/2025;Tarik semua;750.000;\n",
       {{"2025-05-01", "Setoran", 500000}, {"2025-05-02", "Setoran", 250000}, {"2025-05-03", "Tarik semua", -750000}},
       {}},
      {"words of a total over a figure no movements sum to are a movement",
       "01/03/2024,Setoran tunai,1.500.000\n02/03/2024,Biaya admin,-15.000\n03/03/2024,TOTAL BELANJA TOKO MAJU,-80.000\n",
       {{"2024-03-01", "Setoran tunai", 1500000},
        {"2024-03-02", "Biaya admin", -15000},
        {"2024-03-03", "TOTAL BELANJA TOKO MAJU", -80000}},
       {}},
      // The case the last round named: refused for a pending line at the end.
      {"a large bank's export ending with a pending line, then the closing balance without it",
       "No. rekening : 0123456789\nNama : TOKO UJI SENTOSA\nPeriode : 01/01/2024 - 31/01/2024\n"
       "Tanggal Transaksi,Keterangan,Cabang,Jumlah,,Saldo\n'02/01,BIAYA ADM,'0000,\"15,000.00\",DB,\"4,985,000.00\"\n"
       "'03/01,SETORAN,'0000,\"1,500,000.00\",CR,\"6,485,000.00\"\nPEND,TARIKAN ATM,'0000,\"500,000.00\",DB,"
       "\"5,985,000.00\"\n\nSaldo Awal,:,\"5,000,000.00\"\nMutasi Kredit,:,\"1,500,000.00\",1\n"
       "Mutasi Debet,:,\"15,000.00\",1\nSaldo Akhir,:,\"6,485,000.00\"\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN", 1500000}},
       {"1: " + kAbove, "2: " + kAbove, "3: " + kAbove, "7: tertunda, belum dibukukan bank (PEND)",
        "9: saldo awal, bukan mutasi", "10: jumlah total, bukan mutasi", "11: jumlah total, bukan mutasi",
        "12: saldo akhir, bukan mutasi"}},
      // Refused for a balance that did not move.
      {"a movement marked pending, the closing balance without it",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n10/06/2025;Setoran;;800.000;2.800.000\n"
       "11/06/2025;Biaya admin;6.500;;2.793.500\n12/06/2025;Transfer ke Toko Sinar - PENDING;150.000;;\n"
       "Saldo Akhir;;;;2.793.500\n",
       {{"2025-06-10", "Setoran", 800000}, {"2025-06-11", "Biaya admin", -6500}},
       {"4: tertunda, belum dibukukan bank (Transfer ke Toko Sinar - PENDING)", "5: saldo akhir, bukan mutasi"}},
      {"a movement marked pending that the balance shows booked",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n10/06/2025;Setoran;;800.000;2.800.000\n"
       "11/06/2025;PEND Biaya admin;6.500;;2.793.500\n",
       {{"2025-06-10", "Setoran", 800000}, {"2025-06-11", "PEND Biaya admin", -6500}},
       {}},
  };
  for (const auto& c : cases) expect_reading(c);
}

// Each was refused though a bookkeeper reads it at a glance.
TEST(ReadStatement, ReadsTheFormsABookkeeperReads) {
  // Line ends are CRLF, as Windows programs write them, and the text is plain ASCII because the
  // UTF-16 cases below pass it through utf16(), which can widen nothing else. The comma separates
  // the fields here, so the amounts must keep to dots for thousands.
  const std::string plain = "Tanggal,Keterangan,Jumlah\r\n02/01/2024,Setoran,1.500.000\r\n03/01/2024,Biaya,-2.500\r\n";
  // Three cases expect these same rows: the file with bare carriage returns and the two UTF-16
  // files. Sharing them states the rule that the encoding and the kind of line end must not change
  // what is read. An edit to the text above has to be matched here and in the carriage return
  // case, which spells out its own text.
  const std::vector<Row> plain_rows{{"2024-01-02", "Setoran", 1500000}, {"2024-01-03", "Biaya", -2500}};
  // Date forms include eight digits run together, so 15012024 is 15 January 2024, and a time after
  // a dash, so "05/10/2024 - 13:05" is one moment and not a range. The typographic minus is
  // written as its three UTF-8 bytes, and the literal is split before "7.000" because a hex escape
  // takes in every hex digit that follows: \x92 and 7 would otherwise run into one escape. "Rp -"
  // stands for no amount, which leaves the other column of the pair to give the movement.
  const std::vector<FileCase> cases = {
      {"times and dates as written",
       "Tanggal;Keterangan;Nominal\n15/01/2024 14.32 WIB;Setoran;1.000\n15/01/2024 pukul 14.05;Setoran;2.000\n"
       "05/10/2024 - 13:05;Setoran;3.000\n15012024;Setoran;4.000\n5 Mrt 2024;Setoran;5.000\n17 Agst 2024;Setoran;6.000\n",
       {{"2024-01-15", "Setoran", 1000},
        {"2024-01-15", "Setoran", 2000},
        {"2024-10-05", "Setoran", 3000},
        {"2024-01-15", "Setoran", 4000},
        {"2024-03-05", "Setoran", 5000},
        {"2024-08-17", "Setoran", 6000}},
       {}},
      {"the minus sign, Rp in front of parentheses, Rp - for nothing",
       "Tanggal;Keterangan;Setor;Tarik;Saldo\n02/01/2024;Setoran tunai;500.000;Rp -;1.500.000\n"
       "03/01/2024;Tarik tunai;Rp -;200.000;1.300.000\n",
       {{"2024-01-02", "Setoran tunai", 500000}, {"2024-01-03", "Tarik tunai", -200000}},
       {}},
      {"a minus sign and parentheses after Rp",
       "Tanggal;Keterangan;Jumlah\n16/01/2024;Biaya;\xE2\x88\x92" "7.000\n16/01/2024;Koreksi;Rp (150.000)\n",
       {{"2024-01-16", "Biaya", -7000}, {"2024-01-16", "Koreksi", -150000}},
       {}},
      {"lines ended by a carriage return alone",
       "Tanggal;Keterangan;Jumlah\r02/01/2024;Setoran;1.500.000\r03/01/2024;Biaya;-2.500\r", plain_rows, {}},
      {"UTF-16 little-endian", utf16(plain, false), plain_rows, {}},
      {"UTF-16 big-endian", utf16(plain, true), plain_rows, {}},
      {"a time of day after the date, in a file without a header",
       "2024-02-03;08:15;Setoran tunai;500000\n2024-02-05;13:20;Biaya admin;-2500\n",
       {{"2024-02-03", "Setoran tunai", 500000}, {"2024-02-05", "Biaya admin", -2500}},
       {}},
      {"a money column titled Total", "Tanggal;Keterangan;Total\n02/01/2024;Penjualan;150.000\n03/01/2024;Beli bahan;-50.000\n",
       {{"2024-01-02", "Penjualan", 150000}, {"2024-01-03", "Beli bahan", -50000}},
       {}},
      {"a recap's count beside its amounts",
       "Tanggal;Keterangan;Jumlah Transaksi;Nominal\n01/03/2024;Penjualan QRIS;12;1.250.000\n"
       "02/03/2024;Penjualan QRIS;7;640.000\n",
       {{"2024-03-01", "Penjualan QRIS", 1250000}, {"2024-03-02", "Penjualan QRIS", 640000}},
       {}},
      {"a gateway's report without a description, settled and expired",
       "Waktu;Order ID;Metode;Gross;Fee;Net;Status\n01/03/2024 10:00;ORD-1001;QRIS;150.000;1.050;148.950;settlement\n"
       "01/03/2024 11:00;ORD-1002;VA;250.000;4.000;246.000;expire\n"
       "02/03/2024 09:30;ORD-1003;QRIS;90.000;630;89.370;settlement\n",
       {{"2024-03-01", "ORD-1001", 148950}, {"2024-03-02", "ORD-1003", 89370}},
       {"3: status expire, bukan mutasi"}},
      // Refused: no description column.
      {"a daily QRIS recap: a count, the gross, the fee and what was received",
       "Tanggal;Jumlah Transaksi;Total Nominal;Total MDR;Total Diterima\n01/07/2025;8;640.000;4.480;635.520\n"
       "02/07/2025;5;310.000;2.170;307.830\n",
       {{"2025-07-01", "Total Diterima (8 transaksi)", 635520}, {"2025-07-02", "Total Diterima (5 transaksi)", 307830}},
       {}},
      {"a gateway's figures and their status",
       "Waktu;Gross;Fee;Net;Status\n03/07/2025 10:00;150.000;1.050;148.950;settlement\n"
       "03/07/2025 11:30;80.000;560;79.440;expire\n",
       {{"2025-07-03", "settlement", 148950}}, {"3: status expire, bukan mutasi"}},
      {"a date, a time and signed amounts alone",
       "Tanggal,Jam,Nominal\n04/07/2025,09:15,\"25.000\"\n04/07/2025,13:40,\"-7.500\"\n",
       {{"2025-07-04", "Nominal", 25000}, {"2025-07-04", "Nominal", -7500}}, {}},
      {"an empty note where the type says what moved",
       "Tanggal;Jenis;Keterangan;Nominal;Saldo\n02/01/2024;Transfer Masuk;;500.000;1.500.000\n"
       "03/01/2024;Biaya Admin;Biaya bulanan;-2.500;1.497.500\n",
       {{"2024-01-02", "Transfer Masuk", 500000}, {"2024-01-03", "Biaya bulanan", -2500}},
       {}},
  };
  // Files without a usable description still need one for each movement, and the cases fix what
  // stands in: the order number, the type of an otherwise empty note, the status, or the title of
  // the amount column. A daily recap adds its count, giving "Total Diterima (8 transaksi)". The
  // amount is then what was received, 640.000 less 4.480 being 635.520, and the count 8 must never
  // be taken for money. Lines with status "expire" are left out with a note, so their 246.000 or
  // 79.440 does not reach the books.
  for (const auto& c : cases) expect_reading(c);
}

// The reason a line is named for is the file's own line, after a
// description quoted over two lines.
TEST(ReadStatement, NamesTheFilesOwnLine) {
  expect_reading({"a quoted description over two lines",
                  "Tanggal,Keterangan,Jumlah\n02/01/2024,\"Setoran dari CV Maju\nuntuk faktur 17\",1.500.000\n"
                  "03/01/2024,Setoran,\n",
                  {{"2024-01-02", "Setoran dari CV Maju\nuntuk faktur 17", 1500000}},
                  {"4 mutasi: tidak ada jumlah"}});
}

// A file nothing decides the reading of, or holding a figure that could be
// stored only as another amount, is refused, naming the line where one is at fault.
TEST(ReadStatement, RefusesAFileWhoseReadingsNothingDecides) {
  // Most messages about a single amount are put together as "Jumlah di Baris N ", this shared
  // middle, the reason and kRetry, so a change here touches all of those cases at once. The
  // reasons are a foreign currency, a figure that does not fit the file's number format, too many
  // decimals, or a sign against its D/K mark. For example 1.250.000 settles the format as
  // Indonesian, in which -150,000 would be 150 rupiah with three decimals; it is refused rather
  // than stored as either 150 or 150.000.
  const std::string doubtful = "tidak dapat diimpor sebagai rupiah: ";
  const std::vector<RefusedCase> cases = {
      {"a line in dollars", "Tanggal;Keterangan;Mata Uang;Jumlah\n02/01/2024;Setoran;IDR;1.250.000\n"
       "03/01/2024;Langganan software;USD;-25.00\n04/01/2024;Biaya admin;IDR;-75.000\n",
       "Jumlah di Baris 3 " + doubtful + "mata uang USD, bukan rupiah." + kRetry},
      {"dollars in the amount", "Tanggal;Keterangan;Jumlah\n02/01/2024;Setoran;1.250.000\n03/01/2024;Langganan;-USD 4.99\n",
       "Jumlah di Baris 3 " + doubtful + "mata uang USD, bukan rupiah: -USD 4.99." + kRetry},
      {"a statement of a dollar account", "Account Statement\nCurrency : USD\nDate,Description,Amount\n"
       "2024-01-15,Incoming transfer,+150.00\n",
       "Mata uang rekening di file ini USD, bukan rupiah: jumlahnya tidak dapat diimpor sebagai rupiah. Tidak ada "
       "mutasi yang diimpor."},
      {"a thousands mark typed the other way",
       "Tanggal;Keterangan;Jumlah\n02/01/2024;Setoran;1.250.000\n03/01/2024;Bayar supplier;-150,000\n"
       "04/01/2024;Biaya admin;-75.000\n",
       "Jumlah di Baris 3 " + doubtful + "angka -150,000 tidak sesuai format angka file ini (1.500.000,00)." + kRetry},
      {"a thousandth of a rupiah", "Tanggal;Keterangan;Jumlah\n02/01/2024;Setoran;1.250.000\n05/01/2024;Bunga;0,004\n",
       "Jumlah di Baris 3 " + doubtful + "jumlah lebih dari dua angka di belakang koma: 0,004." + kRetry},
      {"a sign against its mark",
       "Tanggal;Keterangan;Jumlah;D/K\n05/02/2024;Setoran;1.000.000;K\n14/02/2024;Bayar listrik;-150.000;K\n",
       "Jumlah di Baris 3 " + doubtful + "tanda jumlah bertentangan dengan arahnya: -150.000 bertanda K." + kRetry},
      {"a direction left blank",
       "Tanggal,Keterangan,Nominal,Jenis\n2024-06-01,Transfer Pak Eko,500000,Masuk\n2024-06-05,Transfer Bu Ida,300000,\n",
       kNoDirection("3")},
      {"unsigned amounts and nothing else that gives their direction",
       "Tanggal;Keterangan;Jumlah\n02/01/2024;Transfer Andi;500.000\n03/01/2024;QRIS 0209-4471;75.000\n",
       kNoDirection("2")},
      {"a date outside the period",
       "Periode : 01/03/2024 - 31/03/2024\nTanggal;Keterangan;Jumlah\n04/03/2024;Setoran;1.000.000\n"
       "02/04/2024;Biaya admin;-10.000\n",
       "Tanggal di Baris 4 (02/04/2024) di luar periode file (01/03/2024 \xE2\x80\x93 31/03/2024). Tidak ada mutasi yang "
       "diimpor: periksa tanggal di file, lalu impor lagi."},
      {"a cash book's Debit and Kredit, whose meaning nothing decides",
       "Buku Kas Umum - Toko Kelontong Bu Marni\nTanggal;Uraian;Debit;Kredit\n02/01/2024;Nota 017;250.000;\n"
       "04/01/2024;Pak Karyo;;180.000\n",
       "Cara membaca file ini tidak dapat dipastikan: Baris 3 dapat dibaca keluar Rp 250.000 atau masuk Rp 250.000, dan "
       "tidak ada saldo atau total di file yang menunjukkan mana yang benar. Tidak ada mutasi yang diimpor: ekspor ulang "
       "mutasi dengan kolom saldo, atau beri tanda - pada jumlah yang keluar, lalu impor lagi."},
      // Stored with a sale as money out.
      {"lines whose own words say the other way than Debit and Kredit",
       "Tanggal,Uraian,Debit,Kredit\n03/08/2025,Penjualan harian,\"420.000\",\n04/08/2025,Beli kemasan,,\"180.000\"\n",
       "Cara membaca file ini tidak dapat dipastikan: Baris 2 dapat dibaca keluar Rp 420.000 atau masuk Rp 420.000, dan "
       "tidak ada saldo atau total di file yang menunjukkan mana yang benar. Tidak ada mutasi yang diimpor: ekspor ulang "
       "mutasi dengan kolom saldo, atau beri tanda - pada jumlah yang keluar, lalu impor lagi."},
      {"Pembayaran alone, nothing telling which way",
       "Tanggal;Keterangan;Jenis;Nominal\n01/03/2024;Bayar tagihan;Pembayaran;75.000\n"
       "02/03/2024;Bayar pulsa;Pembayaran;30.000\n",
       "Cara membaca file ini tidak dapat dipastikan: Baris 2 dapat dibaca keluar Rp 75.000 atau masuk Rp 75.000, dan "
       "tidak ada saldo atau total di file yang menunjukkan mana yang benar. Tidak ada mutasi yang diimpor: ekspor ulang "
       "mutasi dengan kolom saldo, atau beri tanda - pada jumlah yang keluar, lalu impor lagi."},
      {"a movement the closing balance leaves out, not marked pending",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n10/06/2025;Setoran;;800.000;2.800.000\n"
       "11/06/2025;Biaya admin;6.500;;2.793.500\n12/06/2025;Transfer ke Toko Sinar;150.000;;\nSaldo Akhir;;;;2.793.500\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 5: saldo tetap (dari Rp 2.793.500 menjadi Rp 2.793.500), "
       "sedangkan mutasi yang terbaca di Baris 4\xE2\x80\x93" "5 keluar Rp 150.000; selisih Rp 150.000." + kRetry},
      {"nothing but a movement not booked yet",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\nSaldo Awal;;;;1.000.000\n05/06/2025;PEND Tarik ATM;100.000;;\n"
       "Saldo Akhir;;;;1.000.000\n",
       "Tidak ada mutasi yang dapat diimpor dari file ini: Baris 2: saldo awal, bukan mutasi; Baris 3: tertunda, belum "
       "dibukukan bank (PEND Tarik ATM); Baris 4: saldo akhir, bukan mutasi"},
      {"a balance after a description of two lines, named by the file's line",
       "Tanggal;Keterangan;Jumlah;Saldo\n02/01/2024;\"Setoran\ndari toko\";1.000.000;1.000.000\n"
       "03/01/2024;Biaya;-15.000;990.000\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 4: saldo turun Rp 10.000 (dari Rp 1.000.000 menjadi Rp "
       "990.000), sedangkan mutasi yang terbaca di baris itu keluar Rp 15.000; selisih Rp 5.000." + kRetry},
  };
  // One bad line refuses the whole file, and balance messages show the sum that failed. From
  // 1.000.000 to 990.000 the balance falls 10.000 while the line says 15.000 out, so the
  // difference named is 5.000. The transfer of 150.000 without a pending mark is refused because
  // the balance stays at 2.793.500; the same figures with "PENDING" in the description are
  // accepted in the test of lines that are no movement. One expected text splits its literal after
  // \x93 so that the digit 5 is not read as part of the escape.
  for (const auto& c : cases) expect_refusal(c);
}

}  // namespace
}  // namespace bukira::bank_statement
