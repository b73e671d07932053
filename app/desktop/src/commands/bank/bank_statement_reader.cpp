#include "commands/bank/bank_statement_reader.h"

#include <array>
#include <cstdint>

#include "commands/bank/statement_text.h"
#include "commands/files/csv_import.h"
#include "core/date.h"
#include "core/text_limits.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// The most fields a line keeps: a header's columns past these are not read,
// and seven or more fields read alike in a file without one.
constexpr size_t kFieldsKept = 64;

std::string_view field_at(const std::vector<std::string>& fields, std::optional<size_t> index) {
  return index && *index < fields.size() ? std::string_view(fields[*index]) : std::string_view();
}

// How the lines under the header (or every line, without one) are read.
struct Layout {
  size_t header_line = 0;          // 0: the file has none
  std::optional<Columns> columns;  // nothing: by the number of fields
  NumberNotation notation = NumberNotation::indonesian;
};

// The amount fields of a line in the layout, and its balance, whose numbers
// are written as the amounts are.
void tally_numbers(const std::vector<std::string>& fields, const Layout& layout, NotationTally& tally) {
  if (layout.columns) {
    const auto& c = *layout.columns;
    for (const auto index : {c.amount, c.money_out, c.money_in, c.balance}) {
      if (index) tally.add(field_at(fields, index));
    }
    return;
  }
  const size_t n = fields.size();
  if (n < 3) return;
  const size_t first = n <= 5 ? 2 : n == 6 ? 3 : 4;
  tally.add(fields[first]);
  if (n > 3) tally.add(fields[first + 1]);
}

// The header, below any lines of account information, and the notation of
// the amounts under it. The search ends at the first line that begins with a
// date: a file whose data comes first has no header.
Result<Layout> find_layout(std::string_view text, commands::CsvDelimiters delimiters) {
  Layout layout;
  NotationTally tally;
  bool searching = true;
  BUKIRA_TRY(
      commands::read_csv_rows(text, delimiters, commands::CsvHeader::none, kFieldsKept, [&](commands::CsvRow& row) {
        if (searching) {
          if (auto columns = read_header(row.fields)) {
            layout.header_line = row.number;
            if (columns->readable()) layout.columns = columns;
            searching = false;
            return;
          }
          const auto first = field_text(row.fields[0]);
          if (!first || !parse_statement_date(*first)) return;
          searching = false;
        }
        tally_numbers(row.fields, layout, tally);
      }));
  layout.notation = tally.notation();
  return layout;
}

struct DatedLine {
  std::string date;
  std::string description;
};

Result<DatedLine> read_date_and_description(std::string_view date_field, std::string_view description_field) {
  const auto date_text = field_text(date_field);
  if (!date_text) return Error{"tanggal tidak terbaca"};
  if (date_text->empty()) return Error{"tanggal kosong"};
  auto date = parse_statement_date(*date_text);
  if (!date) return Error{"tanggal tidak terbaca: " + quoted(*date_text)};
  auto description = field_text(description_field);
  if (!description) return Error{"keterangan tidak terbaca"};
  if (description->empty()) return Error{"keterangan kosong"};
  if (overlong("description", *description)) {
    return Error{std::string("keterangan lebih dari ") + kShortText.written + " karakter"};
  }
  return DatedLine{std::move(*date), std::move(*description)};
}

// A line read by the header's columns: a debit and credit pair when it names
// one, else the amount with the mark column's direction.
Result<double> amount_by_columns(const std::vector<std::string>& fields, const Columns& c, NumberNotation notation) {
  if (c.money_out || c.money_in) {
    const auto read = [&](std::optional<size_t> index, Column column) -> Result<double> {
      if (!index) return 0.0;
      return parse_statement_amount(field_at(fields, index), column, notation);
    };
    BUKIRA_TRY_ASSIGN(const double out, read(c.money_out, Column::money_out));
    BUKIRA_TRY_ASSIGN(const double in, read(c.money_in, Column::money_in));
    if (out != 0 && in != 0) return Error{"debet dan kredit sama-sama terisi"};
    return out + in;
  }
  Column direction = Column::amount;
  if (c.mark) {
    BUKIRA_TRY_ASSIGN(direction, parse_mark(field_at(fields, c.mark)));
  }
  return parse_statement_amount(field_at(fields, c.amount), direction, notation);
}

