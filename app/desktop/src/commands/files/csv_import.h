#pragma once
// The reply of a file import of rows (contacts, products): what went in, what
// was left out, and why.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "reply/record.h"

namespace bukira::commands {

struct CsvImportResult {
  uint64_t imported = 0;
  uint64_t skipped = 0;
  std::vector<std::string> errors;

  static constexpr auto fields() {
    using command::field;
    return std::tuple{field("imported", &CsvImportResult::imported), field("skipped", &CsvImportResult::skipped),
                      field("errors", &CsvImportResult::errors)};
  }
};

}  // namespace bukira::commands
