// The contact CSV reader on arbitrary bytes: it must never crash, and every
// row it returns must be one the import can store, or a refusal in its place
// that holds nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "commands/sales/contact_csv.h"
#include "core/text_limits.h"

namespace {

void require(bool promise) {
  if (!promise) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto csv = bukira::commands::read_contact_csv(text);
  if (!csv.ok()) {
    // A quote left open is the only refusal of a text that has a line.
    require(text.empty() || text.size() > bukira::kFileContentLimit || text.find('"') != std::string_view::npos);
    return 0;
  }
  size_t previous = 1;
  for (const auto& row : csv->rows) {
    require(row.line_number > previous);
    previous = row.line_number;
    if (row.refused) {
      require(row.refused->starts_with("Teks ") && row.name.empty() && !row.email && !row.phone && !row.address);
      continue;
    }
    require(!row.name.empty() && !bukira::overlong("name", row.name));
    require(row.contact_type == "customer" || row.contact_type == "supplier" || row.contact_type == "both");
    for (const auto& [key, field] : {std::pair{"email", &row.email}, std::pair{"phone", &row.phone},
                                     std::pair{"address", &row.address}}) {
      if (*field) require(!(*field)->empty() && !bukira::overlong(key, **field));
    }
  }
  require(csv->rows.size() + csv->skipped <= static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  return 0;
}
