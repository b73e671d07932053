/*
 * Checks the bank statement reader by handing it whole files as byte strings and comparing what
 * comes back: the rows stored, the lines skipped with their reasons, or the message that refuses
 * the file. Most tests are tables of cases, which go to expect_reading for files that are read and
 * to expect_refusal for files that are not. The others call read_statement, split_lines and
 * choose_delimiter directly and look at single fields, counts or the chosen character. Each case
 * is a complete file and the tests share no changing state, so their order does not matter. The
 * Indonesian texts are expectations too: rewording a message in the reader means changing it here.
 */
#include "commands/bank/bank_statement_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/statement_cases.h"
#include "commands/bank/statement_readings.h"

namespace bukira::bank_statement {
namespace {

using testing::expect_reading;
using testing::expect_refusal;
using testing::FileCase;
using testing::kRetry;
using testing::RefusedCase;

// What each line of a statement stores, or why it is skipped.
TEST(ReadStatement, StoresEachLineAsTheBankWroteItOrSkipsIt) {
  const std::vector<FileCase> cases = {
      // Quoted fields, as spreadsheets export them.
      {"a quoted amount with a decimal comma, not the balance beside it",
       "\"15/12/2026\",\"TRSF KE PT SUMBER GROSIR\",\"-1.000.000,00\",\"7.000.000,00\"\n",
       {{"2026-12-15", "TRSF KE PT SUMBER GROSIR", -1000000}},
       {}},
      {"amount and balance, under a quoted header",
       "\"Tanggal\",\"Keterangan\",\"Jumlah\",\"Saldo\"\r\n\"01/12/2026\",\"SETORAN\",\"2.500.000,00\",\"9.500.000,00\"\r\n"
       "\"02/12/2026\",\"BIAYA ADM\",\"-15.000,00\",\"9.485.000,00\"\r\n",
       {{"2026-12-01", "SETORAN", 2500000}, {"2026-12-02", "BIAYA ADM", -15000}},
       {}},
      {"a quoted delimiter and doubled quotes stay in the description",
       "15/12/2026,\"Gaji, Desember\",7.500.000\n15/12/2026,\"TRSF \"\"MAJU\"\"\",-1.500\n",
       {{"2026-12-15", "Gaji, Desember", 7500000}, {"2026-12-15", "TRSF \"MAJU\"", -1500}},
       {}},
      // Marks and currencies.
      {"the bank's marks give the sign",
       "15/01/2024,Biaya admin,\"15.000,00 DB\"\n16/01/2024,Bunga,\"1.250,50 CR\"\n"
       "17/01/2024,Tarik,DB 50.000\n18/01/2024,Setor,1.500 K\n19/01/2024,Pajak,300 D\n",
       {{"2024-01-15", "Biaya admin", -15000},
        {"2024-01-16", "Bunga", 1250.5},
        {"2024-01-17", "Tarik", -50000},
        {"2024-01-18", "Setor", 1500},
        {"2024-01-19", "Pajak", -300}},
       {}},
      {"a currency before the amount is read past",
       "15/01/2024,Setoran,Rp 1.500.000\n16/01/2024,Transfer,IDR 250.000\n17/01/2024,Biaya,-Rp.7.500\n",
       {{"2024-01-15", "Setoran", 1500000}, {"2024-01-16", "Transfer", 250000}, {"2024-01-17", "Biaya", -7500}},
       {}},
      // A file's numbers in one notation.
      {"Indonesian numbers, decimals or not",
       "16/01/2024,Setoran,1.500\n17/01/2024,Setoran,\"2.500,50\"\n18/01/2024,Setoran,1.000.000\n"
       "19/01/2024,Setoran,\"12.345,6\"\n",
       {{"2024-01-16", "Setoran", 1500},
        {"2024-01-17", "Setoran", 2500.5},
        {"2024-01-18", "Setoran", 1000000},
        {"2024-01-19", "Setoran", 12345.6}},
       {}},
      // The branch code of six columns is never an amount.
      {"six columns with a branch, marks and a currency",
       "Tanggal;Keterangan;Cabang;Mutasi Debet;Mutasi Kredit;Saldo\n"
       "15/12/2026;BIAYA ADM;38;15.000,00 DB;;985.000,00\n"
       "16/12/2026;TRSF MASUK;38;;Rp 250.000;1.235.000,00\n"
       "17/12/2026;SETORAN;38;;500.000,00 CR;1.735.000,00\n"
       "18/12/2026;TARIK TUNAI;0038;100.000,00;0,00;1.635.000,00\n"
       "19/12/2026;SALDO;38;;;1.635.000,00\n"
       "20/12/2026;KOREKSI;38;250.000;250.000;1.635.000,00\n",
       {{"2026-12-15", "BIAYA ADM", -15000},
        {"2026-12-16", "TRSF MASUK", 250000},
        {"2026-12-17", "SETORAN", 500000},
        {"2026-12-18", "TARIK TUNAI", -100000}},
       // The balance shows the line moved nothing.
       {"6: saldo, bukan mutasi", "7: debet dan kredit sama-sama terisi (saldo tidak berubah)"}},
      {"tabs, a trailing one trimmed away", "15/01/2024\tSetoran\t1.500\t\n16/01/2024\tBiaya\t\"2.500,00 DB\"\n",
       {{"2024-01-15", "Setoran", 1500}, {"2024-01-16", "Biaya", -2500}}, {}},
      // Windows-1252, as Windows programs export.
      {"a line in Windows-1252 is read as such, beside a line in UTF-8",
       "15/01/2024,Caf\xE9 Kenanga,-1.500\n16/01/2024,Caf\xC3\xA9 Melati,2.000\n"
       "17/01/2024,Setoran\xA0tunai,Rp\xA0" "3.000\n",
       {{"2024-01-15", "Caf\xC3\xA9 Kenanga", -1500},
        {"2024-01-16", "Caf\xC3\xA9 Melati", 2000},
        {"2024-01-17", "Setoran\xC2\xA0tunai", 3000}},
       {}},
      {"a byte Windows-1252 leaves undefined skips its line", "15/01/2024,Bad \x81,1\n16/01/2024,Setoran,2.000\n",
       {{"2024-01-16", "Setoran", 2000}}, {"1 mutasi: keterangan tidak terbaca"}},
      // What else gives no row: each a movement the user must hear of.
      {"no date, no description, a bad date",
       ",Setoran,1.500\n15/01/2024, \"\" ,1.500\n15/13/2024,Setoran,1.500\n15.01.2024,Setoran,2.500\n"
       "31/02/2024,Setoran,1.500\n2024-01-15 08:30,Setoran,3.500\n15/01/2024,Setoran\n15/01/2024,Setoran,1.500\n",
       {{"2024-01-15", "Setoran", 2500}, {"2024-01-15", "Setoran", 3500}, {"2024-01-15", "Setoran", 1500}},
       {"1 mutasi: tanggal kosong", "2 mutasi: keterangan kosong", "3 mutasi: tanggal tidak terbaca: 15/13/2024",
        "5 mutasi: tanggal tidak terbaca: 31/02/2024", "7 mutasi: kurang dari tiga kolom"}},
      {"account information right above the lines is no header",
       "Rekening,0123456789,IDR\n15/01/2024,Setoran,1.500\n",
       {{"2024-01-15", "Setoran", 1500}},
       {"1: tanggal tidak terbaca: Rekening"}},
      {"a footer or a title is no movement",
       "Mutasi rekening Toko Uji\n15/01/2024,Setoran,1.500\nDicetak oleh,Admin,Bank Uji\nHalaman 1\n",
       {{"2024-01-15", "Setoran", 1500}},
       {"1: kurang dari tiga kolom", "3: tanggal tidak terbaca: Dicetak oleh", "4: kurang dari tiga kolom"}},
  };
  // Each case is read as one file, so its lines help to read one another: beside "2.500,50" the
  // dot can only group thousands, and "1.500" is 1500, not one and a half. Among the dates,
  // 15/13/2024 has no such month and 31/02/2024 no such day, so both lines are skipped with the
  // date quoted, while 15.01.2024 and "2024-01-15 08:30" both give 2024-01-15. The literal "\xA0"
  // "3.000" is in two parts because a hex escape takes every hex digit after it and would swallow
  // the 3.
  for (const auto& c : cases) expect_reading(c);
}

// A file without a header is read by the number of fields in each line,
// a delimiter at a line's end opening an empty last field.
TEST(ReadStatement, ReadsLinesWithoutAHeaderByTheirNumberOfFields) {
  // Without column names the count decides what a field means. Three fields end in a signed
  // amount. Four are a debit and credit pair if one of the two is empty or zero: "200000," gives
  // -200000, ",750000" gives 750000 and "1.000,0" gives -1000. If both hold an amount, as in
  // "125.000,125.000", the first is the amount and the second the balance. Five are the pair and a
  // balance, six put a branch before the pair, and seven have the pair in five and six. Dropping
  // an empty last field would turn four fields into three and lose the sign.
  const std::vector<FileCase> cases = {
      {"three fields: a signed amount", "15/01/2024,Setoran tunai,1.500.000\n16/01/2024,Biaya,0\n",
       {{"2024-01-15", "Setoran tunai", 1500000}}, {"2 mutasi: tidak ada jumlah"}},
      // Issue 57 dropped the empty last field: every such withdrawal was
      // stored as a deposit and moved the bank balance by twice its amount.
      {"a withdrawal with an empty credit field at the line's end",
       "16/01/2024,Tarik tunai,200000,\n15/01/2024,Setoran,500000,\n17/01/2024,Transfer masuk,,750000\n",
       {{"2024-01-16", "Tarik tunai", -200000},
        {"2024-01-15", "Setoran", -500000},
        {"2024-01-17", "Transfer masuk", 750000}},
       {}},
      {"five fields: debit, credit and an empty balance at the line's end",
       "01/01/2024;SETORAN;;500.000,00;\n02/01/2024;BIAYA ADM;15.000,00;;\n",
       {{"2024-01-01", "SETORAN", 500000}, {"2024-01-02", "BIAYA ADM", -15000}},
       {}},
      {"five fields: debit, credit, balance",
       "02/01/2024;Biaya admin;15.000;;985.000\n03/01/2024;Transfer masuk;;500.000;1.485.000\n"
       "04/01/2024;Tak jelas;15.000;500.000;1.970.000\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Transfer masuk", 500000}},
       {"3 mutasi: debet dan kredit sama-sama terisi"}},
      {"four fields holding two amounts: the amount and the balance",
       "15/01/2024,Koreksi,125.000,125.000\n16/01/2024,Tarik,50.000 DB,75.000 CR\n",
       {{"2024-01-15", "Koreksi", 125000}, {"2024-01-16", "Tarik", -50000}},
       {}},
      {"four fields of zeros", "15/01/2024,Setoran,0,0\n16/01/2024,Biaya,1.000,0\n",
       {{"2024-01-16", "Biaya", -1000}}, {"1 mutasi: tidak ada jumlah"}},
      {"six fields: the branch, the pair, the balance", "15/01/2024,Gaji,38,,7.500.000,9.500.000\n",
       {{"2024-01-15", "Gaji", 7500000}}, {}},
      {"seven fields: the pair in five and six", "15/01/2024,Gaji,38,REF1,0,7.500.000,9\n",
       {{"2024-01-15", "Gaji", 7500000}}, {}},
      {"months by name", "15 Jan 2024,Setoran tunai,1.500.000\n03-Mar-24,Biaya admin,-15.000\n"
       "15 Januari 2024,Transfer masuk,250.000\n17 Agt 2024,Bunga,1.250\n",
       {{"2024-01-15", "Setoran tunai", 1500000},
        {"2024-03-03", "Biaya admin", -15000},
        {"2024-01-15", "Transfer masuk", 250000},
        {"2024-08-17", "Bunga", 1250}},
       {}},
      // The mark stayed in the first field: the first movement was skipped,
      // its reason showing a date that looked readable.
      {"a byte-order mark before the first line is no part of its date",
       "\xEF\xBB\xBF" "15/01/2024,Setoran,2.000\n16/01/2024,Biaya,-500\n",
       {{"2024-01-15", "Setoran", 2000}, {"2024-01-16", "Biaya", -500}}, {}},
      {"three fields with a closing balance and a total",
       "15/01/2024,Setoran tunai,1.500.000\n16/01/2024,Biaya admin,-15.000\n31/01/2024,Total Kredit,1.500.000\n"
       "31/01/2024,Saldo Akhir,6.485.000\n",
       {{"2024-01-15", "Setoran tunai", 1500000}, {"2024-01-16", "Biaya admin", -15000}},
       {"3: jumlah total, bukan mutasi", "4: saldo akhir, bukan mutasi"}},
      {"a first line holding NO. is data", "15/01/2024,PEMBAYARAN INV NO. 123,1.500.000\n16/01/2024,Biaya,-15.000\n",
       {{"2024-01-15", "PEMBAYARAN INV NO. 123", 1500000}, {"2024-01-16", "Biaya", -15000}},
       {}},
      {"a first line holding UPDATE is data", "16/01/2024,BIAYA UPDATE KARTU,-15.000\n17/01/2024,Setoran,2.000\n",
       {{"2024-01-16", "BIAYA UPDATE KARTU", -15000}, {"2024-01-17", "Setoran", 2000}},
       {}},
  };
  // A line with debit and credit both filled is skipped as a lost movement here, since its balance
  // goes from 1.485.000 to 1.970.000; the similar line of six columns in the table before left its
  // balance at 1.635.000 and has the bare number. The cases with "NO." and "UPDATE" guard the
  // first line: each has a readable date and amount, and taking it for a header because of a word
  // inside its description would lose a movement. The byte-order mark is a separate literal
  // because the 1 of the date is itself a hex digit.
  for (const auto& c : cases) expect_reading(c);
}

