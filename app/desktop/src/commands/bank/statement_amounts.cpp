// A statement's amounts: the bank's marks of direction and its currency
// either side of the number, a minus or ",-" after it, the notation of the
// file's numbers, the bound of the money reader; and the amount a line
// moved the account by.

#include "commands/bank/statement_amounts.h"

#include <array>
#include <cmath>

#include "commands/bank/statement_layout.h"
#include "core/money.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

struct Marked {
  std::string_view number;
  Column direction = Column::amount;  // amount: no mark
  bool trailing_minus = false;        // "1.500.000,00-"
};

// The letters that end `text` as a word of their own: the "D" of "IDR" is
// none, the "DB" of "15.000DB" is one.
std::string_view last_word(std::string_view text) {
  size_t start = text.size();
  while (start > 0 && is_ascii_letter(text[start - 1])) --start;
  return text.substr(start);
}

std::string_view first_word(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && is_ascii_letter(text[end])) ++end;
  return text.substr(0, end);
}

bool is_currency(std::string_view word) {
  const std::string lower = lower_ascii(word);
  return lower == "idr" || lower == "rp" || lower == "rupiah";
}

// The number with the bank's marks taken off: a direction word either side
// of it, a currency after it (one before it is the number reader's), ",-"
// writing no sen, a minus after the number standing for one before it.
// `text` trimmed where an end may be white space: most numbers begin and end in a digit.
std::string_view trim_where_needed(std::string_view text) {
  if (text.empty() || (text.back() > ' ' && text.back() < 0x7f && text.front() > ' ' && text.front() < 0x7f)) return text;
  return trim_white_space(text);
}

Marked take_mark(std::string_view text) {
  Marked marked{trim_where_needed(text)};
  std::string_view& number = marked.number;
  for (bool taken = true; taken;) {
    taken = false;
    number = trim_where_needed(number);
    if (number.ends_with(",-") || number.ends_with(".-")) {
      number.remove_suffix(2);
      taken = true;
    } else if (!marked.trailing_minus && number.size() > 1 && number.back() == '-' &&
               is_digit(number[number.size() - 2])) {
      number.remove_suffix(1);
      marked.trailing_minus = true;
      taken = true;
    } else if (const auto word = last_word(number); !word.empty() && word.size() < number.size()) {
      const Column said = direction_word(lower_ascii(word));
      if (is_currency(word) || (said != Column::amount && marked.direction == Column::amount)) {
        if (!is_currency(word)) marked.direction = said;
        number.remove_suffix(word.size());
        taken = true;
      }
    } else if (!word.empty() && marked.direction == Column::amount) {
      // A mark alone ("DB"): a direction without a number.
      const Column said = direction_word(lower_ascii(word));
      if (said != Column::amount) {
        marked.direction = said;
        number = {};
      }
    }
  }
  if (const auto word = first_word(number); !word.empty() && word.size() < number.size() &&
                                            marked.direction == Column::amount) {
    const Column said = direction_word(lower_ascii(word));
    if (said != Column::amount) {
      marked.direction = said;
      number = trim_where_needed(number.substr(word.size()));
    }
  }
  return marked;
}

const char* example_of(NumberNotation notation) {
  return notation == NumberNotation::indonesian ? "1.500.000,00" : "1,500,000.00";
}

NumberNotation other_than(NumberNotation notation) {
  return notation == NumberNotation::indonesian ? NumberNotation::english : NumberNotation::indonesian;
}

