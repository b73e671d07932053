#include "commands/bank/bank_statement_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace bukira::bank_statement {
namespace {

TEST(ParseStatementAmount, ReadsTheAmountAsTheBankWroteIt) {
  using C = Column;
  struct Case {
    const char* text;
    Column column;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {"1.250.000", C::amount, 1250000},
      {"1.250.000,50", C::amount, 1250000.5},
      {"1 250 000", C::amount, 1250000},
      {"-75.000", C::amount, -75000},
      {"(75.000)", C::amount, -75000},
      {"", C::amount, 0},
      {"0,00", C::amount, 0},
      // A currency before the number.
      {"Rp 1.250.000", C::amount, 1250000},
      {"Rp.250.000", C::amount, 250000},
      {"IDR 1.500", C::amount, 1500},
      {"Rp\xA0" "1.500", C::amount, 1500},  // a Windows-1252 no-break space
      // The bank's mark gives the direction, before or after, in any case.
      {"75.000 DB", C::amount, -75000},
      {"15.000,00DB", C::amount, -15000},
      {"500.000,00 CR", C::amount, 500000},
      {"DB 15.000", C::amount, -15000},
      {"cr 1.500", C::amount, 1500},
      {"1.500 D", C::amount, -1500},
      {"1.500 k", C::amount, 1500},
      {"K1.500", C::amount, 1500},
      {"Rp 15.000 DB", C::amount, -15000},
      {"15.000 CR", C::money_out, 15000},  // the mark over the column
      {"500.000 DB", C::money_in, -500000},
      // The column's direction for a number with neither mark nor sign.
      {"15.000", C::money_out, -15000},
      {"-15.000", C::money_out, -15000},
      {"", C::money_out, 0},
      {"500.000", C::money_in, 500000},
      {"-500", C::money_in, -500},
      // No number as an Indonesian writes one: the line is not read.
      {"1500.50", C::amount, std::nullopt},
      {"1.5", C::money_in, std::nullopt},
      {"1,250,000.00", C::amount, std::nullopt},
      {"-15.000 DB", C::amount, std::nullopt},
      {"(15.000) CR", C::amount, std::nullopt},
      {"DB", C::amount, std::nullopt},
      {"DB 15.000 CR", C::amount, std::nullopt},
      {"1.500 KG", C::amount, std::nullopt},
      {"38A", C::amount, std::nullopt},
      {"1e3", C::amount, std::nullopt},
      {"NaN", C::amount, std::nullopt},
      {"inf", C::amount, std::nullopt},
      {"Rp\x81" "1.500", C::amount, std::nullopt},  // a byte Windows-1252 leaves undefined
      // Within the money reader's bound, either way.
      {"9.999.999.999.999,99", C::amount, 9999999999999.99},
      {"(9.999.999.999.999,99)", C::amount, -9999999999999.99},
      {"10.000.000.000.000", C::amount, std::nullopt},
      {"10.000.000.000.000", C::money_out, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto amount = parse_statement_amount(c.text, c.column);
    EXPECT_EQ(amount ? std::optional(*amount) : std::nullopt, c.value) << '"' << c.text << '"';
  }
}

// In a file written in English notation the same reader reads its numbers,
// marks and columns alike; a number in the other notation, or none, is named.
TEST(ParseStatementAmount, ReadsTheFilesNotationAndNamesWhatDoesNotFitIt) {
  using C = Column;
  constexpr auto id = NumberNotation::indonesian, en = NumberNotation::english;
  struct Case {
    const char* text;
    Column column;
    NumberNotation notation;
    double value;
    const char* reason;  // nullptr: read
  };
  const std::vector<Case> cases = {
      {"1,500,000.00", C::amount, en, 1500000, nullptr},
      {"15000.00", C::money_out, en, -15000, nullptr},
      {"1,500.00 CR", C::amount, en, 1500, nullptr},
      {"(2,500.50)", C::amount, en, -2500.5, nullptr},
      {"1.500", C::amount, en, 1.5, nullptr},
      {"1.500.000,00", C::amount, en, 0, "angka 1.500.000,00 tidak sesuai format angka file ini (1,500,000.00)"},
      {"1,500,000.00", C::amount, id, 0, "angka 1,500,000.00 tidak sesuai format angka file ini (1.500.000,00)"},
      {"1500.50 DB", C::amount, id, 0, "angka 1500.50 DB tidak sesuai format angka file ini (1.500.000,00)"},
      {"38A", C::amount, id, 0, "jumlah tidak terbaca: 38A"},
      {"-15.000 DB", C::amount, id, 0, "jumlah tidak terbaca: -15.000 DB"},
      {"Rp\x81" "1.500", C::amount, id, 0, "jumlah tidak terbaca"},
      {"10.000.000.000.000", C::money_in, id, 0, "jumlah melebihi batas: 10.000.000.000.000"},
      {"9.999.999.999.999,99", C::money_out, id, -9999999999999.99, nullptr},
      {"0,004", C::amount, id, 0, "jumlah lebih dari dua angka di belakang koma: 0,004"},
      {"15000.125 CR", C::amount, en, 0, "jumlah lebih dari dua angka di belakang koma: 15000.125 CR"},
      {"12345678901234567890123456789012345678901234567890", C::amount, id, 0,
       "jumlah melebihi batas: 1234567890123456789012345678901234567890\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto amount = parse_statement_amount(c.text, c.column, c.notation);
    if (c.reason) {
      ASSERT_FALSE(amount.ok()) << *amount;
      EXPECT_EQ(amount.error().message, c.reason);
    } else {
      ASSERT_TRUE(amount.ok()) << amount.error().message;
      EXPECT_EQ(*amount, c.value);
    }
  }
}

TEST(ParseMark, ReadsTheBanksDebitAndCreditMarks) {
  for (const char* out : {"DB", "D", "dr", "Debet", "DEBIT"}) EXPECT_EQ(*parse_mark(out), Column::money_out) << out;
  for (const char* in : {"CR", "K", "c", "Kr", "KREDIT", "Credit"}) EXPECT_EQ(*parse_mark(in), Column::money_in) << in;
  EXPECT_EQ(*parse_mark(" "), Column::amount);
  EXPECT_EQ(parse_mark("X").error().message, "tanda debet/kredit tidak dikenal: X");
  EXPECT_EQ(parse_mark("15.000").error().message, "tanda debet/kredit tidak dikenal: 15.000");
}

TEST(NotationTally, TheNumbersThatTellDecide) {
  struct Case {
    const char* name;
    std::vector<std::string_view> fields;
    NumberNotation notation;
  };
  const std::vector<Case> cases = {
      {"Indonesian", {"1.500.000,00", "15.000", "4.985.000,00"}, NumberNotation::indonesian},
      {"English", {"1,500,000.00", "15,000", "4,985,000.00"}, NumberNotation::english},
      {"points before decimals", {"15000.00", "0.00", "4985000.00"}, NumberNotation::english},
      {"marks and currencies read past", {"15.000 DB", "Rp 1.500", "1,500.00 CR"}, NumberNotation::indonesian},
      {"the most win", {"1500.50", "1.500.000", "2.500,50", "1,250,000.00", "1.000"}, NumberNotation::indonesian},
      {"plain digits tell nothing", {"1500000", "15000", "", "x"}, NumberNotation::indonesian},
      {"a tie is Indonesian", {"1.500.000", "1,500,000"}, NumberNotation::indonesian},
  };
  for (const auto& c : cases) {
    NotationTally tally;
    for (const auto field : c.fields) tally.add(field);
    EXPECT_EQ(tally.notation(), c.notation) << c.name;
  }
}

TEST(ParseStatementDate, ReadsDayFirstAndYearFirstDates) {
  struct Case {
    const char* text;
    std::optional<std::string> date;
  };
  const std::vector<Case> cases = {
      {"15/01/2024", "2024-01-15"},
      {"15-01-2024", "2024-01-15"},
      {"15/1/24", "2024-01-15"},
      {"2024-01-15", "2024-01-15"},
      {"2024/1/15", "2024-01-15"},
      {"24-01-15", "2015-01-24"},  // day first: the first part is not four characters
      {"29/02/2024", "2024-02-29"},
      {"31/02/2024", std::nullopt},  // no such day: read like any date that does not read
      {"29/02/2023", std::nullopt},
      {"2024-04-31", std::nullopt},
      {"+1/+2/+3", "2003-02-01"},
      {"01/01/99999", std::nullopt},  // beyond the year 9999 of every business date
      {"0024-01-05", "2024-01-05"},
      {"01/15/2024", std::nullopt},
      {"15.01.2024", std::nullopt},
      {"2024-01-15 08:30", std::nullopt},
      {"15 / 01 / 2024", std::nullopt},
      {"00/01/2024", std::nullopt},
      {"32/01/2024", std::nullopt},
      {"15/00/2024", std::nullopt},
      {"15/01", std::nullopt},
      {"15/01/2024/1", std::nullopt},
      {"15//2024", std::nullopt},
      {"", std::nullopt},
      {"a/b/c", std::nullopt},
      {"15/01/2147483648", std::nullopt},  // beyond 32 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_statement_date(c.text), c.date) << '"' << c.text << '"';
  }
}

// A statement file, the rows it stores and the lines it skips, each named
// "{line}: {reason}".
struct FileCase {
  const char* name;
  std::string file;
  std::vector<StatementRow> rows;
  std::vector<std::string> skipped;
};

void expect_reading(const FileCase& c) {
  SCOPED_TRACE(c.name);
  const auto reading = read_statement(c.file);
  ASSERT_TRUE(reading.ok()) << reading.error().message;
  std::vector<std::string> skipped;
  for (const auto& line : reading->skipped_lines) skipped.push_back(std::to_string(line.line) + ": " + line.reason);
  EXPECT_EQ(skipped, c.skipped);
  EXPECT_EQ(reading->skipped, c.skipped.size());
  ASSERT_EQ(reading->rows.size(), c.rows.size());
  for (size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(reading->rows[i].date, c.rows[i].date) << i;
    EXPECT_EQ(reading->rows[i].description, c.rows[i].description) << i;
    EXPECT_DOUBLE_EQ(reading->rows[i].amount, c.rows[i].amount) << i;
  }
}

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
       "15/12/2026,\"Gaji, Desember\",7.500.000\n15/12/2026,\"TRSF \"\"MAJU\"\"\",1.500\n",
       {{"2026-12-15", "Gaji, Desember", 7500000}, {"2026-12-15", "TRSF \"MAJU\"", 1500}},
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
      // A file's numbers in one notation: no figure is guessed from another.
      {"in a file of Indonesian numbers, English ones are named",
       "15/01/2024,Setoran,1500.50\n15/01/2024,Setoran,1.5\n15/01/2024,Setoran,\"1,250,000.00\"\n"
       "16/01/2024,Setoran,1.500\n17/01/2024,Setoran,\"2.500,50\"\n18/01/2024,Setoran,1.000.000\n"
       "19/01/2024,Setoran,\"12.345,6\"\n",
       {{"2024-01-16", "Setoran", 1500},
        {"2024-01-17", "Setoran", 2500.5},
        {"2024-01-18", "Setoran", 1000000},
        {"2024-01-19", "Setoran", 12345.6}},
       {"1: angka 1500.50 tidak sesuai format angka file ini (1.500.000,00)",
        "2: angka 1.5 tidak sesuai format angka file ini (1.500.000,00)",
        "3: angka 1,250,000.00 tidak sesuai format angka file ini (1.500.000,00)"}},
      {"a pair with a decimal point is not read from another column",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n02/01/2024;Biaya admin;1500.50;;985.000\n"
       "03/01/2024;Transfer masuk;;250.5;1.235.000\n",
       {},
       {"2: angka 1500.50 tidak sesuai format angka file ini (1.500.000,00)",
        "3: angka 250.5 tidak sesuai format angka file ini (1.500.000,00)"}},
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
       {"6: tidak ada jumlah", "7: debet dan kredit sama-sama terisi"}},
      // Without a header: the columns by the number of fields.
      {"seven columns: the pair in five and six", "15/01/2024,Gaji,38,REF1,0,7.500.000,9\n",
       {{"2024-01-15", "Gaji", 7500000}}, {}},
      {"three columns", "15/01/2024,Setoran tunai,1.500.000\n16/01/2024,Biaya,0\n",
       {{"2024-01-15", "Setoran tunai", 1500000}}, {"2: tidak ada jumlah"}},
      {"five columns: debit, credit, balance",
       "Tanggal;Keterangan;Debit;Kredit;Saldo\n02/01/2024;Biaya admin;15.000;;985.000\n"
       "03/01/2024;Transfer masuk;;500.000;1.485.000\n04/01/2024;Tak jelas;15.000;500.000;1.970.000\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Transfer masuk", 500000}},
       {"4: debet dan kredit sama-sama terisi"}},
      {"a delimiter at the line's end opens no column", "15/01/2024,Setoran,500000,\n",
       {{"2024-01-15", "Setoran", 500000}}, {}},
      {"four columns holding two amounts: the amount and the balance",
       "15/01/2024,Koreksi,125.000,125.000\n16/01/2024,Tarik,50.000 DB,75.000 CR\n",
       {{"2024-01-15", "Koreksi", 125000}, {"2024-01-16", "Tarik", -50000}},
       {}},
      {"four columns of zeros", "15/01/2024,Setoran,0,0\n", {}, {"1: tidak ada jumlah"}},
      {"tabs, a trailing one trimmed away", "15/01/2024\tSetoran\t1.500\t\n16/01/2024\tBiaya\t\"2.500,00 DB\"\n",
       {{"2024-01-15", "Setoran", 1500}, {"2024-01-16", "Biaya", -2500}}, {}},
      // Windows-1252, as Windows programs export.
      {"a line in Windows-1252 is read as such, beside a line in UTF-8",
       "15/01/2024,Caf\xE9 Kenanga,1.500\n16/01/2024,Caf\xC3\xA9 Melati,2.000\n"
       "17/01/2024,Setoran\xA0tunai,Rp\xA0" "3.000\n",
       {{"2024-01-15", "Caf\xC3\xA9 Kenanga", 1500},
        {"2024-01-16", "Caf\xC3\xA9 Melati", 2000},
        {"2024-01-17", "Setoran\xC2\xA0tunai", 3000}},
       {}},
      {"a byte Windows-1252 leaves undefined skips its line", "15/01/2024,Bad \x81,1\n16/01/2024,Setoran,2.000\n",
       {{"2024-01-16", "Setoran", 2000}}, {"1: keterangan tidak terbaca"}},
      // What else gives no row.
      {"no date, no description, a bad date",
       ",Setoran,1.500\n15/01/2024, \"\" ,1.500\n15/13/2024,Setoran,1.500\n15.01.2024,Setoran,1.500\n"
       "31/02/2024,Setoran,1.500\n2024-01-15 08:30,Setoran,1.500\n15/01/2024,Setoran\n",
       {},
       {"1: tanggal kosong", "2: keterangan kosong", "3: tanggal tidak terbaca: 15/13/2024",
        "4: tanggal tidak terbaca: 15.01.2024", "5: tanggal tidak terbaca: 31/02/2024",
        "6: tanggal tidak terbaca: 2024-01-15 08:30", "7: kurang dari tiga kolom"}},
  };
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
       "06/01/2024,TRSF MASUK,0000,\"1.500.000,00\",CR,\"7,485,000.00\"\n\n"
       "Saldo Awal,:,\"5,000,000.00\"\nMutasi Kredit,:,\"1,500,000.00\"\nMutasi Debet,:,\"515,000.00\"\n"
       "Saldo Akhir,:,\"5,985,000.00\"\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN TUNAI", 1500000},
        {"2024-01-05", "TARIKAN ATM", -500000}},
       {"1: keterangan di atas tabel, bukan mutasi", "2: keterangan di atas tabel, bukan mutasi",
        "3: keterangan di atas tabel, bukan mutasi", "4: keterangan di atas tabel, bukan mutasi",
        "10: angka 1.500.000,00 tidak sesuai format angka file ini (1,500,000.00)",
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
       {"4: tidak ada jumlah"}},
      {"a D/K column",
       "Tanggal,Uraian,Nominal,D/K,Saldo\n02/01/2024,BIAYA ADM,15000.00,D,4985000.00\n"
       "03/01/2024,SETORAN TUNAI,1500000.00,K,6485000.00\n04/01/2024,KOREKSI,1000.00,X,6486000.00\n"
       "05/01/2024,TRANSFER,\"1.500.000,00\",K,7985000.00\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN TUNAI", 1500000}},
       {"4: tanda debet/kredit tidak dikenal: X",
        "5: angka 1.500.000,00 tidak sesuai format angka file ini (1,500,000.00)"}},
      {"a delimiter at every line's end",
       "Tanggal;Uraian;Debet;Kredit;Saldo;\n01/01/2024;SETORAN;;500.000,00;6.500.000,00;\n"
       "02/01/2024;BIAYA ADM;15.000,00;;6.485.000,00;\n03/01/2024;TARIK TUNAI;500.000,00;;5.985.000,00;\n",
       {{"2024-01-01", "SETORAN", 500000}, {"2024-01-02", "BIAYA ADM", -15000},
        {"2024-01-03", "TARIK TUNAI", -500000}},
       {}},
      {"the same lines without a header",
       "01/01/2024;SETORAN;;500.000,00;6.500.000,00;\n02/01/2024;BIAYA ADM;15.000,00;;6.485.000,00;\n",
       {{"2024-01-01", "SETORAN", 500000}, {"2024-01-02", "BIAYA ADM", -15000}},
       {}},
      {"opening and closing balances between the movements",
       "Tanggal;Keterangan;Mutasi;Saldo\n01/01/2024;SALDO AWAL;;5.000.000\n02/01/2024;BIAYA ADM;-15.000;4.985.000\n"
       "03/01/2024;SETORAN;1.000.000;5.985.000\n31/01/2024;SALDO AKHIR;;5.985.000\n",
       {{"2024-01-02", "BIAYA ADM", -15000}, {"2024-01-03", "SETORAN", 1000000}},
       {"2: saldo awal, bukan mutasi", "5: saldo akhir, bukan mutasi"}},
      {"three columns with a closing balance and a total",
       "15/01/2024,Setoran tunai,1.500.000\n16/01/2024,Biaya admin,-15.000\n31/01/2024,Total Kredit,1.500.000\n"
       "31/01/2024,Saldo Akhir,6.485.000\n",
       {{"2024-01-15", "Setoran tunai", 1500000}, {"2024-01-16", "Biaya admin", -15000}},
       {"3: jumlah total, bukan mutasi", "4: saldo akhir, bukan mutasi"}},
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
      {"a first line holding NO. is data", "15/01/2024,PEMBAYARAN INV NO. 123,1.500.000\n16/01/2024,Biaya,-15.000\n",
       {{"2024-01-15", "PEMBAYARAN INV NO. 123", 1500000}, {"2024-01-16", "Biaya", -15000}},
       {}},
      {"a first line holding UPDATE is data", "16/01/2024,BIAYA UPDATE KARTU,-15.000\n17/01/2024,Setoran,2.000\n",
       {{"2024-01-16", "BIAYA UPDATE KARTU", -15000}, {"2024-01-17", "Setoran", 2000}},
       {}},
  };
  for (const auto& c : cases) expect_reading(c);
}

