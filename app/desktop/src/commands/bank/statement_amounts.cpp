// A statement's amounts: the bank's debit and credit marks, the notation of
// the file's numbers, the bound of the money reader.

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
};

// The number with the bank's debit or credit mark taken off either end. A
// mark is a word of its own: the "D" of "IDR" is none.
Marked take_mark(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, Column>, 4> kMarks{
      {{"db", Column::money_out}, {"cr", Column::money_in}, {"d", Column::money_out}, {"k", Column::money_in}}};
  for (const auto& [mark, direction] : kMarks) {
    if (text.size() < mark.size()) continue;
    const size_t rest = text.size() - mark.size();
    if (equals_ignoring_case(text.substr(rest), mark) && (rest == 0 || !is_ascii_letter(text[rest - 1]))) {
      return {trim_white_space(text.substr(0, rest)), direction};
    }
    if (equals_ignoring_case(text.substr(0, mark.size()), mark) && (rest == 0 || !is_ascii_letter(text[mark.size()]))) {
      return {trim_white_space(text.substr(mark.size())), direction};
    }
  }
  return {text, Column::amount};
}

const char* example_of(NumberNotation notation) {
  return notation == NumberNotation::indonesian ? "1.500.000,00" : "1,500,000.00";
}

NumberNotation other_than(NumberNotation notation) {
  return notation == NumberNotation::indonesian ? NumberNotation::english : NumberNotation::indonesian;
}

}  // namespace

Column mark_direction(std::string_view word) {
  static constexpr std::pair<std::string_view, Column> kWords[] = {
      {"d", Column::money_out},      {"db", Column::money_out},     {"dr", Column::money_out},
      {"debet", Column::money_out},  {"debit", Column::money_out},  {"keluar", Column::money_out},
      {"out", Column::money_out},    {"k", Column::money_in},       {"c", Column::money_in},
      {"cr", Column::money_in},      {"kr", Column::money_in},      {"kredit", Column::money_in},
      {"credit", Column::money_in},  {"masuk", Column::money_in},   {"in", Column::money_in}};
  for (const auto& [mark, direction] : kWords) {
    if (word == mark) return direction;
  }
  return Column::amount;
}

Result<double> parse_statement_amount(std::string_view text, Column column, NumberNotation notation) {
  const auto decoded = field_text(text);
  if (!decoded) return Error{"jumlah tidak terbaca"};
  const auto unreadable = [&] { return Error{"jumlah tidak terbaca: " + quoted(*decoded)}; };
  const auto [written, direction] = take_mark(*decoded);
  if (direction != Column::amount && written.empty()) return unreadable();
  const auto number = read_number_text(written, NumberKind::amount, notation);
  if (!number) {
    if (read_number_text(written, NumberKind::amount, other_than(notation))) {
      return Error{"angka " + quoted(*decoded) + " tidak sesuai format angka file ini (" + example_of(notation) + ")"};
    }
    return unreadable();
  }
  // "-15.000 DB" says two things.
  if (direction != Column::amount && number->sign_written) return unreadable();
  double value = number->value;
  const bool out = direction == Column::money_out ||
                   (direction == Column::amount && !number->sign_written && column == Column::money_out);
  if (out) value = -value;
  if (!check_amount(std::fabs(value))) return Error{"jumlah melebihi batas: " + quoted(*decoded)};
  // Money moves in whole sen: a thousandth of a rupiah is a notation misread.
  if (!check_sen_amount(std::fabs(value))) {
    return Error{"jumlah lebih dari dua angka di belakang koma: " + quoted(*decoded)};
  }
  return value + 0.0;
}

Result<Column> parse_mark(std::string_view text) {
  const auto decoded = field_text(text);
  if (!decoded) return Error{"tanda debet/kredit tidak dikenal"};
  if (decoded->empty()) return Column::amount;
  const Column direction = mark_direction(utf8_to_lower(*decoded));
  if (direction == Column::amount) return Error{"tanda debet/kredit tidak dikenal: " + quoted(*decoded)};
  return direction;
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
