// What a statement's texts prove before its figures are asked.

#include "commands/bank/statement_evidence.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_directions.h"
#include "commands/bank/statement_labels.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// A refusal names a line by the number its row carries, not by its place among the dated lines, so
// that the user can find it in the file.
std::string line_of(const DatedRow* line) {
  return "Baris " + std::to_string(line->row->line) + " (" + quoted(line->date) + ")";
}

// Words only an Indonesian file writes in its header or above its table.
constexpr std::array<std::string_view, 30> kIndonesianWords{
    "tanggal", "tgl",     "keterangan", "uraian",    "saldo",     "mutasi",      "jumlah",   "nominal",
    "debet",   "kredit",  "masuk",      "keluar",    "setoran",   "penarikan",   "berita",   "waktu",
    "jenis",   "catatan", "rincian",    "transaksi", "pemasukan", "pengeluaran", "rekening", "periode",
    "nama",    "cabang",  "bulan",      "dicetak",   "mata",      "nilai"};

// How many of the dated lines, read in `order`, fall within `period`.
size_t within_period(const std::vector<DatedRow>& dated, const Period& period, DateOrder order) {
  // A date that does not parse in this order counts as outside. A count equal to dated.size()
  // therefore means that every line both parses and falls within the period, its first and last
  // day included.
  size_t within = 0;
  for (const auto& line : dated) {
    const auto date = parse_statement_date(line.date, order);
    within += date && *date >= period.from && *date <= period.to;
  }
  return within;
}

// Every listed word must stand in the text as a whole word, in any order and with others between:
// {"mata", "uang"} is met by "Mata Uang Rekening" but not by "Mata" alone.
bool says_words(std::string_view text, std::initializer_list<std::string_view> words) {
  const std::string letters = letters_only(text);
  const auto said = words_of(letters);
  return std::all_of(words.begin(), words.end(),
                     [&](std::string_view w) { return std::find(said.begin(), said.end(), w) != said.end(); });
}

// Words of movements only an Indonesian statement writes: "Setoran tunai",
// "Biaya admin", "Transfer dari Bu Sari".
constexpr std::array<std::string_view, 21> kIndonesianMovements{
    "setoran",    "setor",     "tarik",   "tarikan",   "tunai",  "biaya",     "bayar",
    "pembayaran", "dari",      "untuk",   "penarikan", "gaji",   "bunga",     "pajak",
    "pembelian",  "penjualan", "tagihan", "kirim",     "terima", "pelanggan", "pindahbuku"};

bool written_in_indonesian(const Fields& names, const std::vector<std::string>& above, const Notation& notation,
                           const std::vector<DatedRow>& dated, std::optional<size_t> description);
std::optional<std::string> foreign_account(const std::vector<std::string>& above);

}  // namespace

// The row must have at least one field, since fields[0] is read without asking the size;
// dates_line goes through field_at instead.
bool begins_with_date(const Fields& fields) {
  const auto first = field_text(fields[0]);
  return first && reads_as_date(*first);
}

bool dates_line(const Fields& fields, size_t field) {
  const auto text = field_text(field_at(fields, field));
  return text && reads_as_date(*text);
}

// Each column gets one vote for every asked row that holds a date in it, and the column with the
// most votes wins. Where no row holds a date the answer is 0, the same as for dates in the first
// column, so the result alone does not prove that there are dates.
size_t date_field(const Rows& rows) {
  // So many lines tell where a file's dates stand.
  constexpr size_t kLinesAsked = 400;
  std::vector<size_t> dated;
  size_t asked = 0;
  for (const auto& row : rows) {
    // Rows of one or two fields, such as titles above the table, neither vote nor use up the lines
    // asked.
    if (row.fields.size() < 3) continue;
    if (asked++ == kLinesAsked) break;
    // Rows may differ in width: the tally grows to the widest row so far, new columns start at
    // zero votes and earlier votes stay.
    if (dated.size() < row.fields.size()) dated.resize(row.fields.size());
    for (size_t i = 0; i < row.fields.size(); ++i) dated[i] += dates_line(row.fields, i);
  }
  size_t best = 0;
  for (size_t i = 1; i < dated.size(); ++i) {
    // Only a strictly higher count moves the choice, so of two columns with equally many dates,
    // say a booking date and a value date, the left one is kept.
    if (dated[i] > dated[best]) best = i;
  }
  return best;
}

