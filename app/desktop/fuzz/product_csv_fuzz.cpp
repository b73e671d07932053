// The product import reader on arbitrary text: it must never crash, read out
// of bounds or loop, and every row it returns must have a name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/inventory/product_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = bukira::commands::parse_product_csv(text);
  if (!parsed.ok()) {
    if (size != 0) std::abort();
    return 0;
  }
  size_t previous_line = 1;
  for (const auto& row : parsed->rows) {
    if (row.name.empty() || row.line <= previous_line) std::abort();
    previous_line = row.line;
  }
  return 0;
}
