/*
 * Feeds literal texts to read_csv_rows and compares the rows its callback receives. rows_of
 * flattens a row to one string, number first, so that a case can state numbering, splitting and
 * trimming in a single literal. The first table lets a row choose between comma and semicolon
 * below a header; the later tests fix one delimiter, with or without a header. The last test
 * covers texts that are refused as a whole and come back as an error instead of rows.
 */
#include "commands/files/csv_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bukira::commands {
namespace {

// The rows read, each as "number: field|field|...".
Result<std::vector<std::string>> rows_of(std::string_view text,
                                         CsvDelimiters delimiters = CsvDelimiters::comma_or_semicolon,
                                         size_t fields_kept = 7, CsvHeader header = CsvHeader::first_row) {
  // Filled by the callback while read_csv_rows runs, so it may already hold rows when the read
  // fails further down.
  std::vector<std::string> rows;
  auto done = read_csv_rows(text, delimiters, header, fields_kept, [&](CsvRow& row) {
    std::string shown = std::to_string(row.number) + ":";
    // The first field follows a space and later ones a pipe. One empty field therefore shows as
    // "5: " and two empty fields as "6: |". A pipe in a field's own text looks like a separator
    // here.
    for (size_t i = 0; i < row.fields.size(); ++i) shown += (i ? "|" : " ") + row.fields[i];
    rows.push_back(std::move(shown));
  });
  // On failure the caller gets the error alone; rows collected before it are dropped.
  if (!done) return std::move(done).error();
  return rows;
}

// A row's number counts rows as a spreadsheet does; its line counts the
// text's lines, as an editor shows the file.
TEST(ReadCsvRows, KnowsTheLineEachRowStartsOn) {
  std::vector<std::pair<size_t, size_t>> rows;
  ASSERT_TRUE(read_csv_rows("h\n\"a\nb\nc\",d\n\ne\n", CsvDelimiters::comma, CsvHeader::first_row, 7,
                            [&](CsvRow& row) { rows.emplace_back(row.number, row.line); }));
  EXPECT_EQ(rows, (std::vector<std::pair<size_t, size_t>>{{2, 2}, {4, 6}}));
}

TEST(ReadCsvRows, ReadsTheQuotingSpreadsheetsWrite) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
  };
  // The header takes number 1, so the first data row is 2. The delimiter is chosen row by row:
  // "Kaos;SKU-2" splits at semicolons and the next row, "Gula,G", at its comma. A row of spaces
  // and tabs counts as blank, while a lone pair of quotes is a row with one empty field. The bytes
  // C2 A0 are a no-break space in UTF-8 and are trimmed like a space.
  const std::vector<Case> cases = {
      {"a comma inside quotes separates nothing", "h\n\"Kaos, Merah\",SKU-K,Pakaian,pcs,150000,350000,100",
       {"2: Kaos, Merah|SKU-K|Pakaian|pcs|150000|350000|100"}},
      {"doubled quotes are one", "h\n\"Layar 5\"\" \"\"HD\"\"\",L-5", {"2: Layar 5\" \"HD\"|L-5"}},
      {"a line break inside quotes stays in the field; the row keeps one number",
       "h\n\"Jl. Merdeka 1\nJakarta\",x\nB\n", {"2: Jl. Merdeka 1\nJakarta|x", "3: B"}},
      {"a quoted CR LF is kept as it is", "h\r\n\"a\r\nb\",c\r\nd\r\n", {"2: a\r\nb|c", "3: d"}},
      {"a quoted header may span lines", "\"nama\nproduk\",sku\nGula,G1", {"2: Gula|G1"}},
      {"unquoted fields are trimmed, quoted ones kept", "h\n  Kopi\xC2\xA0, \" A \" ,\t\"\"\n",
       {"2: Kopi| A |"}},
      {"a quote inside an unquoted field is a character", "h\nKaos 5\" display,Baju \"A\"", {"2: Kaos 5\" display|Baju \"A\""}},
      {"text after the closing quote is added", "h\n\"Gula\" pasir ,G", {"2: Gula pasir|G"}},
      {"blank rows are passed over but keep their numbers", "h\n\nA\n \t\r\n\"\"\n,\nB",
       {"3: A", "5: ", "6: |", "7: B"}},
      {"a final line feed starts no row", "h\nA\n", {"2: A"}},
      {"a bare carriage return ends no row", "h\nA\rB,c", {"2: A\rB|c"}},
      {"a semicolon outside quotes makes the row semicolon-separated", "h\nKaos;SKU-2;\"1,5\"\nGula,G",
       {"2: Kaos|SKU-2|1,5", "3: Gula|G"}},
      {"a semicolon inside quotes does not", "h\n\"Kaos; Merah\",SKU-K", {"2: Kaos; Merah|SKU-K"}},
      {"a semicolon after a closing quote does", "h\n\"Kaos, Merah\";SKU-K", {"2: Kaos, Merah|SKU-K"}},
      {"fields past those kept are dropped", "h\n1,2,3,4,5,6,7,8,9", {"2: 1|2|3|4|5|6|7"}},
      {"a trailing delimiter adds an empty field", "h\nA,", {"2: A|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = rows_of(c.text);
    // ASSERT ends the whole test here, because the next line dereferences the result. A mismatch
    // in EXPECT lets the remaining cases run.
    ASSERT_TRUE(rows.ok()) << rows.error().message;
    EXPECT_EQ(*rows, c.rows);
  }
}

TEST(ReadCsvRows, CommaRowsSplitAtCommasOnly) {
  // With the default delimiters the semicolon would split this row into "Budi" and
  // "S.E.,pelanggan".
  const auto rows = rows_of("h\nBudi;S.E.,pelanggan\n", CsvDelimiters::comma, 5);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(*rows, std::vector<std::string>{"2: Budi;S.E.|pelanggan"});
}

// A bank statement's rows: its delimiter chosen for the whole file, and no
// header unless the file has one.
TEST(ReadCsvRows, ReadsEveryRowWithOneDelimiterWhenThereIsNoHeader) {
  struct Case {
    const char* name;
    CsvDelimiters delimiters;
    std::string text;
    std::vector<std::string> rows;
  };
  // Without a header the first line is delivered as row 1, and a blank line still uses a number,
  // so "d" is row 3. A trailing tab ends a field like any other delimiter, hence the empty fourth
  // field after 1.500.
  const std::vector<Case> cases = {
      {"semicolons, a quoted one kept", CsvDelimiters::semicolon, "15/01/2024;\"Gaji; Desember\";1.500,50\n",
       {"1: 15/01/2024|Gaji; Desember|1.500,50"}},
      {"semicolons leave commas alone", CsvDelimiters::semicolon, "a,b;c\n\nd", {"1: a,b|c", "3: d"}},
      {"tabs, a quoted one kept", CsvDelimiters::tab, "15/01/2024\t\"A\tB\"\t 1.500 \t\n",
       {"1: 15/01/2024|A\tB|1.500|"}},
      {"tabs leave commas and semicolons alone", CsvDelimiters::tab, "a,b\tc;d", {"1: a,b|c;d"}},
      // A split field would lose the space after its pipe.
      {"pipes, a quoted one kept, commas left alone", CsvDelimiters::pipe, "02/01/2024|\"Gaji| Desember\"|1,5\n",
       {"1: 02/01/2024|Gaji| Desember|1,5"}},
      {"commas: the quoted decimal comma stays in its field", CsvDelimiters::comma,
       "\"15/12/2026\",\"TRSF KE PT SUMBER GROSIR\",\"-1.000.000,00\",\"7.000.000,00\"",
       {"1: 15/12/2026|TRSF KE PT SUMBER GROSIR|-1.000.000,00|7.000.000,00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = rows_of(c.text, c.delimiters, 7, CsvHeader::none);
    ASSERT_TRUE(rows.ok()) << rows.error().message;
    EXPECT_EQ(*rows, c.rows);
  }
}

TEST(ReadCsvRows, RefusesATextItCannotReadAsAWhole) {
  struct Case {
    const char* name;
    std::string text;
    std::string refusal;
  };
  std::string large = "h\nA\n";
  // The text is valid apart from its length, one byte over the limit, so size alone decides the
  // refusal.
  large.resize(kFileContentLimit + 1, ' ');
  // The blank third line counts, so the quote left open after it is reported at 4.
  const std::vector<Case> cases = {
      {"no line at all", "", "File CSV kosong"},
      {"larger than a file may be", large, "File CSV terlalu besar: ukuran file melebihi batas 20 MB"},
      // Everything after the quote would be one field: the rows below it are not read as the sheet's rows.
      {"a quote left open", "h\nA\n\n\"Kaos, Merah,SKU\nB\nC", "File CSV tidak valid: tanda kutip di baris 4 tidak ditutup"},
      {"a quote left open in the header", "\"nama,sku\nA", "File CSV tidak valid: tanda kutip di baris 1 tidak ditutup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = rows_of(c.text);
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().message, c.refusal);
  }
}

}  // namespace
}  // namespace bukira::commands
