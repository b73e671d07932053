// A statement's amounts: the bank's marks of direction and its currency
// either side of the number, a minus or ",-" after it, the notation of the
// file's numbers, the bound of the money reader; and the amount a line
// moved the account by.

#include "commands/bank/statement_amounts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "commands/bank/statement_readings.h"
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

constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// A field's text, the minus sign a typesetting program writes for the
// hyphen read as the hyphen.
std::optional<std::string> amount_text(std::string_view field) {
  auto text = field_text(field);
  if (!text || std::none_of(text->begin(), text->end(), [](char c) { return c == kMinusSign[0]; })) return text;
  for (size_t at = text->find(kMinusSign); at != std::string::npos; at = text->find(kMinusSign, at)) {
    text->replace(at, kMinusSign.size(), "-");
  }
  return text;
}

// A cell a spreadsheet's accounting format writes for nothing: "-", "Rp -",
// "Rp. -", "IDR -".
bool nil_figure(std::string_view text) {
  if (holds_digit(text)) return false;
  std::string_view rest = text;
  for (const std::string_view currency : {"rp", "idr"}) {
    if (rest.size() >= currency.size() && lower_ascii(rest.substr(0, currency.size())) == currency) {
      rest.remove_prefix(currency.size());
      break;
    }
  }
  while (!rest.empty() && (rest.front() == '.' || rest.front() == ' ')) rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return rest == "-" || rest == "\xE2\x80\x93";
}

// A currency other than the rupiah written with the figure: "USD -25.00",
// "25,00 EUR", "$25.00".
std::optional<std::string_view> foreign_currency(std::string_view text) {
  // Most figures hold no capital letters, and no dollar sign, at all.
  if (std::none_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '$'; })) {
    return std::nullopt;
  }
  if (text.find('$') != std::string_view::npos) return "$";
  const auto code = [](std::string_view word) {
    return word.size() == 3 && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
           word != "IDR" && direction_word(lower_ascii(word)) == Column::amount;
  };
  size_t start = 0;
  while (start < text.size() && (text[start] == '-' || text[start] == '+' || text[start] == '(')) ++start;
  size_t end = start;
  while (end < text.size() && is_ascii_letter(text[end])) ++end;
  if (code(text.substr(start, end - start))) return text.substr(start, end - start);
  end = text.size();
  while (end > 0 && (text[end - 1] == ')' || text[end - 1] == ' ')) --end;
  start = end;
  while (start > 0 && is_ascii_letter(text[start - 1])) --start;
  if (start > 0 && code(text.substr(start, end - start))) return text.substr(start, end - start);
  return std::nullopt;
}

const char* example_of(NumberNotation notation) {
  return notation == NumberNotation::indonesian ? "1.500.000,00" : "1,500,000.00";
}

NumberNotation other_than(NumberNotation notation) {
  return notation == NumberNotation::indonesian ? NumberNotation::english : NumberNotation::indonesian;
}

// A number with exactly three digits after the notation's decimal mark and
// digits other than 0 before it, which the other notation reads as
// grouped thousands.
bool groups_in_other_notation(std::string_view written, NumberNotation notation) {
  const char decimal = notation == NumberNotation::indonesian ? ',' : '.';
  const size_t mark = written.rfind(decimal);
  if (mark == std::string_view::npos || written.find(decimal) != mark) return false;
  size_t digits = 0;
  for (size_t i = mark + 1; i < written.size() && is_digit(written[i]); ++i) ++digits;
  if (digits != 3) return false;
  bool whole = false;
  for (size_t i = mark; i > 0 && (is_digit(written[i - 1]) || written[i - 1] == '.' || written[i - 1] == ','); --i) {
    whole = whole || (written[i - 1] >= '1' && written[i - 1] <= '9');
  }
  return whole && read_number_text(written, NumberKind::amount, other_than(notation)).ok();
}

// A thousands mark after nothing but zeros ("0,004" in a file of
// "1,500,000"): no figure is grouped so, but the other notation writes a
// fraction that way.
bool zero_before_group(std::string_view written, NumberNotation notation) {
  const char thousands = notation == NumberNotation::indonesian ? '.' : ',';
  size_t i = 0;
  while (i < written.size() && (written[i] == '-' || written[i] == '+')) ++i;
  const size_t start = i;
  while (i < written.size() && written[i] == '0') ++i;
  return i > start && i < written.size() && written[i] == thousands;
}

std::vector<size_t> fee_columns(const Columns& c) {
  std::vector<size_t> columns = c.more_fees;
  if (c.fee) columns.insert(columns.begin(), *c.fee);
  return columns;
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
  // Every fee column, a marketplace's administration and service fees alike.
  std::optional<ReadAmount> fee;
  double fees = 0, signed_fees = 0;
  for (const auto index : fee_columns(c)) {
    BUKIRA_TRY_ASSIGN(const auto one, read(index));
    if (!one) continue;
    fee = one;
    fees += std::fabs(one->value);
    signed_fees += one->value;
  }
  if (fee) fee->value = fees;
  BUKIRA_TRY_ASSIGN(const auto tax, read(c.tax));
  const double kept = fees + (tax ? std::fabs(tax->value) : 0);
  if (net) {
    // Deductions written with their sign are added as written, those without taken off.
    const double signed_kept = signed_fees + (tax ? tax->value : 0);
    const bool made = !gross || (!fee && !tax) || !differ_to_the_sen(gross->value - kept, net->value) ||
                      !differ_to_the_sen(gross->value + signed_kept, net->value);
    if (!made) {
      std::string reason = std::string(kNetNotMade) + rupiah_text(net->value) + " bukan bruto " + rupiah_text(gross->value) +
                           " dikurangi biaya " + rupiah_text(fee ? std::fabs(fee->value) : 0);
      if (tax) reason += " dan pajak " + rupiah_text(std::fabs(tax->value));
      return Error{std::move(reason)};
    }
    return *net;
  }
  if (!gross) return ReadAmount{};
  return ReadAmount{gross->value - kept, gross->directed};
}

