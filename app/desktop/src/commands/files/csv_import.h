#pragma once
// The import of rows from CSV text (contacts, products, bank statements): the
// one reader of the text, the reply of the contact and product imports (what
// went in, what was left out, and why) and the refusals their readers share.

#include <cstddef>
#include <cstdint>
#include <functional>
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

enum class CsvDelimiters {
  comma,               // every row is separated by commas
  semicolon,           // every row by semicolons
  tab,                 // every row by tabs
  pipe,                // every row by "|"
  comma_or_semicolon,  // a row with a semicolon outside quotes is separated by semicolons
};

enum class CsvHeader {
  first_row,  // the first row names the columns: it is never read
  none,       // every row is data
};

struct CsvRow {
  // Counted from 1 over every row of the text, the header and blank rows
  // included: the line of the text, unless a quoted field before it holds a
  // line break (a spreadsheet's row number either way).
  size_t number = 0;
  std::vector<std::string> fields;  // one at least, and no more than the reader keeps
  size_t line = 0;                  // the line of the text it starts on, counted from 1 over line feeds
};

// Reads import text as spreadsheet programs (and the page's conversion of a
// workbook) write CSV. A row ends at a line feed outside quotes, a carriage
// return before it dropped. A field that starts with a double quote (after
// white space) runs to the closing quote, doubled quotes standing for one,
// and keeps everything inside as it is: delimiters, line breaks, spaces;
// what follows the closing quote, up to the delimiter, is added less its
// trailing white space. Any other field is taken whole, quotes inside it
// included, trimmed of Unicode white space. With CsvHeader::first_row the
// first row is never read; a row of nothing but white space is passed over.
// `take` gets every other row, with its first `fields_kept` fields.
//
// Fails as a whole with refuse_csv_text's refusal, or with "File CSV tidak
// valid: tanda kutip di baris {row} tidak ditutup" when a quote opened in
// that row never closes (everything after it would be one field).
Result<void> read_csv_rows(std::string_view text, CsvDelimiters delimiters, CsvHeader header, size_t fields_kept,
                           const std::function<void(CsvRow&)>& take);

}  // namespace bukira::commands