// Statements as Indonesian banks export them (invented accounts and figures).
TEST(ReadStatement, ReadsEachBanksLayoutByItsColumnNames) {
  const std::vector<FileCase> cases = {
      {"account information above the table, DB and CR in an unnamed column, English numbers, totals below",
       "No. rekening : 0123456789\nNama : TOKO UJI\nPeriode : 01/01/2024 - 31/01/2024\nKode Mata Uang : IDR\n\n"
       "Tanggal Transaksi,Keterangan,Cabang,Jumlah,,Saldo\n"
       "02/01/2024,BIAYA ADM,0000,\"15,000.00\",DB,\"4,985,000.00\"\n"
       "03/01/2024,SETORAN TUNAI,0038,\"1,500,000.00\",CR,\"6,485,000.00\"\n"
       "05/01/2024,TARIKAN ATM,0000,\"500,000.00\",DB,\"5,985,000.00\"\n"
       "06/01/2024,TRSF MASUK,0000,\"1,500,000.00\",CR,\"7,485,000.00\"\n\n"
       "Saldo Awal,:,\"5,000,000.00\"\nMutasi Kredit,:,\"3,000,000.00\"\nMutasi Debet,:,\"515,000.00\"\n"
       "Saldo Akhir,:,\"7,485,000.00\"\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN TUNAI", 1500000},
        {"2024-01-05", "TARIKAN ATM", -500000}, {"2024-01-06", "TRSF MASUK", 1500000}},
       {"1: keterangan di atas tabel, bukan mutasi", "2: keterangan di atas tabel, bukan mutasi",
        "3: keterangan di atas tabel, bukan mutasi", "4: keterangan di atas tabel, bukan mutasi",
        "12: saldo awal, bukan mutasi", "13: jumlah total, bukan mutasi", "14: jumlah total, bukan mutasi",
        "15: saldo akhir, bukan mutasi"}},
      {"a named DB/CR column",
       "Tanggal Transaksi,Keterangan,Cabang,Jumlah,DB/CR,Saldo\n"
       "02/01/2024,BIAYA ADM,0000,\"15,000.00\",DB,\"4,985,000.00\"\n"
       "03/01/2024,SETORAN TUNAI,0038,\"1,500,000.00\",CR,\"6,485,000.00\"\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN TUNAI", 1500000}},
       {}},
      {"debit and credit columns with decimal points",
       "TGL_TRAN,DESK_TRAN,MUTASI_DEBET,MUTASI_KREDIT,SALDO_AKHIR_MUTASI\n"
       "02/01/2024,BIAYA ADM,15000.00,0.00,4985000.00\n03/01/2024,SETORAN TUNAI,0.00,1500000.00,6485000.00\n"
       "04/01/2024,BUNGA,0.00,0.00,6485000.00\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN TUNAI", 1500000}},
       {"4: tidak ada jumlah (saldo tidak berubah)"}},
      {"a D/K column",
       "Tanggal,Uraian,Nominal,D/K,Saldo\n02/01/2024,BIAYA ADM,15000.00,D,4985000.00\n"
       "03/01/2024,SETORAN TUNAI,1500000.00,K,6485000.00\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN TUNAI", 1500000}},
       {}},
      {"a delimiter at every line's end, the header's included",
       "Tanggal;Uraian;Debet;Kredit;Saldo;\n01/01/2024;SETORAN;;500.000,00;6.500.000,00;\n"
       "02/01/2024;BIAYA ADM;15.000,00;;6.485.000,00;\n03/01/2024;TARIK TUNAI;500.000,00;;5.985.000,00;\n",
       {{"2024-01-01", "SETORAN", 500000}, {"2024-01-02", "BIAYA ADM", -15000},
        {"2024-01-03", "TARIK TUNAI", -500000}},
       {}},
      {"a delimiter at every line's end but the header's",
       "Tanggal;Uraian;Debet;Kredit;Saldo\n01/01/2024;SETORAN;;500.000,00;6.500.000,00;\n"
       "02/01/2024;BIAYA ADM;15.000,00;;6.485.000,00;\n",
       {{"2024-01-01", "SETORAN", 500000}, {"2024-01-02", "BIAYA ADM", -15000}},
       {}},
      {"opening and closing balances between the movements",
       "Tanggal;Keterangan;Mutasi;Saldo\n01/01/2024;SALDO AWAL;;5.000.000\n02/01/2024;BIAYA ADM;-15.000;4.985.000\n"
       "03/01/2024;SETORAN;1.000.000;5.985.000\n31/01/2024;SALDO AKHIR;;5.985.000\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN", 1000000}},
       {"2: saldo awal, bukan mutasi", "5: saldo akhir, bukan mutasi"}},
      {"a balance column before a branch column",
       "Tanggal,Keterangan,Debet,Kredit,Saldo,Cabang\n02/01/2024,BIAYA ADM,15.000,,4.985.000,KCP UJI\n"
       "03/01/2024,SETORAN,,500.000,5.485.000,KCP UJI\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN", 500000}},
       {}},
      {"an amount with the balance left blank",
       "Tanggal;Keterangan;Jumlah;Saldo\n15/01/2024;Setoran;1.500.000,00;\n16/01/2024;Biaya admin;-15.000,00;"
       "1.485.000,00\n",
       {{"2024-01-15", "Setoran", 1500000}, {"2024-01-16", "Biaya admin", -15000}},
       {}},
  };
  // Two cases end their lines with a delimiter, which makes six fields under five names; the empty
  // sixth is ignored whether or not the header has it too. A named header also changes what an
  // empty last field means: under "Jumlah;Saldo", the line "1.500.000,00;" is a deposit of 1500000
  // with its balance left blank, whereas the same four fields without a header would be a debit.
  // The BUNGA line has zeros on both sides and an unchanged balance of 6485000.00, so its reason
  // has the bare number.
  for (const auto& c : cases) expect_reading(c);
}