// No notation is passed in, so text that reads as a number in either one is a figure. An empty
// field is not; callers that allow blanks skip them first, as figures_or_empty does.
bool is_figure(std::string_view field) {
  const auto text = field_text(field);
  if (!text || text->empty()) return false;
  return read_number_text(*text, NumberKind::amount, NumberNotation::indonesian).ok() ||
         read_number_text(*text, NumberKind::amount, NumberNotation::english).ok() ||
         parse_statement_amount(*text).ok() ||
         parse_statement_amount(*text, Column::amount, NumberNotation::english).ok();
}

bool holds_figures(size_t index, const Data& dated) {
  // all_of is true of no lines at all, so without this a file with no dated lines would seem to
  // hold figures in every column.
  if (dated.empty()) return false;
  return std::all_of(dated.begin(), dated.end(),
                     [&](const auto* fields) { return is_figure(field_at(*fields, index)); });
}

// Blanks are passed over, but one filled field that is no figure rules the column out. `least` is
// how many filled fields are needed: with 0 an entirely empty column passes, with 1 it does not.
bool figures_or_empty(size_t index, const Data& dated, size_t least) {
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
    // The first notation that can read the text decides, Indonesian before English; the second is
    // asked only where the first fails, not where it gives zero.
    if (const auto amount = parse_statement_amount(*text, Column::amount, notation)) return *amount != 0;
  }
  return false;
}

// Only blanks at the end are dropped, those between filled fields count: "a", "", "b", "" has a
// width of 3.
size_t filled_width(const Fields& fields) {
  size_t n = fields.size();
  while (n > 0 && trim_white_space(fields[n - 1]).empty()) --n;
  return n;
}

// Finds whether the lines regularly run past `width`, and how far. Only lines filled beyond it are
// counted, by their own filled width.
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
  // More than half of the lines must run over. With a width of 5 and ten lines, five wider ones
  // leave it at 5; with six, the commonest width among those six is taken.
  if (beyond * 2 <= dated.size()) return width;
  size_t common = width, most = 0;
  for (size_t n = 0; n < counts.size(); ++n) {
    // Going upwards with >= gives a tie to the wider count: three lines of 6 fields and three of 7
    // give 7. The test for more than zero keeps widths that no line has from matching the initial
    // `most` of 0.
    if (counts[n] >= most && counts[n] > 0) common = n, most = counts[n];
  }
  return common;
}

// Each DatedRow points into `rows`, which must outlive the result and not be resized meanwhile.
// Lines whose date field does not decode or shows no date are left out, so an index here is not an
// index into `rows`.
std::vector<DatedRow> dated_in(const Rows& rows, size_t from, std::optional<size_t> column) {
  std::vector<DatedRow> dated;
  if (!column) return dated;
  // The min keeps the unsigned subtraction from wrapping round when `from` lies past the last row.
  dated.reserve(rows.size() - std::min(from, rows.size()));
  for (size_t j = from; j < rows.size(); ++j) {
    auto date = field_text(field_at(rows[j].fields, column));
    if (!date) continue;
    const DateShown shown = date_shown(*date);
    if (shown.dated) dated.push_back({&rows[j], std::move(*date), shown});
  }
  return dated;
}

std::vector<std::string> texts_above(const Rows& rows, size_t first_data) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < first_data && i < rows.size(); ++i) {
    std::string text;
    // The space keeps the words of neighbouring fields apart, so a label in one field and its
    // value in the next can be read as one text. A field that does not decode adds only the space.
    for (const auto& field : rows[i].fields) text += field_text(field).value_or("") + " ";
    texts.push_back(std::move(text));
  }
  return texts;
}

