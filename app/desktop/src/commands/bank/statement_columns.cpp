// The names of a statement's columns and the labels of its lines that are no
// movement.

#include <algorithm>
#include <array>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_text.h"

namespace bukira::bank_statement {

namespace {

std::vector<std::string_view> words_of(std::string_view letters) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < letters.size()) {
    const size_t end = std::min(letters.find(' ', start), letters.size());
    if (end > start) words.push_back(letters.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

template <size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

template <size_t N>
bool starts_with_one_of(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::any_of(list.begin(), list.end(), [&](std::string_view start) { return word.starts_with(start); });
}

// Words are matched whole where a short one could begin another ("dr",
// "update"), by their start where banks abbreviate or join them ("Ket.",
// "DESK_TRAN", "Deskripsi").
constexpr std::array<std::string_view, 7> kMoneyOutWords{"debet",  "debit",     "db",         "dr",
                                                         "keluar", "penarikan", "pengeluaran"};
constexpr std::array<std::string_view, 8> kMoneyInWords{"kredit", "credit",  "cr",         "kr",
                                                        "masuk",  "setoran", "penerimaan", "pemasukan"};
constexpr std::array<std::string_view, 3> kDateStarts{"tanggal", "tgl", "date"};
constexpr std::array<std::string_view, 11> kDescriptionStarts{
    "keterangan", "ket", "uraian", "desk", "desc", "remark", "berita", "narasi", "catatan", "detail", "rincian"};
constexpr std::array<std::string_view, 5> kAmountStarts{"jumlah", "mutasi", "nominal", "amount", "nilai"};

// A mark column's name is a debit and a credit mark and nothing else ("D/K",
// "DB/CR", "Kredit/Debet"), or the two run together ("DK", "DBCR").
bool names_mark(const std::vector<std::string_view>& words) {
  constexpr std::array<std::string_view, 3> kJoined{"dk", "dbcr", "drcr"};
  if (words.size() == 1) return is_one_of(words[0], kJoined);
  if (words.size() != 2) return false;
  const Column first = mark_direction(words[0]), second = mark_direction(words[1]);
  return first != Column::amount && second != Column::amount && first != second;
}

bool any_word(const std::vector<std::string_view>& words, auto&& test) {
  return std::any_of(words.begin(), words.end(), test);
}

}  // namespace

ColumnKind column_kind(std::string_view name) {
  const auto decoded = field_text(name);
  if (!decoded) return ColumnKind::other;
  const std::string letters = letters_only(*decoded);
  const auto words = words_of(letters);
  if (words.empty()) return ColumnKind::other;
  if (names_mark(words)) return ColumnKind::mark;
  // "SALDO_AKHIR_MUTASI" is the balance after the movement, not the movement.
  if (any_word(words, [](auto w) { return w.starts_with("saldo") || w == "balance"; })) return ColumnKind::balance;
  if (any_word(words, [](auto w) { return starts_with_one_of(w, kDateStarts); })) return ColumnKind::date;
  const bool out = any_word(words, [](auto w) { return is_one_of(w, kMoneyOutWords); });
  const bool in = any_word(words, [](auto w) { return is_one_of(w, kMoneyInWords); });
  // "Mutasi Debet/Kredit": one column of both directions, each amount marked.
  if (out && in) return ColumnKind::amount;
  if (out) return ColumnKind::money_out;
  if (in) return ColumnKind::money_in;
  if (any_word(words, [](auto w) { return starts_with_one_of(w, kDescriptionStarts); })) {
    return ColumnKind::description;
  }
  if (any_word(words, [](auto w) { return starts_with_one_of(w, kAmountStarts); })) return ColumnKind::amount;
  return ColumnKind::other;
}

std::optional<Columns> read_header(const std::vector<std::string>& fields) {
  Columns columns;
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto text = field_text(fields[i]);
    if (text && parse_statement_date(*text)) return std::nullopt;
    const ColumnKind kind = column_kind(fields[i]);
    std::optional<size_t>* slot = nullptr;
    switch (kind) {
      case ColumnKind::other:
        // A bank writing "DB"/"CR" in a column of their own may leave it unnamed.
        if (text && text->empty() && i > 0 && columns.amount == i - 1 && !columns.mark) columns.mark = i;
        continue;
      case ColumnKind::date:
        slot = &columns.date;
        break;
      case ColumnKind::description:
        slot = &columns.description;
        break;
      case ColumnKind::amount:
        slot = &columns.amount;
        break;
      case ColumnKind::money_out:
        slot = &columns.money_out;
        break;
      case ColumnKind::money_in:
        slot = &columns.money_in;
        break;
      case ColumnKind::mark:
        slot = &columns.mark;
        break;
      case ColumnKind::balance:
        slot = &columns.balance;
        break;
    }
    if (!*slot) *slot = i;
  }
  const bool another =
      columns.description || columns.amount || columns.money_out || columns.money_in || columns.mark || columns.balance;
  if (!columns.date || !another) return std::nullopt;
  return columns;
}

std::optional<std::string_view> summary_label(std::string_view field) {
  const auto decoded = field_text(field);
  if (!decoded) return std::nullopt;
  // The label's words, up to the first character that is neither a letter
  // nor a space: "Saldo Awal : 5.000.000", "SALDO AKHIR (31/01/2024)".
  std::string head;
  for (const char c : *decoded) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != ' ' && c != '_') break;
    head.push_back(c);
  }
  const std::string letters = letters_only(head);
  const auto words = words_of(letters);
  if (words.empty()) return std::nullopt;
  const auto rest_is = [&](size_t from, auto&& test) {
    return std::all_of(words.begin() + static_cast<std::ptrdiff_t>(from), words.end(), test);
  };
  // Anything may follow a balance's label ("Saldo Akhir Bulan Ini"); a total
  // is one only in so many words, since a movement may begin with "Total"
  // ("TOTAL BELANJA ...").
  if (words[0] == "saldo" && words.size() > 1) {
    if (words[1] == "awal") return "saldo awal, bukan mutasi";
    if (words[1] == "akhir") return "saldo akhir, bukan mutasi";
  }
  if (words.size() > 1 && words[1] == "balance") {
    if (words[0] == "opening" || words[0] == "beginning") return "saldo awal, bukan mutasi";
    if (words[0] == "closing" || words[0] == "ending") return "saldo akhir, bukan mutasi";
  }
  constexpr std::array<std::string_view, 4> kDirections{"debet", "debit", "kredit", "credit"};
  constexpr std::array<std::string_view, 6> kTotalOf{"debet", "debit", "kredit", "credit", "mutasi", "transaksi"};
  const bool total = words[0] == "total" && rest_is(1, [&](auto w) { return is_one_of(w, kTotalOf); });
  const bool summed = (words[0] == "jumlah" || words[0] == "mutasi") && words.size() > 1 &&
                      rest_is(1, [&](auto w) { return is_one_of(w, kDirections); });
  if (total || summed) return "jumlah total, bukan mutasi";
  return std::nullopt;
}

}  // namespace bukira::bank_statement