// The columns, directions and balances each issue named: read by position
// or ignored, every sign was flipped, a time stored as the description,
// withdrawals stored as deposits, balances stored as deposits.
TEST(ReadStatement, ReadsTheColumnsBanksNameInEitherLanguage) {
  // Pairs of columns come in either order, so the name must give the sign: "Deposit,Withdrawal"
  // puts money in first, "Paid Out;Paid In" puts it last. Under the latter "1.000.000;" is
  // -1000000, its empty last field being the money in. In the file with English words and English
  // figures, 13/01/2024 can only be day first, and that settles 02/01/2024 as 2 January. Replacing
  // it with a date that reads both ways would leave the order unproven, which a later test expects
  // to be refused.
  const std::vector<FileCase> cases = {
      {"money in and out, with a time before the details",
       "Date,Time,Details,Money In,Money Out,Balance\n02/01/2024,08:15,Top up dari bank,500.000,,1.500.000\n"
       "03/01/2024,12:40,Bayar Warung Sederhana,,25.000,1.475.000\n",
       {{"2024-01-02", "Top up dari bank", 500000}, {"2024-01-03", "Bayar Warung Sederhana", -25000}},
       {}},
      {"deposits and withdrawals in English numbers",
       "Date,Description,Deposit,Withdrawal,Balance\n02/01/2024,Cash deposit,\"1,500,000.00\",,\"6,500,000.00\"\n"
       "13/01/2024,ATM withdrawal,,\"500,000.00\",\"6,000,000.00\"\n",
       {{"2024-01-02", "Cash deposit", 1500000}, {"2024-01-13", "ATM withdrawal", -500000}},
       {}},
      {"paid in and out",
       "Date;Narration;Paid Out;Paid In\n05/02/2024;Sewa kios;1.000.000;\n06/02/2024;Penjualan;;350.000\n",
       {{"2024-02-05", "Sewa kios", -1000000}, {"2024-02-06", "Penjualan", 350000}},
       {}},
      {"setoran and penarikan, pemasukan and pengeluaran",
       "Tanggal;Uraian;Penarikan;Setoran\n05/02/2024;Tarik tunai;300.000;\n06/02/2024;Setor tunai;;450.000\n",
       {{"2024-02-05", "Tarik tunai", -300000}, {"2024-02-06", "Setor tunai", 450000}},
       {}},
      {"Tipe holding Masuk and Keluar",
       "Tanggal;Keterangan;Tipe;Nominal;Saldo\n02/01/2024;Transfer dari Bu Sari;Masuk;750.000;1.750.000\n"
       "03/01/2024;Bayar listrik;Keluar;250.000;1.500.000\n",
       {{"2024-01-02", "Transfer dari Bu Sari", 750000}, {"2024-01-03", "Bayar listrik", -250000}},
       {}},
      {"Jenis holding DB and CR",
       "Tanggal,Uraian,Jenis,Jumlah\n05/02/2024,BIAYA ADMIN,DB,\"10.000,00\"\n06/02/2024,BUNGA,CR,\"1.250,00\"\n",
       {{"2024-02-05", "BIAYA ADMIN", -10000}, {"2024-02-06", "BUNGA", 1250}},
       {}},
      {"Type holding DR and CR, months by name",
       "Date,Narration,Type,Amount,Balance\n05-Feb-24,Service charge,DR,\"15,000.00\",\"985,000.00\"\n"
       "06-Feb-24,Transfer from customer,CR,\"250,000.00\",\"1,235,000.00\"\n",
       {{"2024-02-05", "Service charge", -15000}, {"2024-02-06", "Transfer from customer", 250000}},
       {}},
      {"balances by other labels",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n01/03/2024;Saldo sebelumnya;;;2.000.000\n"
       "01/03/2024;Previous Balance;;;2.000.000\n01/03/2024;Balance B/F;;;2.000.000\n"
       "02/03/2024;Setoran tunai;;500.000;2.500.000\n31/03/2024;Saldo penutupan;;;2.500.000\n"
       "31/03/2024;Balance C/F;;;2.500.000\n",
       {{"2024-03-02", "Setoran tunai", 500000}},
       {"2: saldo awal, bukan mutasi", "3: saldo awal, bukan mutasi", "4: saldo awal, bukan mutasi",
        "6: saldo akhir, bukan mutasi", "7: saldo akhir, bukan mutasi"}},
  };
  // Where one column holds unsigned amounts, a second one gives the direction: "Keluar" beside
  // 250.000 is -250000, which agrees with the balance falling from 1.750.000 to 1.500.000, and DB
  // and DR both mean money out. In the last case the balance lines carry a date like movements do
  // and are known by their description alone. The labels for brought forward, previous and
  // "sebelumnya" give the reason for an opening balance, those for carried forward and "penutupan"
  // the reason for a closing one.
  for (const auto& c : cases) expect_reading(c);
}

