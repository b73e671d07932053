// The product import reader on arbitrary text: it must never crash, read out
// of bounds or loop, and every row it returns must be one the import can
// store (a name, each text within its key's limit, prices and stock within
// their readers' bounds), or a refusal in its place that holds nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "commands/inventory/product_csv.h"
#include "core/text_limits.h"
#include "core/values.h"

namespace {

void require(bool promise) {
  if (!promise) std::abort();
}

bool within(std::string_view key, const std::optional<std::string>& text) {
  return !text || !bukira::overlong(key, *text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = bukira::commands::parse_product_csv(text);
  if (!parsed.ok()) {
    // A quote left open is the only refusal of a text that has a line.
    require(size == 0 || size > bukira::kFileContentLimit || text.find('"') != std::string_view::npos);
    return 0;
  }
  size_t previous_line = 1;
  for (const auto& row : parsed->rows) {
    require(row.line > previous_line);
    previous_line = row.line;
    if (row.refused) {
      require(!row.refused->empty() && row.name.empty() && !row.sku && !row.category);
      continue;
    }
    require(!row.name.empty() && within("name", row.name) && within("sku", row.sku) &&
            within("category", row.category) && within("unit", row.unit));
    for (const double amount : {row.purchase_price, row.selling_price}) {
      const auto read = bukira::check_amount(amount);
      require(read.ok() && *read == amount);
    }
    const auto stock = bukira::check_quantity(row.opening_stock);
    require(stock.ok() && *stock == row.opening_stock);
  }
  return 0;
}
