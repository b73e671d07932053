#include "commands/bank/bank_statement_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "commands/bank/statement_layout.h"
#include "commands/bank/statement_text.h"
#include "commands/files/csv_import.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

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



// What the reading gathers besides its rows: the lines it skips, in file
// order, and the figures the file states about its movements.
struct Gathered {
  std::vector<SkippedLine> skipped;  // every one, capped only in the reply
  std::vector<BalanceStep> steps;
  std::optional<StatedBalance> opening, closing;
  std::vector<StatedTotal> totals;
};

void skip(Gathered& g, uint64_t line, std::string reason, const char* kind) {
  g.skipped.push_back({line, std::move(reason), kind});
}

// The totals a summary line states: of its direction, in that direction's
// column where the layout has one, else its last figure; a total of both
// directions where the layout has both columns, each in its own.
void gather_totals(Gathered& g, const commands::CsvRow& row, const LineLabel& label, const Layout& layout,
                   std::string_view label_text, size_t lines) {
  const Columns* c = layout.columns ? &*layout.columns : nullptr;
  const auto in_column = [&](std::optional<size_t> index) -> std::optional<double> {
    if (!index) return std::nullopt;
    return figure_in(field_at(row.fields, index), layout.notation);
  };
  const auto push = [&](TotalOf of, std::optional<double> figure) {
    if (figure) g.totals.push_back({row.number, of, std::fabs(*figure), quoted(label_text)});
  };
  switch (label.total) {
    case TotalOf::money_in:
    case TotalOf::money_out: {
      const bool in = label.total == TotalOf::money_in;
      auto figure = c ? in_column(in ? c->money_in : c->money_out) : std::nullopt;
      push(label.total, figure ? figure : label_figure(row.fields, layout));
      break;
    }
    case TotalOf::unknown:
      if (c && c->money_in && c->money_out) {
        push(TotalOf::money_in, in_column(c->money_in));
        push(TotalOf::money_out, in_column(c->money_out));
      }
      break;
    case TotalOf::count: {
      // A count is a whole number no larger than the file: anything else is a sum.
      const auto figure = label_figure(row.fields, layout);
      if (figure && *figure == std::floor(*figure) && *figure >= 0 && *figure <= static_cast<double>(lines)) {
        push(TotalOf::count, figure);
      }
      break;
    }
    case TotalOf::page:
      break;
  }
}

// A line whose label says it is no movement: true when it is one, its
// figures gathered. A balance label on a line that moves a figure other
// than its balance is a movement's description.
bool gather_label(Gathered& g, const commands::CsvRow& row, const Layout& layout, size_t lines) {
  std::optional<LineLabel> label;
  std::string_view text;
  for (const size_t index : {size_t{0}, date_index(layout), description_index(layout)}) {
    text = field_at(row.fields, index);
    if ((label = line_label(text))) break;
  }
  if (!label) return false;
  const uint64_t line = row.number;
  if (label->kind == LabelKind::total) {
    gather_totals(g, row, *label, layout, field_text(text).value_or(""), lines);
    skip(g, line, std::string(label->reason), kNoMovement);
    return true;
  }
  const auto stated = stated_balance(row.fields, layout);
  if (layout.columns && layout.columns->balance && moves_a_figure(row.fields, layout)) {
    const auto moved = label_figure(row.fields, layout);
    if (!stated || !moved || *moved != *stated) return false;
  }
  const auto figure = stated ? stated : label_figure(row.fields, layout);
  skip(g, line, std::string(label->reason), kNoMovement);
  if (!figure) return true;
  if (label->kind == LabelKind::opening && !g.opening) g.opening = StatedBalance{line, *figure};
  if (label->kind == LabelKind::closing) g.closing = StatedBalance{line, *figure};
  if (label->kind == LabelKind::balance) g.steps.push_back({line, 0, figure});
  return true;
}

// A line above the table: account information, or a balance or a total
// the statement states before its movements.
void gather_above_table(Gathered& g, const commands::CsvRow& row, const Layout& layout, size_t lines) {
  const auto label = line_label(field_at(row.fields, 0));
  if (!label) {
    skip(g, row.number, "keterangan di atas tabel, bukan mutasi", kNoMovement);
    return;
  }
  Layout plain = layout;
  plain.columns.reset();
  if (label->kind == LabelKind::total) {
    gather_totals(g, row, *label, plain, field_text(row.fields[0]).value_or(""), lines);
  } else if (const auto figure = label_figure(row.fields, plain)) {
    if (label->kind == LabelKind::opening && !g.opening) g.opening = StatedBalance{row.number, *figure};
    if (label->kind == LabelKind::closing) g.closing = StatedBalance{row.number, *figure};
  }
  skip(g, row.number, std::string(label->reason), kNoMovement);
}

