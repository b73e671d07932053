#pragma once
// What a statement's texts prove before its figures are asked, shared by
// the readings proposed with a header and without one: which fields hold
// figures or dates, the order of day and month and the period, the file's
// language and notation, the account's currency, whether the file is a
// business's own cash book, whether unsigned amounts have a direction beside
// them. Not for use outside the reader's parts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/statement_readings.h"

namespace bukira::bank_statement {

// A file's number notation, and whether its numbers prove it.
struct Notation {
  NumberNotation notation = NumberNotation::indonesian;
  bool proven = false;
};

bool begins_with_date(const Fields& fields);

// The field that dates the lines of a file without a header: of the first
// lines of three fields or more, the one that dates the most, the first of
// equals (0 where none dates any). A reference or a row number may stand
// before the date.
size_t date_field(const Rows& rows);

// Whether field `field` of the line dates it.
bool dates_line(const Fields& fields, size_t field);

// A figure in either notation, a mark or a currency with it.
bool is_figure(std::string_view field);

// Every dated line holds a figure in the field.
bool holds_figures(size_t index, const Data& dated);

// Every filled value of the field is a figure, and `least` lines at least fill it.
bool figures_or_empty(size_t index, const Data& dated, size_t least = 1);

bool figure_other_than_zero(std::string_view field);

// How many fields a line fills: up to its last that holds anything.
size_t filled_width(const Fields& fields);

// The fields more than half the dated lines fill beyond `width`, the most
// common count among them; `width` where fewer lines go past it.
size_t common_filled_width(const Data& dated, size_t width);

// A dated line and what its date field shows.
struct DatedRow {
  const commands::CsvRow* row;
  std::string date;
  DateShown shown;
};

// The rows from index `from` whose field `column` dates them.
std::vector<DatedRow> dated_in(const Rows& rows, size_t from, std::optional<size_t> column);
Data dated_fields(const std::vector<DatedRow>& dated);

// The texts of the rows before index `first_data`, each its fields joined by spaces.
std::vector<std::string> texts_above(const Rows& rows, size_t first_data);

// How the file writes its dates (`dated` by its date column, `valued` by a
// second one): the order its date column's name states, else the one its
// dates prove, else the one in which its period line reads and holds every
// date, else day first in a file written in Indonesian (its header's or
// the lines above its table's words, its `notation` proven, or the words of
// its first movements' descriptions); never both
// ways. The period above the table (`above`) gives dates written without a
// year theirs, and must hold every movement's date. Refused for dates
// written both ways, against the order the header states, read both ways
// in a file not in Indonesian, outside the period, or without a year and a
// period; and for an account in another currency than the rupiah, as a
// line above the table names it ("Currency : USD").
Result<FileDates> dates_of(const std::vector<DatedRow>& dated, const std::vector<DatedRow>& valued,
                           const std::vector<std::string>& above, const Fields& names, const Columns& columns,
                           const Notation& notation);

// The notation most of the money fields (from field `from_field` on,
// where the columns are not known), else the balances, are written in.
Notation notation_of(const Columns& c, const Data& dated, size_t from_field);

// Amounts that carry no direction, beside a column of words that may be
// one: the reader must know every word, or a balance must give each its
// direction, or it would read them all as money in. Sets whether the
// balance steps must give the amounts their direction, or refuses the reading.
void settle_directions(Reading& reading, const Data& dated);

// A business's own cash book, not a bank's statement, by its title: its
// Debit is money in, where a bank's is money out.
bool own_book(const std::vector<std::string>& above);

// A pair of money columns named by the words of debit and credit, which
// mean one thing in a bank's statement and the other in a cash book.
bool named_debit_credit(const Columns& c, const Fields& names);

// The lines' own words against the pair of money columns they fill: a
// description saying the other direction than its figure's column
// ("Penjualan" in Debit) at least once, and as often as one says its own.
bool words_against_pair(const Columns& c, const Data& dated);

}  // namespace bukira::bank_statement
