#include "commands/inventory/product_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bukira::commands {
namespace {

TEST(ParseImportNumber, ReadsIndonesianNotation) {
  struct Case {
    const char* field;
    double value;
  };
  const std::vector<Case> cases = {
      {"1.500.000", 1500000}, {"12,5", 12.5},  {"1.234,56", 1234.56}, {"0.5", 5},     {"1,234.5", 1.2345},
      {"Rp 5000", 0},         {"", 0},        {"-3", -3},            {"+7", 7},      {",5", 0.5},
      {"5,", 5},              {"1e3", 1000},  {"2E-1", 0.2},         {"1e", 0},      {"12 000", 0},
      {"0x10", 0},            {"abc", 0},     {"-", 0},              {",", 0},       {"1e999", INFINITY},
      {"INF", INFINITY},      {"-Infinity", -INFINITY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(parse_import_number(c.field), c.value);
  }
  EXPECT_TRUE(std::isnan(parse_import_number("nan")));
  EXPECT_TRUE(std::isnan(parse_import_number("NaN")));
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
      "\"Gula, pasir\",G1,Bahan,kg,1,2,3\n");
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
  EXPECT_EQ(rows[1].opening_stock, 100);

  EXPECT_EQ(rows[2].name, "Dua");
  EXPECT_EQ(rows[2].sku, "SKU-3");
  EXPECT_EQ(rows[2].category, std::nullopt);
  EXPECT_EQ(rows[2].unit, "pcs");
  EXPECT_EQ(rows[2].purchase_price, 0);

  EXPECT_EQ(rows[3].sku, std::nullopt);
  EXPECT_EQ(rows[3].unit, "");

  EXPECT_EQ(rows[4].name, "Kopi");
  EXPECT_EQ(rows[4].sku, " A ");
  EXPECT_EQ(rows[4].category, "Minuman");

  // Quotes do not protect a delimiter: the name is split and the rest shifts.
  EXPECT_EQ(rows[5].line, 11u);
  EXPECT_EQ(rows[5].name, "Gula");
  EXPECT_EQ(rows[5].sku, "pasir");
  EXPECT_EQ(rows[5].category, "G1");
  EXPECT_EQ(rows[5].unit, "Bahan");
}

TEST(ParseProductCsv, TheFirstLineIsAlwaysTheHeader) {
  auto parsed = parse_product_csv("\nnama,sku,kategori,satuan,harga_beli\nGula\n");
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed->rows.size(), 2u);
  EXPECT_EQ(parsed->rows[0].name, "nama");
  EXPECT_EQ(parsed->rows[0].unit, "satuan");
  EXPECT_EQ(parsed->rows[0].purchase_price, 0);

  auto header_only = parse_product_csv("nama,sku\n");
  ASSERT_TRUE(header_only.ok());
  EXPECT_TRUE(header_only->rows.empty());
  EXPECT_EQ(header_only->skipped, 0u);
}

}  // namespace
}  // namespace bukira::commands
