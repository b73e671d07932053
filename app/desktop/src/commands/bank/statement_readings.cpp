// The readings a statement's lines allow: its header and the columns it
// names, or for a file without one its fields' places; the order of its
// dates and the notation of its numbers; and the other readings its
// figures may confirm. One place decides each: where a header is, what a
// file without one holds by its places, which alternatives are worth
// asking the figures about.

#include "commands/bank/statement_readings.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_directions.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// A file's number notation, and whether its numbers prove it.
struct Notation {
  NumberNotation notation = NumberNotation::indonesian;
  bool proven = false;
};

// A header quoted in a refusal: whole, but for a line that runs on and on.
constexpr size_t kHeaderShown = 200;
// Dated lines of three fields or more one after another: the table has
// begun, and no header lies below them.
constexpr size_t kTableBegun = 3;
// How many lines under a header may pass before its first dated one.
constexpr size_t kHeaderReach = 20;

bool begins_with_date(const Fields& fields) {
  const auto first = field_text(fields[0]);
  return first && reads_as_date(*first);
}

// A figure in either notation, a mark or a currency with it.
bool is_figure(std::string_view field) {
  const auto text = field_text(field);
  if (!text || text->empty()) return false;
  return read_number_text(*text, NumberKind::amount, NumberNotation::indonesian).ok() ||
         read_number_text(*text, NumberKind::amount, NumberNotation::english).ok() ||
         parse_statement_amount(*text).ok() ||
         parse_statement_amount(*text, Column::amount, NumberNotation::english).ok();
}

// Every dated line holds a figure in the field.
bool holds_figures(size_t index, const Data& dated) {
  if (dated.empty()) return false;
  return std::all_of(dated.begin(), dated.end(), [&](const auto* fields) { return is_figure(field_at(*fields, index)); });
}

// Every filled value of the field is a figure, and `least` lines at least fill it.
bool figures_or_empty(size_t index, const Data& dated, size_t least = 1) {
  size_t filled = 0;
  for (const auto* fields : dated) {
    const std::string_view field = field_at(*fields, index);
    if (trim_white_space(field).empty()) continue;
    if (!is_figure(field)) return false;
    ++filled;
  }
  return filled >= least;
}

bool figure_other_than_zero(std::string_view field) {
  const auto text = field_text(field);
  if (!text || text->empty()) return false;
  for (const auto notation : {NumberNotation::indonesian, NumberNotation::english}) {
    if (const auto amount = parse_statement_amount(*text, Column::amount, notation)) return *amount != 0;
  }
  return false;
}

// How many fields a line fills: up to its last that holds anything.
size_t filled_width(const Fields& fields) {
  size_t n = fields.size();
  while (n > 0 && trim_white_space(fields[n - 1]).empty()) --n;
  return n;
}

// The fields more than half the dated lines fill beyond `width`, the most
// common count among them; `width` where fewer lines go past it.
size_t common_filled_width(const Data& dated, size_t width) {
  std::vector<size_t> counts;
  size_t beyond = 0;
  for (const auto* fields : dated) {
    const size_t n = filled_width(*fields);
    if (n <= width) continue;
    if (counts.size() <= n) counts.resize(n + 1);
    ++counts[n];
    ++beyond;
  }
  if (beyond * 2 <= dated.size()) return width;
  size_t common = width, most = 0;
  for (size_t n = 0; n < counts.size(); ++n) {
    if (counts[n] >= most && counts[n] > 0) common = n, most = counts[n];
  }
  return common;
}

// ---- The header ----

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
  const bool dated = std::any_of(rows.begin(), rows.end(), [](const commands::CsvRow& row) {
    return begins_with_date(row.fields);
  });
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

// ---- Dates ----

// A dated line and what its date field shows.
struct DatedRow {
  const commands::CsvRow* row;
  std::string date;
  DateShown shown;
};

std::vector<DatedRow> dated_in(const Rows& rows, size_t from, std::optional<size_t> column) {
  std::vector<DatedRow> dated;
  if (!column) return dated;
  dated.reserve(rows.size() - std::min(from, rows.size()));
  for (size_t j = from; j < rows.size(); ++j) {
    auto date = field_text(field_at(rows[j].fields, column));
    if (!date) continue;
    const DateShown shown = date_shown(*date);
    if (shown.dated) dated.push_back({&rows[j], std::move(*date), shown});
  }
  return dated;
}

std::string line_of(const DatedRow* line) {
  return "Baris " + std::to_string(line->row->line) + " (" + quoted(line->date) + ")";
}