// A line read by its number of fields n (first field = field 1):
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
// of two amounts past four fields says no movement the layout can tell.
Result<double> amount_by_count(const std::vector<std::string>& fields, NumberNotation notation) {
  const size_t n = fields.size();
  if (n == 3) return parse_statement_amount(fields[2], Column::amount, notation);
  const size_t out_index = n <= 5 ? 2 : n == 6 ? 3 : 4;
  BUKIRA_TRY_ASSIGN(const double out, parse_statement_amount(fields[out_index], Column::money_out, notation));
  BUKIRA_TRY_ASSIGN(const double in, parse_statement_amount(fields[out_index + 1], Column::money_in, notation));
  if (out == 0 || in == 0) return out + in;
  if (n == 4) return parse_statement_amount(fields[2], Column::amount, notation);
  return Error{"debet dan kredit sama-sama terisi"};
}

Result<StatementRow> read_line(const std::vector<std::string>& fields, const Layout& layout) {
  const Columns* columns = layout.columns ? &*layout.columns : nullptr;
  const size_t date_index = columns ? *columns->date : 0;
  const size_t description_index = columns ? *columns->description : 1;
  for (const size_t index : {size_t{0}, date_index, description_index}) {
    if (auto label = summary_label(field_at(fields, index))) return Error{std::string(*label)};
  }
  if (!columns && fields.size() < 3) return Error{"kurang dari tiga kolom"};
  BUKIRA_TRY_ASSIGN(auto line,
                    read_date_and_description(field_at(fields, date_index), field_at(fields, description_index)));
  BUKIRA_TRY_ASSIGN(const double amount, columns ? amount_by_columns(fields, *columns, layout.notation)
                                                 : amount_by_count(fields, layout.notation));
  if (amount == 0) return Error{"tidak ada jumlah"};
  return StatementRow{std::move(line.date), std::move(line.description), amount};
}

}  // namespace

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

std::string quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < kShown; ++characters) {
    end += utf8_sequence_length(text, end);
  }
  if (end >= text.size()) return std::string(text);
  return std::string(text.substr(0, end)) + "\xE2\x80\xA6";
}

std::string letters_only(std::string_view text) {
  std::string letters = utf8_to_lower(text);
  for (char& c : letters) {
    if (c < 'a' || c > 'z') c = ' ';
  }
  return letters;
}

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
    if (line.find_first_of(",;\t") == std::string_view::npos) continue;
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
  // The lines as the CSV reader takes them: trimmed, less a delimiter at
  // the end (some banks end every line with one), one line of text for each
  // line of the file, so that row numbers are the file's lines.
  std::string text;
  text.reserve(bytes.size());
  bool has_data = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    auto trimmed = trim_white_space(lines[i]);
    if (!trimmed.empty() && trimmed.back() == delimiter) trimmed.remove_suffix(1);
    has_data = has_data || !trimmed.empty();
    text.append(trimmed);
  }
  if (!has_data) return reading;
  const auto delimiters = delimiter == ';'    ? commands::CsvDelimiters::semicolon
                          : delimiter == '\t' ? commands::CsvDelimiters::tab
                                              : commands::CsvDelimiters::comma;
  BUKIRA_TRY_ASSIGN(const Layout layout, find_layout(text, delimiters));
  const auto skip = [&](size_t line, std::string reason) {
    ++reading.skipped;
    if (reading.skipped_lines.size() < kSkippedLinesNamed) reading.skipped_lines.push_back({line, std::move(reason)});
  };
  BUKIRA_TRY(
      commands::read_csv_rows(text, delimiters, commands::CsvHeader::none, kFieldsKept, [&](commands::CsvRow& row) {
        if (row.number == layout.header_line) return;
        if (row.number < layout.header_line) {
          skip(row.number, "keterangan di atas tabel, bukan mutasi");
        } else if (auto read = read_line(row.fields, layout)) {
          reading.rows.push_back(std::move(*read));
        } else {
          skip(row.number, std::move(read).error().message);
        }
      }));
  return reading;
}

}  // namespace bukira::bank_statement
