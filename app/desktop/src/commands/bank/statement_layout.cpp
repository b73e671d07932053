// The layout of a statement's lines: the header's columns, or for a file
// without a header what its lines show by their places; the directions its
// amounts take; how it writes dates and numbers.

#include "commands/bank/statement_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_directions.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// A header quoted in a refusal: whole, but for a line that runs on and on.
constexpr size_t kHeaderShown = 200;

bool begins_with_date(const Fields& fields) {
  const auto first = field_text(fields[0]);
  return first && reads_as_date(*first);
}

// The amount fields of a line in the layout, or its balance, whose number
// is written as the amounts are.
void tally_numbers(const Fields& fields, const Layout& layout, bool balances, NotationTally& tally) {
  if (layout.columns) {
    const auto& c = *layout.columns;
    if (balances) {
      if (c.balance) tally.add(field_at(fields, c.balance));
      return;
    }
    for (const auto index : {c.amount, c.money_out, c.money_in, c.gross, c.fee, c.tax, c.net}) {
      if (index) tally.add(field_at(fields, index));
    }
    return;
  }
  const size_t n = fields.size();
  if (n < 3 || balances) return;
  const size_t first = first_amount_field(n);
  tally.add(fields[first]);
  if (n > 3) tally.add(fields[first + 1]);
}

// Every dated line holds a figure in the field, in either notation.
bool holds_figures(size_t index, const Data& dated) {
  if (dated.empty()) return false;
  return std::all_of(dated.begin(), dated.end(), [&](const auto* fields) {
    const auto text = field_text(field_at(*fields, index));
    if (!text || text->empty()) return false;
    return read_number_text(*text, NumberKind::amount, NumberNotation::indonesian).ok() ||
           read_number_text(*text, NumberKind::amount, NumberNotation::english).ok() ||
           parse_statement_amount(*text).ok();
  });
}

bool figure_other_than_zero(std::string_view field) {
  const auto text = field_text(field);
  if (!text || text->empty()) return false;
  for (const auto notation : {NumberNotation::indonesian, NumberNotation::english}) {
    if (const auto amount = parse_statement_amount(*text, Column::amount, notation)) return *amount != 0;
  }
  return false;
}

// What the lines of a file without a header show by their places: a field
// of debit and credit marks beside the amount ("02/01/2024,BIAYA
// ADM,15.000,DB,4.985.000"), the balance after them; or, in four fields,
// an amount and the balance after it where a line fills both (in a pair of
// debit and credit, one of the two is always empty).
std::optional<Columns> columns_by_place(const Data& dated, size_t width) {
  for (size_t mark = 2; mark < width; ++mark) {
    if (!holds_directions(mark, dated)) continue;
    Columns c;
    c.date = 0;
    c.description = 1;
    c.mark = mark;
    if (mark >= 3 && holds_figures(mark - 1, dated)) {
      c.amount = mark - 1;
    } else if (holds_figures(mark + 1, dated)) {
      c.amount = mark + 1;
    } else {
      continue;
    }
    const size_t after = std::max(mark, *c.amount) + 1;
    if (after < width && holds_figures(after, dated)) c.balance = after;
    return c;
  }
  if (width != 4) return std::nullopt;
  const bool both_filled = std::any_of(dated.begin(), dated.end(), [](const auto* fields) {
    return fields->size() >= 4 && figure_other_than_zero((*fields)[2]) && figure_other_than_zero((*fields)[3]);
  });
  if (!both_filled) return std::nullopt;
  Columns c;
  c.date = 0;
  c.description = 1;
  c.amount = 2;
  c.balance = 3;
  return c;
}

// A dated line and what its date field shows.
struct DatedRow {
  const commands::CsvRow* row;
  std::string date;
  DateShown shown;
};

