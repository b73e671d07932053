#pragma once
// The report CSV files: UTF-8 without a byte-order mark, fields joined by
// ",", every line ended by a single line feed.
//
// Text fields are written as they are unless they would change the file's
// meaning: one that begins with "=", "+", "-" or "@" gets a leading "'" so
// that a spreadsheet does not run it as a formula, and then one that holds a
// comma, a double quote, CR or LF is quoted (quotes doubled). Amounts are
// never prefixed nor quoted.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/result.h"

namespace bukira::exports {

class CsvCell {
 public:
  static CsvCell text(std::string_view value);
  static CsvCell amount(double value);
  const std::string& written() const { return written_; }

 private:
  explicit CsvCell(std::string written) : written_(std::move(written)) {}
  std::string written_;
};

inline CsvCell text(std::string_view value) { return CsvCell::text(value); }
inline CsvCell amount(double value) { return CsvCell::amount(value); }

class CsvDocument {
 public:
  void row(std::initializer_list<CsvCell> cells);
  void blank_line() { bytes_ += '\n'; }
  const std::string& bytes() const { return bytes_; }
  // Writes the document to `path` (see replace_file).
  Result<void> save(const std::filesystem::path& path) const;

 private:
  std::string bytes_;
};

// The safe form of one text field (see above).
std::string csv_text_field(std::string_view value);

}  // namespace bukira::exports