namespace {

bool written_in_indonesian(const Fields& names, const std::vector<std::string>& above, const Notation& notation,
                           const std::vector<DatedRow>& dated, std::optional<size_t> description) {
  // A notation that was merely assumed proves nothing about the language, so `proven` is asked as
  // well.
  if (notation.proven && notation.notation == NumberNotation::indonesian) return true;
  const auto says = [](std::string_view text, const auto& vocabulary) {
    const std::string letters = letters_only(text);
    const auto words = words_of(letters);
    return std::any_of(words.begin(), words.end(), [&](auto w) { return is_one_of(w, vocabulary); });
  };
  const auto header_says = [&](std::string_view text) { return says(text, kIndonesianWords); };
  if (std::any_of(names.begin(), names.end(), header_says) || std::any_of(above.begin(), above.end(), header_says)) {
    return true;
  }
  // The first movements' descriptions, where nothing else is in words.
  constexpr size_t kDescriptionsAsked = 50;
  // Without a description column the loop does not run at all, and the file counts as not
  // Indonesian.
  for (size_t i = 0; i < dated.size() && i < kDescriptionsAsked && description; ++i) {
    if (says(field_at(dated[i].row->fields, description), kIndonesianMovements)) return true;
  }
  return false;
}

}  // namespace

// Settles whether the day or the month comes first, or refuses the file. An account in another
// currency is refused before any date is weighed. Then the order comes from the date column's
// name, else from dates that can be read one way only, else from the stated period, else from the
// file's language. The order found is then checked against the period, and last of all dates
// without a year take theirs from it.
Result<FileDates> dates_of(const std::vector<DatedRow>& dated, const std::vector<DatedRow>& valued,
                           const std::vector<std::string>& above, const Fields& names, const Columns& columns,
                           const Notation& notation) {
  const std::optional<size_t> column = columns.date;
  if (const auto currency = foreign_account(above)) {
    return Error{"Mata uang rekening di file ini " + *currency +
                 ", bukan rupiah: jumlahnya tidak dapat diimpor sebagai rupiah. Tidak ada mutasi yang diimpor."};
  }
  const bool indonesian = written_in_indonesian(names, above, notation, dated, columns.description);
  const DatedRow *day_first = nullptr, *month_first = nullptr, *yearless = nullptr;
  // Value dates help to prove the order, but only the movements' own dates can call for a year.
  // The first line of each kind is kept, to be quoted in a refusal.
  for (const auto* lines : {&dated, &valued}) {
    for (const auto& line : *lines) {
      if (line.shown.order == DateOrder::day_first && !day_first) day_first = &line;
      if (line.shown.order == DateOrder::month_first && !month_first) month_first = &line;
      if (line.shown.yearless && !yearless && lines == &dated) yearless = &line;
    }
  }
  // Indexed by the DateOrder value, with day_first at 0 and month_first at 1. Each order keeps the
  // first text above the table that states a period when read that way, so one line may fill both.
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
    // A column name that states the order is believed unless a date proves the opposite; a single
    // such line refuses the file.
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
    // The month comes first where the period reads only that way, or where only that reading holds
    // every line. "01/05/2024 - 03/06/2024" is 5 January to 6 March or 1 May to 3 June; a line of
    // "02/01/2024" is 1 February within the first but 2 January outside the second, so the month
    // comes first. Where both readings hold, or neither, the order is left as it was.
    if (as_month && (!as_day || (month_holds && !day_holds))) {
      dates.order = DateOrder::month_first;
    } else if (!as_day && !indonesian) {
      // Only a date that gives two different days is in doubt: "05/05/2024" is the same day either
      // way, and a file of such dates is not refused.
      const auto both_ways = std::find_if(dated.begin(), dated.end(), [](const DatedRow& line) {
        const auto day = parse_statement_date(line.date, DateOrder::day_first);
        const auto month = parse_statement_date(line.date, DateOrder::month_first);
        return day && month && *day != *month;
      });
      if (both_ways != dated.end()) {
        return Error{
            "Urutan hari dan bulan pada tanggal di file ini tidak dapat dipastikan: " + line_of(&*both_ways) +
            " dapat dibaca " + written_date(*parse_statement_date(both_ways->date, DateOrder::day_first)) + " atau " +
            written_date(*parse_statement_date(both_ways->date, DateOrder::month_first)) +
            ", dan tidak ada tanggal, periode atau tanggal valuta di file yang menunjukkan urutannya. Tidak ada "
            "mutasi yang diimpor: ekspor ulang mutasi dengan nama bulan atau tahun lebih dulu (2024-03-04), "
            "lalu impor lagi."};
      }
    }
  }
  // The period the statement states holds every movement it lists; an
  // opening balance may be dated the day before it.
  if (const auto& period = periods[static_cast<int>(dates.order)]) {
    // This runs for every way the order was settled, the column's name included. Dates that do not
    // parse are passed over here.
    for (const auto& line : dated) {
      const auto date = parse_statement_date(line.date, dates.order);
      if (!date || (*date >= period->from && *date <= period->to)) continue;
      const auto& fields = line.row->fields;
      // The label is looked for in the first three fields, or fewer in a shorter row. A labelled
      // line, such as an opening balance, passes whatever its date.
      const bool labelled =
          std::any_of(fields.begin(), fields.begin() + std::min<std::ptrdiff_t>(3, std::ssize(fields)),
                      [](const std::string& field) { return line_label(field).has_value(); });
      if (labelled) continue;
      return Error{"Tanggal di " + line_of(&line) + " di luar periode file (" + written_date(period->from) +
                   " \xE2\x80\x93 " + written_date(period->to) +
                   "). Tidak ada mutasi yang diimpor: periksa tanggal di file, lalu impor lagi."};
    }
  }
  if (!yearless) return dates;
  // Only the period read in the settled order can give the year; one that reads only in the other
  // order counts as none, and the file is refused.
  dates.period = periods[static_cast<int>(dates.order)];
  if (!dates.period) {
    return Error{"Tanggal di file ini ditulis tanpa tahun, misalnya " + line_of(yearless) +
                 ", dan file tidak menyebut periodenya. Tidak ada mutasi yang diimpor: ekspor ulang mutasi dengan "
                 "tahunnya, atau tulis periodenya di atas tabel (\"Periode : 01/01/2024 - 31/01/2024\"), lalu impor "
                 "lagi."};
  }
  return dates;
}

