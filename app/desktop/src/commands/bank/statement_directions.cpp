// The direction words of statements, and the columns that hold them: a
// column of such words gives each unsigned amount its direction; one holding
// words the reader does not know leaves the direction of an unsigned amount
// unknown, and the file is refused rather than read as all money in.

#include "commands/bank/statement_directions.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "commands/bank/statement_columns.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

struct DirectionWord {
  std::string_view word;
  Column direction;
  // Whether the word may name a money column or a total: a single letter is
  // a mark only ("C/F" is a balance carried forward), and a payment's word
  // says what it is for.
  bool names = true;
};

// Every word a statement writes for a direction, whatever it stands in.
constexpr std::array<DirectionWord, 57> kDirectionWords{{
    {"d", Column::money_out, false},      {"db", Column::money_out},           {"dr", Column::money_out},
    {"debet", Column::money_out},         {"debit", Column::money_out},        {"keluar", Column::money_out},
    {"out", Column::money_out},           {"pengeluaran", Column::money_out},  {"pembayaran", Column::money_out, false},
    {"penarikan", Column::money_out},     {"tarik", Column::money_out}, {"withdraw", Column::money_out},
    {"withdrawal", Column::money_out},    {"withdrawals", Column::money_out},  {"expense", Column::money_out},
    {"expenses", Column::money_out},      {"expenditure", Column::money_out},  {"outflow", Column::money_out},
    {"outgoing", Column::money_out},      {"minus", Column::money_out, false}, {"dikirim", Column::money_out, false},
    {"sent", Column::money_out, false},   {"k", Column::money_in, false},      {"c", Column::money_in, false},
    {"cr", Column::money_in},             {"kr", Column::money_in},            {"kredit", Column::money_in},
    {"credit", Column::money_in},         {"masuk", Column::money_in},         {"in", Column::money_in},
    {"pemasukan", Column::money_in},      {"penerimaan", Column::money_in},    {"setoran", Column::money_in},
    {"setor", Column::money_in},   {"deposit", Column::money_in},       {"deposits", Column::money_in},
    {"income", Column::money_in},         {"incomes", Column::money_in},       {"inflow", Column::money_in},
    {"incoming", Column::money_in},       {"pendapatan", Column::money_in},    {"penghasilan", Column::money_in},
    {"earning", Column::money_in},        {"earnings", Column::money_in},      {"plus", Column::money_in, false},
    {"diterima", Column::money_in}, {"received", Column::money_in}, {"receipt", Column::money_in, false},
    {"receipts", Column::money_in},       {"revenue", Column::money_in},       {"cashin", Column::money_in},
    {"cashout", Column::money_out},       {"topup", Column::money_in, false},  {"debits", Column::money_out},
    {"credits", Column::money_in},        {"penjualan", Column::money_in, false}, {"pembelian", Column::money_out, false},
}};

// Words that say nothing of a direction beside one that does: "Uang Masuk",
// "Transfer Keluar", "Cash Out".
constexpr std::array<std::string_view, 14> kFillers{"uang",  "dana",      "transfer", "trf",         "kas",
                                                    "money", "cash",      "mutasi",   "arus",        "trx",
                                                    "fund",  "transaksi", "funds",    "transaction"};

const DirectionWord* find_word(std::string_view word) {
  for (const auto& entry : kDirectionWords) {
    if (entry.word == word) return &entry;
  }
  return nullptr;
}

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
// How many of the words it does not know a refusal names.
constexpr size_t kNamed = 5;

struct Words {
  size_t filled = 0;
  size_t known = 0;
  size_t distinct = 0;
  std::vector<std::string> unknown;  // the first kNamed distinct ones direction_of does not know
  size_t unknown_count = 0;          // all of them
};

Words words_in(size_t column, const Data& data) {
  Words words;
  std::unordered_set<std::string> seen;
  for (const auto* fields : data) {
    auto text = field_text(field_at(*fields, column));
    if (!text || text->empty()) continue;
    ++words.filled;
    const bool known = direction_of(*text) != Column::amount;
    words.known += known;
    if (!seen.insert(*text).second) continue;
    ++words.distinct;
    if (known) continue;
    if (words.unknown.size() < kNamed) words.unknown.push_back(std::move(*text));
    ++words.unknown_count;
  }
  return words;
}

