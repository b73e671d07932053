/*
 * Turns product import text into typed rows without storing anything. read_csv_rows splits the
 * text and hands over each row, and read_product checks its fields from left to right, stopping at
 * the first refusal. A refusal stays with its row, while a failure of the text itself fails the
 * whole call.
 */
#include "commands/inventory/product_csv.h"

#include "core/text_limits.h"
#include "core/values.h"

namespace bukira::commands {

namespace {

// An empty field and a missing column both end up as no value.
std::optional<std::string> optional_text(std::string_view field) {
  if (field.empty()) return std::nullopt;
  return std::string(field);
}

Result<void> within_limit(std::string_view key, std::string_view value) {
  if (auto refused = overlong(key, value)) return *std::move(refused);
  return {};
}

// A number field read through the one reader of number text, then bounded
// by the checker of its kind.
Result<double> read_number(std::string_view field, NumberKind kind, Result<double> (*check)(double)) {
  BUKIRA_TRY_ASSIGN(const auto number, read_number_text(field, kind));
  return check(number.value);
}

// The row's product as a command storing it reads its values, in field order.
Result<ProductCsvRow> read_product(const CsvRow& csv) {
  const auto& fields = csv.fields;
  ProductCsvRow row;
  row.line = csv.number;
  // Safe to index: the reader gives at least one field per row.
  row.name = fields[0];
  BUKIRA_TRY(within_limit("name", row.name));
  if (fields.size() > 1) row.sku = optional_text(fields[1]);
  if (row.sku) BUKIRA_TRY(within_limit("sku", *row.sku));
  if (fields.size() > 2) row.category = optional_text(fields[2]);
  if (row.category) BUKIRA_TRY(within_limit("category", *row.category));
  // Only a row that ends early gets the default: `Gula,G1` has two fields, so its unit is "pcs"
  // and its prices and stock stay 0.
  row.unit = fields.size() > 3 ? fields[3] : std::string("pcs");
  BUKIRA_TRY(within_limit("unit", row.unit));
  if (fields.size() > 4) {
    BUKIRA_TRY_ASSIGN(row.purchase_price, read_number(fields[4], NumberKind::amount, check_amount));
  }
  if (fields.size() > 5) {
    BUKIRA_TRY_ASSIGN(row.selling_price, read_number(fields[5], NumberKind::amount, check_amount));
  }
  if (fields.size() > 6) {
    BUKIRA_TRY_ASSIGN(row.opening_stock, read_number(fields[6], NumberKind::quantity, check_quantity));
  }
  return row;
}

}  // namespace

Result<ProductCsv> parse_product_csv(std::string_view text) {
  ProductCsv out;
  BUKIRA_TRY(read_csv_rows(text, CsvDelimiters::comma_or_semicolon, CsvHeader::first_row, 7, [&](CsvRow& csv) {
    // Checked before read_product, so a nameless row counts as skipped even when its numbers are
    // invalid.
    if (csv.fields[0].empty()) {
      ++out.skipped;
      return;
    }
    auto row = read_product(csv);
    // The refused row keeps its place and number, so the caller can report it in order.
    out.rows.push_back(row ? std::move(*row) : ProductCsvRow{.line = csv.number, .refused = row.error().message});
  }));
  return out;
}

}  // namespace bukira::commands
