// The directions a statement writes in words or marks beside its amounts:
// "DB"/"CR", "Masuk"/"Keluar", "Pemasukan"/"Pengeluaran", "Income"/"Expense",
// "+"/"-". A column of such words gives each unsigned amount its direction;
// one holding words the reader does not know leaves the direction of an
// unsigned amount unknown, and the file is refused rather than read as all
// money in.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_text.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

// Words that say nothing of a direction beside one that does: "Uang Masuk",
// "Transfer Keluar", "Cash Out".
constexpr std::array<std::string_view, 14> kFillers{"uang",  "dana",      "transfer", "trf",         "kas",
                                                    "money", "cash",      "mutasi",   "arus",        "trx",
                                                    "fund",  "transaksi", "funds",    "transaction"};

// A column whose name says it holds directions, whatever it holds.
bool names_direction(std::string_view name) {
  if (column_kind(name) == ColumnKind::mark) return true;
  const std::string letters = letters_only(field_text(name).value_or(std::string()));
  const auto words = words_of(letters);
  return std::any_of(words.begin(), words.end(), [](std::string_view w) {
    return w == "arus" || w == "arah" || w == "flow" || w == "direction";
  });
}

// How many different words a direction column holds at most: "a few words
// repeated", where a description or a reference holds many.
constexpr size_t kFewWords = 6;

struct Words {
  size_t filled = 0;
  size_t known = 0;
  std::vector<std::string> distinct;  // in the order first met
  std::vector<std::string> unknown;   // the distinct ones direction_of does not know
};

Words words_in(size_t column, const std::vector<const std::vector<std::string>*>& data) {
  Words words;
  for (const auto* fields : data) {
    const auto text = field_text(field_at(*fields, column));
    if (!text || text->empty()) continue;
    ++words.filled;
    const bool known = direction_of(*text) != Column::amount;
    words.known += known;
    if (std::find(words.distinct.begin(), words.distinct.end(), *text) != words.distinct.end()) continue;
    words.distinct.push_back(*text);
    if (!known) words.unknown.push_back(*text);
  }
  return words;
}

Error unknown_directions(const std::vector<std::string>& names, size_t column, const std::vector<std::string>& unknown) {
  const std::string name = column < names.size() && !trim_white_space(names[column]).empty()
                               ? field_text(names[column]).value_or(to_valid_utf8(names[column]))
                               : "ke-" + std::to_string(column + 1);
  std::string words;
  constexpr size_t kNamed = 5;
  for (size_t i = 0; i < unknown.size() && i < kNamed; ++i) words += (i ? ", " : "") + quoted(unknown[i]);
  if (unknown.size() > kNamed) words += " (dan " + std::to_string(unknown.size() - kNamed) + " lagi)";
  return Error{"Kolom " + name + " berisi arah mutasi yang tidak dikenal: " + words +
               "; jumlah di file ini ditulis tanpa tanda + atau -, jadi arah mutasinya tidak dapat dipastikan"};
}

}  // namespace

Column mark_direction(std::string_view word) {
  static constexpr std::pair<std::string_view, Column> kWords[] = {
      {"d", Column::money_out},           {"db", Column::money_out},          {"dr", Column::money_out},
      {"debet", Column::money_out},       {"debit", Column::money_out},       {"keluar", Column::money_out},
      {"out", Column::money_out},         {"pengeluaran", Column::money_out}, {"pembayaran", Column::money_out},
      {"penarikan", Column::money_out},   {"withdrawal", Column::money_out},  {"withdrawals", Column::money_out},
      {"expense", Column::money_out},     {"expenses", Column::money_out},    {"expenditure", Column::money_out},
      {"outflow", Column::money_out},     {"outgoing", Column::money_out},    {"minus", Column::money_out},
      {"k", Column::money_in},            {"c", Column::money_in},            {"cr", Column::money_in},
      {"kr", Column::money_in},           {"kredit", Column::money_in},       {"credit", Column::money_in},
      {"masuk", Column::money_in},        {"in", Column::money_in},           {"pemasukan", Column::money_in},
      {"penerimaan", Column::money_in},   {"setoran", Column::money_in},      {"deposit", Column::money_in},
      {"deposits", Column::money_in},     {"income", Column::money_in},       {"inflow", Column::money_in},
      {"incoming", Column::money_in},     {"plus", Column::money_in}};
  for (const auto& [mark, direction] : kWords) {
    if (word == mark) return direction;
  }
  return Column::amount;
}

Column direction_of(std::string_view text) {
  const auto decoded = field_text(text);
  if (!decoded || decoded->empty()) return Column::amount;
  // A figure is no direction, whatever mark it carries ("15.000 DB").
  if (holds_digit(*decoded)) return Column::amount;
  if (*decoded == "+") return Column::money_in;
  // The hyphen, the minus sign and the en dash.
  if (*decoded == "-" || *decoded == "\xE2\x88\x92" || *decoded == "\xE2\x80\x93") return Column::money_out;
  const std::string letters = letters_only(*decoded);
  Column direction = Column::amount;
  for (const auto word : words_of(letters)) {
    const Column said = mark_direction(word);
    if (said == Column::amount) {
      if (is_one_of(word, kFillers)) continue;
      return Column::amount;
    }
    if (direction != Column::amount && direction != said) return Column::amount;
    direction = said;
  }
  return direction;
}

Result<Column> parse_mark(std::string_view text) {
  const auto decoded = field_text(text);
  if (!decoded) return Error{"tanda debet/kredit tidak dikenal"};
  if (decoded->empty()) return Column::amount;
  const Column direction = direction_of(*decoded);
  if (direction == Column::amount) return Error{"tanda debet/kredit tidak dikenal: " + quoted(*decoded)};
  return direction;
}

bool holds_directions(size_t column, const std::vector<const std::vector<std::string>*>& data) {
  const Words words = words_in(column, data);
  return words.filled > 0 && words.known == words.filled;
}

std::optional<Error> refuse_directions(const std::vector<std::string>& names, std::optional<size_t> mark,
                                       const std::vector<size_t>& others,
                                       const std::vector<const std::vector<std::string>*>& data) {
  if (mark) {
    const Words words = words_in(*mark, data);
    if (!words.unknown.empty()) return unknown_directions(names, *mark, words.unknown);
    return std::nullopt;
  }
  for (const size_t column : others) {
    const Words words = words_in(column, data);
    if (words.unknown.empty()) continue;
    const bool named = column < names.size() && names_direction(names[column]);
    const bool few_with_known = words.known > 0 && words.distinct.size() <= kFewWords;
    if (named || few_with_known) return unknown_directions(names, column, words.unknown);
  }
  return std::nullopt;
}

}  // namespace bukira::bank_statement