Error unknown_directions(const std::vector<std::string>& names, size_t column, const Words& words) {
  const std::string name = column < names.size() && !trim_white_space(names[column]).empty()
                               ? field_text(names[column]).value_or(to_valid_utf8(names[column]))
                               : "ke-" + std::to_string(column + 1);
  std::string listed;
  for (size_t i = 0; i < words.unknown.size(); ++i) listed += (i ? ", " : "") + quoted(words.unknown[i]);
  if (words.unknown_count > kNamed) listed += " (dan " + std::to_string(words.unknown_count - kNamed) + " lagi)";
  return Error{"Kolom " + name + " berisi arah mutasi yang tidak dikenal: " + listed +
               "; jumlah di file ini ditulis tanpa tanda + atau -, jadi arah mutasinya tidak dapat dipastikan"};
}

}  // namespace

Column direction_word(std::string_view word) {
  const auto* found = find_word(word);
  return found ? found->direction : Column::amount;
}

Column named_direction(std::string_view word) {
  const auto* found = find_word(word);
  return found && found->names ? found->direction : Column::amount;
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
    const Column said = direction_word(word);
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

bool ambiguous_direction(std::string_view text) {
  const auto decoded = field_text(text);
  if (!decoded || holds_digit(*decoded)) return false;
  const std::string letters = letters_only(*decoded);
  bool ambiguous = false;
  for (const auto word : words_of(letters)) {
    if (word == "pembayaran") {
      ambiguous = true;
    } else if (direction_word(word) != Column::amount) {
      return false;
    }
  }
  return ambiguous;
}

Column direction_in_words(std::string_view text) {
  const auto decoded = field_text(text);
  if (!decoded) return Column::amount;
  const std::string letters = letters_only(*decoded);
  Column direction = Column::amount;
  for (const auto word : words_of(letters)) {
    // Marks of a letter or two ("D", "in") are words of other things in a sentence.
    if (word.size() < 4 || word == "pembayaran") continue;
    const Column said = direction_word(word);
    if (said == Column::amount) continue;
    if (direction != Column::amount && direction != said) return Column::amount;
    direction = said;
  }
  return direction;
}

std::optional<Column> ambiguous_reads_as(size_t column, const Data& data) {
  bool ambiguous = false, in = false, out = false;
  for (const auto* fields : data) {
    const std::string_view field = field_at(*fields, column);
    if (ambiguous_direction(field)) {
      ambiguous = true;
      continue;
    }
    const Column said = direction_of(field);
    in = in || said == Column::money_in;
    out = out || said == Column::money_out;
  }
  if (!ambiguous) return std::nullopt;
  if (in == out) return Column::amount;
  return in ? Column::money_out : Column::money_in;
}

bool holds_directions(size_t column, const Data& data) {
  bool filled = false;
  for (const auto* fields : data) {
    const std::string_view field = field_at(*fields, column);
    if (trim_white_space(field).empty()) continue;
    if (direction_of(field) == Column::amount) return false;
    filled = true;
  }
  return filled;
}

std::optional<Error> refuse_directions(const std::vector<std::string>& names, std::optional<size_t> mark,
                                       const std::vector<size_t>& others, const Data& data) {
  if (mark) {
    const Words words = words_in(*mark, data);
    if (words.unknown_count > 0) return unknown_directions(names, *mark, words);
    return std::nullopt;
  }
  for (const size_t column : others) {
    const Words words = words_in(column, data);
    if (words.unknown_count == 0) continue;
    const bool named = column < names.size() && names_direction(names[column]);
    const bool few_with_known = words.known > 0 && words.distinct <= kFewWords;
    if (named || few_with_known) return unknown_directions(names, column, words);
  }
  return std::nullopt;
}

}  // namespace bukira::bank_statement
