#pragma once
// The reader of product import text: comma- or semicolon-separated rows in
// the column order of the import template, numbers in Indonesian notation.
// No database: the command stores what this reader returns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/files/csv_import.h"
#include "core/result.h"

namespace bukira::commands {

struct ProductCsvRow {
  size_t line = 0;  // the row's number (CsvRow::number)
  // Why the row's product is refused ("Jumlah tidak valid: -5000",
  // "Jumlah tidak valid: 150 ribu"); a refused row holds nothing else.
  std::optional<std::string> refused;
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::string> category;
  std::string unit;
  double purchase_price = 0;
  double selling_price = 0;
  double opening_stock = 0;
};

struct ProductCsv {
  std::vector<ProductCsvRow> rows;
  uint64_t skipped = 0;  // rows without a name
};

// Reads the whole text as read_csv_rows does, a row with a semicolon outside
// quotes separated by semicolons; the first row is a header and never a
// product. Fields by position: name, SKU, category, unit, purchase price,
// selling price, opening stock. Every value a product keeps is read as when
// a product is created: each text against the limit of its field's key; the
// prices and the opening stock through read_number_text (the prices as
// amounts, a currency before them read past), then check_amount and
// check_quantity. A row with a value they refuse comes back refused, in its
// place, with the first refusal in field order ("Kuantitas tidak valid: 2.5
// (gunakan koma untuk desimal: 2,5)"). Fails as a whole as read_csv_rows
// does.
Result<ProductCsv> parse_product_csv(std::string_view text);

}  // namespace bukira::commands