// Other shapes of Indonesian exports, invented from what banks, digital
// banks and e-wallets write: the movements each stores and the lines it names.
TEST(ReadStatement, ReadsTheShapesOfBanksDigitalBanksAndEwallets) {
  // These files have more columns than a row needs, and the case is about which ones are left out
  // of the description: a second date, a time, a category, a reference. The first one also has
  // undated opening, total and closing lines inside the table, which are told by their
  // description, not reported as movements without a date. Its figures agree: debits of 12.500,00
  // and 1.000.000,00 make the stated 1.012.500,00, and credits of 2.500.000,00 and 8.333,33 make
  // 2.508.333,33.
  const std::vector<FileCase> cases = {
      {"a bank: two dates, a reference, opening and closing lines, totals",
       "Rekening : 1234567890\nNama : TOKO MAKMUR JAYA\nPeriode : 01/04/2024 s/d 30/04/2024\n\n"
       "Tgl. Transaksi;Tgl. Valuta;Uraian Transaksi;Nomor Referensi;Debet;Kredit;Saldo\n"
       ";;SALDO AWAL;;;;10.000.000,00\n"
       "02/04/2024;02/04/2024;TRF DARI CV MAJU BERSAMA;FT2404020001;;2.500.000,00;12.500.000,00\n"
       "03/04/2024;03/04/2024;BIAYA ADM BULANAN;AD2404030001;12.500,00;;12.487.500,00\n"
       "05/04/2024;05/04/2024;TARIK TUNAI ATM 0012;AT2404050009;1.000.000,00;;11.487.500,00\n"
       "30/04/2024;30/04/2024;BUNGA;IN2404300001;;8.333,33;11.495.833,33\n"
       ";;TOTAL MUTASI DEBET;;1.012.500,00;;\n;;TOTAL MUTASI KREDIT;;;2.508.333,33;\n"
       ";;SALDO AKHIR;;;;11.495.833,33\n",
       {{"2024-04-02", "TRF DARI CV MAJU BERSAMA", 2500000},
        {"2024-04-03", "BIAYA ADM BULANAN", -12500},
        {"2024-04-05", "TARIK TUNAI ATM 0012", -1000000},
        {"2024-04-30", "BUNGA", 8333.33}},
       {"1: keterangan di atas tabel, bukan mutasi", "2: keterangan di atas tabel, bukan mutasi",
        "3: keterangan di atas tabel, bukan mutasi", "6: saldo awal, bukan mutasi", "11: jumlah total, bukan mutasi",
        "12: jumlah total, bukan mutasi", "13: saldo akhir, bukan mutasi"}},
      {"a digital bank: months by name, a time, a category, a reference, signed amounts",
       "Transaction Date,Transaction Time,Transaction Details,Category,Reference No,Amount,Balance\n"
       "01 Mei 2024,09:12,Transfer masuk dari Rina Wati,Transfer,TX0001,+1.250.000,3.250.000\n"
       "02 Mei 2024,13:05,QRIS Warung Bu Tini,Belanja,TX0002,-45.000,3.205.000\n"
       "03 Mei 2024,07:30,Bunga tabungan,Bunga,TX0003,+1.335,3.206.335\n"
       "03 Mei 2024,07:31,Pajak bunga,Pajak,TX0004,-267,3.206.068\n",
       {{"2024-05-01", "Transfer masuk dari Rina Wati", 1250000},
        {"2024-05-02", "QRIS Warung Bu Tini", -45000},
        {"2024-05-03", "Bunga tabungan", 1335},
        {"2024-05-03", "Pajak bunga", -267}},
       {}},
      {"a digital bank listing the newest first",
       "Date;Description;Money In;Money Out;Balance\n12 Jun 2024;Pembayaran tagihan air;;85.000;1.415.000\n"
       "10 Jun 2024;Top up dari rekening lain;500.000;;1.500.000\n08 Jun 2024;Biaya transfer;;2.500;1.000.000\n",
       {{"2024-06-12", "Pembayaran tagihan air", -85000},
        {"2024-06-10", "Top up dari rekening lain", 500000},
        {"2024-06-08", "Biaya transfer", -2500}},
       {}},
      {"an e-wallet: the direction in a column of its own name, a type, a status",
       "Tanggal,Waktu,Jenis Transaksi,Keterangan,Arus,Nominal,Status\n"
       "15/07/2024,10:01,Top Up,Isi saldo dari rekening,Masuk,Rp200.000,Berhasil\n"
       "15/07/2024,12:30,Pembayaran,Bayar parkir,Keluar,Rp5.000,Berhasil\n"
       "16/07/2024,08:00,Transfer,Kirim ke Pak Budi,Keluar,Rp50.000,Berhasil\n",
       {{"2024-07-15", "Isi saldo dari rekening", 200000},
        {"2024-07-15", "Bayar parkir", -5000},
        {"2024-07-16", "Kirim ke Pak Budi", -50000}},
       {}},
      {"an e-wallet: tabs, money in and out, months in full",
       "Tanggal\tDeskripsi\tUang Masuk\tUang Keluar\tSaldo\n1 Agustus 2024\tCashback belanja\t1.500\t\t101.500\n"
       "2 Agustus 2024\tBayar pulsa\t\t25.000\t76.500\n",
       {{"2024-08-01", "Cashback belanja", 1500}, {"2024-08-02", "Bayar pulsa", -25000}},
       {}},
      {"an e-wallet describing each line by its type alone",
       "Tanggal;Jenis Transaksi;Nominal\n01/09/2024;Top Up;150.000\n02/09/2024;Pembayaran QRIS;-32.000\n",
       {{"2024-09-01", "Top Up", 150000}, {"2024-09-02", "Pembayaran QRIS", -32000}},
       {}},
      {"a bank writing in English: brought and carried forward",
       "Post Date,Value Date,Narrative,Debit,Credit,Balance\n,,Balance B/F,,,\"5,000,000.00\"\n"
       "02/09/2024,02/09/2024,Salary credit,,\"7,500,000.00\",\"12,500,000.00\"\n"
       "13/09/2024,13/09/2024,Card payment - Toko Bangunan Jaya,\"1,250,000.00\",,\"11,250,000.00\"\n"
       ",,Balance C/F,,,\"11,250,000.00\"\n",
       {{"2024-09-02", "Salary credit", 7500000}, {"2024-09-13", "Card payment - Toko Bangunan Jaya", -1250000}},
       {"2: saldo awal, bukan mutasi", "5: saldo akhir, bukan mutasi"}},
  };
  // Rows are expected in the file's own order, also when it lists the newest first. There the
  // balances only make sense from the bottom up: 1.000.000 plus 500.000 is 1.500.000, less 85.000
  // is 1.415.000, so checking them downwards alone would refuse a correct file. "Jenis Transaksi"
  // depends on its neighbours: beside "Keterangan" and "Arus" it is neither description nor
  // direction, but where it is the only text column its "Top Up" becomes the description.
  for (const auto& c : cases) expect_reading(c);
}

// A file the reader cannot read as meant is refused whole: nothing is
// guessed, nothing stored.
TEST(ReadStatement, RefusesAFileItCannotReadAsMeant) {
  // Each case holds its name, the bytes and the message for the user. A header that lacks a needed
  // column is refused with that column named (amount, description or date) and the header line
  // quoted after its own quotes are removed, so "\"Tanggal\",\"Produk\",\"Qty\"" comes back as
  // Tanggal,Produk,Qty. The renamed picture gives its length, 20, to the string constructor
  // because it contains zero bytes; without the length the string would end at the first of them,
  // after eight bytes.
  const std::vector<RefusedCase> cases = {
      // Imported as three deposits.
      {"a dated list of goods", "Tanggal Beli;Nama Barang;Harga Beli;Qty\n02/01/2024;Gula 1 kg;15.000;3\n",
       "Kolom jumlah tidak ditemukan pada baris judul: Tanggal Beli;Nama Barang;Harga Beli;Qty"},
      {"a list of goods with a Jumlah", "Tanggal,Produk,Harga,Jumlah\n02/01/2024,Gula,15.000,3\n",
       "Kolom Harga bukan kolom mutasi bank pada baris judul: Tanggal,Produk,Harga,Jumlah"},
      {"a quoted header quoted as read", "\"Tanggal\",\"Produk\",\"Qty\"\n\"02/01/2024\",\"Gula\",\"3\"\n",
       "Kolom jumlah tidak ditemukan pada baris judul: Tanggal,Produk,Qty"},
      {"a date and a description alone", "Date,Desc\n15/01/2024,Setoran\n",
       "Kolom jumlah tidak ditemukan pada baris judul: Date,Desc"},
      {"no description but a name and a time",
       "Tanggal;Waktu;Nama;Nominal\n01/09/2024;10:00;Bu Sari;150.000\n",
       "Kolom keterangan tidak ditemukan pada baris judul: Tanggal;Waktu;Nama;Nominal"},
      {"a header below account information", "Nama : TOKO UJI\nTanggal;Barang;Qty;Harga\n",
       "Kolom jumlah tidak ditemukan pada baris judul: Tanggal;Barang;Qty;Harga"},
      // Not taken for a header, these names let the lines be read by their
      // places: a balance stored as the amount, or any column as the date.
      {"a header of names the reader does not know",
       "Posting,Detail,Sum,Bal\n02/01/2024,Setoran,500.000,1.000.000\n",
       "Kolom tanggal tidak ditemukan pada baris judul: Posting,Detail,Sum,Bal"},
      {"a header in another language below account information",
       "Rekening: 0123456789\nDatum;Omschrijving;Bedrag;Af Bij\n02-01-2024;Overboeking;500,00;Bij\n",
       "Kolom tanggal tidak ditemukan pada baris judul: Datum;Omschrijving;Bedrag;Af Bij"},
      {"a known date beside money named as no bank names it",
       "Tanggal;Hal;Besaran\n02/01/2024;Setoran;500.000\n",
       "Kolom jumlah tidak ditemukan pada baris judul: Tanggal;Hal;Besaran"},
      {"a picture renamed", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\x90", 20),
       "File CSV tidak valid: isinya bukan teks"},
      {"zero bytes", "", "File kosong"},
      {"only blank lines", "\n  \r\n\t\n", "File kosong"},
      {"a byte-order mark alone", "\xEF\xBB\xBF\r\n", "File kosong"},
      {"a header alone", "Tanggal,Keterangan,Jumlah\n", "Tidak ada mutasi yang dapat diimpor dari file ini"},
      {"lines that are no statement's", "a|b\nd|e\n",
       "Tidak ada mutasi yang dapat diimpor dari file ini: Baris 1: kurang dari tiga kolom; "
       "Baris 2: kurang dari tiga kolom"},
      {"movements that do not read are named first",
       "Tanggal;Keterangan;Jumlah\nSaldo Awal;;10.000\n32.01.2024;Setoran;1.500\n33.01.2024;Setoran;2.000\n"
       "34.01.2024;Setoran;3.000\n35.01.2024;Setoran;4.000\n",
       "Tidak ada mutasi yang dapat diimpor dari file ini: Baris 3: tanggal tidak terbaca: 32.01.2024; "
       "Baris 4: tanggal tidak terbaca: 33.01.2024; Baris 5: tanggal tidak terbaca: 34.01.2024 (dan 2 baris lain)"},
      {"bytes that are not UTF-8 alone", "\xFF\xFE,x,1\n\x80",
       "Tidak ada mutasi yang dapat diimpor dari file ini: Baris 1: tanggal tidak terbaca: \xC3\xBF\xC3\xBE "
       "(dan 1 baris lain)"},
      {"a quote that never closes",
       "Tanggal,Keterangan,Jumlah\n15/01/2024,Setoran,1.500\n\n16/01/2024,\"Gaji,2.000\n",
       "File CSV tidak valid: tanda kutip di baris 4 tidak ditutup"},
  };
  for (const auto& c : cases) expect_refusal(c);
}

