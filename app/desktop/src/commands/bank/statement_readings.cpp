// The readings a statement's lines allow: its header and the columns it
// names (a file without one: statement_places), and the other readings its
// figures may confirm; a comma file's unquoted decimals joined again.

#include "commands/bank/statement_readings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "commands/bank/statement_directions.h"
#include "commands/bank/statement_evidence.h"
#include "commands/bank/statement_places.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// A header quoted in a refusal: whole, but for a line that runs on and on.
constexpr size_t kHeaderShown = 200;
// Dated lines of three fields or more one after another: the table has
// begun, and no header lies below them.
constexpr size_t kTableBegun = 3;
// How many lines under a header may pass before its first dated one.
constexpr size_t kHeaderReach = 20;

// A row of names under a header, joined to it: no date, no figure, a name
// where the header has one or where a name of the header spans the columns
// after it ("Mutasi" over "Debet" and "Kredit"), or a unit or a date order
// under a name ("(Rp)", "(DD/MM/YYYY)").
std::optional<Fields> joined_names(const Fields& header, const Fields& below) {
  if (below.size() < 2 || numbers_columns(below)) return std::nullopt;
  size_t named = 0;
  for (const auto& field : below) {
    const auto text = field_text(field);
    if (!text) return std::nullopt;
    if (text->empty()) continue;
    if (reads_as_date(*text) || is_figure(*text)) return std::nullopt;
    ++named;
  }
  if (named == 0) return std::nullopt;
  Fields names(std::max(header.size(), below.size()));
  std::string spanning;
  for (size_t i = 0; i < names.size(); ++i) {
    const auto top = field_text(field_at(header, i)).value_or("");
    const auto under = field_text(field_at(below, i)).value_or("");
    if (!top.empty()) spanning = top;
    // A name of the header spans the empty columns after it only where the row below names them.
    const std::string& above = top.empty() && !under.empty() ? spanning : top;
    names[i] = above.empty() ? under : under.empty() ? above : above + " " + under;
    if (top.empty() && under.empty()) spanning.clear();
  }
  return names;
}

struct HeaderFound {
  size_t first = 0, last = 0;  // the indexes of its rows
  Fields names;
  Columns columns;
};

// Whether a dated line follows the rows up to `last` within reach.
bool dates_below(const Rows& rows, size_t last, size_t column) {
  for (size_t j = last + 1; j < rows.size() && j <= last + kHeaderReach; ++j) {
    const auto text = field_text(field_at(rows[j].fields, column));
    if (text && reads_as_date(*text)) return true;
  }
  return false;
}

// The header: the first line naming a date or time column and another
// column with a dated line below it (or the first, in a file without one),
// a row of names under it joined to it.
// Lines with a date above it (a title, a print time) do not end the
// search; dated lines of a table do.
std::optional<HeaderFound> find_header(const Rows& rows) {
  // A file without a dated line has no table to find: its header is the first.
  const bool dated =
      std::any_of(rows.begin(), rows.end(), [](const commands::CsvRow& row) { return begins_with_date(row.fields); });
  size_t dated_run = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Fields& fields = rows[i].fields;
    if (auto columns = read_header(fields)) {
      HeaderFound found{i, i, fields, *columns};
      if (i + 1 < rows.size()) {
        if (auto joined = joined_names(fields, rows[i + 1].fields)) {
          if (auto named = read_header(*joined)) found = HeaderFound{i, i + 1, std::move(*joined), *named};
        }
      }
      if (!dated || dates_below(rows, found.last, *found.columns.dated())) return found;
      continue;
    }
    dated_run = fields.size() >= 3 && begins_with_date(fields) ? dated_run + 1 : 0;
    if (dated_run == kTableBegun) break;
  }
  return std::nullopt;
}

// A figure without decimals: digits, grouped by points or not, a sign or a
// currency before them.
bool whole_figure(std::string_view text) {
  text = trim_white_space(text);
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !is_digit(text.back())) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return is_digit(c) || c == '.'; });
}