TEST(ReadStatement, KeepsADescriptionToTheLimitOfItsKey) {
  const std::string at_limit(1000, 'x'), over = at_limit + "\xC3\xA9";
  const std::string two_bytes = std::string(999, 'x') + "\xC3\xA9";
  for (const auto& [description, rows] : {std::pair{at_limit, 1u}, std::pair{two_bytes, 1u}, std::pair{over, 0u}}) {
    const auto reading = read_statement("15/01/2024," + description + ",1.500");
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading->rows.size(), rows);
  }
}

TEST(ReadStatement, RefusesAQuoteThatNeverCloses) {
  const auto reading = read_statement("Tanggal,Keterangan,Jumlah\n15/01/2024,Setoran,1.500\n\n16/01/2024,\"Gaji,2.000\n");
  ASSERT_FALSE(reading.ok());
  EXPECT_EQ(reading.error().message, "File CSV tidak valid: tanda kutip di baris 4 tidak ditutup");
}

TEST(ChooseDelimiter, TheSemicolonOrTabMustOutnumberBothOthers) {
  struct Case {
    const char* name;
    std::vector<std::string_view> lines;
    char delimiter;
  };
  const std::vector<Case> cases = {
      {"s = 4, c = 4 gives the comma", {"a;b;c;d;e,f,g,h,i"}, ','},
      {"s = 5, c = 4 gives the semicolon", {"a;b;c;d;e;f,g,h,i,j"}, ';'},
      {"s = t = 3 gives the comma", {"a;b;c;d", "a\tb\tc\td"}, ','},
      {"tabs", {"a\tb\tc", "d\te,f"}, '\t'},
      {"lines of account information without any are not counted",
       {"No. rekening : 0123456789", "Nama : TOKO UJI", "Tanggal;Uraian;Debet;Kredit;Saldo", "a,b"},
       ';'},
      {"only the first five non-blank lines count",
       {"", "a,b", "a,b", "   ", "a,b", "a,b", "a,b", "a;b;c;d;e;f;g;h;i;j;k;l"},
       ','},
      {"nothing at all", {}, ','},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_delimiter(c.lines), c.delimiter) << c.name;
}