// A payment report's line: the net, which must be the gross less the fee
// and the tax where they are written; else the gross less them.
Result<ReadAmount> net_amount(const Fields& fields, const Columns& c, NumberNotation notation) {
  const auto read = [&](std::optional<size_t> index) -> Result<std::optional<ReadAmount>> {
    if (!index) return std::optional<ReadAmount>();
    const auto text = field_text(field_at(fields, index));
    if (text && text->empty()) return std::optional<ReadAmount>();
    BUKIRA_TRY_ASSIGN(auto amount, read_amount(field_at(fields, index), Column::amount, notation));
    return std::optional<ReadAmount>(amount);
  };
  BUKIRA_TRY_ASSIGN(const auto net, read(c.net));
  BUKIRA_TRY_ASSIGN(const auto gross, read(c.gross));
  BUKIRA_TRY_ASSIGN(const auto fee, read(c.fee));
  BUKIRA_TRY_ASSIGN(const auto tax, read(c.tax));
  const double kept = (fee ? std::fabs(fee->value) : 0) + (tax ? std::fabs(tax->value) : 0);
  if (net) {
    // Deductions written with their sign are added as written, those without taken off.
    const double signed_kept = (fee ? fee->value : 0) + (tax ? tax->value : 0);
    const bool made = !gross || (!fee && !tax) || !differ_to_the_sen(gross->value - kept, net->value) ||
                      !differ_to_the_sen(gross->value + signed_kept, net->value);
    if (!made) {
      std::string reason = "bersih " + rupiah_text(net->value) + " bukan bruto " + rupiah_text(gross->value) +
                           " dikurangi biaya " + rupiah_text(fee ? std::fabs(fee->value) : 0);
      if (tax) reason += " dan pajak " + rupiah_text(std::fabs(tax->value));
      return Error{std::move(reason)};
    }
    return *net;
  }
  if (!gross) return ReadAmount{};
  return ReadAmount{gross->value - kept, gross->directed};
}

// A line read by the layout's columns: a debit and credit pair when it
// names one, a payment report's net, else the amount with the mark
// column's direction.
Result<ReadAmount> amount_by_columns(const Fields& fields, const Columns& c, NumberNotation notation) {
  if (c.money_out || c.money_in) {
    const auto read = [&](std::optional<size_t> index, Column column) -> Result<double> {
      if (!index) return 0.0;
      return parse_statement_amount(field_at(fields, index), column, notation);
    };
    BUKIRA_TRY_ASSIGN(const double out, read(c.money_out, Column::money_out));
    BUKIRA_TRY_ASSIGN(const double in, read(c.money_in, Column::money_in));
    if (out != 0 && in != 0) return Error{"debet dan kredit sama-sama terisi"};
    return ReadAmount{out + in, true};
  }
  if (c.net || c.gross) return net_amount(fields, c, notation);
  Column direction = Column::amount;
  if (c.mark) {
    BUKIRA_TRY_ASSIGN(direction, parse_mark(field_at(fields, c.mark)));
  }
  return read_amount(field_at(fields, c.amount), direction, notation);
}

// A line read by its number of fields n (first field = field 1), a
// delimiter at its end opening an empty last field:
//
//   n    date     description  amount
//   3    field 1  field 2      field 3, a signed amount
//   4    field 1  field 2      fields 3 (money out) and 4 (money in)
//   5    field 1  field 2      fields 3 (money out) and 4 (money in)
//   6    field 1  field 2      fields 4 (money out) and 5 (money in)
//   7+   field 1  field 2      fields 5 (money out) and 6 (money in)
//
// Other fields are never read: the branch code in field 3 of six columns,
// the balance after the pair. A pair gives the one amount it holds. (Four
// fields of an amount and the balance after it are read by columns, the
// layout having seen them.)
Result<ReadAmount> amount_by_count(const Fields& fields, NumberNotation notation) {
  const size_t n = fields.size();
  if (n == 3) return read_amount(fields[2], Column::amount, notation);
  const size_t out_index = first_amount_field(n);
  BUKIRA_TRY_ASSIGN(const double out, parse_statement_amount(fields[out_index], Column::money_out, notation));
  BUKIRA_TRY_ASSIGN(const double in, parse_statement_amount(fields[out_index + 1], Column::money_in, notation));
  if (out != 0 && in != 0) return Error{"debet dan kredit sama-sama terisi"};
  return ReadAmount{out + in, true};
}

}  // namespace

