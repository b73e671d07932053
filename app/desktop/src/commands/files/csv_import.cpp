#include "commands/files/csv_import.h"

#include <algorithm>
#include <utility>

#include "core/utf8.h"

namespace bukira::commands {

namespace {

struct ReadRow {
  size_t end = 0;  // where the next row starts
  std::vector<std::string> fields;
  bool blank = true;             // one unquoted field of white space alone
  bool semicolon_apart = false;  // a semicolon stands outside quotes
  bool quote_left_open = false;
  bool quoted = false;  // a quoted field, which may hold line breaks
};

// The row that starts at `at`, its fields split at `delimiter`.
ReadRow read_row(std::string_view text, size_t at, char delimiter, size_t fields_kept) {
  ReadRow row;
  const char stops[] = {delimiter, '\n'};
  size_t i = at;
  // Unquoted text from `from` to the next delimiter or line feed, trimmed;
  // `i` is left at that stop.
  auto unquoted = [&](size_t from, bool& semicolon) {
    const size_t stop = std::min(text.find_first_of(std::string_view(stops, 2), from), text.size());
    const std::string_view raw = text.substr(from, stop - from);
    semicolon = raw.find(';') != std::string_view::npos;
    i = stop;
    return trim_white_space(raw);
  };
  while (true) {
    std::string field;
    bool semicolon = false;
    const std::string_view start = unquoted(i, semicolon);
    if (start.starts_with('"')) {
      row.blank = false;
      row.quoted = true;
      // The quoted text may run past the stop just found: read on from the quote.
      size_t from = static_cast<size_t>(start.data() - text.data()) + 1;
      while (true) {
        const size_t quote = text.find('"', from);
        if (quote == std::string_view::npos) {
          row.quote_left_open = true;
          return row;
        }
        field.append(text.substr(from, quote - from));
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
          field.push_back('"');
          from = quote + 2;
        } else {
          from = quote + 1;
          break;
        }
      }
      // What follows up to the delimiter is kept as written, but for white
      // space before the delimiter: `"Gula" pasir ,` is "Gula pasir".
      const std::string_view after = unquoted(from, semicolon);
      if (!after.empty()) field.append(text.substr(from, after.data() + after.size() - (text.data() + from)));
    } else {
      field.assign(start);
    }
    row.semicolon_apart = row.semicolon_apart || semicolon;
    if (!field.empty()) row.blank = false;
    if (row.fields.size() < fields_kept) row.fields.push_back(std::move(field));
    if (i == text.size() || text[i] == '\n') {
      row.end = i == text.size() ? i : i + 1;
      return row;
    }
    row.blank = false;  // a delimiter: the row has fields, if empty ones
    ++i;
  }
}

}  // namespace

Result<void> read_csv_rows(std::string_view text, CsvDelimiters delimiters, CsvHeader header, size_t fields_kept,
                           const std::function<void(CsvRow&)>& take) {
  if (auto refused = refuse_csv_text(text)) return *std::move(refused);
  const char delimiter = delimiters == CsvDelimiters::semicolon ? ';'
                         : delimiters == CsvDelimiters::tab     ? '\t'
                         : delimiters == CsvDelimiters::pipe    ? '|'
                                                                : ',';
  size_t number = 0, line = 1;
  for (size_t at = 0; at < text.size();) {
    ++number;
    const size_t starts_at = line;
    ReadRow row = read_row(text, at, delimiter, fields_kept);
    if (delimiters == CsvDelimiters::comma_or_semicolon && row.semicolon_apart) {
      row = read_row(text, at, ';', fields_kept);
    }
    if (row.quote_left_open) {
      return Error{"File CSV tidak valid: tanda kutip di baris " + std::to_string(number) + " tidak ditutup"};
    }
    // Only a quoted field holds a line break before the row's end.
    line += row.quoted ? static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                                        text.begin() + static_cast<std::ptrdiff_t>(row.end), '\n'))
                       : 1;
    at = row.end;
    if ((number == 1 && header == CsvHeader::first_row) || row.blank) continue;
    CsvRow taken{number, std::move(row.fields), starts_at};
    take(taken);
  }
  return {};
}

}  // namespace bukira::commands