TEST(ColumnKind, NamesColumnsByTheirWords) {
  using K = ColumnKind;
  struct Case {
    const char* name;
    ColumnKind kind;
  };
  const std::vector<Case> cases = {
      {"Tanggal Transaksi", K::date},   {"TGL_TRAN", K::date},           {"Tgl.", K::date},
      {"Posting Date", K::date},        {"Keterangan", K::description},  {"Ket.", K::description},
      {"Uraian", K::description},       {"DESK_TRAN", K::description},   {"Description", K::description},
      {"Jumlah", K::amount},            {"Mutasi", K::amount},           {"Nominal (Rp)", K::amount},
      {"Mutasi Debet/Kredit", K::amount}, {"Debet", K::money_out},      {"MUTASI_DEBET", K::money_out},
      {"Penarikan", K::money_out},      {"Mutasi DB", K::money_out},     {"Mutasi CR", K::money_in},      {"Kredit", K::money_in},         {"MUTASI_KREDIT", K::money_in},
      {"Uang Masuk", K::money_in},      {"D/K", K::mark},                {"DB/CR", K::mark},
      {"Kredit / Debet", K::mark},      {"DK", K::mark},                 {"Saldo", K::balance},
      {"SALDO_AKHIR_MUTASI", K::balance}, {"Running Balance", K::balance}, {"Cabang", K::other},
      {"No.", K::other},                {"Referensi", K::other},         {"Update", K::other},
      {"", K::other},                   {"\xE2\x84\xAA" "ETERANGAN", K::description},  // the Kelvin sign lower-cases to k
  };
  for (const auto& c : cases) EXPECT_EQ(column_kind(c.name), c.kind) << '"' << c.name << '"';
}

