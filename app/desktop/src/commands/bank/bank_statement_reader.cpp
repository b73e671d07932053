#include "commands/bank/bank_statement_reader.h"

#include <algorithm>
#include <cstdint>

#include "commands/bank/statement_text.h"
#include "commands/files/csv_import.h"
#include "core/text_limits.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// The most fields a line keeps: a header's columns past these are not read,
// and seven or more fields read alike in a file without one.
constexpr size_t kFieldsKept = 64;

// A header quoted in a refusal: whole, but for a line that runs on and on.
constexpr size_t kHeaderShown = 200;

// A file's rows from the CSV reader, each with its line's number.
using Rows = std::vector<commands::CsvRow>;

// How the lines under the header (or every line, without one) are read.
struct Layout {
  size_t header_line = 0;          // 0: the file has none
  std::optional<Columns> columns;  // nothing: by the number of fields
  NumberNotation notation = NumberNotation::indonesian;
};

bool begins_with_date(const std::vector<std::string>& fields) {
  const auto first = field_text(fields[0]);
  return first && parse_statement_date(*first);
}

// Where a line without a header holds its amount fields: three fields hold a
// signed amount in field 3; more hold a pair, in fields 3 and 4 of four or
// five, 4 and 5 of six, 5 and 6 of seven or more.
size_t first_amount_field(size_t fields) {
  return fields <= 5 ? 2 : fields == 6 ? 3 : 4;
}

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
  const size_t first = first_amount_field(n);
  tally.add(fields[first]);
  if (n > 3) tally.add(fields[first + 1]);
}

std::string header_text(const std::vector<std::string>& fields, char delimiter) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text.push_back(delimiter);
    text += field_text(fields[i]).value_or(to_valid_utf8(fields[i]));
  }
  return quoted(text, kHeaderShown);
}

// The header, below any lines of account information, the columns it and
// the lines under it give, and the notation of the amounts. The search ends
// at the first line that begins with a date: a file whose data comes first
// has no header. A header whose columns do not read refuses the file.
Result<Layout> find_layout(const Rows& rows, char delimiter) {
  Layout layout;
  size_t first_data = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (auto columns = read_header(rows[i].fields)) {
      layout.header_line = rows[i].number;
      first_data = i + 1;
      std::vector<const std::vector<std::string>*> dated;
      for (size_t j = first_data; j < rows.size(); ++j) {
        const auto date = field_text(field_at(rows[j].fields, columns->date));
        if (date && parse_statement_date(*date)) dated.push_back(&rows[j].fields);
      }
      const auto& header = rows[i].fields;
      const Columns completed = complete_columns(*columns, header, dated);
      if (auto refused = refuse_header(completed, header, header_text(header, delimiter))) return *std::move(refused);
      layout.columns = completed;
      break;
    }
    if (begins_with_date(rows[i].fields)) {
      // Column names the reader does not know, right above the first
      // movement: read by their places, the lines would be a guess.
      if (i > 0 && names_columns(rows[i - 1].fields)) {
        const auto& header = rows[i - 1].fields;
        const auto quoted_header = header_text(header, delimiter);
        return refuse_header(columns_named(header), header, quoted_header)
            .value_or(Error{"Kolom tanggal tidak ditemukan pada baris judul: " + quoted_header});
      }
      first_data = i;
      break;
    }
  }
  NotationTally tally;
  for (size_t i = first_data; i < rows.size(); ++i) tally_numbers(rows[i].fields, layout, tally);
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

// A line read by its number of fields n (first field = field 1), a
// delimiter at its end opening an empty last field:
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
  const size_t out_index = first_amount_field(n);
  BUKIRA_TRY_ASSIGN(const double out, parse_statement_amount(fields[out_index], Column::money_out, notation));
  BUKIRA_TRY_ASSIGN(const double in, parse_statement_amount(fields[out_index + 1], Column::money_in, notation));
  if (out == 0 || in == 0) return out + in;
  if (n == 4) return parse_statement_amount(fields[2], Column::amount, notation);
  return Error{"debet dan kredit sama-sama terisi"};
}