// Decides where unsigned amounts get their direction: from the mark column, from the running
// balance, or from nowhere, in which case the refusal is left in reading.refused rather than
// returned. Where there is no single amount column, or its amounts carry directions, the reading
// stays as it is.
void settle_directions(Reading& reading, const Data& dated) {
  const auto amount = single_amount(reading);
  // A payment report's gross and net, or an amount its fees were taken
  // from with no balance beside it, are what the account received.
  if (!amount || amount == reading.columns.net || amount == reading.columns.gross) return;
  if (reading.fees_taken && !reading.columns.balance && !reading.columns.balance_before) return;
  // One amount written with a direction is enough to show that the file marks them, and the plain
  // ones beside it are then left alone.
  const bool unsigned_amounts = std::none_of(dated.begin(), dated.end(), [&](const auto* fields) {
    return written_with_direction(field_at(*fields, amount));
  });
  if (!unsigned_amounts) return;
  // A reading proposed for its balance leaves the direction of every amount to it.
  const bool balanced = !reading.columns.mark && (reading.columns.balance || reading.columns.balance_before);
  // This returns before the words are looked at, so an unknown direction word does not refuse a
  // reading that is only proposed.
  if (balanced && reading.standing == Standing::proposed) {
    reading.directions_by_balance = true;
    reading.undirected = true;
    return;
  }
  // Lines may have more fields than the reading's width, and a column of direction words may stand
  // out there, so the widest line sets how far to look.
  size_t widest = reading.width;
  for (const auto* fields : dated) widest = std::max(widest, fields->size());
  if (auto refused =
          refuse_directions(reading.names, reading.columns.mark, other_fields(reading.columns, widest), dated)) {
    // A balance may still give each its direction, whatever words stand beside them.
    if (balanced) {
      // `balanced` excludes a mark column, so the unknown words here come from another column. An
      // unknown word in the mark column itself refuses the file even where there is a balance.
      reading.directions_by_balance = true;
    } else {
      reading.refused = std::move(refused);
    }
  }
  reading.undirected = !reading.columns.mark;
}

