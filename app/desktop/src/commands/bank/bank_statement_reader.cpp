#include "commands/bank/bank_statement_reader.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "commands/files/csv_import.h"
#include "core/date.h"
#include "core/text_limits.h"
#include "core/utf8.h"
#include "core/values.h"

namespace bukira::bank_statement {

namespace {

// The most fields a line's layout looks at: seven or more read alike.
constexpr size_t kFieldsKept = 7;

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// A field's text as UTF-8, trimmed; nothing for a byte Windows-1252 leaves undefined.
std::optional<std::string> field_text(std::string_view field) {
  std::optional<std::string> text;
  if (is_valid_utf8(field)) {
    text.emplace(field);
  } else {
    text = windows_1252_to_utf8(field);
    if (!text) return std::nullopt;
  }
  *text = std::string(trim_white_space(*text));
  return text;
}

enum class Direction { unmarked, out, in };

struct Marked {
  std::string_view number;
  Direction direction = Direction::unmarked;
};

// The number with the bank's debit or credit mark taken off either end. A
// mark is a word of its own: the "D" of "IDR" is none.
Marked take_mark(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, Direction>, 4> kMarks{
      {{"db", Direction::out}, {"cr", Direction::in}, {"d", Direction::out}, {"k", Direction::in}}};
  for (const auto& [mark, direction] : kMarks) {
    if (text.size() < mark.size()) continue;
    const size_t rest = text.size() - mark.size();
    if (equals_ignoring_case(text.substr(rest), mark) && (rest == 0 || !is_ascii_letter(text[rest - 1]))) {
      return {trim_white_space(text.substr(0, rest)), direction};
    }
    if (equals_ignoring_case(text.substr(0, mark.size()), mark) && (rest == 0 || !is_ascii_letter(text[mark.size()]))) {
      return {trim_white_space(text.substr(mark.size())), direction};
    }
  }
  return {text, Direction::unmarked};
}

// The row a line's fields give, by their count n (first field = field 1):
//
//   n    date     description  amount
//   3    field 1  field 2      field 3, a signed amount
//   4    field 1  field 2      fields 3 (money out) and 4 (money in); when
//                              both hold an amount, field 3 is a signed
//                              amount and field 4 the balance after it
//   5    field 1  field 2      fields 3 (money out) and 4 (money in)
//   6    field 1  field 2      fields 4 (money out) and 5 (money in)
//   7+   field 1  field 2      fields 5 (money out) and 6 (money in)
//
// Other fields are never read: the branch code in field 3 of six columns,
// the balance after the pair. A pair gives the one amount it holds; a pair
// of two zeros or two amounts (past four fields) says no movement the
// layout can tell, and the line gives no row.
std::optional<StatementRow> read_fields(const std::vector<std::string>& fields) {
  const size_t n = fields.size();
  if (n < 3) return std::nullopt;
  const auto date_text = field_text(fields[0]);
  auto description = field_text(fields[1]);
  if (!date_text || !description || description->empty() || overlong("description", *description)) {
    return std::nullopt;
  }
  auto date = parse_statement_date(*date_text);
  if (!date) return std::nullopt;
  std::optional<double> amount;
  if (n == 3) {
    amount = parse_statement_amount(fields[2]);
  } else {
    const size_t out_index = n <= 5 ? 2 : n == 6 ? 3 : 4;
    const auto money_out = parse_statement_amount(fields[out_index], Column::money_out);
    const auto money_in = parse_statement_amount(fields[out_index + 1], Column::money_in);
    if (!money_out || !money_in) return std::nullopt;
    if (*money_out == 0 || *money_in == 0) {
      amount = *money_out + *money_in;
    } else if (n == 4) {
      amount = parse_statement_amount(fields[2]);
    }
  }
  if (!amount || *amount == 0) return std::nullopt;
  return StatementRow{std::move(*date), std::move(*description), *amount};
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    std::string_view line;
    if (end == std::string_view::npos) {
      line = bytes.substr(start);
      start = bytes.size();
    } else {
      line = bytes.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      start = end + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

char choose_delimiter(const std::vector<std::string_view>& lines) {
  size_t commas = 0, semicolons = 0, tabs = 0, sampled = 0;
  for (const auto line : lines) {
    if (sampled == 5) break;
    if (trim_white_space(line).empty()) continue;
    ++sampled;
    for (const char c : line) {
      commas += c == ',';
      semicolons += c == ';';
      tabs += c == '\t';
    }
  }
  if (semicolons > commas && semicolons > tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

bool is_header(std::string_view trimmed_line) {
  // Lower-cased as Unicode does it; of the characters outside ASCII only the
  // Kelvin sign (U+212A) lower-cases to a letter of the keywords.
  std::string lower;
  lower.reserve(trimmed_line.size());
  for (size_t i = 0; i < trimmed_line.size(); ++i) {
    const char c = trimmed_line[i];
    if (c >= 'A' && c <= 'Z') {
      lower.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (trimmed_line.substr(i, 3) == "\xE2\x84\xAA") {
      lower.push_back('k');
      i += 2;
    } else {
      lower.push_back(c);
    }
  }
  static constexpr std::array<std::string_view, 9> kKeywords{
      "tanggal", "date", "tgl", "keterangan", "description", "mutasi", "saldo", "no.", "nomor"};
  for (const auto keyword : kKeywords) {
    if (contains(lower, keyword)) return true;
  }
  return false;
}

std::optional<double> parse_statement_amount(std::string_view text, Column column) {
  const auto decoded = field_text(text);
  if (!decoded) return std::nullopt;
  const auto [written, direction] = take_mark(*decoded);
  if (direction != Direction::unmarked && written.empty()) return std::nullopt;
  const auto number = read_number_text(written, NumberKind::amount);
  if (!number) return std::nullopt;
  // "-15.000 DB" says two things.
  if (direction != Direction::unmarked && number->sign_written) return std::nullopt;
  double value = number->value;
  const bool out = direction == Direction::out ||
                   (direction == Direction::unmarked && !number->sign_written && column == Column::money_out);
  if (out) value = -value;
  if (!check_amount(std::fabs(value))) return std::nullopt;
  return value + 0.0;
}

std::optional<std::string> parse_statement_date(std::string_view text) {
  std::array<std::string_view, 3> parts;
  size_t count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-' || text[i] == '/') {
      if (count == parts.size()) return std::nullopt;
      parts[count++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  if (count != 3) return std::nullopt;
  const bool year_first = parts[0].size() == 4;
  const auto year = read_int32(parts[year_first ? 0 : 2]);
  const auto month = read_int32(parts[1]);
  const auto day = read_int32(parts[year_first ? 2 : 0]);
  if (!year || !month || !day) return std::nullopt;
  int64_t full_year = *year;
  if (full_year < 100) full_year += 2000;
  if (*day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
  std::string date = date_text(full_year, *month, *day);
  // "31/02/2024" names no day: a line with it is as unreadable as one without a date.
  if (!check_date(date)) return std::nullopt;
  return date;
}

Result<StatementReading> read_statement(std::string_view bytes) {
  StatementReading reading;
  const auto lines = split_lines(bytes);
  reading.has_lines = !lines.empty();
  const char delimiter = choose_delimiter(lines);
  // The lines as the CSV reader takes them: trimmed, the header left blank,
  // one line of text for each line of the file, so that its refusals name
  // the file's line.
  std::string text;
  text.reserve(bytes.size());
  bool met_line = false, has_data = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    const auto trimmed = trim_white_space(lines[i]);
    if (trimmed.empty()) continue;
    if (!met_line) {
      met_line = true;
      if (is_header(trimmed)) continue;
    }
    has_data = true;
    text.append(trimmed);
  }
  if (!has_data) return reading;
  const auto delimiters = delimiter == ';'    ? commands::CsvDelimiters::semicolon
                          : delimiter == '\t' ? commands::CsvDelimiters::tab
                                              : commands::CsvDelimiters::comma;
  BUKIRA_TRY(
      commands::read_csv_rows(text, delimiters, commands::CsvHeader::none, kFieldsKept, [&](commands::CsvRow& row) {
        if (auto read = read_fields(row.fields)) {
          reading.rows.push_back(std::move(*read));
        } else {
          ++reading.skipped;
        }
      }));
  return reading;
}

}  // namespace bukira::bank_statement