// How the file writes its dates: the order its date column's name states
// or its dates prove, never both ways; the period above the table that gives
// dates without a year theirs.
Result<FileDates> dates_of(const std::vector<DatedRow>& dated, const Rows& rows, size_t first_data,
                           const Layout& layout, size_t date_column) {
  const DatedRow *day_first = nullptr, *month_first = nullptr, *yearless = nullptr;
  for (const auto& line : dated) {
    if (line.shown.order == DateOrder::day_first && !day_first) day_first = &line;
    if (line.shown.order == DateOrder::month_first && !month_first) month_first = &line;
    if (line.shown.yearless && !yearless) yearless = &line;
  }
  const auto line_of = [](const DatedRow* line) {
    return "Baris " + std::to_string(line->row->number) + " (" + quoted(line->date) + ")";
  };
  FileDates dates;
  const auto named = date_column < layout.names.size() ? order_named(layout.names[date_column]) : std::nullopt;
  if (named) {
    const auto* against = *named == DateOrder::day_first ? month_first : day_first;
    if (against) {
      return Error{"Tanggal di file ini tidak sesuai urutan yang ditulis judul kolom " +
                   field_text(layout.names[date_column]).value_or("") + ": " + line_of(against) + " menulis " +
                   (*named == DateOrder::day_first ? "bulan" : "hari") +
                   " lebih dulu. Tidak ada mutasi yang diimpor: periksa tanggal di file, lalu impor lagi."};
    }
    dates.order = *named;
  } else if (day_first && month_first) {
    return Error{"Urutan hari dan bulan pada tanggal di file ini tidak konsisten: " + line_of(day_first) +
                 " menulis hari lebih dulu, " + line_of(month_first) +
                 " bulan lebih dulu. Tidak ada mutasi yang diimpor: periksa tanggal di file, lalu impor lagi."};
  } else if (month_first) {
    dates.order = DateOrder::month_first;
  }
  if (!yearless) return dates;
  // The period is stated above the table, among the account's information.
  for (size_t i = 0; i < first_data && !dates.period; ++i) {
    if (rows[i].number == layout.header_line) continue;
    std::string text;
    for (const auto& field : rows[i].fields) text += field_text(field).value_or("") + " ";
    dates.period = period_stated(text, dates.order);
  }
  if (!dates.period) {
    return Error{"Tanggal di file ini ditulis tanpa tahun, misalnya " + line_of(yearless) +
                 ", dan file tidak menyebut periodenya. Tidak ada mutasi yang diimpor: ekspor ulang mutasi dengan "
                 "tahunnya, atau tulis periodenya di atas tabel (\"Periode : 01/01/2024 - 31/01/2024\"), lalu impor "
                 "lagi."};
  }
  return dates;
}

// The fields a movement's direction may stand in: every one but those the
// layout reads for something else.
std::vector<size_t> other_fields(const Layout& layout, size_t width) {
  std::vector<size_t> taken{date_index(layout), description_index(layout)};
  if (layout.columns) {
    const auto& c = *layout.columns;
    for (const auto index : {c.amount, c.money_out, c.money_in, c.balance, c.time, c.status, c.reference, c.gross,
                             c.fee, c.tax, c.net, c.price, c.quantity, c.counterpart}) {
      if (index) taken.push_back(*index);
    }
  } else {
    taken.push_back(2);
  }
  std::vector<size_t> others;
  for (size_t i = 0; i < width; ++i) {
    if (std::find(taken.begin(), taken.end(), i) == taken.end()) others.push_back(i);
  }
  return others;
}

// The field of the file's single amount, where no pair of debit and credit
// columns gives each amount its direction.
std::optional<size_t> single_amount(const Layout& layout) {
  if (!layout.columns) return layout.width == 3 ? std::optional<size_t>(2) : std::nullopt;
  const auto& c = *layout.columns;
  if (c.money_out || c.money_in) return std::nullopt;
  if (c.net) return c.net;
  if (c.gross) return c.gross;
  return c.amount;
}

}  // namespace

std::string line_text(const Fields& fields, char delimiter) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text.push_back(delimiter);
    text += field_text(fields[i]).value_or(to_valid_utf8(fields[i]));
  }
  return quoted(text, kHeaderShown);
}

