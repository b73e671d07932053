// The reading of a statement: its lines in file order, each a movement, a
// line above the table, a balance or a total, a line whose status or date
// says it moved nothing yet, or a line that could not be read; then the
// file's own balances and totals against what was read.

#include "commands/bank/bank_statement_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_balances.h"
#include "commands/bank/statement_labels.h"
#include "commands/bank/statement_layout.h"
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
  std::vector<double> pending;  // what each pending line would move
};

void skip(Gathered& g, uint64_t line, std::string reason, const char* kind) {
  g.skipped.push_back({line, std::move(reason), kind});
}

// The totals a summary line states: of its direction, in that direction's
// column where the layout has one, else its figure; a total of both
// directions where the layout has both columns, each in its own.
void gather_totals(Gathered& g, const commands::CsvRow& row, const LineLabel& label, size_t label_index,
                   const Layout& layout, size_t lines) {
  const Columns* c = layout.columns ? &*layout.columns : nullptr;
  const auto in_column = [&](std::optional<size_t> index) -> std::optional<double> {
    if (!index) return std::nullopt;
    return figure_in(field_at(row.fields, index), layout.notation);
  };
  const auto label_text = field_text(field_at(row.fields, label_index)).value_or("");
  const auto push = [&](TotalOf of, std::optional<double> figure) {
    if (figure) g.totals.push_back({row.number, of, std::fabs(*figure), quoted(label_text)});
  };
  switch (label.total) {
    case TotalOf::money_in:
    case TotalOf::money_out: {
      const bool in = label.total == TotalOf::money_in;
      auto figure = c ? in_column(in ? c->money_in : c->money_out) : std::nullopt;
      push(label.total, figure ? figure : label_figure(row.fields, label_index, layout));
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
      const auto figure = label_figure(row.fields, label_index, layout);
      if (figure && *figure == std::floor(*figure) && *figure >= 0 && *figure <= static_cast<double>(lines)) {
        push(TotalOf::count, figure);
      }
      break;
    }
    case TotalOf::page:
      break;
  }
}

// A balance line's figure as the file's opening, closing or running balance.
void gather_balance(Gathered& g, uint64_t line, LabelKind kind, std::optional<double> figure, bool in_table) {
  if (!figure) return;
  if (kind == LabelKind::opening && !g.opening) g.opening = StatedBalance{line, *figure};
  if (kind == LabelKind::closing) g.closing = StatedBalance{line, *figure};
  if (kind == LabelKind::balance && in_table) g.steps.push_back({line, 0, figure});
}

// A line whose label says it is no movement: true when it is one, its
// figures gathered. A balance label on a line that moves a figure other
// than its balance is a movement's description.
bool gather_label(Gathered& g, const commands::CsvRow& row, const Layout& layout, size_t lines) {
  std::optional<LineLabel> label;
  size_t label_index = 0;
  const size_t candidates[] = {0, date_index(layout), description_index(layout)};
  for (size_t k = 0; k < std::size(candidates) && !label; ++k) {
    if (std::find(candidates, candidates + k, candidates[k]) != candidates + k) continue;
    label_index = candidates[k];
    label = line_label(field_at(row.fields, label_index));
  }
  if (!label) return false;
  const uint64_t line = row.number;
  if (label->kind == LabelKind::total) {
    gather_totals(g, row, *label, label_index, layout, lines);
    skip(g, line, std::string(label->reason), kNoMovement);
    return true;
  }
  const auto stated = stated_balance(row.fields, layout);
  if (layout.columns && layout.columns->balance && moves_a_figure(row.fields, layout)) {
    const auto moved = label_figure(row.fields, label_index, layout);
    if (!stated || !moved || *moved != *stated) return false;
  }
  skip(g, line, std::string(label->reason), kNoMovement);
  gather_balance(g, line, label->kind, label_figure(row.fields, label_index, layout), true);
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
    gather_totals(g, row, *label, 0, plain, lines);
  } else {
    gather_balance(g, row.number, label->kind, label_figure(row.fields, 0, plain), false);
  }
  skip(g, row.number, std::string(label->reason), kNoMovement);
}

// A line the bank has not booked yet: named, not stored, and counted in the
// balance check as the balances beside it show.
void gather_pending(Gathered& g, const commands::CsvRow& row, const Layout& layout, std::string_view said) {
  const auto stated = stated_balance(row.fields, layout);
  const auto amount = line_amount(row.fields, layout);
  BalanceStep step{row.number, 0, stated};
  if (amount) {
    step.pending = amount->value;
    g.pending.push_back(amount->value);
  } else {
    step.unread = amount.error().message;
  }
  g.steps.push_back(std::move(step));
  skip(g, row.number, std::string(kPending) + " (" + quoted(said) + ")", kNoMovement);
}

// "{n} kolom, sedangkan baris judul {w}": a line the delimiter splits into
// more fields than its table has, a delimiter standing inside a field.
std::string misfit_reason(const Fields& row, const Layout& layout, char delimiter) {
  size_t fields = row.size();
  while (fields > 0 && trim_white_space(row[fields - 1]).empty()) --fields;
  const std::string shown = delimiter == '\t' ? "tab" : std::string("\"") + delimiter + "\"";
  return std::to_string(fields) + " kolom, sedangkan " + (layout.header_line ? "baris judul " : "baris lain ") +
         std::to_string(layout.width) + " kolom: tanda pemisah " + shown + " ada di dalam isi kolom tanpa tanda kutip";
}

}  // namespace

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
  BUKIRA_TRY_ASSIGN(const Layout layout, find_layout(rows, delimiter));

  StatementReading reading;
  reading.rows.reserve(rows.size());
  Gathered g;
  g.steps.reserve(rows.size());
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
    const auto date_field = field_at(row.fields, date_index(layout));
    if (pending_date(date_field)) {
      gather_pending(g, row, layout, field_text(date_field).value_or(""));
      continue;
    }
    const auto stated = stated_balance(row.fields, layout);
    if (layout.columns && layout.columns->status) {
      const auto status = field_text(field_at(row.fields, layout.columns->status)).value_or("");
      const LineStatus said = line_status(status);
      if (said == LineStatus::pending) {
        gather_pending(g, row, layout, status);
        continue;
      }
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
    if (layout.width >= 3 && !fits_width(row.fields, layout.width) && reads_as_date(field_text(date_field).value_or(""))) {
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
      if (skipped != g.skipped.end() && skipped->line == step.line && skipped->kind == std::string_view(kMovement)) {
        skipped->reason += " (saldo tidak berubah)";
        skipped->kind = kNoMovement;
      }
    }
  }
  BUKIRA_TRY(check_totals(g.totals, reading.rows, g.pending));
  finish_skipped();
  return reading;
}

}  // namespace bukira::bank_statement