// The amount columns are tallied first, and the balances only where the amounts do not tell, with
// a fresh tally so the two are not mixed. With `from_field` above 0 the columns are ignored and
// every field from there on is tallied once. `proven` is false where the figures left it open.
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

namespace {

// A text must first speak of a currency; then the first three capitals standing alone in it, other
// than IDR, are taken as the account's currency. "Currency : USD" gives USD, "Mata Uang : IDR"
// nothing.
std::optional<std::string> foreign_account(const std::vector<std::string>& above) {
  for (const auto& text : above) {
    if (!says_words(text, {"currency"}) && !says_words(text, {"mata", "uang"}) && !says_words(text, {"valuta"})) {
      continue;
    }
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
      const std::string_view word = std::string_view(text).substr(i, 3);
      // A letter on either side makes the three part of a longer word, so "USDT" gives neither
      // "USD" nor "SDT".
      const bool alone =
          (i == 0 || !is_ascii_letter(text[i - 1])) && (i + 3 == text.size() || !is_ascii_letter(text[i + 3]));
      if (alone && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
          word != "IDR") {
        return std::string(word);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// Both words of a pair must stand in the same row above the table, though they may be in different
// fields of it, as texts_above joins a row into one text.
bool own_book(const std::vector<std::string>& above) {
  return std::any_of(above.begin(), above.end(), [](const std::string& text) {
    return says_words(text, {"buku", "kas"}) || says_words(text, {"kas", "kecil"}) ||
           says_words(text, {"cash", "book"}) || says_words(text, {"petty", "cash"});
  });
}

bool named_debit_credit(const Columns& c, const Fields& names) {
  const auto debit_credit = [&](std::optional<size_t> index) {
    // A column past the end of the names, as in a file without a header, has no name to judge by.
    if (!index || *index >= names.size()) return false;
    const std::string letters = letters_only(field_text(names[*index]).value_or(""));
    const auto words = words_of(letters);
    return std::any_of(words.begin(), words.end(), [](auto w) {
      return w == "debet" || w == "debit" || w == "kredit" || w == "credit" || w == "db" || w == "cr";
    });
  };
  return debit_credit(c.money_out) && debit_credit(c.money_in);
}

// Asks whether the descriptions contradict which column of the pair is money out and which is
// money in.
bool words_against_pair(const Columns& c, const Data& dated) {
  if (!c.money_out || !c.money_in || !c.description) return false;
  size_t agree = 0, against = 0;
  for (const auto* fields : dated) {
    const bool out = figure_other_than_zero(field_at(*fields, c.money_out));
    // Lines with a figure in both columns, or in neither, say nothing of a side and are skipped.
    if (out == figure_other_than_zero(field_at(*fields, c.money_in))) continue;
    const Column said = direction_in_words(field_at(*fields, c.description));
    if (said == Column::amount) continue;
    // "Setoran tunai" says money in: with its figure in the money_out column it counts against the
    // pair, in the money_in column for it.
    ++((said == Column::money_out) == out ? agree : against);
  }
  // A tie goes against the pair, but at least one line must speak against it: 1 to 1 is true, 2
  // for and 1 against is false, and no telling lines at all is false.
  return against > 0 && against >= agree;
}

// Keeps the order, so entry i belongs to dated[i]. The entries point to the rows' own fields and
// are valid only as long as those rows are.
Data dated_fields(const std::vector<DatedRow>& dated) {
  Data data;
  data.reserve(dated.size());
  for (const auto& line : dated) data.push_back(&line.row->fields);
  return data;
}

}  // namespace bukira::bank_statement
