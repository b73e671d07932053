// The reading of a statement, in the order of its work: the file's text
// and lines, the readings its lines allow (statement_readings), the one its
// own figures confirm (statement_confirm), whose rows are stored.

#include "commands/bank/bank_statement_reader.h"

#include "commands/bank/statement_confirm.h"
#include "commands/bank/statement_readings.h"
#include "commands/files/csv_import.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

Result<StatementReading> read_statement(std::string_view bytes) {
  const auto decoded = statement_text(bytes);
  // No text holds a zero byte: a picture or a document renamed would give
  // hundreds of lines of garbage, each named.
  if (!decoded || decoded->find('\0') != std::string::npos) return Error{"File CSV tidak valid: isinya bukan teks"};
  const auto lines = split_lines(*decoded);
  // The lines as the CSV reader takes them: trimmed, one line of text for
  // each line of the file, so that a row's line is the file's.
  std::string text;
  text.reserve(decoded->size());
  std::vector<std::string_view> trimmed_lines;
  trimmed_lines.reserve(lines.size());
  bool has_data = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    const auto trimmed = trim_white_space(lines[i]);
    has_data = has_data || !trimmed.empty();
    text.append(trimmed);
    trimmed_lines.push_back(trimmed);
  }
  if (!has_data) return Error{"File kosong"};
  Rows rows;
  BUKIRA_TRY_ASSIGN(const char delimiter, choose_delimiter(text, trimmed_lines, &rows));
  if (rows.empty()) {
    BUKIRA_TRY(commands::read_csv_rows(text, delimiters_of(delimiter), commands::CsvHeader::none, kFieldsKept,
                                       [&](commands::CsvRow& row) { rows.push_back(std::move(row)); }));
  }
  BUKIRA_TRY_ASSIGN(const auto readings, propose_readings(std::move(rows), delimiter));
  return choose_reading(readings);
}

}  // namespace bukira::bank_statement