Result<ReadAmount> read_amount(std::string_view text, Column column, NumberNotation notation) {
  const auto decoded = field_text(text);
  if (!decoded) return Error{"jumlah tidak terbaca"};
  if (decoded->empty()) return ReadAmount{0, column != Column::amount};
  const auto unreadable = [&] { return Error{"jumlah tidak terbaca: " + quoted(*decoded)}; };
  const auto [written, direction, trailing_minus] = take_mark(*decoded);
  if ((direction != Column::amount || trailing_minus) && written.empty()) return unreadable();
  const auto number = read_number_text(written, NumberKind::amount, notation);
  if (!number) {
    if (read_number_text(written, NumberKind::amount, other_than(notation))) {
      return Error{"angka " + quoted(*decoded) + " tidak sesuai format angka file ini (" + example_of(notation) + ")"};
    }
    return unreadable();
  }
  // "-15.000 DB" and "-15.000-" say two things.
  const int directions = (direction != Column::amount) + number->sign_written + trailing_minus;
  if (directions > 1) return unreadable();
  double value = trailing_minus ? -number->value : number->value;
  const bool out = direction == Column::money_out || (directions == 0 && column == Column::money_out);
  if (out) value = -value;
  if (!check_amount(std::fabs(value))) return Error{"jumlah melebihi batas: " + quoted(*decoded)};
  // Money moves in whole sen: a thousandth of a rupiah is a notation misread.
  if (!check_sen_amount(EnteredAmount(std::fabs(value), number->digits))) {
    return Error{"jumlah lebih dari dua angka di belakang koma: " + quoted(*decoded)};
  }
  return ReadAmount{value + 0.0, directions > 0 || column != Column::amount};
}

Result<double> parse_statement_amount(std::string_view text, Column column, NumberNotation notation) {
  BUKIRA_TRY_ASSIGN(const auto amount, read_amount(text, column, notation));
  return amount.value;
}

bool written_with_direction(std::string_view field) {
  const auto decoded = field_text(field);
  if (!decoded) return false;
  const auto marked = take_mark(*decoded);
  if (marked.direction != Column::amount || marked.trailing_minus) return true;
  for (const auto notation : {NumberNotation::indonesian, NumberNotation::english}) {
    if (const auto number = read_number_text(marked.number, NumberKind::amount, notation)) return number->sign_written;
  }
  return false;
}

std::optional<double> figure_in(std::string_view field, NumberNotation notation) {
  const auto text = field_text(field);
  if (!text || text->empty()) return std::nullopt;
  const auto figure = parse_statement_amount(*text, Column::amount, notation);
  if (!figure) return std::nullopt;
  return *figure;
}

void NotationTally::add(std::string_view field) {
  // A number without a mark between its digits tells nothing.
  if (field.find_first_of(".,") == std::string_view::npos) return;
  const auto decoded = field_text(field);
  if (!decoded) return;
  const std::string_view written = take_mark(*decoded).number;
  // With both marks, the last one is the decimal mark of the one notation that may read it.
  const size_t point = written.rfind('.'), comma = written.rfind(',');
  const bool both = point != std::string_view::npos && comma != std::string_view::npos;
  const auto reads = [&](NumberNotation notation, bool decimal_last) {
    return (!both || decimal_last) && read_number_text(written, NumberKind::amount, notation).ok();
  };
  const bool indonesian = reads(NumberNotation::indonesian, both && comma > point);
  const bool english = reads(NumberNotation::english, both && point > comma);
  // A number both notations read holds one kind of mark, grouping three
  // digits in one of them and giving three decimals in the other: no bank
  // writes rupiah to the thousandth, so the mark groups.
  if (indonesian && english) {
    if (written.find('.') != std::string_view::npos) {
      ++indonesian_;
    } else if (written.find(',') != std::string_view::npos) {
      ++english_;
    }
  } else if (indonesian) {
    ++indonesian_;
  } else if (english) {
    ++english_;
  }
}

NumberNotation NotationTally::notation() const {
  return english_ > indonesian_ ? NumberNotation::english : NumberNotation::indonesian;
}

size_t first_amount_field(size_t fields) {
  return fields <= 5 ? 2 : fields == 6 ? 3 : 4;
}

Result<ReadAmount> line_amount(const Fields& fields, const Layout& layout) {
  if (layout.columns) return amount_by_columns(fields, *layout.columns, layout.notation);
  if (fields.size() < 3) return Error{"kurang dari tiga kolom"};
  return amount_by_count(fields, layout.notation);
}

}  // namespace bukira::bank_statement
