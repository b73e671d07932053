#include "commands/bank/bank_statement_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bukira::bank_statement {
namespace {

TEST(ParseStatementAmount, ReadsIndonesianAmounts) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {"1.250.000", 1250000},
      {"1.250.000,50", 1250000.5},
      {"1 250 000", 1250000},
      {"-75.000", -75000},
      {"(75.000)", -75000},
      {"1500.50", 150050},  // the point always groups thousands
      {"1,250,000.00", 0},  // two points left after the commas turn
      {"Rp 1.250.000", 0},
      {"75.000 DB", 0},
      {"", 0},
      {"   ", 0},
      {"\xC2\xA0" "500\t", 500},  // no-break space and tab are trimmed
      {"+500", 500},
      {"--500", 500},  // the sign read after the marked minus is negated again
      {"(-500)", 500},
      {"()", 0},
      {"(500", 0},
      {"1e3", 1000},
      {",5", 0.5},
      {"5,", 5},
      {"-", 0},
      {"inf", 0},
      {"NaN", 0},
      {"infinity", 0},
      {"0x10", 0},
      // Numbers the money reader refuses: past its bound, or past a double.
      {"1.000.000.000.000.000", 1e15},
      {"(1.000.000.000.000.000)", -1e15},
      {"1.000.000.000.000.001", std::nullopt},
      {"-1e16", std::nullopt},
      {"1e308", std::nullopt},
      {"1e400", std::nullopt},
      {"1e-400", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_statement_amount(c.text), c.value) << '"' << c.text << '"';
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

TEST(ReadLine, ChoosesTheColumnsByTheFieldCount) {
  struct Case {
    const char* name;
    const char* line;
    char delimiter;
    std::optional<StatementRow> row;
  };
  auto row = [](const char* date, const char* description, double amount) {
    return std::optional<StatementRow>(StatementRow{date, description, amount});
  };
  const std::vector<Case> cases = {
      {"three fields", "15/01/2024,Setoran tunai,1.500.000", ',', row("2024-01-15", "Setoran tunai", 1500000)},
      {"two fields", "15/01/2024,Setoran tunai", ',', std::nullopt},
      {"one field", "1234567890", ',', std::nullopt},
      {"pair of four: out", "02/01/2024;Biaya admin;15.000;", ';', row("2024-01-02", "Biaya admin", -15000)},
      {"pair of five: in, balance ignored", "03/01/2024;Transfer masuk;;500.000;1.485.000", ';',
       row("2024-01-03", "Transfer masuk", 500000)},
      {"trailing comma makes the pair (500000, empty)", "15/01/2024,Setoran,500000,", ',',
       row("2024-01-15", "Setoran", -500000)},
      {"four fields both zero", "15/01/2024,Setoran,0,0", ',', std::nullopt},
      {"equal pair: a row of no movement", "15/01/2024,Koreksi,125.000,125.000", ',', row("2024-01-15", "Koreksi", 0)},
      {"a pair within the bound, apart by more than it", "15/01/2024,Koreksi,-900.000.000.000.000,900.000.000.000.000",
       ',', std::nullopt},
      {"a figure of the pair past the bound", "15/01/2024,Transfer,1e308,5.000", ',', std::nullopt},
      {"a single amount past the bound", "15/01/2024,Setoran,1e308", ',', std::nullopt},
      {"a single amount at the bound", "15/01/2024,Setoran,-1.000.000.000.000.000", ',',
       row("2024-01-15", "Setoran", -1e15)},
      {"six fields: pair in 4 and 5", "15/01/2024,Transfer,999,100,50,1.000", ',', row("2024-01-15", "Transfer", -50)},
      {"six fields, empty pair: single amount of field 3", "15/01/2024,Transfer,250.000,0,,1.000", ',',
       row("2024-01-15", "Transfer", 250000)},
      {"seven fields: pair in 5 and 6", "15/01/2024,Gaji,x,y,0,7.500.000,9", ',', row("2024-01-15", "Gaji", 7500000)},
      {"quoted fields", "\"15/01/2024\",\" Setoran \",\"1.500\"", ',', row("2024-01-15", "Setoran", 1500)},
      {"quoted decimal comma splits", "15/01/2024,Setoran,\"1.500,50\"", ',', row("2024-01-15", "Setoran", -1450)},
      {"currency prefix", "15/01/2024,Setoran,Rp 1.500", ',', std::nullopt},
      {"empty description", "15/01/2024, \"\" ,1.500", ',', std::nullopt},
      {"empty date", ",Setoran,1.500", ',', std::nullopt},
      {"month above 12", "15/13/2024,Setoran,1.500", ',', std::nullopt},
      {"day above 31", "32/12/2024,Setoran,1.500", ',', std::nullopt},
      {"points in the date", "15.01.2024,Setoran,1.500", ',', std::nullopt},
      {"date with a time", "2024-01-15 08:30,Setoran,1.500", ',', std::nullopt},
      {"31 February", "31/02/2024,Setoran,1.500", ',', std::nullopt},
      {"zero amount", "15/01/2024,Setoran,0", ',', std::nullopt},
      {"tab line", "15/01/2024\tSetoran\t1.500", '\t', row("2024-01-15", "Setoran", 1500)},
  };
  // A description is kept to the limit of its key, as a typed one is.
  const std::string at_limit(1000, 'x'), over = at_limit + "\xC3\xA9";
  const std::string two_bytes = std::string(999, 'x') + "\xC3\xA9";
  EXPECT_TRUE(read_line("15/01/2024," + at_limit + ",1.500", ','));
  EXPECT_TRUE(read_line("15/01/2024," + two_bytes + ",1.500", ','));
  EXPECT_FALSE(read_line("15/01/2024," + over + ",1.500", ','));
  for (const auto& c : cases) {
    const auto got = read_line(c.line, c.delimiter);
    ASSERT_EQ(got.has_value(), c.row.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->date, c.row->date) << c.name;
    EXPECT_EQ(got->description, c.row->description) << c.name;
    EXPECT_DOUBLE_EQ(got->amount, c.row->amount) << c.name;
  }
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
      {"invalid UTF-8 lines vanish from both counts", "15/01/2024,Setoran,2.000\n15/01/2024,Bad \xFF,1\n\xC3\n", true, 1,
       0},
      {"nothing but invalid UTF-8", "\xFF\xFE\n\x80", false, 0, 0},
      {"tab line with a trailing tab keeps three fields", "15/01/2024\tSetoran\t1.500\t\n", true, 1, 0},
      {"unknown layout", "a|b|c\nd|e|f\n", true, 0, 2},
      {"last line without a line feed, CR kept only before LF", "15/01/2024,A,1\r\n15/01/2024,B,2", true, 2, 0},
  };
  for (const auto& c : cases) {
    const auto reading = read_statement(c.bytes);
    EXPECT_EQ(reading.has_lines, c.has_lines) << c.name;
    EXPECT_EQ(reading.rows.size(), c.rows) << c.name;
    EXPECT_EQ(reading.skipped, c.skipped) << c.name;
  }
}

TEST(ReadStatement, KeepsFileOrderAndSignsFromTheAccountsSide) {
  const auto reading = read_statement(
      "Tanggal;Keterangan;Debit;Kredit;Saldo\n02/01/2024;Biaya admin;15.000;;985.000\n"
      "03/01/2024;Transfer masuk;;500.000;1.485.000\n");
  ASSERT_EQ(reading.rows.size(), 2u);
  EXPECT_EQ(reading.rows[0].date, "2024-01-02");
  EXPECT_EQ(reading.rows[0].description, "Biaya admin");
  EXPECT_DOUBLE_EQ(reading.rows[0].amount, -15000);
  EXPECT_EQ(reading.rows[1].date, "2024-01-03");
  EXPECT_DOUBLE_EQ(reading.rows[1].amount, 500000);
}

}  // namespace
}  // namespace bukira::bank_statement