// The texts of the lines above the table, each its fields joined by spaces.
std::vector<std::string> texts_above(const Rows& rows, size_t first_data, size_t header_first) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < first_data && i < rows.size(); ++i) {
    if (header_first > 0 && rows[i].line >= header_first) continue;
    std::string text;
    for (const auto& field : rows[i].fields) text += field_text(field).value_or("") + " ";
    texts.push_back(std::move(text));
  }
  return texts;
}

// Words only an Indonesian file writes in its header or above its table.
constexpr std::array<std::string_view, 30> kIndonesianWords{
    "tanggal", "tgl",      "keterangan", "uraian",    "saldo",       "mutasi",   "jumlah", "nominal",
    "debet",   "kredit",   "masuk",      "keluar",    "setoran",     "penarikan", "berita", "waktu",
    "jenis",   "catatan",  "rincian",    "transaksi", "pemasukan",   "pengeluaran", "rekening", "periode",
    "nama",    "cabang",   "bulan",      "dicetak",   "mata",        "nilai"};

// A file in Indonesian, whose dates are written day first as Indonesians
// write them: its header or the lines above its table say so in their
// words, or its numbers prove Indonesian notation.
bool written_in_indonesian(const Fields& names, const std::vector<std::string>& above, const Notation& notation) {
  if (notation.proven && notation.notation == NumberNotation::indonesian) return true;
  const auto says = [](std::string_view text) {
    const std::string letters = letters_only(text);
    const auto words = words_of(letters);
    return std::any_of(words.begin(), words.end(), [](auto w) { return is_one_of(w, kIndonesianWords); });
  };
  return std::any_of(names.begin(), names.end(), says) || std::any_of(above.begin(), above.end(), says);
}

// How many of the dated lines, read in `order`, fall within `period`.
size_t within_period(const std::vector<DatedRow>& dated, const Period& period, DateOrder order) {
  size_t within = 0;
  for (const auto& line : dated) {
    const auto date = parse_statement_date(line.date, order);
    within += date && *date >= period.from && *date <= period.to;
  }
  return within;
}

