#pragma once
// The product catalogue and its stock: products with their quantity on hand at
// moving average cost (kept by the log of stock movements,
// stock_movements.h), stock purchases and sales by product, the movement
// history read back from invoice and bill lines, the stock count that posts
// its difference to the ledger, and the bulk import of delimited text.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/files/csv_import.h"
#include "commands/inventory/stock_movements.h"
#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct Product {
  std::string id;
  std::string organization_id;
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::string> category;
  std::string unit;
  double average_cost = 0;
  double selling_price = 0;
  double quantity_on_hand = 0;
  bool is_active = true;

  static constexpr auto fields() {
    return std::tuple{field("id", &Product::id),
                      field("organization_id", &Product::organization_id),
                      field("name", &Product::name),
                      field("sku", &Product::sku),
                      field("category", &Product::category),
                      field("unit", &Product::unit),
                      field("average_cost", &Product::average_cost),
                      field("selling_price", &Product::selling_price),
                      field("quantity_on_hand", &Product::quantity_on_hand),
                      field("is_active", &Product::is_active)};
  }
};

struct CreateProductInput {
  std::string organization_id;
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::string> category;
  std::string unit;
  double initial_cost = 0;
  std::optional<double> selling_price;
  double initial_quantity = 0;

  static constexpr std::string_view record_name = "CreateProductInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &CreateProductInput::organization_id),
                      field("name", &CreateProductInput::name),
                      field("sku", &CreateProductInput::sku),
                      field("category", &CreateProductInput::category),
                      field("unit", &CreateProductInput::unit),
                      field("initial_cost", &CreateProductInput::initial_cost),
                      field("selling_price", &CreateProductInput::selling_price),
                      field("initial_quantity", &CreateProductInput::initial_quantity)};
  }
};

struct UpdateProductInput {
  std::string id;
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::string> category;
  std::string unit;
  std::optional<double> selling_price;

  static constexpr std::string_view record_name = "UpdateProductInput";
  static constexpr auto fields() {
    return std::tuple{field("id", &UpdateProductInput::id),
                      field("name", &UpdateProductInput::name),
                      field("sku", &UpdateProductInput::sku),
                      field("category", &UpdateProductInput::category),
                      field("unit", &UpdateProductInput::unit),
                      field("selling_price", &UpdateProductInput::selling_price)};
  }
};

struct ProductSummary {
  int64_t total_products = 0;
  int64_t out_of_stock = 0;  // quantity at or below 0
  int64_t low_stock = 0;     // quantity above 0 and below 5
  double total_inventory_value = 0;

  static constexpr auto fields() {
    return std::tuple{field("total_products", &ProductSummary::total_products),
                      field("out_of_stock", &ProductSummary::out_of_stock),
                      field("low_stock", &ProductSummary::low_stock),
                      field("total_inventory_value", &ProductSummary::total_inventory_value)};
  }
};

struct ProductMutation {
  std::string date;
  std::string description;
  double quantity_change = 0;  // negative for a sale
  std::string source_type;     // "sale" or "purchase"

  static constexpr auto fields() {
    return std::tuple{field("date", &ProductMutation::date),
                      field("description", &ProductMutation::description),
                      field("quantity_change", &ProductMutation::quantity_change),
                      field("source_type", &ProductMutation::source_type)};
  }
};

struct StockOpnameItem {
  std::string product_id;
  double physical_count = 0;

  static constexpr std::string_view record_name = "StockOpnameItem";
  static constexpr auto fields() {
    return std::tuple{field("product_id", &StockOpnameItem::product_id),
                      field("physical_count", &StockOpnameItem::physical_count)};
  }
};

struct StockOpnameInput {
  std::string organization_id;
  std::vector<StockOpnameItem> items;

  static constexpr std::string_view record_name = "StockOpnameInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &StockOpnameInput::organization_id),
                      field("items", &StockOpnameInput::items)};
  }
};

struct StockOpnameResult {
  uint64_t adjusted = 0;
  uint64_t unchanged = 0;
  std::optional<std::string> journal_entry_id;

  static constexpr auto fields() {
    return std::tuple{field("adjusted", &StockOpnameResult::adjusted),
                      field("unchanged", &StockOpnameResult::unchanged),
                      field("journal_entry_id", &StockOpnameResult::journal_entry_id)};
  }
};

struct ImportProductsInput {
  std::string organization_id;
  std::string csv_content;

  static constexpr std::string_view record_name = "ImportProductsInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &ImportProductsInput::organization_id),
                      field("csv_content", &ImportProductsInput::csv_content)};
  }
};

// Adds an active product with its opening quantity at its opening cost (its
// opening movement), and its audit row. The opening stock never reaches the ledger.
Result<Product> create_product(db::DbState& db, CreateProductInput input);
// The organisation's active products ordered by name (byte order).
Result<std::vector<Product>> list_products(db::DbState& db, std::string organization_id);
// Replaces the five descriptive fields: an absent SKU or category clears it,
// an absent price sets 0. An unknown id changes nothing and is no failure.
Result<command::Nothing> update_product(db::DbState& db, UpdateProductInput input);
// Deactivates the product; the row and its stock stay for the documents naming it.
Result<command::Nothing> delete_product(db::DbState& db, std::string product_id);
// Four figures over the active products; a figure whose query fails is 0.
Result<ProductSummary> get_product_summary(db::DbState& db, std::string organization_id);

// Receives stock at a unit cost and recomputes the moving average cost: a
// purchase movement that no entry books.
Result<Product> record_product_purchase(db::DbState& db, std::string product_id, double quantity,
                                        double cost_per_unit);
// Takes stock off (it may fall below zero) and replies the cost of the goods
// sold at the average cost, which stays unchanged: a sale movement that no
// entry books.
Result<double> record_product_sale(db::DbState& db, std::string product_id, double quantity);
// The 50 newest sales and the 50 newest purchases of the product, read from
// posted invoice and bill lines, newest date first (sales before purchases on a date).
Result<std::vector<ProductMutation>> get_product_mutations(db::DbState& db, std::string product_id);

// Brings each counted product's quantity to its count, by a movement of the
// difference that the count's entry books, and posts the net value of the
// differences at average cost between 1-4000 and 5-4000 as that one
// adjustment entry dated today (the local day), all in one transaction: any failure
// changes nothing. Two counts of one product made apart (on two
// installations) both move it, as both their entries post.
Result<StockOpnameResult> stock_opname(db::DbState& db, StockOpnameInput input);

// Inserts one product per usable line of the text (the first line is a
// header), its opening stock an "import" movement. Lines that fail are
// reported by number; the others are kept.
Result<CsvImportResult> import_products_csv(db::DbState& db, ImportProductsInput input);

}  // namespace bukira::commands
