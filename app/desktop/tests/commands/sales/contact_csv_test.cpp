/*
 * Checks how contact rows are read from CSV text, from splitting lines and fields to the size
 * limits and the words for a contact's type. Most tests are tables: the text of a case goes
 * through read_contact_csv, and the rows come back flattened by show, so a whole row is compared
 * as one string. The reader has three outcomes that must be kept apart. An error refuses the whole
 * text, a refused row keeps its place with a message, and a line with an empty name is just
 * counted as skipped.
 */
#include "commands/sales/contact_csv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text_limits.h"
#include "support/texts.h"

namespace bukira::commands {
namespace {

// A row as "line|name|type|email|phone|address", "-" for none.
std::string show(const ContactCsvRow& r) {
  // An absent value prints as "-" and a present but empty one as nothing, so the two cannot be
  // mistaken for each other.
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
      {"a comma in quotes is the address's", "h\nA,both,,0812,\"Jl. Mawar 1, Bandung\"",
       {"2|A|both|-|0812|Jl. Mawar 1, Bandung"}, 0},
      {"a line break in quotes too, the next row numbered by rows", "h\nA,,,,\"Jl. Mawar 1\nBandung\"\nB",
       {"2|A|both|-|-|Jl. Mawar 1\nBandung", "3|B|both|-|-|-"}, 0},
      {"quotes removed, spaces inside kept", "h\n\" Toko Baru \",\"CUSTOMER\"", {"2| Toko Baru |customer|-|-|-"}, 0},
      {"fields after the fifth are ignored", "h\nA,supplier,e,p,a,extra,more", {"2|A|supplier|e|p|a"}, 0},
      {"a trailing comma adds an empty field", "h\nA,", {"2|A|both|-|-|-"}, 0},
      {"unicode white space around a line", "h\n\xC2\xA0\xE3\x80\x80" "A,pemasok\xE2\x80\xA8",
       {"2|A|supplier|-|-|-"}, 0},
      {"a bare carriage return ends no line", "h\nA\rB,customer", {"2|A\rB|customer|-|-|-"}, 0},
      // No contact field is a number: what looks like one is kept as written.
      {"number-like cells stay as written", "h\n2.5,Pelanggan,,0812.3456.7890,\"Jl. Mawar 1.500, Blok 2,5\"",
       {"2|2.5|customer|-|0812.3456.7890|Jl. Mawar 1.500, Blok 2,5"}, 0},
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
  // A lone line break already makes one line, the header, so the text is valid and just has no
  // contacts.
  EXPECT_TRUE(read_contact_csv("\n").ok());
}

// Each text a contact keeps is measured as its field is when a contact is
// created; a line with a longer one is refused in its place, and the next
// line still reads.
TEST(ReadContactCsv, RefusesALineWhoseTextIsLongerThanItsFieldAllows) {
  using testing::repeated;
  // With refused empty the line is expected to be accepted; otherwise it holds the exact message.
  struct Case {
    const char* name;
    std::string line;
    std::optional<std::string> refused;
  };
  const std::string name_over = "Teks name terlalu panjang (paling banyak 1.000 karakter)";
  // The limits count characters, not bytes: 1,000 letters of two bytes each still fit. They apply
  // to what is kept, after quotes and outer spaces are removed, so long type words and extra
  // fields do no harm. If two fields are too long, the message names the first.
  const std::vector<Case> cases = {
      {"a name at its limit", repeated("a", 1000), std::nullopt},
      {"a name one over", repeated("a", 1001), name_over},
      {"two-byte letters count once", repeated("\xC3\xA9", 1000), std::nullopt},
      {"quotes and spaces around a name are not kept", "  \"" + repeated("a", 1000) + "\"  ,pemasok", std::nullopt},
      {"an e-mail one over", "A,customer," + repeated("e", 1001),
       "Teks email terlalu panjang (paling banyak 1.000 karakter)"},
      {"a phone one over", "A,customer,," + repeated("1", 1001),
       "Teks phone terlalu panjang (paling banyak 1.000 karakter)"},
      {"an address at its larger limit", "A,customer,,," + repeated("j", 10000), std::nullopt},
      {"an address one over", "A,customer,,," + repeated("j", 10001),
       "Teks address terlalu panjang (paling banyak 10.000 karakter)"},
      {"the first long text in field order", repeated("a", 1001) + ",x," + repeated("e", 1001), name_over},
      {"a type word is not kept", "A," + repeated("x", 5000), std::nullopt},
      {"fields after the fifth are not kept", "A,x,e,p,a," + repeated("x", 5000), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tested line always sits between a header and a valid "B", so its number is 2 and the
    // last check shows that reading goes on after it.
    auto csv = read_contact_csv("Nama\n" + c.line + "\nB");
    ASSERT_TRUE(csv.ok()) << csv.error().message;
    ASSERT_EQ(csv->rows.size(), 2u);
    const auto& row = csv->rows[0];
    EXPECT_EQ(row.line_number, 2u);
    EXPECT_EQ(row.refused, c.refused);
    if (c.refused) {
      EXPECT_EQ(show(row), "2|||-|-|-");  // nothing of the line is kept
    }
    EXPECT_EQ(show(csv->rows[1]), "3|B|both|-|-|-");
  }
}

TEST(ReadContactCsv, RefusesATextLargerThanAFileMayBe) {
  std::string text = "Nama\nA\n";
  // The padding forms a third line of spaces alone, which is blank and adds no row. The text is
  // then exactly at the limit, and one more byte tips it over.
  text.resize(kFileContentLimit, ' ');
  auto at_limit = read_contact_csv(text);
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().message;
  EXPECT_EQ(at_limit->rows.size(), 1u);

  text.push_back(' ');
  auto over = read_contact_csv(text);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "File CSV terlalu besar: ukuran file melebihi batas 20 MB");
}

TEST(ContactTypeFromWord, MatchesTheFourWordsInAnyLetterCase) {
  struct Case {
    const char* word;
    const char* type;
  };
  // Words that are not known, the empty one included, become "both" and are no error. The function
  // does not trim, so "customer " is unknown to it; read_contact_csv has already trimmed unquoted
  // fields. The last two cases are a letter outside the known words and a byte that is not valid
  // UTF-8.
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

}  // namespace
}  // namespace bukira::commands