size_t date_index(const Layout& layout) {
  return layout.columns ? *layout.columns->date : 0;
}

size_t description_index(const Layout& layout) {
  return layout.columns ? *layout.columns->description : 1;
}

// The label of a line that is no movement, in its first, date or description field.
std::optional<std::string_view> line_label(const std::vector<std::string>& fields, const Layout& layout) {
  for (const size_t index : {size_t{0}, date_index(layout), description_index(layout)}) {
    if (auto label = summary_label(field_at(fields, index))) return label;
  }
  return std::nullopt;
}

Result<StatementRow> read_line(const std::vector<std::string>& fields, const Layout& layout) {
  const Columns* columns = layout.columns ? &*layout.columns : nullptr;
  if (!columns && fields.size() < 3) return Error{"kurang dari tiga kolom"};
  BUKIRA_TRY_ASSIGN(auto line, read_date_and_description(field_at(fields, date_index(layout)),
                                                         field_at(fields, description_index(layout))));
  BUKIRA_TRY_ASSIGN(const double amount, columns ? amount_by_columns(fields, *columns, layout.notation)
                                                 : amount_by_count(fields, layout.notation));
  if (amount == 0) return Error{"tidak ada jumlah"};
  return StatementRow{0, std::move(line.date), std::move(line.description), amount};
}

// A line that gave no row but reads as a movement the user must hear of: its
// date reads, or a field where the layout keeps amounts holds a figure. A
// title, a footer or a line of garbage does neither.
bool looks_like_movement(const std::vector<std::string>& fields, const Layout& layout) {
  const auto date = field_text(field_at(fields, date_index(layout)));
  if (date && parse_statement_date(*date)) return true;
  if (layout.columns) {
    const auto& c = *layout.columns;
    const std::optional<size_t> amounts[] = {c.amount, c.money_out, c.money_in};
    return std::any_of(std::begin(amounts), std::end(amounts),
                       [&](std::optional<size_t> index) { return index && holds_digit(field_at(fields, index)); });
  }
  const size_t n = fields.size();
  if (n < 3) return false;
  const size_t first = first_amount_field(n);
  return holds_digit(fields[first]) || (n > 3 && holds_digit(fields[first + 1]));
}

std::optional<double> balance_in(std::string_view field, NumberNotation notation) {
  const auto text = field_text(field);
  if (!text || text->empty()) return std::nullopt;
  const auto balance = parse_statement_amount(*text, Column::amount, notation);
  if (!balance) return std::nullopt;
  return *balance;
}

// The balance a movement's line states, in the header's balance column.
std::optional<double> stated_balance(const std::vector<std::string>& fields, const Layout& layout) {
  if (!layout.columns || !layout.columns->balance) return std::nullopt;
  return balance_in(field_at(fields, layout.columns->balance), layout.notation);
}

// The figure of an opening or closing balance line: its balance column's,
// else its last field that reads as an amount ("Saldo Awal,:,5.000.000").
std::optional<double> label_figure(const std::vector<std::string>& fields, const Layout& layout) {
  if (auto stated = stated_balance(fields, layout)) return stated;
  for (size_t i = fields.size(); i-- > 0;) {
    if (auto figure = balance_in(fields[i], layout.notation)) return figure;
  }
  return std::nullopt;
}

