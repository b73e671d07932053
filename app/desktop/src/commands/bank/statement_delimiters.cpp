// The delimiter of a statement's lines: the one under which the lines fit
// the table they form, never the one a description happens to hold most of.

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <tuple>

#include "commands/bank/statement_evidence.h"
#include "commands/bank/statement_readings.h"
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

// The line a header lies above, if any: the first of three lines in a row
// that begin with a date, whatever the delimiter ("02/01/2024;…",
// "'02/01,…", "15 Jan 2024,…"), or the last dated line of a file with
// fewer. A title or a print time with a date may stand above the header.
size_t first_line_dated(const std::vector<std::string_view>& lines) {
  size_t run = 0, last = lines.size() + 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view first = lines[i].substr(0, lines[i].find_first_of(",;\t|"));
    const bool fields = first.size() < lines[i].size();
    while (!first.empty() && (first.front() == '"' || first.front() == '\'')) first.remove_prefix(1);
    while (!first.empty() && first.back() == '"') first.remove_suffix(1);
    if (!fields || !reads_as_date(first)) {
      run = 0;
      continue;
    }
    if (run++ == 0) last = i + 1;
    if (run == 3) return last;
  }
  return last;
}

// How the rows fit their table; no header lies below line `header_above`.
Fit fit_of(const Rows& rows, size_t header_above) {
  Fit fit;
  std::optional<size_t> date_column;
  std::vector<const commands::CsvRow*> dated;
  for (const auto& row : rows) {
    // A header names two columns at least: a line the delimiter leaves whole is none.
    if (!fit.header && dated.empty() && row.number < header_above && row.fields.size() > 1) {
      if (const auto columns = read_header(row.fields); columns && columns->dated()) {
        fit.header = true;
        fit.width = row.fields.size();
        date_column = columns->dated();
        continue;
      }
    }
    if (dates_line(row.fields, date_column.value_or(0))) dated.push_back(&row);
  }
  // Without a header, the date may stand after a reference.
  if (!fit.header && dated.empty()) {
    const size_t field = date_field(rows);
    for (const auto& row : rows) {
      if (field != 0 && dates_line(row.fields, field)) dated.push_back(&row);
    }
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

size_t expected_width(const std::vector<const commands::CsvRow*>& dated) {
  std::map<size_t, size_t> counts;
  for (const auto* row : dated) ++counts[row->fields.size()];
  size_t width = 0, most = 0;
  for (const auto& [w, count] : counts) {
    if (count >= most) width = w, most = count;
  }
  return width;
}

bool fits_width(const Fields& fields, size_t width) {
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

Result<char> choose_delimiter(std::string_view text, const std::vector<std::string_view>& lines, Rows* rows) {
  const size_t header_above = first_line_dated(lines);
  const auto split = [&](std::string_view part, char delimiter) -> std::optional<Rows> {
    Rows read;
    read.reserve(lines.size());
    if (!commands::read_csv_rows(part, delimiters_of(delimiter), commands::CsvHeader::none, kFieldsKept,
                                 [&](commands::CsvRow& row) { read.push_back(std::move(row)); })) {
      return std::nullopt;
    }
    return read;
  };
  // The one the first lines hold most of is tried first: it is most often
  // the one, and then the others are seen from a few lines to fit fewer.
  std::vector<size_t> order{0, 1, 2, 3};
  const char likely = most_written(lines);
  std::stable_partition(order.begin(), order.end(), [&](size_t i) { return kDelimiters[i] == likely; });
  struct Best {
    size_t index;
    Fit fit;
    Rows rows;
  };
  std::optional<Best> best;
  for (const size_t index : order) {
    const char delimiter = kDelimiters[index];
    // A mark the text never holds splits no line.
    if (text.find(delimiter) == std::string_view::npos) continue;
    if (best) {
      // Where its first lines and every line after them could not date as
      // many lines as the best fits, it cannot be the one.
      size_t sampled = std::min(lines.size(), lines.size() - best->fit.fitting + 64), end = 0;
      for (size_t line = 0; line < sampled && end != std::string_view::npos; ++line) {
        end = text.find('\n', end == 0 && line == 0 ? 0 : end + 1);
      }
      if (end != std::string_view::npos) {
        const auto sample = split(text.substr(0, end), delimiter);
        if (sample && fit_of(*sample, header_above).dated + (lines.size() - sampled) < best->fit.fitting) continue;
      }
    }
    auto read = split(text, delimiter);
    if (!read) continue;
    const Fit fit = fit_of(*read, header_above);
    if (fit.fitting == 0) continue;
    const bool better = !best || fit.rank() > best->fit.rank() || (fit.rank() == best->fit.rank() && index < best->index);
    if (better) best = Best{index, fit, std::move(*read)};
  }
  if (best) {
    if (rows) *rows = std::move(best->rows);
    return kDelimiters[best->index];
  }
  if (auto refused = unknown_separator(lines)) return *std::move(refused);
  return most_written(lines);
}

}  // namespace bukira::bank_statement