// The limit is 1000 characters, not bytes, and a longer description costs only its own line, not
// the file and not a shortened text. Three lengths around the limit show it: 1000 one-byte letters
// fit, 999 letters and one two-byte letter also fit although they take 1001 bytes, and 1000
// letters with that letter added are 1001 characters and do not.
TEST(ReadStatement, KeepsADescriptionToTheLimitOfItsKey) {
  // The bytes C3 A9 are one letter in UTF-8. The second string may use the first because
  // declarators in one declaration are initialised from left to right; swapping them would read a
  // string that does not exist yet.
  const std::string at_limit(1000, 'x'), over = at_limit + "\xC3\xA9";
  // This string tells a count of characters from a count of bytes: 1000 characters in 1001 bytes.
  // With ASCII letters alone both counts would give the same result.
  const std::string two_bytes = std::string(999, 'x') + "\xC3\xA9";
  // The number beside each description is how many rows the two-line file must give. The counts
  // are written 2u and 1u so that the pairs share one type, which a braced list in a range-based
  // for needs, and so that they compare as unsigned with size().
  for (const auto& [description, rows] : {std::pair{at_limit, 2u}, std::pair{two_bytes, 2u}, std::pair{over, 1u}}) {
    // The second line is a plain deposit that can be stored whatever happens to the first. It
    // makes a description that is too long a skipped line; on its own, such a line would leave the
    // file without a movement, and a file without one is refused.
    const auto reading = read_statement("15/01/2024," + description + ",-1.500\n16/01/2024,Setoran,2.000");
    // This has to come before the arrow below, which reads a value that exists only if the file
    // was not refused.
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading->rows.size(), rows);
  }
}

// The delimiter is the one under which the dated lines have their header's
// field count: a semicolon file whose descriptions hold as many commas was
// split at the commas, and every line refused for its date.
TEST(ChooseDelimiter, TheOneUnderWhichTheLinesFitTheirTable) {
  // A case has the text of a file and the one character expected to split it. The text is kept as
  // a std::string of its own because the loop below makes views into it.
  struct Case {
    const char* name;
    std::string text;
    char delimiter;
  };
  // Counting characters alone would choose wrongly here. In the first case each dated line has two
  // semicolons and two commas, so both give three fields, but only the semicolon also gives the
  // header three. In the case with account lines on top, the file has nine semicolons and six
  // commas, yet the comma wins because the dated lines and their header have three fields under
  // it. In the one whose amounts hold commas, a dated line has five fields by semicolons, like its
  // header, and three by commas. Without a dated line the count decides, five semicolons against
  // three commas.
  const std::vector<Case> cases = {
      {"semicolons, as many commas in the descriptions",
       "Tanggal;Keterangan;Jumlah\n02/01/2024;Bayar toko A, B, C;-15.000\n03/01/2024;Gaji, bonus, THR;2.000\n", ';'},
      {"pipes", "Tanggal|Keterangan|Debet|Kredit\n02/01/2024|SETORAN TUNAI|0|1.500.000\n", '|'},
      {"tabs, English amounts", "02/01/2024\tSetoran\t1,500.00\n03/01/2024\tBiaya\t-15.00\n", '\t'},
      {"commas, a semicolon in a description",
       "Tanggal,Keterangan,Jumlah\n02/01/2024,Bayar A; B; C; D,1.500\n03/01/2024,Setoran,2.000\n", ','},
      {"account lines of semicolons above a table of commas",
       "Rekening;0123456789;IDR;;;\nNama;TOKO UJI;;;\nTanggal,Keterangan,Jumlah\n02/01/2024,Setoran,1.500\n"
       "03/01/2024,Biaya,-500\n",
       ','},
      {"a table of semicolons whose amounts all hold commas",
       "Tanggal;Keterangan;Debit;Kredit;Saldo\n02/01/2024;Biaya;15.000,00;;985.000,00\n"
       "03/01/2024;Setoran;;500.000,00;1.485.000,00\n",
       ';'},
      {"no dated line: the one the lines hold most of", "a;b;c;d;e;f,g,h,i\n", ';'},
      {"no dated line, a tie: the comma", "a;b;c;d,e,f,g\n", ','},
  };
  for (const auto& c : cases) {
    // The vector holds views, which own no characters, so the text they point into must outlive
    // the call to choose_delimiter. It does, since it belongs to the case in the table.
    std::vector<std::string_view> lines;
    for (const auto line : split_lines(c.text)) lines.push_back(line);
    // The function takes both the whole text and its lines; they must come from the same file,
    // since the lines decide the fit and errors are reported by line number.
    const auto chosen = choose_delimiter(c.text, lines);
    // The result is either a character or an error, so it is checked before it is read below, and
    // the error's own message is printed with the case's name to show why no delimiter was found.
    ASSERT_TRUE(chosen.ok()) << c.name << ": " << chosen.error().message;
    EXPECT_EQ(*chosen, c.delimiter) << c.name;
  }
  // A line that starts with a readable date shows where its first field ends, so the character
  // after it must be the separator. Here that is "#", which is none of the four the reader
  // accepts. The answer is an error that quotes the line, the date and the character, not a fall
  // back to the comma as in the tie above, where no date gave any evidence.
  const std::string hashes = "02/01/2024#SETORAN#1.500.000\n";
  EXPECT_EQ(choose_delimiter(hashes, split_lines(hashes)).error().message,
            "Pemisah kolom tidak dapat dipastikan: Baris 1 dimulai dengan tanggal 02/01/2024 diikuti \"#\", bukan "
            "koma, titik koma, tab atau garis tegak (|)");
}