TEST(ReadHeader, ALineNamingADateColumnAndAnotherIsAHeader) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::optional<Columns> columns;
  };
  const auto columns = [](std::optional<size_t> date, std::optional<size_t> description,
                          std::optional<size_t> amount, std::optional<size_t> out, std::optional<size_t> in,
                          std::optional<size_t> mark, std::optional<size_t> balance) {
    return std::optional(Columns{date, description, amount, out, in, mark, balance});
  };
  const std::vector<Case> cases = {
      {"debit, credit, balance", {"Tanggal", "Keterangan", "Debit", "Kredit", "Saldo"},
       columns(0, 1, {}, 2, 3, {}, 4)},
      {"an unnamed column after the amount is its mark", {"Tanggal Transaksi", "Keterangan", "Cabang", "Jumlah", "", "Saldo"},
       columns(0, 1, 3, {}, {}, 4, 5)},
      {"an unnamed column elsewhere is none", {"Tanggal", "", "Keterangan", "Jumlah"}, columns(0, 2, 3, {}, {}, {}, {})},
      {"the first of two date columns", {"Tanggal", "Tanggal Valuta", "Uraian", "Nominal", "D/K"},
       columns(0, 2, 3, {}, {}, 4, {})},
      {"a date and a description, no amount", {"Date", "Desc"}, columns(0, 1, {}, {}, {}, {}, {})},
      {"no date column", {"No.", "Keterangan", "Jumlah"}, std::nullopt},
      {"a date alone", {"Tanggal"}, std::nullopt},
      {"account information", {"No. rekening : 0123456789"}, std::nullopt},
      {"a line with a date is data", {"15/01/2024", "BIAYA UPDATE KARTU", "Tanggal", "15.000"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_header(c.fields);
    ASSERT_EQ(read.has_value(), c.columns.has_value());
    if (!read) continue;
    const auto tie = [](const Columns& k) {
      return std::tuple{k.date, k.description, k.amount, k.money_out, k.money_in, k.mark, k.balance};
    };
    EXPECT_EQ(tie(*read), tie(*c.columns));
    EXPECT_EQ(read->readable(), c.columns->amount || c.columns->money_out);
  }
}

TEST(SummaryLabel, NamesTheLinesThatAreNoMovement) {
  struct Case {
    const char* field;
    std::optional<std::string_view> reason;
  };
  const std::vector<Case> cases = {
      {"Saldo Awal", "saldo awal, bukan mutasi"},
      {"SALDO AWAL : 5.000.000", "saldo awal, bukan mutasi"},
      {"Saldo Akhir Bulan Ini", "saldo akhir, bukan mutasi"},
      {"Opening Balance", "saldo awal, bukan mutasi"},
      {"Closing Balance", "saldo akhir, bukan mutasi"},
      {"Total", "jumlah total, bukan mutasi"},
      {"Total Kredit", "jumlah total, bukan mutasi"},
      {"TOTAL MUTASI DEBET", "jumlah total, bukan mutasi"},
      {"Jumlah Debet", "jumlah total, bukan mutasi"},
      {"Mutasi Kredit", "jumlah total, bukan mutasi"},
      {"Mutasi Debet 2 transaksi", "jumlah total, bukan mutasi"},
      // Movements whose words begin alike.
      {"TOTAL BELANJA TOKO", std::nullopt},
      {"MUTASI ANTAR REKENING", std::nullopt},
      {"Jumlah", std::nullopt},
      {"SALDO", std::nullopt},
      {"SETORAN SALDO AWAL KAS", std::nullopt},
      {"15/01/2024", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(summary_label(c.field), c.reason) << '"' << c.field << '"';
}

TEST(ReadStatement, ReadsWholeFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    bool has_lines;
    size_t rows;
    size_t skipped;
  };
  const std::vector<Case> cases = {
      {"zero bytes", "", false, 0, 0},
      {"only blank lines", "\n  \r\n\t\n", true, 0, 0},
      {"one line", "15/01/2024,Setoran tunai,1.500.000", true, 1, 0},
      {"semicolon file with header",
       "Tanggal;Keterangan;Debit;Kredit;Saldo\r\n02/01/2024;Biaya admin;15.000;;985.000\r\n"
       "03/01/2024;Transfer masuk;;500.000;1.485.000\r\n",
       true, 2, 0},
      {"a data line holding \"no.\" first is data", "15/01/2024,Transfer no. 55,1.500\n16/01/2024,Setoran,2.000\n",
       true, 2, 0},
      {"a title without keywords is data, skipped", "1234567890\n15/01/2024,Setoran,2.000\n", true, 1, 1},
      {"a header below the first data line is data", "\n\n15/01/2024,Setoran,2.000\nTanggal,Keterangan,Jumlah\n", true,
       1, 1},
      {"byte-order mark before a header", "\xEF\xBB\xBFTanggal,Keterangan,Jumlah\n15/01/2024,Setoran,2.000\n", true, 1,
       0},
      {"byte-order mark before data", "\xEF\xBB\xBF" "15/01/2024,Setoran,2.000\n16/01/2024,Setoran,2.000\n", true, 1,
       1},
      // A line that was dropped unseen: "Berhasil impor 1 transaksi" for two lines.
      {"a line that is not UTF-8 is read, or counted", "15/01/2024,Setoran,2.000\n15/01/2024,Caf\xE9,1\n\xC3\n", true, 2,
       1},
      {"nothing but bytes that are not UTF-8", "\xFF\xFE\n\x80", true, 0, 2},
      {"a single line feed", "\n", true, 0, 0},
      {"tab line with a trailing tab keeps three fields", "15/01/2024\tSetoran\t1.500\t\n", true, 1, 0},
      {"unknown layout", "a|b|c\nd|e|f\n", true, 0, 2},
      {"last line without a line feed, CR kept only before LF", "15/01/2024,A,1\r\n15/01/2024,B,2", true, 2, 0},
  };
  for (const auto& c : cases) {
    const auto reading = read_statement(c.bytes);
    ASSERT_TRUE(reading.ok()) << c.name;
    EXPECT_EQ(reading->has_lines, c.has_lines) << c.name;
    EXPECT_EQ(reading->rows.size(), c.rows) << c.name;
    EXPECT_EQ(reading->skipped, c.skipped) << c.name;
  }
}

}  // namespace
}  // namespace bukira::bank_statement
