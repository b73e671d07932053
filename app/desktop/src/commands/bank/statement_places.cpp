// The readings of a statement without a header.

#include "commands/bank/statement_places.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_dates.h"
#include "commands/bank/statement_directions.h"
#include "commands/bank/statement_evidence.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// The fields a line's money follows: its date, a time of day beside it
// ("2024-02-03;08:15;Transfer Andi;500000"), its description; and a field
// of the bank's codes, its reference, wherever it stands ("TRX001|05-01-2026|…").
struct Lead {
  size_t date = 0;
  std::optional<size_t> time;
  size_t description = 1;
  std::optional<size_t> reference;
  size_t money() const { return std::max({date, time.value_or(0), description}) + 1; }
  bool holds(size_t i) const { return i == date || i == time || i == description || i == reference; }
  Columns columns() const {
    Columns c;
    c.date = date;
    c.time = time;
    c.description = description;
    c.reference = reference;
    return c;
  }
};

// What a field holds over the dated lines, by its texts.
enum class Texts {
  none,   // figures, or nothing
  words,  // words: a description
  codes,  // one code on every line, letters and digits ("TRX001", "FT24015ABC"): a reference
  marks,  // direction marks or words ("DB", "Setoran"): a description only where no field holds other words
};

Texts texts_in(size_t field, const Data& dated) {
  // So many lines show what a field holds.
  constexpr size_t kLinesAsked = 400;
  size_t filled = 0, texts = 0, codes = 0;
  for (size_t line = 0; line < dated.size() && line < kLinesAsked; ++line) {
    const std::string_view value = trim_white_space(field_at(*dated[line], field));
    if (value.empty()) continue;
    ++filled;
    if (!std::any_of(value.begin(), value.end(), is_ascii_letter) || is_figure(value)) continue;
    ++texts;
    codes += holds_digit(value) && value.find(' ') == std::string_view::npos;
  }
  // A description may be a bare number now and then, never mostly.
  if (texts == 0 || texts * 2 < filled) return Texts::none;
  if (holds_directions(field, dated)) return Texts::marks;
  return codes == texts ? Texts::codes : Texts::words;
}

// A time of day in its own field right after the date, on every line: the
// four digits of a clock there only where they differ from line to line,
// as times do and a branch's code does not.
bool holds_times(size_t field, const Data& dated) {
  if (dated.empty()) return false;
  std::optional<std::string_view> first;
  bool differ = dated.size() == 1;
  for (const auto* fields : dated) {
    const std::string_view value = trim_white_space(field_at(*fields, field));
    if (value.empty() || !read_time_field(value)) return false;
    differ = differ || (first && value != *first) || value.find_first_of(":.") != std::string_view::npos;
    if (!first) first = value;
  }
  return differ;
}

Lead lead_of(const Data& dated, size_t date, size_t width) {
  Lead lead;
  lead.date = date;
  if (holds_times(date + 1, dated)) lead.time = date + 1;
  std::optional<size_t> words, codes, other_text;
  for (size_t i = 0; i < width; ++i) {
    if (i == date || i == lead.time) continue;
    const Texts texts = texts_in(i, dated);
    if (texts == Texts::words && !words) words = i;
    if (texts == Texts::codes && !codes) codes = i;
    if ((texts == Texts::codes || texts == Texts::marks) && !other_text) other_text = i;
  }
  // The description is the first field of words; else the first of codes
  // or of words that are all directions ("Setoran", "Tarik"); else the field
  // after the date and its time, as statements always were read.
  lead.description = words ? *words : other_text ? *other_text : lead.time.value_or(date) + 1;
  if (codes && *codes != lead.description) lead.reference = codes;
  return lead;
}