// "{n} kolom, sedangkan baris judul {w}": a line the delimiter splits into
// more fields than its table has, a delimiter standing inside a field.
std::string misfit_reason(const std::vector<std::string>& row, const Layout& layout, char delimiter) {
  size_t fields = row.size();
  while (fields > 0 && trim_white_space(row[fields - 1]).empty()) --fields;
  const std::string shown = delimiter == '\t' ? "tab" : std::string("\"") + delimiter + "\"";
  return std::to_string(fields) + " kolom, sedangkan " + (layout.header_line ? "baris judul " : "baris lain ") +
         std::to_string(layout.width) + " kolom: tanda pemisah " + shown + " ada di dalam isi kolom tanpa tanda kutip";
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

Result<StatementReading> read_statement(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // No text holds a zero byte: a picture or a document renamed would give
  // hundreds of lines of garbage, each named.
  if (bytes.find('\0') != std::string_view::npos) return Error{"File CSV tidak valid: isinya bukan teks"};
  const auto lines = split_lines(bytes);
  // The lines as the CSV reader takes them: trimmed, one line of text for
  // each line of the file, so that row numbers are the file's lines.
  std::string text;
  text.reserve(bytes.size());
  std::vector<std::string_view> trimmed_lines;
  bool has_data = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    const auto trimmed = trim_white_space(lines[i]);
    has_data = has_data || !trimmed.empty();
    text.append(trimmed);
    trimmed_lines.push_back(trimmed);
  }
  if (!has_data) return Error{"File kosong"};
  BUKIRA_TRY_ASSIGN(const char delimiter, choose_delimiter(text, trimmed_lines));
  Rows rows;
  BUKIRA_TRY(commands::read_csv_rows(text, delimiters_of(delimiter), commands::CsvHeader::none, kFieldsKept,
                                     [&](commands::CsvRow& row) { rows.push_back(std::move(row)); }));
  BUKIRA_TRY_ASSIGN(const Layout layout, find_layout(rows, delimiter));

  StatementReading reading;
  Gathered g;
  for (const auto& row : rows) {
    const uint64_t line = row.number;
    if (line == layout.header_line) continue;
    if (line < layout.header_line) {
      gather_above_table(g, row, layout, lines.size());
      continue;
    }
    if (numbers_columns(row.fields)) {
      skip(g, line, "judul kolom, bukan mutasi", kNoMovement);
      continue;
    }
    if (gather_label(g, row, layout, lines.size())) continue;
    const auto stated = stated_balance(row.fields, layout);
    if (layout.columns && layout.columns->status) {
      const auto status = field_text(field_at(row.fields, layout.columns->status)).value_or("");
      const LineStatus said = line_status(status);
      if (said == LineStatus::not_done) {
        skip(g, line, "status " + quoted(status) + ", bukan mutasi", kNoMovement);
        g.steps.push_back({line, 0, stated});
        continue;
      }
      if (said == LineStatus::unknown) {
        std::string reason = "status tidak dikenal: " + quoted(status);
        g.steps.push_back({line, 0, stated, false, reason});
        skip(g, line, std::move(reason), kMovement);
        continue;
      }
    }
    const auto date = field_text(field_at(row.fields, date_index(layout)));
    if (layout.width >= 3 && date && reads_as_date(*date) && !fits_width(row.fields, layout.width)) {
      std::string reason = misfit_reason(row.fields, layout, delimiter);
      g.steps.push_back({line, 0, stated, false, reason});
      skip(g, line, std::move(reason), kMovement);
      continue;
    }
    auto read = read_line(row.fields, layout);
    if (read) {
      read->row.line = line;
      g.steps.push_back({line, read->row.amount, stated, layout.undirected && !read->directed, {},
                         reading.rows.size()});
      reading.rows.push_back(std::move(read->row));
    } else if (looks_like_movement(row.fields, layout)) {
      g.steps.push_back({line, 0, stated, false, read.error().message});
      skip(g, line, std::move(read).error().message, kMovement);
    } else {
      skip(g, line, std::move(read).error().message, kNoMovement);
    }
  }
  const auto finish_skipped = [&] {
    reading.skipped = g.skipped.size();
    reading.unread_movements = static_cast<size_t>(std::count_if(
        g.skipped.begin(), g.skipped.end(), [](const SkippedLine& s) { return s.kind == std::string_view(kMovement); }));
    if (g.skipped.size() > kSkippedLinesNamed) g.skipped.resize(kSkippedLinesNamed);
    reading.skipped_lines = std::move(g.skipped);
  };
  if (reading.rows.empty()) {
    finish_skipped();
    return nothing_to_import(reading);
  }
  BUKIRA_TRY_ASSIGN(reading.balance, check_balances(g.steps, g.opening, g.closing));
  for (const auto& step : g.steps) {
    if (step.row < reading.rows.size()) reading.rows[step.row].amount = step.amount;
    // A line that did not read, where the balance shows it moved nothing.
    if (!step.unread.empty() && step.confirmed) {
      // The skipped lines are in file order.
      const auto skipped = std::lower_bound(g.skipped.begin(), g.skipped.end(), step.line,
                                            [](const SkippedLine& s, uint64_t line) { return s.line < line; });
      if (skipped != g.skipped.end() && skipped->line == step.line) {
        skipped->reason += " (saldo tidak berubah)";
        skipped->kind = kNoMovement;
      }
    }
  }
  BUKIRA_TRY(check_totals(g.totals, reading.rows));
  finish_skipped();
  return reading;
}

}  // namespace bukira::bank_statement
