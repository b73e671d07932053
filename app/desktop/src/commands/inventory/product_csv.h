#pragma once
// The reader of product import text: comma- or semicolon-separated rows in
// the column order of the import template, with Indonesian number notation.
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
  // "Jumlah tidak valid: Rp 150.000"); a refused row holds nothing else.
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
// a product is created: each text against the limit of its field's key, the
// prices through check_amount and the opening stock through check_quantity,
// a number that does not read at all refused in their words. A row with a
// value they refuse comes back refused, in its place, with the first
// refusal in field order. Fails as a whole as read_csv_rows does.
Result<ProductCsv> parse_product_csv(std::string_view text);

// An amount in Indonesian notation: "." groups thousands, "," is the decimal
// mark ("1.234,56" is 1234.56); the empty field is 0. Nothing for a field
// that does not read whole as a number ("pcs", "0x10", "Rp 150.000").
std::optional<double> parse_import_number(std::string_view field);

}  // namespace bukira::commands
