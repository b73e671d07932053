// The readings of a statement without a header.

#include "commands/bank/statement_places.h"

#include <algorithm>
#include <vector>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_directions.h"
#include "commands/bank/statement_evidence.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// The table statements without a header were always read by, from their
// fields' count: a signed amount in field 3 of three; a pair of money out
// and in, in fields 3 and 4 of four or five, 4 and 5 of six, 5 and 6 of
// seven or more. Fields beyond are never read.
Columns by_count(size_t width) {
  Columns c;
  c.date = 0;
  c.description = 1;
  if (width <= 3) {
    c.amount = 2;
  } else {
    const size_t out = width <= 5 ? 2 : width == 6 ? 3 : 4;
    c.money_out = out;
    c.money_in = out + 1;
  }
  return c;
}

// What the lines show by their places: a field of debit and credit marks
// beside the amount ("02/01/2024,BIAYA ADM,15.000,DB,4.985.000"), the
// balance after them; or, in four fields, an amount and the balance after
// it where a line fills both (in a pair of debit and credit, one of the two
// is always empty).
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

// Two fields of which no line fills both: a pair of money out and in.
bool never_both(size_t a, size_t b, const Data& dated) {
  return std::none_of(dated.begin(), dated.end(), [&](const auto* fields) {
    return figure_other_than_zero(field_at(*fields, a)) && figure_other_than_zero(field_at(*fields, b));
  });
}

bool filled_on_every_line(size_t index, const Data& dated) {
  return std::all_of(dated.begin(), dated.end(),
                     [&](const auto* fields) { return !trim_white_space(field_at(*fields, index)).empty(); });
}

// The readings of amounts and a balance the fields of a file without a
// header allow, besides its places: each field of figures may be the
// balance, each other one filled on every line the amount, each two of
// which no line fills both a pair in either order. Only a balance can
// confirm such a reading.
std::vector<Columns> balanced_places(const Data& dated, size_t width) {
  std::vector<size_t> figures;
  for (size_t i = 2; i < width; ++i) {
    if (figures_or_empty(i, dated)) figures.push_back(i);
  }
  std::vector<Columns> places;
  const auto place = [&](size_t balance) {
    Columns c;
    c.date = 0;
    c.description = 1;
    c.balance = balance;
    return c;
  };
  for (const size_t balance : figures) {
    // A balance confirms a movement between two of them.
    if (!figures_or_empty(balance, dated, 2)) continue;
    for (const size_t amount : figures) {
      if (amount == balance || !filled_on_every_line(amount, dated)) continue;
      Columns c = place(balance);
      c.amount = amount;
      places.push_back(c);
    }
    for (size_t k = 0; k + 1 < figures.size(); ++k) {
      const size_t a = figures[k], b = figures[k + 1];
      if (a == balance || b == balance || b != a + 1 || !never_both(a, b, dated)) continue;
      for (const auto& [out, in] : {std::pair{a, b}, std::pair{b, a}}) {
        Columns c = place(balance);
        c.money_out = out;
        c.money_in = in;
        places.push_back(c);
      }
    }
  }
  return places;
}

}  // namespace

std::vector<Reading> placed_readings(const Reading& base, size_t first_data) {
  const Rows& rows = *base.rows;
  const auto dated = dated_in(rows, first_data, 0);
  const Data data = dated_fields(dated);
  std::vector<const commands::CsvRow*> dated_rows;
  for (const auto& line : dated) dated_rows.push_back(line.row);
  Reading placed = base;
  placed.width = expected_width(dated_rows);
  placed.standing = Standing::placed;
  const Notation notation = notation_of({}, data, 2);
  placed.notation = notation.notation;
  const auto above = texts_above(rows, first_data);
  auto dates = dates_of(dated, {}, above, {}, 0, notation);
  if (!dates) {
    placed.refused = std::move(dates).error();
    return {placed};
  }
  placed.dates = *dates;
  if (auto shaped = columns_by_place(data, placed.width)) {
    placed.columns = *shaped;
    placed.standing = Standing::named;
  } else {
    placed.columns = by_count(placed.width);
    // A field of marks the reader does not all know, beside unsigned figures.
    if (placed.width >= 4) {
      std::vector<size_t> words, figures;
      for (size_t i = 2; i < placed.width; ++i) (holds_figures(i, data) ? figures : words).push_back(i);
      const bool unsigned_figures = std::none_of(figures.begin(), figures.end(), [&](size_t i) {
        return std::any_of(data.begin(), data.end(),
                           [&](const auto* fields) { return written_with_direction(field_at(*fields, i)); });
      });
      if (unsigned_figures && !figures.empty()) placed.refused = refuse_directions({}, std::nullopt, words, data);
    }
  }
  if (!placed.refused) settle_directions(placed, data);
  std::vector<Reading> readings{placed};
  if (placed.columns.mark) return readings;
  for (const auto& columns : balanced_places(data, common_filled_width(data, placed.width))) {
    Reading other = placed;
    other.refused.reset();
    other.columns = columns;
    other.standing = Standing::proposed;
    other.width = std::max(placed.width, *columns.balance + 1);
    settle_directions(other, data);
    if (!other.refused) readings.push_back(std::move(other));
  }
  return readings;
}

}  // namespace bukira::bank_statement
