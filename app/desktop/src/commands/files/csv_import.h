#pragma once
// The reply of a file import of rows (contacts, products): what went in, what
// was left out, and why; and the refusals its readers share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "core/text_limits.h"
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

inline constexpr const char* kEmptyCsv = "File CSV kosong";

// The refusal of an import's whole text, before any line is read: "File CSV
// kosong" when it has no line at all, and "File CSV terlalu besar: ukuran
// file melebihi batas 20 MB" past the size of a file the user may pick.
inline std::optional<Error> refuse_csv_text(std::string_view text) {
  if (text.empty()) return Error{kEmptyCsv};
  if (auto oversized = oversized_file(text)) return Error{"File CSV terlalu besar: " + oversized->message};
  return std::nullopt;
}

// A line's failure as the reply lists it: "Baris {line}: {reason}", the line
// counted from 1 over the whole text.
inline std::string line_failure(size_t line, std::string_view reason) {
  return "Baris " + std::to_string(line) + ": " + std::string(reason);
}

}  // namespace bukira::commands