bool two_digits(std::string_view text) {
  text = trim_white_space(text);
  return text.size() == 2 && is_digit(text[0]) && is_digit(text[1]);
}

// The fields of a comma line with each figure's decimals, split off by the
// comma the figure was written with, joined to it again: "15.000" and "00"
// are "15.000,00". The date and the description are never joined.
bool join_decimals(Fields& fields) {
  bool joined = false;
  for (size_t i = 2; i + 1 < fields.size(); ++i) {
    if (!whole_figure(fields[i]) || !two_digits(fields[i + 1])) continue;
    fields[i] += "," + std::string(trim_white_space(fields[i + 1]));
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    joined = true;
  }
  return joined;
}

// The rows with their split decimals joined, where a dated line has any.
std::optional<Rows> joined_rows(const Rows& rows) {
  const bool split = std::any_of(rows.begin(), rows.end(), [](const commands::CsvRow& row) {
    if (row.fields.size() < 4 || !begins_with_date(row.fields)) return false;
    for (size_t i = 2; i + 1 < row.fields.size(); ++i) {
      if (whole_figure(row.fields[i]) && two_digits(row.fields[i + 1])) return true;
    }
    return false;
  });
  if (!split) return std::nullopt;
  Rows joined = rows;
  for (auto& row : joined) join_decimals(row.fields);
  return joined;
}

// The readings of a file whose header `found` names its columns.
std::vector<Reading> named_readings(const Reading& base, const HeaderFound& found) {
  const Rows& rows = *base.rows;
  Reading named = base;
  named.header_first = rows[found.first].line;
  named.header_line = rows[found.last].line;
  named.names = found.names;
  named.standing = Standing::named;
  const auto dated = dated_in(rows, found.last + 1, found.columns.dated());
  const Data data = dated_fields(dated);
  const Columns completed = complete_columns(found.columns, found.names, data);
  if (auto refused = refuse_header(completed, found.names, line_text(found.names, base.delimiter))) {
    named.refused = std::move(refused);
    return {named};
  }
  named.columns = completed;
  // The table ends at its last name, or at marks past it; where most lines
  // fill more fields than the header names, the columns past its names are
  // the table's too, unnamed.
  const size_t width = std::max(filled_width(found.names), completed.mark.value_or(0) + 1);
  named.width = common_filled_width(data, width);
  const auto valued = dated_in(rows, found.last + 1, completed.value_date);
  const Notation notation = notation_of(completed, data, 0);
  named.notation = notation.notation;
  const auto above = texts_above(rows, found.first);
  auto dates = dates_of(dated, valued, above, found.names, completed, notation);
  if (!dates) {
    named.refused = std::move(dates).error();
    return {named};
  }
  named.dates = *dates;
  if (completed.mark) {
    const auto payments = ambiguous_reads_as(*completed.mark, data);
    if (payments && *payments != Column::amount) named.payments = *payments;
  }
  const Columns& c = named.columns;
  named.fees_taken = (c.fee || c.tax) && !c.net;
  settle_directions(named, data);
  std::vector<Reading> readings{named};
  if (named.refused) return readings;
  const auto propose = [&](auto&& change) {
    Reading other = named;
    other.standing = Standing::proposed;
    change(other);
    settle_directions(other, data);
    if (!other.refused) readings.push_back(std::move(other));
  };
  // A word of direction whose meaning the file does not tell: each way.
  if (c.mark && ambiguous_reads_as(*c.mark, data) == Column::amount) {
    readings.front().standing = Standing::proposed;
    propose([](Reading& r) { r.payments = Column::money_in; });
  }
  // Money in and out the other way round than their names say; in a cash
  // book, whose Debit is money in, or where the lines' own words say the
  // other way and no balance tells, either way alike.
  const bool either_way = named_debit_credit(c, found.names) &&
                          (own_book(above) || (!c.balance && !c.balance_before && words_against_pair(c, data)));
  if (either_way) readings.front().standing = Standing::proposed;
  if (c.money_out && c.money_in && (c.balance || c.balance_before || either_way)) {
    propose([](Reading& r) { std::swap(r.columns.money_out, r.columns.money_in); });
  }
  // A fee beside the amount that the bank did not take from it.
  if (named.fees_taken && !c.gross) propose([](Reading& r) { r.fees_taken = false; });
  // A column of figures the header does not name as the balance.
  if (!c.balance && !c.balance_before) {
    const auto others = other_fields(c, named.width);
    for (const size_t index : others) {
      const bool unnamed = index >= found.names.size() || column_kind(found.names[index]) == ColumnKind::other;
      if (!unnamed || index == c.mark || !figures_or_empty(index, data, 2)) continue;
      propose([&](Reading& r) { r.columns.balance = index; });
    }
  }
  return readings;
}