// "Tidak ada mutasi yang dapat diimpor dari file ini", with the first lines
// that look like a movement, or else the first lines, and why they gave none.
Error nothing_to_import(const StatementReading& reading) {
  constexpr size_t kNamed = 3;
  std::vector<const SkippedLine*> named;
  for (const bool movements_only : {true, false}) {
    for (const auto& line : reading.skipped_lines) {
      if (named.size() == kNamed) break;
      if (!movements_only || line.kind == kMovement) named.push_back(&line);
    }
    if (!named.empty()) break;
  }
  std::string text = "Tidak ada mutasi yang dapat diimpor dari file ini";
  for (size_t i = 0; i < named.size(); ++i) {
    text += i == 0 ? ": " : "; ";
    text += commands::line_failure(named[i]->line, named[i]->reason);
  }
  if (reading.skipped > named.size() && !named.empty()) {
    text += " (dan " + std::to_string(reading.skipped - named.size()) + " baris lain)";
  }
  return Error{std::move(text)};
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

std::string_view field_at(const std::vector<std::string>& fields, std::optional<size_t> index) {
  return index && *index < fields.size() ? std::string_view(fields[*index]) : std::string_view();
}

std::string quoted(std::string_view text, size_t shown) {
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < shown; ++characters) {
    end += std::max<size_t>(utf8_sequence_length(text, end), 1);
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

std::vector<std::string_view> words_of(std::string_view letters) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < letters.size()) {
    const size_t end = std::min(letters.find(' ', start), letters.size());
    if (end > start) words.push_back(letters.substr(start, end - start));
    start = end + 1;
  }
  return words;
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

Result<StatementReading> read_statement(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // No text holds a zero byte: a picture or a document renamed would give
  // hundreds of lines of garbage, each named.
  if (bytes.find('\0') != std::string_view::npos) return Error{"File CSV tidak valid: isinya bukan teks"};
  const auto lines = split_lines(bytes);
  const char delimiter = choose_delimiter(lines);
  // The lines as the CSV reader takes them: trimmed, one line of text for
  // each line of the file, so that row numbers are the file's lines.
  std::string text;
  text.reserve(bytes.size());
  bool has_data = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    const auto trimmed = trim_white_space(lines[i]);
    has_data = has_data || !trimmed.empty();
    text.append(trimmed);
  }
  if (!has_data) return Error{"File kosong"};
  const auto delimiters = delimiter == ';'    ? commands::CsvDelimiters::semicolon
                          : delimiter == '\t' ? commands::CsvDelimiters::tab
                                              : commands::CsvDelimiters::comma;
  Rows rows;
  BUKIRA_TRY(commands::read_csv_rows(text, delimiters, commands::CsvHeader::none, kFieldsKept,
                                     [&](commands::CsvRow& row) { rows.push_back(std::move(row)); }));
  BUKIRA_TRY_ASSIGN(const Layout layout, find_layout(rows, delimiter));

  StatementReading reading;
  const auto skip = [&](uint64_t line, std::string reason, const char* kind) {
    ++reading.skipped;
    if (std::string_view(kind) == kMovement) ++reading.unread_movements;
    if (reading.skipped_lines.size() < kSkippedLinesNamed) {
      reading.skipped_lines.push_back({line, std::move(reason), kind});
    }
  };
  std::vector<BalanceStep> steps;
  std::optional<StatedBalance> opening, closing;
  for (const auto& row : rows) {
    const uint64_t line = row.number;
    if (line == layout.header_line) continue;
    if (line < layout.header_line) {
      skip(line, "keterangan di atas tabel, bukan mutasi", kNoMovement);
      continue;
    }
    if (const auto label = line_label(row.fields, layout)) {
      skip(line, std::string(*label), kNoMovement);
      const auto figure = label_figure(row.fields, layout);
      if (figure && *label == kOpeningBalance && !opening) opening = StatedBalance{line, *figure};
      if (figure && *label == kClosingBalance) closing = StatedBalance{line, *figure};
      continue;
    }
    auto read = read_line(row.fields, layout);
    if (read) {
      read->line = line;
      steps.push_back({line, read->amount, stated_balance(row.fields, layout)});
      reading.rows.push_back(std::move(*read));
    } else if (looks_like_movement(row.fields, layout)) {
      steps.push_back({line, 0, stated_balance(row.fields, layout)});
      skip(line, std::move(read).error().message, kMovement);
    } else {
      skip(line, std::move(read).error().message, kNoMovement);
    }
  }
  if (reading.rows.empty()) return nothing_to_import(reading);
  reading.balance = check_balances(steps, opening, closing);
  return reading;
}

}  // namespace bukira::bank_statement