// How the file writes its dates: the order its date column's name states,
// else the one its dates prove (those of a second date column too), else
// the one in which its period line reads and holds every date, else day
// first; never both ways. The period above the table gives dates written
// without a year theirs.
Result<FileDates> dates_of(const std::vector<DatedRow>& dated, const std::vector<DatedRow>& valued,
                           const std::vector<std::string>& above, const Fields& names, std::optional<size_t> column,
                           bool indonesian) {
  const DatedRow *day_first = nullptr, *month_first = nullptr, *yearless = nullptr;
  for (const auto* lines : {&dated, &valued}) {
    for (const auto& line : *lines) {
      if (line.shown.order == DateOrder::day_first && !day_first) day_first = &line;
      if (line.shown.order == DateOrder::month_first && !month_first) month_first = &line;
      if (line.shown.yearless && !yearless && lines == &dated) yearless = &line;
    }
  }
  std::optional<Period> periods[2];
  for (const auto& text : above) {
    for (const auto order : {DateOrder::day_first, DateOrder::month_first}) {
      auto& period = periods[static_cast<int>(order)];
      if (!period) period = period_stated(text, order);
    }
  }
  FileDates dates;
  const auto named = column && *column < names.size() ? order_named(names[*column]) : std::nullopt;
  if (named) {
    const auto* against = *named == DateOrder::day_first ? month_first : day_first;
    if (against) {
      return Error{"Tanggal di file ini tidak sesuai urutan yang ditulis judul kolom " +
                   field_text(names[*column]).value_or("") + ": " + line_of(against) + " menulis " +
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
  } else if (!day_first) {
    // Nothing in the dates proves the order: the period line may, else the
    // file's language; a file in English whose dates read both ways is
    // read neither.
    const auto& as_day = periods[0];
    const auto& as_month = periods[1];
    const bool month_holds = as_month && within_period(dated, *as_month, DateOrder::month_first) == dated.size();
    const bool day_holds = as_day && within_period(dated, *as_day, DateOrder::day_first) == dated.size();
    if (as_month && (!as_day || (month_holds && !day_holds))) {
      dates.order = DateOrder::month_first;
    } else if (!as_day && !indonesian) {
      const auto both_ways = std::find_if(dated.begin(), dated.end(), [](const DatedRow& line) {
        const auto day = parse_statement_date(line.date, DateOrder::day_first);
        const auto month = parse_statement_date(line.date, DateOrder::month_first);
        return day && month && *day != *month;
      });
      if (both_ways != dated.end()) {
        return Error{"Urutan hari dan bulan pada tanggal di file ini tidak dapat dipastikan: " + line_of(&*both_ways) +
                     " dapat dibaca " + written_date(*parse_statement_date(both_ways->date, DateOrder::day_first)) +
                     " atau " + written_date(*parse_statement_date(both_ways->date, DateOrder::month_first)) +
                     ", dan tidak ada tanggal, periode atau tanggal valuta di file yang menunjukkan urutannya. Tidak ada "
                     "mutasi yang diimpor: ekspor ulang mutasi dengan nama bulan atau tahun lebih dulu (2024-03-04), "
                     "lalu impor lagi."};
      }
    }
  }
  // The period the statement states holds every date it lists.
  if (const auto& period = periods[static_cast<int>(dates.order)]) {
    for (const auto& line : dated) {
      const auto date = parse_statement_date(line.date, dates.order);
      if (!date || (*date >= period->from && *date <= period->to)) continue;
      return Error{"Tanggal di " + line_of(&line) + " di luar periode file (" + written_date(period->from) +
                   " \xE2\x80\x93 " + written_date(period->to) +
                   "). Tidak ada mutasi yang diimpor: periksa tanggal di file, lalu impor lagi."};
    }
  }
  if (!yearless) return dates;
  dates.period = periods[static_cast<int>(dates.order)];
  if (!dates.period) {
    return Error{"Tanggal di file ini ditulis tanpa tahun, misalnya " + line_of(yearless) +
                 ", dan file tidak menyebut periodenya. Tidak ada mutasi yang diimpor: ekspor ulang mutasi dengan "
                 "tahunnya, atau tulis periodenya di atas tabel (\"Periode : 01/01/2024 - 31/01/2024\"), lalu impor "
                 "lagi."};
  }
  return dates;
}

// ---- Places, for a file without a header ----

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

// ---- Directions and notation ----

// The fields a movement's direction may stand in: every one but those the
// reading reads for something else.
std::vector<size_t> other_fields(const Columns& c, size_t width) {
  std::vector<size_t> taken;
  for (const auto index : {c.date, c.description, c.amount, c.money_out, c.money_in, c.balance, c.time, c.status,
                           c.reference, c.gross, c.fee, c.tax, c.net, c.price, c.quantity, c.counterpart,
                           c.balance_before, c.currency, c.value_date}) {
    if (index) taken.push_back(*index);
  }
  taken.insert(taken.end(), c.more_fees.begin(), c.more_fees.end());
  std::vector<size_t> others;
  for (size_t i = 0; i < width; ++i) {
    if (std::find(taken.begin(), taken.end(), i) == taken.end()) others.push_back(i);
  }
  return others;
}

// Amounts that carry no direction, beside a column of words that may be
// one: the reader must know every word, or it would read them all as money
// in. Sets whether the balance steps must give the amounts their direction.
void settle_directions(Reading& reading, const Data& dated) {
  const auto amount = single_amount(reading);
  if (!amount) return;
  const bool unsigned_amounts = std::none_of(
      dated.begin(), dated.end(), [&](const auto* fields) { return written_with_direction(field_at(*fields, amount)); });
  if (!unsigned_amounts) return;
  size_t widest = reading.width;
  for (const auto* fields : dated) widest = std::max(widest, fields->size());
  if (auto refused = refuse_directions(reading.names, reading.columns.mark, other_fields(reading.columns, widest),
                                       dated)) {
    // A balance may still give each its direction, whatever words stand beside them.
    if (!reading.columns.mark && (reading.columns.balance || reading.columns.balance_before)) {
      reading.directions_by_balance = true;
    } else {
      reading.refused = std::move(refused);
    }
  }
  reading.undirected = !reading.columns.mark;
}

// The notation most of the money fields, else the balances, are written in.
Notation notation_of(const Columns& c, const Data& dated, size_t from_field) {
  for (const bool balances : {false, true}) {
    NotationTally tally;
    for (const auto* fields : dated) {
      if (from_field > 0) {
        if (balances) break;
        for (size_t i = from_field; i < fields->size(); ++i) tally.add((*fields)[i]);
        continue;
      }
      if (balances) {
        for (const auto index : {c.balance, c.balance_before}) {
          if (index) tally.add(field_at(*fields, index));
        }
        continue;
      }
      for (const auto index : {c.amount, c.money_out, c.money_in, c.gross, c.fee, c.tax, c.net}) {
        if (index) tally.add(field_at(*fields, index));
      }
    }
    if (tally.tells() || balances || from_field > 0) return Notation{tally.notation(), tally.tells()};
  }
  return {};
}

// ---- Unquoted decimals ----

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

// ---- What the lines above the table say of the file ----

bool says_words(std::string_view text, std::initializer_list<std::string_view> words) {
  const std::string letters = letters_only(text);
  const auto said = words_of(letters);
  return std::all_of(words.begin(), words.end(),
                     [&](std::string_view w) { return std::find(said.begin(), said.end(), w) != said.end(); });
}

// The currency a line above the table names for the whole account
// ("Currency : USD", "Mata Uang : USD"), where it is not the rupiah.
std::optional<std::string> foreign_account(const std::vector<std::string>& above) {
  for (const auto& text : above) {
    if (!says_words(text, {"currency"}) && !says_words(text, {"mata", "uang"}) && !says_words(text, {"valuta"})) {
      continue;
    }
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
      const std::string_view word = std::string_view(text).substr(i, 3);
      const bool alone = (i == 0 || !is_ascii_letter(text[i - 1])) && (i + 3 == text.size() || !is_ascii_letter(text[i + 3]));
      if (alone && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) && word != "IDR") {
        return std::string(word);
      }
    }
  }
  return std::nullopt;
}