// Looks only at how many lines were stored and how many skipped, for files where the question is
// what counts as a line, a header or data. The contents of such rows are compared in the tables of
// the other tests.
TEST(ReadStatement, ReadsWholeFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t rows;
    // Counts lines that hold something but gave no row. A header that was used and blank lines are
    // not among them: the semicolon file with its header expects 0, and the file that starts with
    // two blank lines expects 1, for the column names that come after its first movement.
    size_t skipped;
  };
  // A header is only looked for above the first movement. Column names further down are an
  // ordinary line without a readable date, and the movement above them is read by its number of
  // fields. In the case of bytes that are not UTF-8, the second line is read as Windows-1252 and
  // stored, while the lone byte on the third makes a line of one field, so two rows and one
  // skipped line account for the whole file.
  const std::vector<Case> cases = {
      {"one line", "15/01/2024,Setoran tunai,1.500.000", 1, 0},
      {"semicolon file with header",
       "Tanggal;Keterangan;Debit;Kredit;Saldo\r\n02/01/2024;Biaya admin;15.000;;985.000\r\n"
       "03/01/2024;Transfer masuk;;500.000;1.485.000\r\n",
       2, 0},
      {"a data line holding \"no.\" first is data", "15/01/2024,Transfer no. 55,-1.500\n16/01/2024,Setoran,2.000\n", 2,
       0},
      {"a title without keywords is data, skipped", "1234567890\n15/01/2024,Setoran,2.000\n", 1, 1},
      {"a header below the first data line is data", "\n\n15/01/2024,Setoran,2.000\nTanggal,Keterangan,Jumlah\n", 1,
       1},
      {"byte-order mark before a header", "\xEF\xBB\xBFTanggal,Keterangan,Jumlah\n15/01/2024,Setoran,2.000\n", 1, 0},
      // A line that was dropped unseen: "Berhasil impor 1 transaksi" for two lines.
      {"a line that is not UTF-8 is read, or counted", "15/01/2024,Setoran,2.000\n15/01/2024,Caf\xE9,-1\n\xC3\n", 2,
       1},
      {"last line without a line feed, CR kept only before LF", "15/01/2024,A,1\r\n15/01/2024,B,-2", 2, 0},
  };
  for (const auto& c : cases) {
    const auto reading = read_statement(c.bytes);
    // Stops the test at a refused file, because the two lines below read the rows and the count
    // through the result.
    ASSERT_TRUE(reading.ok()) << c.name;
    EXPECT_EQ(reading->rows.size(), c.rows) << c.name;
    EXPECT_EQ(reading->skipped, c.skipped) << c.name;
  }
}

// Exports of banks, digital banks, e-wallets and payment gateways (invented
// names and figures) that were stored wrong without a word or refused though
// readable: each stores what the bookkeeper would.
TEST(ReadStatement, StoresWhatTheFilesOwnWordsAndFiguresSay) {
  // Direction words are matched without regard to case, as "UANG KELUAR" and "dana keluar" show,
  // and a column's content can outweigh its name: "Mutasi" holds amounts in an earlier table but
  // directions here, beside a "Nominal". Where nothing names the direction, the running balance
  // gives it: from an opening 5.000.000 to 6.500.000 the 1.500.000 came in, then down to 6.000.000
  // the 500.000 went out. A line with a failed status is skipped and must leave the balance alone,
  // as 95.000 stays through "Gagal" and "Dibatalkan".
  const std::vector<FileCase> cases = {
      // Directions in words beside unsigned amounts were all read as money in.
      {"Arus Kas holding Pemasukan and Pengeluaran",
       "Tanggal,Keterangan,Arus Kas,Jumlah\n02/01/2024,Penjualan tunai,Pemasukan,350.000\n"
       "03/01/2024,Beli stok gula,Pengeluaran,120.000\n",
       {{"2024-01-02", "Penjualan tunai", 350000}, {"2024-01-03", "Beli stok gula", -120000}},
       {}},
      {"Uang Masuk and Uang Keluar", "Tanggal;Keterangan;Jenis;Nominal\n02/01/2024;Top up;Uang Masuk;200.000\n"
       "03/01/2024;Bayar listrik;UANG KELUAR;75.000\n",
       {{"2024-01-02", "Top up", 200000}, {"2024-01-03", "Bayar listrik", -75000}}, {}},
      {"Dana Masuk and Dana Keluar", "Tanggal;Keterangan;Tipe;Nominal\n02/01/2024;Dari Bu Rina;Dana Masuk;90.000\n"
       "03/01/2024;Ke Pak Dodi;dana keluar;40.000\n",
       {{"2024-01-02", "Dari Bu Rina", 90000}, {"2024-01-03", "Ke Pak Dodi", -40000}}, {}},
      {"Transfer Masuk and Transfer Keluar in a Mutasi beside the Nominal",
       "Tanggal;Keterangan;Mutasi;Nominal\n02/01/2024;Dari CV Maju;Transfer Masuk;1.000.000\n"
       "03/01/2024;Ke UD Sejahtera;Transfer Keluar;600.000\n",
       {{"2024-01-02", "Dari CV Maju", 1000000}, {"2024-01-03", "Ke UD Sejahtera", -600000}}, {}},
      {"Penerimaan and Pembayaran", "Tanggal,Uraian,Kategori,Nilai\n02/01/2024,Pelunasan faktur,Penerimaan,500.000\n"
       "03/01/2024,Sewa kios,Pembayaran,300.000\n",
       {{"2024-01-02", "Pelunasan faktur", 500000}, {"2024-01-03", "Sewa kios", -300000}}, {}},
      {"+ and \xE2\x88\x92 in an unnamed column", "Tanggal,Keterangan,,Nominal\n02/01/2024,Setoran,+,500.000\n"
       "03/01/2024,Biaya,\xE2\x88\x92,15.000\n",
       {{"2024-01-02", "Setoran", 500000}, {"2024-01-03", "Biaya", -15000}}, {}},
      {"Income and Expense", "Date,Description,Type,Amount\n2024-01-02,Sales,Income,\"1,250.00\"\n"
       "2024-01-03,Rent,Expense,\"800.00\"\n",
       {{"2024-01-02", "Sales", 1250}, {"2024-01-03", "Rent", -800}}, {}},
      // An e-wallet's movements whose descriptions begin as balances do.
      {"e-wallet movements named after the balance",
       "Tanggal,Keterangan,Nominal,Saldo\n15/01/2024,Saldo Penjual dari pesanan 2401150001,150.000,650.000\n"
       "16/01/2024,Saldo ditarik ke rekening,-500.000,150.000\n17/01/2024,Balance Top Up,100.000,250.000\n",
       {{"2024-01-15", "Saldo Penjual dari pesanan 2401150001", 150000},
        {"2024-01-16", "Saldo ditarik ke rekening", -500000},
        {"2024-01-17", "Balance Top Up", 100000}},
       {}},
      // Summary lines, dated or not, skipped without an alarm.
      {"summary lines dated and undated",
       "Tanggal;Keterangan;Debet;Kredit\n02/01/2024;Biaya admin;15.000;\n03/01/2024;Setoran;;500.000\n"
       "31/01/2024;Jumlah Mutasi Debet;15.000;\n31/01/2024;Total Penarikan;15.000;\n;Grand Total;15.000;500.000\n"
       ";Subtotal;15.000;500.000\nTotal Withdrawals;;15.000;\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Setoran", 500000}},
       {"4: jumlah total, bukan mutasi", "5: jumlah total, bukan mutasi", "6: jumlah total, bukan mutasi",
        "7: jumlah total, bukan mutasi", "8: jumlah total, bukan mutasi"}},
      {"a spreadsheet's own header above lines without one",
       "Column1,Column2,Column3,Column4,Column5\n02/01/2024,Setoran,,500.000,1.500.000\n"
       "03/01/2024,Biaya,15.000,,1.485.000\n",
       {{"2024-01-02", "Setoran", 500000}, {"2024-01-03", "Biaya", -15000}},
       {"1: judul kolom, bukan mutasi"}},
      {"a Status column: failed and cancelled lines moved nothing",
       "Tanggal,Keterangan,Nominal,Status,Saldo\n15/07/2024,Bayar parkir,-5.000,Berhasil,95.000\n"
       "15/07/2024,Kirim ke Pak Budi,-50.000,Gagal,95.000\n16/07/2024,Bayar pulsa,-25.000,Dibatalkan,95.000\n"
       "16/07/2024,Top up,100.000,Sukses,195.000\n17/07/2024,Beli token,-20.000,Menunggu,195.000\n",
       {{"2024-07-15", "Bayar parkir", -5000}, {"2024-07-16", "Top up", 100000}},
       {"3: status Gagal, bukan mutasi", "4: status Dibatalkan, bukan mutasi",
        "6: tertunda, belum dibukukan bank (Menunggu)"}},
      // Without a header: the balance beside unsigned amounts gives their direction.
      {"a running balance in the fourth field, from an opening line",
       "14/01/2024,Saldo Awal,,5.000.000\n15/01/2024,Setoran tunai,1.500.000,6.500.000\n"
       "16/01/2024,Tarik tunai,500.000,6.000.000\n17/01/2024,Transfer masuk,250.000,6.250.000\n",
       {{"2024-01-15", "Setoran tunai", 1500000},
        {"2024-01-16", "Tarik tunai", -500000},
        {"2024-01-17", "Transfer masuk", 250000}},
       {"1: saldo awal, bukan mutasi"}},
      {"a field of DB and CR marks", "02/01/2024,BIAYA ADM,15.000,DB,4.985.000\n03/01/2024,SETORAN,500.000,CR,5.485.000\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN", 500000}}, {}},
      {"a branch, the amount, DB and CR, the balance",
       "02/01/2024,BIAYA ADM,0000,\"15,000.00\",DB,\"4,985,000.00\"\n13/01/2024,SETORAN,0038,\"500,000.00\",CR,"
       "\"5,485,000.00\"\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-13", "SETORAN", 500000}}, {}},
      // Dates and amounts as banks write them.
      {"month first, as the file's dates prove", "Date,Description,Amount\n01/02/2024,Salary,\"1,500.00\"\n"
       "01/15/2024,Card payment,-45.50\n",
       {{"2024-01-02", "Salary", 1500}, {"2024-01-15", "Card payment", -45.5}}, {}},
      {"dates with a time of day, compact, dotted and month first",
       "Tanggal;Keterangan;Jumlah\n15/01/2024 14:32:10;Setoran;1.000\n15 Jan 2024, 14:32;Setoran;2.000\n"
       "20240116;Setoran;3.000\n17.01.2024;Setoran;4.000\nJan 18, 2024;Setoran;5.000\n",
       {{"2024-01-15", "Setoran", 1000},
        {"2024-01-15", "Setoran", 2000},
        {"2024-01-16", "Setoran", 3000},
        {"2024-01-17", "Setoran", 4000},
        {"2024-01-18", "Setoran", 5000}},
       {}},
      {"no sen written, a minus after", "Tanggal;Keterangan;Jumlah\n02/01/2024;Setoran;Rp 1.500.000,-\n"
       "03/01/2024;Tarik;1.500.000,00-\n",
       {{"2024-01-02", "Setoran", 1500000}, {"2024-01-03", "Tarik", -1500000}}, {}},
      {"Dr and Cr after English amounts", "Date,Description,Amount\n02/01/2024,Transfer out,\"2,450,000.00 Dr\"\n"
       "13/01/2024,Transfer in,\"1,000,000.00 Cr\"\n",
       {{"2024-01-02", "Transfer out", -2450000}, {"2024-01-13", "Transfer in", 1000000}}, {}},
      // Separators.
      {"pipes", "Tanggal|Keterangan|Debet|Kredit|Saldo\n02/01/2024|SETORAN TUNAI|0|1.500.000|1.500.000\n"
       "03/01/2024|BIAYA ADM|15.000|0|1.485.000\n",
       {{"2024-01-02", "SETORAN TUNAI", 1500000}, {"2024-01-03", "BIAYA ADM", -15000}}, {}},
      {"semicolons, as many commas in the descriptions",
       "Tanggal;Keterangan;Jumlah\n02/01/2024;Bayar toko A, B, C;-15.000\n03/01/2024;Gaji, bonus, THR;2.000\n",
       {{"2024-01-02", "Bayar toko A, B, C", -15000}, {"2024-01-03", "Gaji, bonus, THR", 2000}}, {}},
      {"a comma inside a description, unquoted, beside delimiters that only pad the lines",
       "Tanggal,Keterangan,Jumlah,,\n02/01/2024,Bayar toko, pasar,15.000,,\n03/01/2024,Setoran,2.000,,,,\n",
       {{"2024-01-03", "Setoran", 2000}},
       {"2 mutasi: 4 kolom, sedangkan baris judul 3 kolom: tanda pemisah \",\" ada di dalam isi kolom tanpa tanda "
        "kutip"}},
      {"a description named Perihal", "Tanggal;Perihal;Nominal\n02/01/2024;Sewa gudang;-750.000\n",
       {{"2024-01-02", "Sewa gudang", -750000}}, {}},
      // A gateway's settlement moves the account by the net.
      {"gross, fee and net",
       "Tanggal,Order ID,Keterangan,Gross,Fee,Net,Status\n15/01/2024,ORD-1001,Pembayaran QRIS,100.000,700,99.300,"
       "Settled\n15/01/2024,ORD-1002,Pembayaran VA,250.000,-4.000,246.000,Settled\n"
       "16/01/2024,PO-77,Penarikan ke rekening,-345.300,0,-345.300,Settled\n",
       {{"2024-01-15", "Pembayaran QRIS", 99300},
        {"2024-01-15", "Pembayaran VA", 246000},
        {"2024-01-16", "Penarikan ke rekening", -345300}},
       {}},
      {"gross and fee", "Tanggal;Keterangan;Jumlah Kotor;Biaya Admin\n15/01/2024;Penjualan marketplace;200.000;5.000\n",
       {{"2024-01-15", "Penjualan marketplace", 195000}}, {}},
  };
  // Net is gross less the fee, whichever sign the fee is written with: 100.000 less 700 is 99.300,
  // and 250.000 with -4.000 is 246.000. Without a net column it is worked out, 200.000 less 5.000
  // being 195000. The place of a minus matters: "1.500.000,-" only says there are no sen and is
  // positive, "1.500.000,00-" is money out. One date can settle the rest: 01/15/2024 has no
  // fifteenth month, so 01/02/2024 above it is 2 January. In the padded file, empty fields at the
  // end are left out before four fields are held against three names.
  for (const auto& c : cases) expect_reading(c);
}