// The table statements without a header were always read by, from their
// fields' count: a signed amount in field 3 of three; a pair of money out
// and in, in fields 3 and 4 of four or five, 4 and 5 of six, 5 and 6 of
// seven or more; counted without the time and the reference. Fields beyond
// are never read.
Columns by_count(size_t width, const Lead& lead) {
  Columns c = lead.columns();
  std::vector<size_t> money;
  for (size_t i = lead.money(); i < width; ++i) {
    if (!lead.holds(i)) money.push_back(i);
  }
  const size_t count = money.size() + 2;
  const auto at = [&](size_t k) { return k < money.size() ? money[k] : lead.money() + k; };
  if (count <= 3) {
    c.amount = at(0);
  } else {
    const size_t out = count <= 5 ? 0 : count == 6 ? 1 : 2;
    c.money_out = at(out);
    c.money_in = at(out + 1);
  }
  return c;
}

// What each field but the lead's holds over the dated lines, each
// field read once: figures only, how many lines fill it, which lines hold a
// figure other than 0, whether one is written with a direction.
struct FieldFacts {
  bool figures = true;
  size_t filled = 0;
  std::vector<char> moves;  // by line: a figure other than 0
  bool directed = false;

  // Every dated line holds a figure in the field.
  bool on_every_line(size_t lines) const { return figures && filled == lines && lines > 0; }
};

// A field's figure in either notation, read once: its value and whether its
// direction is written.
std::optional<ReadAmount> figure_of(std::string_view field) {
  for (const auto notation : {NumberNotation::indonesian, NumberNotation::english}) {
    if (auto read = read_amount(field, Column::amount, notation)) return *read;
  }
  return std::nullopt;
}

std::vector<FieldFacts> facts_of(const Data& dated, size_t width, const Lead& lead) {
  std::vector<FieldFacts> facts(width);
  for (size_t i = 0; i < width; ++i) {
    auto& f = facts[i];
    if (lead.holds(i)) {
      f.figures = false;
      continue;
    }
    f.moves.assign(dated.size(), 0);
    for (size_t line = 0; line < dated.size() && f.figures; ++line) {
      const std::string_view field = field_at(*dated[line], i);
      if (trim_white_space(field).empty()) continue;
      ++f.filled;
      const auto figure = figure_of(field);
      if (!figure) {
        f.figures = false;
        break;
      }
      f.moves[line] = figure->value != 0;
      f.directed = f.directed || figure->directed;
    }
  }
  return facts;
}

// What the lines show by their places: a field of debit and credit marks
// beside the amount ("02/01/2024,BIAYA ADM,15.000,DB,4.985.000"), the
// balance after them; or, in four fields, an amount and the balance after
// it where a line fills both (in a pair of debit and credit, one of the two
// is always empty).
std::optional<Columns> columns_by_place(const Data& dated, size_t width, const std::vector<FieldFacts>& facts,
                                        const Lead& lead) {
  const auto figures = [&](size_t i) { return i < facts.size() && facts[i].on_every_line(dated.size()); };
  const size_t first = lead.money();
  for (size_t mark = first; mark < width; ++mark) {
    if (!holds_directions(mark, dated)) continue;
    Columns c = lead.columns();
    c.mark = mark;
    if (mark > first && figures(mark - 1)) {
      c.amount = mark - 1;
    } else if (figures(mark + 1)) {
      c.amount = mark + 1;
    } else {
      continue;
    }
    const size_t after = std::max(mark, *c.amount) + 1;
    if (after < width && figures(after)) c.balance = after;
    return c;
  }
  if (width != first + 2 || first + 1 >= facts.size() || !facts[first].figures || !facts[first + 1].figures) {
    return std::nullopt;
  }
  bool both_filled = false;
  for (size_t line = 0; line < dated.size() && !both_filled; ++line) {
    both_filled = facts[first].moves[line] && facts[first + 1].moves[line];
  }
  if (!both_filled) return std::nullopt;
  Columns c = lead.columns();
  c.amount = first;
  c.balance = first + 1;
  return c;
}

