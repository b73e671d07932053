#include "commands/bank/bank_statement_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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
      {"1.000.000.000.000.000", C::amount, 1e15},
      {"(1.000.000.000.000.000)", C::amount, -1e15},
      {"1.000.000.000.000.001", C::amount, std::nullopt},
      {"1.000.000.000.000.001", C::money_out, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_statement_amount(c.text, c.column), c.value) << '"' << c.text << '"';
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

// What each line of a statement stores, or that it is skipped and counted.
TEST(ReadStatement, StoresEachLineAsTheBankWroteItOrSkipsIt) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<StatementRow> rows;
    size_t skipped;
  };
  const std::vector<Case> cases = {
      // Quoted fields, as spreadsheets export them.
      {"a quoted amount with a decimal comma, not the balance beside it",
       "\"15/12/2026\",\"TRSF KE PT SUMBER GROSIR\",\"-1.000.000,00\",\"7.000.000,00\"\n",
       {{"2026-12-15", "TRSF KE PT SUMBER GROSIR", -1000000}},
       0},
      {"amount and balance, under a quoted header",
       "\"Tanggal\",\"Keterangan\",\"Jumlah\",\"Saldo\"\r\n\"01/12/2026\",\"SETORAN\",\"2.500.000,00\",\"9.500.000,00\"\r\n"
       "\"02/12/2026\",\"BIAYA ADM\",\"-15.000,00\",\"9.485.000,00\"\r\n",
       {{"2026-12-01", "SETORAN", 2500000}, {"2026-12-02", "BIAYA ADM", -15000}},
       0},
      {"a quoted delimiter and doubled quotes stay in the description",
       "15/12/2026,\"Gaji, Desember\",7.500.000\n15/12/2026,\"TRSF \"\"MAJU\"\"\",1.500\n",
       {{"2026-12-15", "Gaji, Desember", 7500000}, {"2026-12-15", "TRSF \"MAJU\"", 1500}},
       0},
      // Marks and currencies.
      {"the bank's marks give the sign",
       "15/01/2024,Biaya admin,\"15.000,00 DB\"\n16/01/2024,Bunga,\"1.250,50 CR\"\n"
       "17/01/2024,Tarik,DB 50.000\n18/01/2024,Setor,1.500 K\n19/01/2024,Pajak,300 D\n",
       {{"2024-01-15", "Biaya admin", -15000},
        {"2024-01-16", "Bunga", 1250.5},
        {"2024-01-17", "Tarik", -50000},
        {"2024-01-18", "Setor", 1500},
        {"2024-01-19", "Pajak", -300}},
       0},
      {"a currency before the amount is read past",
       "15/01/2024,Setoran,Rp 1.500.000\n16/01/2024,Transfer,IDR 250.000\n17/01/2024,Biaya,-Rp.7.500\n",
       {{"2024-01-15", "Setoran", 1500000}, {"2024-01-16", "Transfer", 250000}, {"2024-01-17", "Biaya", -7500}},
       0},
      // Points that group no thousands: no figure is guessed.
      {"a decimal point is no Indonesian number",
       "15/01/2024,Setoran,1500.50\n15/01/2024,Setoran,1.5\n15/01/2024,Setoran,\"1,250,000.00\"\n"
       "16/01/2024,Setoran,1.500\n",
       {{"2024-01-16", "Setoran", 1500}},
       3},
      {"a pair with a decimal point is not read from another column",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n02/01/2024;Biaya admin;1500.50;;985.000\n"
       "03/01/2024;Transfer masuk;;250.5;1.235.000\n",
       {},
       2},
      // Six columns: the branch code in the third is never an amount.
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
       2},
      {"seven columns: the pair in five and six", "15/01/2024,Gaji,38,REF1,0,7.500.000,9\n",
       {{"2024-01-15", "Gaji", 7500000}}, 0},
      // Three, four and five columns.
      {"three columns", "15/01/2024,Setoran tunai,1.500.000\n16/01/2024,Biaya,0\n",
       {{"2024-01-15", "Setoran tunai", 1500000}}, 1},
      {"five columns: debit, credit, balance",
       "Tanggal;Keterangan;Debit;Kredit;Saldo\n02/01/2024;Biaya admin;15.000;;985.000\n"
       "03/01/2024;Transfer masuk;;500.000;1.485.000\n04/01/2024;Tak jelas;15.000;500.000;1.970.000\n",
       {{"2024-01-02", "Biaya admin", -15000}, {"2024-01-03", "Transfer masuk", 500000}},
       1},
      {"four columns: a trailing comma leaves the credit empty", "15/01/2024,Setoran,500000,\n",
       {{"2024-01-15", "Setoran", -500000}}, 0},
      {"four columns holding two amounts: the amount and the balance",
       "15/01/2024,Koreksi,125.000,125.000\n16/01/2024,Tarik,50.000 DB,75.000 CR\n",
       {{"2024-01-15", "Koreksi", 125000}, {"2024-01-16", "Tarik", -50000}},
       0},
      {"four columns of zeros", "15/01/2024,Setoran,0,0\n", {}, 1},
      {"tabs, a trailing one trimmed away", "15/01/2024\tSetoran\t1.500\t\n16/01/2024\tBiaya\t\"2.500,00 DB\"\n",
       {{"2024-01-15", "Setoran", 1500}, {"2024-01-16", "Biaya", -2500}}, 0},
      // Windows-1252, as Windows programs export.
      {"a line in Windows-1252 is read as such, beside a line in UTF-8",
       "15/01/2024,Caf\xE9 Kenanga,1.500\n16/01/2024,Caf\xC3\xA9 Melati,2.000\n"
       "17/01/2024,Setoran\xA0tunai,Rp\xA0" "3.000\n",
       {{"2024-01-15", "Caf\xC3\xA9 Kenanga", 1500},
        {"2024-01-16", "Caf\xC3\xA9 Melati", 2000},
        {"2024-01-17", "Setoran\xC2\xA0tunai", 3000}},
       0},
      {"a byte Windows-1252 leaves undefined skips its line", "15/01/2024,Bad \x81,1\n16/01/2024,Setoran,2.000\n",
       {{"2024-01-16", "Setoran", 2000}}, 1},
      // What else gives no row.
      {"no date, no description, a bad date",
       ",Setoran,1.500\n15/01/2024, \"\" ,1.500\n15/13/2024,Setoran,1.500\n15.01.2024,Setoran,1.500\n"
       "31/02/2024,Setoran,1.500\n2024-01-15 08:30,Setoran,1.500\n15/01/2024,Setoran\n",
       {},
       7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reading = read_statement(c.file);
    ASSERT_TRUE(reading.ok()) << reading.error().message;
    EXPECT_EQ(reading->skipped, c.skipped);
    ASSERT_EQ(reading->rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(reading->rows[i].date, c.rows[i].date) << i;
      EXPECT_EQ(reading->rows[i].description, c.rows[i].description) << i;
      EXPECT_DOUBLE_EQ(reading->rows[i].amount, c.rows[i].amount) << i;
    }
  }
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
      {"only the first five non-blank lines count",
       {"", "a,b", "a,b", "   ", "a,b", "a,b", "a,b", "a;b;c;d;e;f;g;h;i;j;k;l"},
       ','},
      {"nothing at all", {}, ','},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_delimiter(c.lines), c.delimiter) << c.name;
}

TEST(IsHeader, FindsAKeywordAnywhereInAnyCase) {
  for (const char* line : {"Tanggal;Keterangan;Debit", "TGL,URAIAN", "Date,Desc", "Saldo Awal", "MUTASI",
                           "Transfer no. 123", "Nomor", "Posting Date", "\xE2\x84\xAA" "ETERANGAN"}) {
    EXPECT_TRUE(is_header(line)) << line;
  }
  for (const char* line : {"15/01/2024,Setoran tunai,1.500.000", "1234567890", "No 5", "TANGGA L"}) {
    EXPECT_FALSE(is_header(line)) << line;
  }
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
      {"a data line holding \"no.\" first is taken for a header",
       "15/01/2024,Transfer no. 55,1.500\n16/01/2024,Setoran,2.000\n", true, 1, 0},
      {"a title without keywords is data, skipped", "1234567890\n15/01/2024,Setoran,2.000\n", true, 1, 1},
      {"only the first non-blank line is tested", "\n\n15/01/2024,Setoran,2.000\nTanggal,Keterangan,Jumlah\n", true,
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
