/*
 * Checks how parse_product_csv turns a product sheet into rows, without a database. Columns are
 * taken by position below a header line. A row carries its line number and either its values or,
 * in refused, the message for the first value that could not be read. Lines that have content but
 * no name are counted in skipped, and an empty or oversized text fails the call as a whole.
 */
#include "commands/inventory/product_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <optional>
#include <vector>

#include "core/text_limits.h"
#include "support/texts.h"

namespace bukira::commands {
namespace {

// The number cells as people and the page's workbook conversion write them:
// a point groups thousands only in threes, a comma marks the decimals.
TEST(ParseProductCsv, ReadsNumberCellsInIndonesianNotation) {
  struct Case {
    const char* cells;  // purchase price, selling price, opening stock
    double purchase_price, selling_price, opening_stock;
    // When set, the three numbers of the case are not looked at.
    const char* refused;  // nullptr: the row reads
  };
  // "1.500" has three digits after its point and reads as 1500. "2.5" cannot be grouping, so it is
  // refused, and the message offers "2,5". "1,234.5" has its signs the other way round and is
  // refused without an offer. A space may also group thousands. "Rp" and "IDR" are accepted before
  // a price but not before a stock quantity, and an empty cell is 0.
  const std::vector<Case> cases = {
      {"1.500,1.500.000,2", 1500, 1500000, 2, nullptr},
      {"1500000,\"1.234,56\",\"2,5\"", 1500000, 1234.56, 2.5, nullptr},  // as the page writes a sheet
      {"Rp 150.000,Rp.350.000,12", 150000, 350000, 12, nullptr},
      {"IDR 1.000,\"rp 1.250,50\",1.000", 1000, 1250.5, 1000, nullptr},
      {"1 500,\"12 500\",", 1500, 12500, 0, nullptr},
      {",,", 0, 0, 0, nullptr},
      {"1.000,2.000,2.5", 0, 0, 0, "Kuantitas tidak valid: 2.5 (gunakan koma untuk desimal: 2,5)"},
      {"0.5,1.000,1", 0, 0, 0, "Jumlah tidak valid: 0.5 (gunakan koma untuk desimal: 0,5)"},
      {"1.000,1500.50,1", 0, 0, 0, "Jumlah tidak valid: 1500.50 (gunakan koma untuk desimal: 1500,50)"},
      {"1.000,Rp 12.5,1", 0, 0, 0, "Jumlah tidak valid: Rp 12.5 (gunakan koma untuk desimal: Rp 12,5)"},
      {"\"1,234.5\",1,1", 0, 0, 0, "Jumlah tidak valid: 1,234.5"},
      {"12.34.567,1,1", 0, 0, 0, "Jumlah tidak valid: 12.34.567"},
      {"1e3,1,1", 0, 0, 0, "Jumlah tidak valid: 1e3"},
      {"1.000,2.000,Rp 5", 0, 0, 0, "Kuantitas tidak valid: Rp 5"},
      {"1.000,2.000,5 kg", 0, 0, 0, "Kuantitas tidak valid: 5 kg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cells);
    // The fixed start fills name, sku, an empty category and unit, so the case's cells land in
    // columns five to seven.
    auto parsed = parse_product_csv(std::string("nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\nKopi,K,,pcs,") +
                                    c.cells);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    ASSERT_EQ(parsed->rows.size(), 1u);
    const auto& row = parsed->rows[0];
    // Comparing the optional itself checks both directions: a row that should read must have no
    // message at all.
    EXPECT_EQ(row.refused, c.refused ? std::optional<std::string>(c.refused) : std::nullopt);
    if (c.refused) continue;
    EXPECT_EQ(row.purchase_price, c.purchase_price);
    EXPECT_EQ(row.selling_price, c.selling_price);
    EXPECT_EQ(row.opening_stock, c.opening_stock);
  }
}

TEST(ParseProductCsv, AnEmptyTextIsRefused) {
  auto parsed = parse_product_csv("");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().message, "File CSV kosong");
}

TEST(ParseProductCsv, ReadsFieldsByPositionWithTheirDefaults) {
  auto parsed = parse_product_csv(
      "nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\r\n"
      "Sepatu Pantofel Hitam Ukuran 42,SKU-001,Sepatu,pasang,850.000,1.200.000,25\r\n"
      "\n"
      "   \t\n"
      "Kaos;SKU-2;Pakaian;pcs;150.000;350.000;100;lebih\n"
      ";;;\n"
      "Dua,SKU-3\n"
      "Empat,,,\n"
      " \"Kopi\" , \" A \" ,\xC2\xA0Minuman\xE3\x80\x80,box\n"
      ",tanpa nama\n"
      "\"Gula, pasir\",G1,Bahan,kg,\"1,5\",2,\"2,5\"\n");
  ASSERT_TRUE(parsed.ok());
  const auto& rows = parsed->rows;
  EXPECT_EQ(parsed->skipped, 2u);
  ASSERT_EQ(rows.size(), 6u);

  EXPECT_EQ(rows[0].line, 2u);
  EXPECT_EQ(rows[0].name, "Sepatu Pantofel Hitam Ukuran 42");
  EXPECT_EQ(rows[0].sku, "SKU-001");
  EXPECT_EQ(rows[0].unit, "pasang");
  EXPECT_EQ(rows[0].purchase_price, 850000);
  EXPECT_EQ(rows[0].selling_price, 1200000);
  EXPECT_EQ(rows[0].opening_stock, 25);

  EXPECT_EQ(rows[1].line, 5u);  // blank lines count in the numbering
  EXPECT_EQ(rows[1].name, "Kaos");
  // The eighth field, "lebih", is dropped without shifting the others.
  EXPECT_EQ(rows[1].opening_stock, 100);

  // This line ends after the sku. The missing unit becomes "pcs", the missing category stays unset
  // and the missing prices are 0.
  EXPECT_EQ(rows[2].name, "Dua");
  EXPECT_EQ(rows[2].sku, "SKU-3");
  EXPECT_EQ(rows[2].category, std::nullopt);
  EXPECT_EQ(rows[2].unit, "pcs");
  EXPECT_EQ(rows[2].purchase_price, 0);

  // An empty sku counts as unset, but a unit that is present and empty stays empty: "pcs" stands
  // in only when the line ends before that column.
  EXPECT_EQ(rows[3].sku, std::nullopt);
  EXPECT_EQ(rows[3].unit, "");

  // Spaces outside the quotes are dropped and those inside kept, hence the sku " A ". The category
  // is wrapped in a no-break space and an ideographic space, and both are trimmed.
  EXPECT_EQ(rows[4].name, "Kopi");
  EXPECT_EQ(rows[4].sku, " A ");
  EXPECT_EQ(rows[4].category, "Minuman");

  // A quoted comma is the value's, as a spreadsheet wrote it.
  EXPECT_EQ(rows[5].line, 11u);
  EXPECT_EQ(rows[5].name, "Gula, pasir");
  EXPECT_EQ(rows[5].sku, "G1");
  EXPECT_EQ(rows[5].category, "Bahan");
  EXPECT_EQ(rows[5].unit, "kg");
  EXPECT_EQ(rows[5].purchase_price, 1.5);
  EXPECT_EQ(rows[5].selling_price, 2);
  EXPECT_EQ(rows[5].opening_stock, 2.5);
}

// Every value a product keeps is read as when a product is created; a line
// with one its reader refuses is refused in its place, and the next line
// still reads.
TEST(ParseProductCsv, RefusesALineWithAValueItsReaderRefuses) {
  using testing::repeated;
  struct Case {
    const char* name;
    std::string line;
    std::optional<std::string> refused;
  };
  const std::vector<Case> cases = {
      {"a name at its limit", repeated("a", 1000), std::nullopt},
      {"a name one over", repeated("a", 1001), "Teks name terlalu panjang (paling banyak 1.000 karakter)"},
      {"two-byte letters count once", repeated("\xC3\xA9", 1000) + ",S", std::nullopt},
      {"an sku one over", "Kopi," + repeated("s", 1001), "Teks sku terlalu panjang (paling banyak 1.000 karakter)"},
      {"a category one over", "Kopi,K1," + repeated("c", 1001),
       "Teks category terlalu panjang (paling banyak 1.000 karakter)"},
      {"a unit one over", "Kopi,K1,Minuman," + repeated("u", 1001),
       "Teks unit terlalu panjang (paling banyak 1.000 karakter)"},
      {"a long text after the seventh field is not kept", "Kopi,K1,,pcs,1,2,3," + repeated("x", 5000), std::nullopt},
      {"a negative price", "Retur,R-1,,pcs,-5.000,10.000,1", "Jumlah tidak valid: -5000"},
      {"a selling price past the bound", "Mahal,M-1,,pcs,1.000,2.000.000.000.000.000,1", "Jumlah tidak valid: 2000000000000000 (harus di bawah 10.000.000.000.000)"},
      {"not a number", "Rusak,R,,pcs,nan", "Jumlah tidak valid: nan"},
      {"an infinite price", "Rusak,R,,pcs,1,inf", "Jumlah tidak valid: inf"},
      {"a unit in the price's place", "Kaos,SKU-K,Pakaian,pcs,pcs,350000,100", "Jumlah tidak valid: pcs"},
      {"a currency after the number", "Kaos,SKU-K,Pakaian,pcs,150.000 rupiah,350000,100",
       "Jumlah tidak valid: 150.000 rupiah"},
      {"a hexadecimal selling price", "Kaos,SKU-K,Pakaian,pcs,150000,0x10,100", "Jumlah tidak valid: 0x10"},
      {"a stock with its unit", "Gula,G,,kg,1,2,5 kg", "Kuantitas tidak valid: 5 kg"},
      {"an empty number is 0", "Gula,G,,kg,,,", std::nullopt},
      {"a stock past the bound", "Gudang,G-1,,pcs,1.000,1.500,2.000.000.000", "Kuantitas tidak valid: 2e+09"},
      {"a negative stock", "Gudang,G-1,,pcs,1.000,1.500,-1", "Kuantitas tidak valid: -1"},
      {"the first refusal in field order", repeated("a", 1001) + ",S,,pcs,-1",
       "Teks name terlalu panjang (paling banyak 1.000 karakter)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_product_csv("nama\n" + c.line + "\nGula");
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    ASSERT_EQ(parsed->rows.size(), 2u);
    const auto& row = parsed->rows[0];
    EXPECT_EQ(row.line, 2u);
    EXPECT_EQ(row.refused, c.refused);
    if (c.refused) {  // nothing of the line is kept
      EXPECT_EQ(row.name, "");
      EXPECT_EQ(row.sku, std::nullopt);
    }
    EXPECT_EQ(parsed->rows[1].name, "Gula");
    EXPECT_EQ(parsed->rows[1].refused, std::nullopt);
  }

  // A negative zero is stored as 0.
  auto zero = parse_product_csv("nama\nNol,N,,pcs,-0,-0,-0");
  ASSERT_TRUE(zero.ok());
  const auto& row = zero->rows.at(0);
  // The sign bit has to be checked because -0.0 == 0.0 holds, so an equality test would pass
  // either way.
  EXPECT_FALSE(std::signbit(row.purchase_price) || std::signbit(row.selling_price) || std::signbit(row.opening_stock));
}

TEST(ParseProductCsv, RefusesATextLargerThanAFileMayBe) {
  std::string text = "nama\nGula\n";
  // Padded with spaces to exactly the limit. The padding forms a blank last line, which adds no
  // row, so one product remains.
  text.resize(kFileContentLimit, ' ');
  auto at_limit = parse_product_csv(text);
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().message;
  EXPECT_EQ(at_limit->rows.size(), 1u);

  // One more byte takes the same text over the limit.
  text.push_back(' ');
  auto over = parse_product_csv(text);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "File CSV terlalu besar: ukuran file melebihi batas 20 MB");
}

TEST(ParseProductCsv, TheFirstLineIsAlwaysTheHeader) {
  // Below a blank first line the template's header is a product, and its
  // price column's title no price.
  auto parsed = parse_product_csv("\nnama,sku,kategori,satuan\nGula\nnama,sku,kategori,satuan,harga_beli\n");
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed->rows.size(), 3u);
  EXPECT_EQ(parsed->rows[0].name, "nama");
  EXPECT_EQ(parsed->rows[0].sku, "sku");
  EXPECT_EQ(parsed->rows[0].unit, "satuan");
  EXPECT_EQ(parsed->rows[0].purchase_price, 0);
  EXPECT_EQ(parsed->rows[2].refused, "Jumlah tidak valid: harga_beli");

  auto header_only = parse_product_csv("nama,sku\n");
  ASSERT_TRUE(header_only.ok());
  EXPECT_TRUE(header_only->rows.empty());
  EXPECT_EQ(header_only->skipped, 0u);
}

}  // namespace
}  // namespace bukira::commands
