// The delimiter of a statement's lines: the one under which the lines fit
// the table they form, never the one a description happens to hold most of.

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <tuple>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_text.h"
#include "commands/files/csv_import.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

constexpr std::array<char, 4> kDelimiters{',', ';', '\t', '|'};

// How the lines fit a delimiter: the lines it makes dated, those of them
// whose fields fit their table, whether a header names the columns.
struct Fit {
  size_t dated = 0;
  size_t fitting = 0;
  bool header = false;
  size_t width = 0;

  auto rank() const { return std::tuple{fitting, header, dated, width}; }
};

Fit fit_of(const std::vector<commands::CsvRow>& rows) {
  Fit fit;
  std::optional<size_t> date_column;
  std::vector<const commands::CsvRow*> dated;
  for (const auto& row : rows) {
    if (!fit.header && dated.empty()) {
      if (const auto columns = read_header(row.fields); columns && columns->date) {
        fit.header = true;
        fit.width = row.fields.size();
        date_column = columns->date;
        continue;
      }
    }
    const auto date = field_text(field_at(row.fields, date_column.value_or(0)));
    if (date && reads_as_date(*date)) dated.push_back(&row);
  }
  fit.dated = dated.size();
  if (!fit.header) fit.width = expected_width(dated);
  if (fit.width < 3) return fit;
  fit.fitting = static_cast<size_t>(
      std::count_if(dated.begin(), dated.end(), [&](const auto* row) { return fits_width(row->fields, fit.width); }));
  return fit;
}

// The delimiter the first five lines that hold any hold most of, the comma
// on a tie.
char most_written(const std::vector<std::string_view>& lines) {
  std::map<char, size_t> counts;
  size_t sampled = 0;
  for (const auto line : lines) {
    if (sampled == 5) break;
    if (line.find_first_of(",;\t|") == std::string_view::npos) continue;
    ++sampled;
    for (const char c : line) ++counts[c];
  }
  char chosen = ',';
  for (const char delimiter : {';', '\t', '|'}) {
    bool most = true;
    for (const char other : kDelimiters) most = most && (other == delimiter || counts[delimiter] > counts[other]);
    if (most) chosen = delimiter;
  }
  return chosen;
}

// A line that begins with a date followed by a mark that separates nothing
// this reader knows: "02/01/2024#SETORAN#1.500.000".
std::optional<Error> unknown_separator(const std::vector<std::string_view>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto line = lines[i];
    const size_t end = line.find_first_not_of("0123456789/-.");
    if (end == std::string_view::npos || end < 6) continue;
    const char next = line[end];
    const bool separates = !(next >= 'a' && next <= 'z') && !(next >= 'A' && next <= 'Z') && next != ' ' &&
                           next != ':' && static_cast<unsigned char>(next) < 0x80 &&
                           std::find(kDelimiters.begin(), kDelimiters.end(), next) == kDelimiters.end();
    if (!separates || !reads_as_date(line.substr(0, end))) continue;
    return Error{"Pemisah kolom tidak dapat dipastikan: Baris " + std::to_string(i + 1) + " dimulai dengan tanggal " +
                 std::string(line.substr(0, end)) + " diikuti \"" + std::string(1, next) +
                 "\", bukan koma, titik koma, tab atau garis tegak (|)"};
  }
  return std::nullopt;
}

}  // namespace

bool reads_as_date(std::string_view text) {
  return parse_statement_date(text, DateOrder::day_first) || parse_statement_date(text, DateOrder::month_first);
}

size_t expected_width(const std::vector<const commands::CsvRow*>& dated) {
  std::map<size_t, size_t> counts;
  for (const auto* row : dated) ++counts[row->fields.size()];
  size_t width = 0, most = 0;
  for (const auto& [w, count] : counts) {
    if (count >= most) width = w, most = count;
  }
  return width;
}

bool fits_width(const std::vector<std::string>& fields, size_t width) {
  for (size_t i = width; i < fields.size(); ++i) {
    if (!trim_white_space(fields[i]).empty()) return false;
  }
  return true;
}

commands::CsvDelimiters delimiters_of(char delimiter) {
  switch (delimiter) {
    case ';':
      return commands::CsvDelimiters::semicolon;
    case '\t':
      return commands::CsvDelimiters::tab;
    case '|':
      return commands::CsvDelimiters::pipe;
    default:
      return commands::CsvDelimiters::comma;
  }
}

Result<char> choose_delimiter(std::string_view text, const std::vector<std::string_view>& lines) {
  std::optional<std::pair<char, Fit>> best;
  for (const char delimiter : kDelimiters) {
    std::vector<commands::CsvRow> rows;
    const auto read = commands::read_csv_rows(text, delimiters_of(delimiter), commands::CsvHeader::none,
                                              kFieldsKept, [&](commands::CsvRow& row) { rows.push_back(std::move(row)); });
    if (!read) continue;
    const Fit fit = fit_of(rows);
    if (fit.fitting == 0) continue;
    if (!best || fit.rank() > best->second.rank()) best = std::pair{delimiter, fit};
  }
  if (best) return best->first;
  if (auto refused = unknown_separator(lines)) return *std::move(refused);
  return most_written(lines);
}

}  // namespace bukira::bank_statement