// What a line's fee and tax took from its money: nothing where they are empty.
Result<double> fees_of(const Fields& fields, const Columns& c, NumberNotation notation) {
  double taken = 0;
  auto columns = fee_columns(c);
  if (c.tax) columns.push_back(*c.tax);
  for (const std::optional<size_t> index : columns) {
    BUKIRA_TRY_ASSIGN(const double figure, parse_statement_amount(field_at(fields, index), Column::amount, notation));
    taken += std::fabs(figure);
  }
  return taken;
}

// A line read by the reading's columns: a debit and credit pair when it
// names one, a payment report's net, else the amount with the mark
// column's direction; less its fee and tax where the reading takes them.
Result<ReadAmount> amount_by_columns(const Fields& fields, const Reading& reading) {
  const Columns& c = reading.columns;
  const NumberNotation notation = reading.notation;
  ReadAmount amount;
  if (c.money_out || c.money_in) {
    const auto read = [&](std::optional<size_t> index, Column column) -> Result<double> {
      if (!index) return 0.0;
      return parse_statement_amount(field_at(fields, index), column, notation);
    };
    BUKIRA_TRY_ASSIGN(const double out, read(c.money_out, Column::money_out));
    BUKIRA_TRY_ASSIGN(const double in, read(c.money_in, Column::money_in));
    if (out != 0 && in != 0) return Error{"debet dan kredit sama-sama terisi"};
    amount = ReadAmount{out + in, true};
  } else if (c.net || c.gross) {
    return net_amount(fields, c, notation);
  } else {
    Column direction = Column::amount;
    if (c.mark) {
      BUKIRA_TRY_ASSIGN(direction, parse_mark(field_at(fields, c.mark)));
      if (ambiguous_direction(field_at(fields, c.mark))) direction = reading.payments;
    }
    BUKIRA_TRY_ASSIGN(amount, read_amount(field_at(fields, c.amount), direction, notation));
    // A sign that says the other way than the mark beside it.
    if (direction != Column::amount && written_with_direction(field_at(fields, c.amount)) &&
        (amount.value < 0) != (direction == Column::money_out)) {
      return Error{std::string(kSignAgainstMark) + ": " + quoted(field_text(field_at(fields, c.amount)).value_or("")) +
                   " bertanda " + quoted(field_text(field_at(fields, c.mark)).value_or(""))};
    }
  }
  if (reading.fees_taken && amount.value != 0) {
    BUKIRA_TRY_ASSIGN(const double taken, fees_of(fields, c, notation));
    amount.value -= taken;
  }
  return amount;
}

}  // namespace

Result<ReadAmount> read_amount(std::string_view text, Column column, NumberNotation notation) {
  const auto decoded = amount_text(text);
  if (!decoded) return Error{"jumlah tidak terbaca"};
  if (decoded->empty() || nil_figure(*decoded)) return ReadAmount{0, column != Column::amount};
  const auto unreadable = [&] { return Error{"jumlah tidak terbaca: " + quoted(*decoded)}; };
  if (const auto code = foreign_currency(*decoded)) {
    return Error{"mata uang " + std::string(*code) + ", bukan rupiah: " + quoted(*decoded)};
  }
  const auto [written, direction, trailing_minus] = take_mark(*decoded);
  if ((direction != Column::amount || trailing_minus) && written.empty()) return unreadable();
  const auto number = read_number_text(written, NumberKind::amount, notation);
  const auto other_notation = [&] {
    return Error{"angka " + quoted(*decoded) + " tidak sesuai format angka file ini (" + example_of(notation) + ")"};
  };
  if (!number) {
    if (read_number_text(written, NumberKind::amount, other_than(notation))) return other_notation();
    return unreadable();
  }
  // Three digits after the decimal mark: a thousands mark typed the other
  // way ("-150,000" among "1.250.000"), never a thousandth of a rupiah.
  if (groups_in_other_notation(written, notation) || zero_before_group(written, notation)) return other_notation();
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

bool another_amount(std::string_view field, NumberNotation notation) {
  const auto decoded = amount_text(field);
  if (!decoded || decoded->empty() || nil_figure(*decoded)) return false;
  if (foreign_currency(*decoded)) return true;
  const std::string_view written = take_mark(*decoded).number;
  const auto number = read_number_text(written, NumberKind::amount, notation);
  if (!number) return read_number_text(written, NumberKind::amount, other_than(notation)).ok();
  return groups_in_other_notation(written, notation) || zero_before_group(written, notation) ||
         !check_sen_amount(std::fabs(number->value));
}

Result<double> parse_statement_amount(std::string_view text, Column column, NumberNotation notation) {
  BUKIRA_TRY_ASSIGN(const auto amount, read_amount(text, column, notation));
  return amount.value;
}

bool written_with_direction(std::string_view field) {
  const auto decoded = amount_text(field);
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
  const auto decoded = amount_text(field);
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

Result<ReadAmount> line_amount(const Fields& fields, const Reading& reading) {
  return amount_by_columns(fields, reading);
}

}  // namespace bukira::bank_statement
