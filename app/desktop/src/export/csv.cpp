/*
 * Builds a report's CSV text in memory, row by row, and hands the finished bytes to replace_file
 * in one call.
 */
#include "export/csv.h"

#include "core/report_number.h"
#include "export/file_output.h"

namespace bukira::exports {

std::string csv_text_field(std::string_view value) {
  std::string field;
  // The apostrophe goes in before the quoting test, so it lands inside the quotes: =A1,B1 becomes
  // "'=A1,B1".
  if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@')) field += '\'';
  field.append(value);
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

CsvCell CsvCell::text(std::string_view value) { return CsvCell(csv_text_field(value)); }
CsvCell CsvCell::amount(double value) { return CsvCell(format_csv_amount(value)); }

// An empty list adds just the line feed, the same as blank_line.
void CsvDocument::row(std::initializer_list<CsvCell> cells) {
  bool first = true;
  for (const auto& cell : cells) {
    if (!first) bytes_ += ',';
    first = false;
    bytes_ += cell.written();
  }
  bytes_ += '\n';
}

Result<void> CsvDocument::save(const std::filesystem::path& path) const { return replace_file(path, bytes_); }

}  // namespace bukira::exports
