// A statement's amounts: the bank's debit and credit marks, a minus or ",-"
// after the number, the notation of the file's numbers, the bound of the
// money reader.

#include <array>
#include <cmath>
#include <utility>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_text.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

struct Marked {
  std::string_view number;
  Column direction = Column::amount;  // amount: no mark
  bool trailing_minus = false;        // "1.500.000,00-"
};

// The number with the bank's debit or credit mark taken off either end. A
// mark is a word of its own: the "D" of "IDR" is none. "Rp 1.500.000,-"
// writes no sen; a minus after the number stands for one before it.
Marked take_mark(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, Column>, 6> kMarks{{{"db", Column::money_out},
                                                                              {"dr", Column::money_out},
                                                                              {"cr", Column::money_in},
                                                                              {"kr", Column::money_in},
                                                                              {"d", Column::money_out},
                                                                              {"k", Column::money_in}}};
  Marked marked{text};
  for (const auto& [mark, direction] : kMarks) {
    if (text.size() < mark.size()) continue;
    const size_t rest = text.size() - mark.size();
    if (equals_ignoring_case(text.substr(rest), mark) && (rest == 0 || !is_ascii_letter(text[rest - 1]))) {
      marked = {trim_white_space(text.substr(0, rest)), direction};
      break;
    }
    if (equals_ignoring_case(text.substr(0, mark.size()), mark) && (rest == 0 || !is_ascii_letter(text[mark.size()]))) {
      marked = {trim_white_space(text.substr(mark.size())), direction};
      break;
    }
  }
  std::string_view& number = marked.number;
  if (number.ends_with(",-") || number.ends_with(".-")) {
    number.remove_suffix(2);
  } else if (number.size() > 1 && number.back() == '-' && number[number.size() - 2] >= '0' &&
             number[number.size() - 2] <= '9') {
    number.remove_suffix(1);
    marked.trailing_minus = true;
  }
  number = trim_white_space(number);
  return marked;
}

const char* example_of(NumberNotation notation) {
  return notation == NumberNotation::indonesian ? "1.500.000,00" : "1,500,000.00";
}

NumberNotation other_than(NumberNotation notation) {
  return notation == NumberNotation::indonesian ? NumberNotation::english : NumberNotation::indonesian;
}

}  // namespace

Result<ReadAmount> read_amount(std::string_view text, Column column, NumberNotation notation) {
  const auto decoded = field_text(text);
  if (!decoded) return Error{"jumlah tidak terbaca"};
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
  if (!check_sen_amount(std::fabs(value))) {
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

void NotationTally::add(std::string_view field) {
  const auto decoded = field_text(field);
  if (!decoded) return;
  const std::string_view written = take_mark(*decoded).number;
  const bool indonesian = read_number_text(written, NumberKind::amount, NumberNotation::indonesian).ok();
  const bool english = read_number_text(written, NumberKind::amount, NumberNotation::english).ok();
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

}  // namespace bukira::bank_statement