// The readings of amounts and a balance the fields of a file without a
// header allow, besides its places: each field of figures that two lines
// fill may be the balance, each other one filled on every line the amount,
// each two side by side of which no line fills both a pair in either
// order. Only a balance can confirm such a reading, which leaves the
// direction of every unsigned amount to it.
std::vector<Reading> balanced_places(const Reading& placed, const Data& dated, size_t width,
                                     const std::vector<FieldFacts>& facts, const Lead& lead) {
  std::vector<size_t> figures;
  for (size_t i = 0; i < width; ++i) {
    if (facts[i].figures && facts[i].filled > 0) figures.push_back(i);
  }
  std::vector<Reading> readings;
  const auto propose = [&](size_t balance, auto&& place) {
    Reading other = placed;
    other.refused.reset();
    other.undirected = false;
    other.columns = lead.columns();
    other.columns.balance = balance;
    place(other.columns);
    other.standing = Standing::proposed;
    other.width = std::max(placed.width, balance + 1);
    if (other.columns.amount && !facts[*other.columns.amount].directed) {
      other.undirected = other.directions_by_balance = true;
    }
    readings.push_back(std::move(other));
  };
  for (const size_t balance : figures) {
    // A balance confirms a movement between two of them.
    if (facts[balance].filled < 2) continue;
    for (const size_t amount : figures) {
      if (amount == balance || facts[amount].filled != dated.size()) continue;
      propose(balance, [&](Columns& c) { c.amount = amount; });
    }
    for (size_t k = 0; k + 1 < figures.size(); ++k) {
      const size_t a = figures[k], b = figures[k + 1];
      if (a == balance || b == balance || b != a + 1) continue;
      bool both = false;
      for (size_t line = 0; line < dated.size() && !both; ++line) both = facts[a].moves[line] && facts[b].moves[line];
      if (both) continue;
      for (const auto& pair : {std::pair{a, b}, std::pair{b, a}}) {
        propose(balance, [&](Columns& c) { c.money_out = pair.first, c.money_in = pair.second; });
      }
    }
  }
  return readings;
}

}  // namespace

std::vector<Reading> placed_readings(const Reading& base, size_t first_data, size_t date) {
  const Rows& rows = *base.rows;
  const auto dated = dated_in(rows, first_data, date);
  const Data data = dated_fields(dated);
  std::vector<const commands::CsvRow*> dated_rows;
  for (const auto& line : dated) dated_rows.push_back(line.row);
  Reading placed = base;
  placed.width = expected_width(dated_rows);
  placed.standing = Standing::placed;
  const Lead lead = lead_of(data, date, placed.width);
  const Notation notation = notation_of({}, data, lead.money());
  placed.notation = notation.notation;
  const auto above = texts_above(rows, first_data);
  auto dates = dates_of(dated, {}, above, {}, lead.columns(), notation);
  if (!dates) {
    placed.refused = std::move(dates).error();
    return {placed};
  }
  placed.dates = *dates;
  const size_t width = common_filled_width(data, placed.width);
  const auto facts = facts_of(data, std::max(width, placed.width + 1), lead);
  if (auto shaped = columns_by_place(data, placed.width, facts, lead)) {
    placed.columns = *shaped;
    placed.standing = Standing::named;
  } else {
    placed.columns = by_count(placed.width, lead);
    // A field of marks the reader does not all know, beside unsigned figures.
    if (placed.width >= lead.money() + 2) {
      std::vector<size_t> words, figures;
      for (size_t i = lead.money(); i < placed.width; ++i) {
        if (lead.holds(i)) continue;
        (facts[i].on_every_line(data.size()) ? figures : words).push_back(i);
      }
      const bool unsigned_figures =
          std::none_of(figures.begin(), figures.end(), [&](size_t i) { return facts[i].directed; });
      if (unsigned_figures && !figures.empty()) placed.refused = refuse_directions({}, std::nullopt, words, data);
    }
  }
  if (!placed.refused) settle_directions(placed, data);
  std::vector<Reading> readings{placed};
  if (placed.columns.mark) return readings;
  for (auto& other : balanced_places(placed, data, width, facts, lead)) readings.push_back(std::move(other));
  return readings;
}

}  // namespace bukira::bank_statement
