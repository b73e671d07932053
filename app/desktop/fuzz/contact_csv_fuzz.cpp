// The contact CSV reader on arbitrary bytes: it must never crash, and every
// row it returns must be one the import can store.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/sales/contact_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto csv = bukira::commands::read_contact_csv(text);
  if (!csv.ok()) {
    if (!text.empty()) __builtin_trap();
    return 0;
  }
  size_t previous = 1;
  for (const auto& row : csv->rows) {
    if (row.name.empty() || row.line_number <= previous) __builtin_trap();
    if (row.contact_type != "customer" && row.contact_type != "supplier" && row.contact_type != "both") {
      __builtin_trap();
    }
    for (const auto* field : {&row.email, &row.phone, &row.address}) {
      if (*field && (*field)->empty()) __builtin_trap();
    }
    if (row.name.find('\n') != std::string::npos || row.name.find(',') != std::string::npos) __builtin_trap();
    previous = row.line_number;
  }
  if (csv->rows.size() + csv->skipped > static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1) {
    __builtin_trap();
  }
  return 0;
}