Result<Layout> find_layout(const Rows& rows, char delimiter) {
  Layout layout;
  size_t first_data = rows.size();
  // The lines under the header whose date column holds a date.
  Data dated;
  std::vector<const commands::CsvRow*> dated_rows;
  std::vector<DatedRow> dated_lines;
  const auto date_lines = [&](size_t from, size_t column) {
    for (size_t j = from; j < rows.size(); ++j) {
      auto date = field_text(field_at(rows[j].fields, column));
      if (!date) continue;
      const DateShown shown = date_shown(*date);
      if (!shown.dated) continue;
      dated.push_back(&rows[j].fields);
      dated_rows.push_back(&rows[j]);
      dated_lines.push_back({&rows[j], std::move(*date), shown});
    }
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    if (auto columns = read_header(rows[i].fields)) {
      layout.header_line = rows[i].number;
      first_data = i + 1;
      if (const auto column = columns->dated()) date_lines(first_data, *column);
      const auto& header = rows[i].fields;
      const Columns completed = complete_columns(*columns, header, dated);
      if (auto refused = refuse_header(completed, header, line_text(header, delimiter))) return *std::move(refused);
      layout.columns = completed;
      layout.names = header;
      // The table ends at its last name, or at marks past it.
      size_t named = header.size();
      while (named > 0 && trim_white_space(header[named - 1]).empty()) --named;
      layout.width = std::max(named, completed.mark.value_or(0) + 1);
      break;
    }
    if (begins_with_date(rows[i].fields)) {
      // Column names the reader does not know, right above the first
      // movement: read by their places, the lines would be a guess.
      if (i > 0 && names_columns(rows[i - 1].fields) && !numbers_columns(rows[i - 1].fields)) {
        const auto& header = rows[i - 1].fields;
        const auto quoted_header = line_text(header, delimiter);
        return refuse_header(columns_named(header), header, quoted_header)
            .value_or(Error{"Kolom tanggal tidak ditemukan pada baris judul: " + quoted_header});
      }
      first_data = i;
      break;
    }
  }

  const size_t date_column = layout.columns ? *layout.columns->date : 0;
  // The date column the header named is the one its lines were dated by.
  if (!layout.columns) date_lines(first_data, date_column);
  BUKIRA_TRY_ASSIGN(layout.dates, dates_of(dated_lines, rows, first_data, layout, date_column));
  if (!layout.columns) {
    layout.width = expected_width(dated_rows);
    layout.columns = columns_by_place(dated, layout.width);
    // A field of marks the reader does not all know, beside unsigned figures.
    if (!layout.columns && layout.width >= 4) {
      std::vector<size_t> words, figures;
      for (size_t i = 2; i < layout.width; ++i) (holds_figures(i, dated) ? figures : words).push_back(i);
      const bool unsigned_figures = std::none_of(figures.begin(), figures.end(), [&](size_t i) {
        return std::any_of(dated.begin(), dated.end(),
                           [&](const auto* fields) { return written_with_direction(field_at(*fields, i)); });
      });
      if (unsigned_figures && !figures.empty()) {
        if (auto refused = refuse_directions({}, std::nullopt, words, dated)) return *std::move(refused);
      }
    }
  }

  // Amounts that carry no direction, beside a column of words that may be
  // one: the reader must know every word, or it would read them all as
  // money in.
  if (const auto amount = single_amount(layout)) {
    const bool unsigned_amounts = std::none_of(dated.begin(), dated.end(), [&](const auto* fields) {
      return written_with_direction(field_at(*fields, amount));
    });
    if (unsigned_amounts) {
      const std::optional<size_t> mark = layout.columns ? layout.columns->mark : std::nullopt;
      size_t widest = layout.width;
      for (const auto* fields : dated) widest = std::max(widest, fields->size());
      if (auto refused = refuse_directions(layout.names, mark, other_fields(layout, widest), dated)) {
        return *std::move(refused);
      }
      layout.undirected = !mark;
    }
  }

  // The amounts tell the notation; the balances where they do not.
  for (const bool balances : {false, true}) {
    NotationTally tally;
    for (size_t i = first_data; i < rows.size(); ++i) tally_numbers(rows[i].fields, layout, balances, tally);
    layout.notation = tally.notation();
    if (tally.tells()) break;
  }
  return layout;
}

}  // namespace bukira::bank_statement