// A business's own cash book, not a bank's statement: its Debit is money
// in, where a bank's is money out.
bool own_book(const std::vector<std::string>& above) {
  return std::any_of(above.begin(), above.end(), [](const std::string& text) {
    return says_words(text, {"buku", "kas"}) || says_words(text, {"kas", "kecil"}) ||
           says_words(text, {"cash", "book"}) || says_words(text, {"petty", "cash"});
  });
}

// A pair of money columns named by the words of debit and credit, which
// mean one thing in a bank's statement and the other in a cash book.
bool named_debit_credit(const Columns& c, const Fields& names) {
  const auto debit_credit = [&](std::optional<size_t> index) {
    if (!index || *index >= names.size()) return false;
    const std::string letters = letters_only(field_text(names[*index]).value_or(""));
    const auto words = words_of(letters);
    return std::any_of(words.begin(), words.end(), [](auto w) {
      return w == "debet" || w == "debit" || w == "kredit" || w == "credit" || w == "db" || w == "cr";
    });
  };
  return debit_credit(c.money_out) && debit_credit(c.money_in);
}

// ---- The readings ----

Data dated_fields(const std::vector<DatedRow>& dated) {
  Data data;
  data.reserve(dated.size());
  for (const auto& line : dated) data.push_back(&line.row->fields);
  return data;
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
  const auto above = texts_above(rows, found.first, 0);
  auto dates = dates_of(dated, valued, above, found.names, completed.date,
                        written_in_indonesian(found.names, above, notation));
  if (!dates) {
    named.refused = std::move(dates).error();
    return {named};
  }
  named.dates = *dates;
  if (const auto currency = foreign_account(above)) {
    named.refused = Error{"Mata uang rekening di file ini " + *currency +
                          ", bukan rupiah: jumlahnya tidak dapat diimpor sebagai rupiah. Tidak ada mutasi yang diimpor."};
    return {named};
  }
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
  // book, whose Debit is money in, either way alike.
  const bool either_way = own_book(above) && named_debit_credit(c, found.names);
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

// The readings of a file without a header: its places, then each amount and
// balance its fields allow.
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
  const auto above = texts_above(rows, first_data, 0);
  auto dates = dates_of(dated, {}, above, {}, 0, written_in_indonesian({}, above, notation));
  if (!dates) {
    placed.refused = std::move(dates).error();
    return {placed};
  }
  placed.dates = *dates;
  if (const auto currency = foreign_account(above)) {
    placed.refused = Error{"Mata uang rekening di file ini " + *currency +
                           ", bukan rupiah: jumlahnya tidak dapat diimpor sebagai rupiah. Tidak ada mutasi yang diimpor."};
    return {placed};
  }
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

// The readings of rows already split, joined or not.
Result<std::vector<Reading>> readings_of(std::shared_ptr<const Rows> rows, char delimiter) {
  Reading base;
  base.rows = rows;
  base.delimiter = delimiter;
  if (const auto found = find_header(*rows)) return named_readings(base, *found);
  // The first line that begins with a date, and has fields to read.
  size_t first_data = rows->size();
  for (size_t i = 0; i < rows->size(); ++i) {
    if (begins_with_date((*rows)[i].fields)) {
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
  return placed_readings(base, first_data);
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
    const size_t width =
        r.names.empty() ? r.width : std::max(filled_width(r.names), r.columns.mark.value_or(0) + 1);
    size_t fit = 0;
    for (const auto& row : *r.rows) {
      if (row.line > r.header_line && row.fields.size() >= 3 && begins_with_date(row.fields)) {
        fit += filled_width(row.fields) <= width;
      }
    }
    return fit;
  };
  const bool joined_fits = !joined_readings->empty() && !readings.empty() &&
                           fitting(joined_readings->front()) > fitting(readings.front());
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
