#include "commands/sales/contact_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bukira::commands {
namespace {

// A row as "line|name|type|email|phone|address", "-" for none.
std::string show(const ContactCsvRow& r) {
  auto opt = [](const std::optional<std::string>& v) { return v ? *v : std::string("-"); };
  return std::to_string(r.line_number) + "|" + r.name + "|" + r.contact_type + "|" + opt(r.email) + "|" +
         opt(r.phone) + "|" + opt(r.address);
}

TEST(ReadContactCsv, ReadsDataLinesAfterTheHeader) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
    size_t skipped;
  };
  const std::vector<Case> cases = {
      {"the header alone", "Nama,Tipe,Email,Telepon,Alamat", {}, 0},
      {"a header and blank lines", "Nama\n\n   \n\t\r\n", {}, 0},
      {"a full line", "Nama,Tipe,Email,Telepon,Alamat\nToko Sinar,Pemasok,,021 555 0101,Jl. Kenanga 3\n",
       {"2|Toko Sinar|supplier|-|021 555 0101|Jl. Kenanga 3"}, 0},
      {"the name alone", "h\nPak Budi", {"2|Pak Budi|both|-|-|-"}, 0},
      {"crlf endings, fields trimmed", "h\r\n  Bu Ani , pelanggan , ani@contoh.id \r\n",
       {"2|Bu Ani|customer|ani@contoh.id|-|-"}, 0},
      {"an empty first field is skipped", "h\n,customer,x@y\n\"\",supplier\nC", {"4|C|both|-|-|-"}, 2},
      {"blank lines keep their numbers", "h\n\nA\n   \nB", {"3|A|both|-|-|-", "5|B|both|-|-|-"}, 0},
      {"a blank first line makes the header a contact", "\nNama,Tipe\nA", {"2|Nama|both|-|-|-", "3|A|both|-|-|-"}, 0},
      {"a comma in quotes still separates", "h\nA,both,,0812,\"Jl. Mawar 1, Bandung\"",
       {"2|A|both|-|0812|Jl. Mawar 1"}, 0},
      {"quotes removed, spaces inside kept", "h\n\" Toko Baru \",\"CUSTOMER\"", {"2| Toko Baru |customer|-|-|-"}, 0},
      {"fields after the fifth are ignored", "h\nA,supplier,e,p,a,extra,more", {"2|A|supplier|e|p|a"}, 0},
      {"a trailing comma adds an empty field", "h\nA,", {"2|A|both|-|-|-"}, 0},
      {"unicode white space around a line", "h\n\xC2\xA0\xE3\x80\x80" "A,pemasok\xE2\x80\xA8",
       {"2|A|supplier|-|-|-"}, 0},
      {"a bare carriage return ends no line", "h\nA\rB,customer", {"2|A\rB|customer|-|-|-"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto csv = read_contact_csv(c.text);
    ASSERT_TRUE(csv.ok()) << csv.error().message;
    std::vector<std::string> rows;
    for (const auto& r : csv->rows) rows.push_back(show(r));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(csv->skipped, c.skipped);
  }
}

TEST(ReadContactCsv, RefusesTextWithoutALine) {
  auto csv = read_contact_csv("");
  ASSERT_FALSE(csv.ok());
  EXPECT_EQ(csv.error().message, "File CSV kosong");
  EXPECT_TRUE(read_contact_csv("\n").ok());
}

TEST(ContactTypeFromWord, MatchesTheFourWordsInAnyLetterCase) {
  struct Case {
    const char* word;
    const char* type;
  };
  for (const auto& c : std::vector<Case>{{"Pelanggan", "customer"},
                                         {"CUSTOMER", "customer"},
                                         {"pelanggan", "customer"},
                                         {"Pemasok", "supplier"},
                                         {"SUPPLIER", "supplier"},
                                         {"PEMASO\xE2\x84\xAA", "supplier"},  // the Kelvin sign lower-cases to k
                                         {"Keduanya", "both"},
                                         {"both", "both"},
                                         {"vendor", "both"},
                                         {"", "both"},
                                         {"customer ", "both"},
                                         {"\xC4\xB0", "both"},
                                         {"\xFF", "both"}}) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(contact_type_from_word(c.word), c.type);
  }
}

TEST(TrimUnicodeSpace, TrimsWhiteSpaceButNeverBrokenBytes) {
  EXPECT_EQ(trim_unicode_space(" \t\xC2\x85x y\xE2\x80\x89\n"), "x y");
  EXPECT_EQ(trim_unicode_space("\xE2\x80"), "\xE2\x80");  // a cut sequence is not white space
  EXPECT_EQ(trim_unicode_space("\x80 "), "\x80");
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero-width space is not White_Space
  EXPECT_EQ(trim_unicode_space("   "), "");
}

}  // namespace
}  // namespace bukira::commands