// The readings of rows already split, joined or not.
Result<std::vector<Reading>> readings_of(std::shared_ptr<const Rows> rows, char delimiter) {
  Reading base;
  base.rows = rows;
  base.delimiter = delimiter;
  if (const auto found = find_header(*rows)) return named_readings(base, *found);
  // The first line its date field dates.
  const size_t date = date_field(*rows);
  size_t first_data = rows->size();
  for (size_t i = 0; i < rows->size(); ++i) {
    if (dates_line((*rows)[i].fields, date)) {
      first_data = i;
      break;
    }
  }
  // Column names the reader does not know, right above the first movement:
  // read by their places, the lines would be a guess.
  if (first_data > 0 && first_data < rows->size()) {
    const auto& above = (*rows)[first_data - 1].fields;
    if (names_columns(above) && !numbers_columns(above)) {
      const auto quoted_header = line_text(above, delimiter);
      return refuse_header(columns_named(above), above, quoted_header)
          .value_or(Error{"Kolom tanggal tidak ditemukan pada baris judul: " + quoted_header});
    }
  }
  return placed_readings(base, first_data, date);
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

std::optional<size_t> single_amount(const Reading& reading) {
  const auto& c = reading.columns;
  if (c.money_out || c.money_in) return std::nullopt;
  if (c.net) return c.net;
  if (c.gross) return c.gross;
  return c.amount;
}

Result<std::vector<Reading>> propose_readings(Rows rows, char delimiter) {
  auto split = std::make_shared<const Rows>(std::move(rows));
  BUKIRA_TRY_ASSIGN(auto readings, readings_of(split, delimiter));
  if (delimiter != ',') return readings;
  // A comma file whose decimals were written unquoted: each amount split at
  // its decimal comma. Where the joined lines fit their table better, theirs
  // is the file's own reading.
  auto joined = joined_rows(*split);
  if (!joined) return readings;
  auto joined_readings = readings_of(std::make_shared<const Rows>(std::move(*joined)), delimiter);
  if (!joined_readings) return readings;
  // The lines that fit the columns the header names, or the width most lines have.
  const auto fitting = [](const Reading& r) {
    const size_t width = r.names.empty() ? r.width : std::max(filled_width(r.names), r.columns.mark.value_or(0) + 1);
    size_t fit = 0;
    for (const auto& row : *r.rows) {
      if (row.line > r.header_line && row.fields.size() >= 3 && begins_with_date(row.fields)) {
        fit += filled_width(row.fields) <= width;
      }
    }
    return fit;
  };
  const bool joined_fits =
      !joined_readings->empty() && !readings.empty() && fitting(joined_readings->front()) > fitting(readings.front());
  for (auto& reading : *joined_readings) {
    reading.joined_decimals = true;
    if (!joined_fits) reading.standing = Standing::proposed;
  }
  if (joined_fits) {
    for (auto& reading : readings) reading.standing = Standing::proposed;
    joined_readings->insert(joined_readings->end(), readings.begin(), readings.end());
    return joined_readings;
  }
  readings.insert(readings.end(), joined_readings->begin(), joined_readings->end());
  return readings;
}

}  // namespace bukira::bank_statement