// Identity: the time and reference a file gives are kept with the row.
TEST(ReadStatement, KeepsEachMovementsTimeAndReference) {
  // Both movements have the same day, description and amount, so the time and the reference are
  // what tells them apart. The first has its time in the column for it; the second leaves that
  // column empty and writes the time after the date, from where it must be taken, while the date
  // itself still reads as 15/01/2024.
  const auto reading = read_statement(
      "Tanggal,Waktu,Keterangan,No. Referensi,Nominal\n15/01/2024,10:01,Bayar Toko Maju,TRX-7001,-50.000\n"
      "15/01/2024 14:00:05,,Bayar Toko Maju,TRX-7002,-50.000\n");
  ASSERT_TRUE(reading.ok()) << reading.error().message;
  // The checks below index rows 0 and 1, so a wrong count has to end the test here before they
  // read past the end.
  ASSERT_EQ(reading->rows.size(), 2u);
  // The time is kept as precisely as the file gives it: no seconds are added to 10:01, and those
  // of 14:00:05 below are not cut off.
  EXPECT_EQ(std::pair(reading->rows[0].time, reading->rows[0].reference), std::pair(std::string("10:01"), std::string("TRX-7001")));
  EXPECT_EQ(std::pair(reading->rows[1].time, reading->rows[1].reference),
            std::pair(std::string("14:00:05"), std::string("TRX-7002")));
  // Without a header: a field of codes is the reference, a clock's four digits beside the date the time.
  const auto placed = read_statement("TRX-8101;20/01/2024;0915;Setoran;500.000\nTRX-8102;21/01/2024;1402;Biaya;-2.500\n");
  // The reference stands before the date in these lines, so the fields are known by what they look
  // like and not by a fixed place. Four digits such as 0915 could also be a branch code, as 0038
  // is in other cases; here they stand next to the date and make a valid clock time, and come back
  // with a colon as 09:15.
  ASSERT_TRUE(placed.ok()) << placed.error().message;
  ASSERT_EQ(placed->rows.size(), 2u);
  EXPECT_EQ(std::pair(placed->rows[0].time, placed->rows[0].reference), std::pair(std::string("09:15"), std::string("TRX-8101")));
  EXPECT_EQ(std::pair(placed->rows[1].time, placed->rows[1].reference), std::pair(std::string("14:02"), std::string("TRX-8102")));
}

// What the file's own figures do not confirm is refused whole: stored, it
// would stay wrong for good.
TEST(ReadStatement, RefusesWhatTheFilesOwnFiguresDoNotConfirm) {
  // Named as a std::string so that a literal can be joined to it with +, which two literals do not
  // allow. It closes the messages that share the same ending.
  const std::string& retry = kRetry;
  // The common ending of the refusals for an unknown direction. It gives the reason for refusing
  // the whole file: the amounts are unsigned, so a word or mark that is not understood leaves no
  // way to tell money in from money out, and one such line is enough even if the others read well.
  const std::string unknown_words =
      "; jumlah di file ini ditulis tanpa tanda + atau -, jadi arah mutasinya tidak dapat dipastikan";
  // The messages show the sum that failed, and the figures must be changed together. For the
  // missing line, the balance falls from 1.000.000 to 990.000, which is 10.000, the line says
  // 15.000 went out, and 5.000 is left over. Between two balances several lines can lie, hence
  // "Baris 2–3" with an en dash, where the rise of 1.100.000 is held against 1.000.000 of
  // movements. There is no tolerance: one sen is enough to refuse, for a balance and for a stated
  // total alike.
  const std::vector<RefusedCase> cases = {
      {"a D/K column with one odd value",
       "Tanggal,Uraian,Nominal,D/K\n02/01/2024,BIAYA ADM,15000.00,D\n03/01/2024,SETORAN,1500000.00,K\n"
       "04/01/2024,KOREKSI,1000.00,X\n",
       "Kolom D/K berisi arah mutasi yang tidak dikenal: X" + unknown_words},
      {"marks in a column of no name, one of them odd",
       "Tanggal,Keterangan,Jumlah,\n02/01/2024,Biaya,15.000,D\n03/01/2024,Setor,20.000,K\n04/01/2024,Koreksi,1.000,?\n",
       "Kolom ke-4 berisi arah mutasi yang tidak dikenal: ?" + unknown_words},
      {"Arus Kas holding a word it does not know",
       "Tanggal,Keterangan,Arus Kas,Jumlah\n02/01/2024,Penjualan,Pemasukan,350.000\n03/01/2024,Koreksi stok,Lainnya,"
       "20.000\n04/01/2024,Beli gula,Pengeluaran,120.000\n",
       "Kolom Arus Kas berisi arah mutasi yang tidak dikenal: Lainnya" + unknown_words},
      {"a field of marks without a header, one odd",
       "02/01/2024,BIAYA ADM,15.000,DB,4.985.000\n03/01/2024,SETORAN,500.000,CR,5.485.000\n"
       "04/01/2024,KOREKSI,1.000,XX,5.486.000\n",
       "Kolom ke-4 berisi arah mutasi yang tidak dikenal: XX" + unknown_words},
      // A figure in the other notation is no other amount: it refuses the file at its line.
      {"a movement in the other notation, beside a balance",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n01/01/2024;Saldo Awal;;;1.000.000\n"
       "02/01/2024;Biaya admin;1500.50;;985.000\n03/01/2024;Transfer masuk;;250.000;1.235.000\n",
       "Jumlah di Baris 3 tidak dapat diimpor sebagai rupiah: angka 1500.50 tidak sesuai format angka file ini "
       "(1.500.000,00)." + retry},
      {"English numbers in a file of Indonesian ones",
       "15/01/2024,Setoran,1.500\n16/01/2024,Setoran,\"1,250,000.00\"\n17/01/2024,Setoran,1.000.000\n",
       "Jumlah di Baris 2 tidak dapat diimpor sebagai rupiah: angka 1,250,000.00 tidak sesuai format angka file ini "
       "(1.500.000,00)." + retry},
      {"dates that read both ways in a file in English",
       "Date,Description,Amount\n03/04/2024,Deposit,\"1,500.00\"\n05/06/2024,Card fee,-25.00\n",
       "Urutan hari dan bulan pada tanggal di file ini tidak dapat dipastikan: Baris 2 (03/04/2024) dapat dibaca "
       "03/04/2024 atau 04/03/2024, dan tidak ada tanggal, periode atau tanggal valuta di file yang menunjukkan "
       "urutannya. Tidak ada mutasi yang diimpor: ekspor ulang mutasi dengan nama bulan atau tahun lebih dulu "
       "(2024-03-04), lalu impor lagi."},
      {"a line missing between two balances",
       "Tanggal;Keterangan;Jumlah;Saldo\n02/01/2024;Setoran;1.000.000;1.000.000\n03/01/2024;Biaya;-15.000;990.000\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo turun Rp 10.000 (dari Rp 1.000.000 menjadi Rp "
       "990.000), sedangkan mutasi yang terbaca di baris itu keluar Rp 15.000; selisih Rp 5.000." + retry},
      {"a closing balance the movements do not make",
       "01/01/2024,Saldo Awal,5.000.000\n02/01/2024,Setoran,1.000.000\n31/01/2024,Saldo Akhir,6.100.000\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo naik Rp 1.100.000 (dari Rp 5.000.000 menjadi Rp "
       "6.100.000), sedangkan mutasi yang terbaca di Baris 2\xE2\x80\x93" "3 masuk Rp 1.000.000; selisih Rp 100.000." +
           retry},
      // A difference of sen is named in sen: "selisih Rp 0" would tell the owner nothing.
      {"a balance half a rupiah off",
       "Tanggal;Keterangan;Jumlah;Saldo\n02/01/2024;Setoran;1.000.000,00;1.000.000,00\n"
       "03/01/2024;Biaya admin;-15.000,00;984.999,50\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo turun Rp 15.000,50 (dari Rp 1.000.000 menjadi Rp "
       "984.999,50), sedangkan mutasi yang terbaca di baris itu keluar Rp 15.000; selisih Rp 0,50." + retry},
      {"a balance one sen off",
       "Tanggal;Keterangan;Jumlah;Saldo\n02/01/2024;Setoran;1.000.000,00;1.000.000,00\n"
       "03/01/2024;Biaya admin;-15.000,00;984.999,99\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo turun Rp 15.000,01 (dari Rp 1.000.000 menjadi Rp "
       "984.999,99), sedangkan mutasi yang terbaca di baris itu keluar Rp 15.000; selisih Rp 0,01." + retry},
      {"a line whose status says it failed, yet the balance moved",
       "Tanggal,Keterangan,Nominal,Status,Saldo\n15/07/2024,Top up,100.000,Sukses,100.000\n"
       "15/07/2024,Bayar parkir,-5.000,Gagal,95.000\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo turun Rp 5.000 (dari Rp 100.000 menjadi Rp "
       "95.000), sedangkan mutasi yang terbaca di baris itu tidak ada; selisih Rp 5.000." + retry},
      {"a stated total", "Tanggal;Keterangan;Debet;Kredit\n02/01/2024;Biaya admin;15.000;\n03/01/2024;Setoran;;500.000\n"
       ";TOTAL MUTASI KREDIT;;550.000\n",
       "Total di file tidak cocok dengan mutasinya di Baris 4 (TOTAL MUTASI KREDIT): file menulis Rp 550.000, mutasi "
       "masuk yang terbaca Rp 500.000; selisih Rp 50.000." + retry},
      {"a stated total one sen off",
       "Tanggal;Keterangan;Debet;Kredit\n02/01/2024;Biaya admin;15.000,00;\n03/01/2024;Setoran;;500.000,00\n"
       ";TOTAL MUTASI DEBET;15.000,01;\n",
       "Total di file tidak cocok dengan mutasinya di Baris 4 (TOTAL MUTASI DEBET): file menulis Rp 15.000,01, mutasi "
       "keluar yang terbaca Rp 15.000; selisih Rp 0,01." + retry},
      {"unsigned amounts whose first direction no balance shows",
       "15/01/2024,Transfer BI-FAST 0011,1.500.000,6.500.000\n16/01/2024,Tarik tunai,500.000,6.000.000\n",
       "Arah mutasi di Baris 1 tidak dapat dipastikan: jumlahnya (Rp 1.500.000) ditulis tanpa tanda + atau -, saldo di "
       "file menunjukkan ada jumlah tanpa tanda yang keluar, dan tidak ada saldo sebelum atau sesudahnya yang "
       "menunjukkan arah baris ini. Tidak ada mutasi yang diimpor: beri tanda - pada jumlah yang keluar, atau "
       "tambahkan baris Saldo Awal, lalu impor lagi."},
      {"dates day first and month first in one file",
       "Tanggal,Keterangan,Jumlah\n13/01/2024,Setoran,1.000\n01/15/2024,Setoran,2.000\n",
       "Urutan hari dan bulan pada tanggal di file ini tidak konsisten: Baris 2 (13/01/2024) menulis hari lebih dulu, "
       "Baris 3 (01/15/2024) bulan lebih dulu. Tidak ada mutasi yang diimpor: periksa tanggal di file, lalu impor lagi."},
      {"a net the gross and fee do not make",
       "Tanggal;Keterangan;Gross;Fee;Net\n15/01/2024;Penjualan A;100.000;700;99.000\n"
       "15/01/2024;Penjualan B;50.000;350;49.650\n",
       "Jumlah di Baris 2 tidak dapat diimpor sebagai rupiah: bersih Rp 99.000 bukan bruto Rp 100.000 dikurangi biaya "
       "Rp 700." + retry},
      {"a separator the reader does not know", "02/01/2024#SETORAN TUNAI#0#1.500.000\n",
       "Pemisah kolom tidak dapat dipastikan: Baris 1 dimulai dengan tanggal 02/01/2024 diikuti \"#\", bukan koma, "
       "titik koma, tab atau garis tegak (|)"},
  };
  for (const auto& c : cases) expect_refusal(c);
}

}  // namespace
}  // namespace bukira::bank_statement
