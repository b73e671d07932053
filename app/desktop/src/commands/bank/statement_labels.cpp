// The labels of a statement's lines that are no movement: balances and totals.

#include <algorithm>
#include <array>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_text.h"

namespace bukira::bank_statement {

namespace {

using Words = std::vector<std::string_view>;

// The words `words` holds from `from` on, in this order, one after another.
bool holds_run(const Words& words, size_t from, std::initializer_list<std::string_view> run) {
  for (size_t i = from; i + run.size() <= words.size(); ++i) {
    if (std::equal(run.begin(), run.end(), words.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  }
  return false;
}

bool begins_with(const Words& words, std::initializer_list<std::string_view> run) {
  return words.size() >= run.size() && std::equal(run.begin(), run.end(), words.begin());
}

constexpr std::array<std::string_view, 8> kOpening{"awal",    "sebelumnya", "pembukaan", "permulaan",
                                                   "opening", "previous",   "beginning", "starting"};
constexpr std::array<std::string_view, 5> kClosing{"akhir", "penutupan", "closing", "ending", "final"};

// The balance a balance label names, the words after "Saldo" or "Balance"
// telling which: "Saldo Awal", "Saldo sebelumnya", "Balance B/F".
std::string_view balance_named(const Words& words, size_t from) {
  if (std::any_of(words.begin() + static_cast<std::ptrdiff_t>(from), words.end(),
                  [](auto w) { return is_one_of(w, kOpening); }) ||
      holds_run(words, from, {"b", "f"}) || holds_run(words, from, {"brought", "forward"})) {
    return kOpeningBalance;
  }
  if (std::any_of(words.begin() + static_cast<std::ptrdiff_t>(from), words.end(),
                  [](auto w) { return is_one_of(w, kClosing); }) ||
      holds_run(words, from, {"c", "f"}) || holds_run(words, from, {"carried", "forward"})) {
    return kClosingBalance;
  }
  return "saldo, bukan mutasi";
}

}  // namespace

std::optional<std::string_view> summary_label(std::string_view field) {
  const auto decoded = field_text(field);
  if (!decoded) return std::nullopt;
  // The label's words, up to the first character that is neither a letter,
  // a space nor a slash: "Saldo Awal : 5.000.000", "SALDO AKHIR (31/01/2024)",
  // "Balance B/F".
  std::string head;
  for (const char c : *decoded) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != ' ' && c != '_' && c != '/') break;
    head.push_back(c);
  }
  const std::string letters = letters_only(head);
  const auto words = words_of(letters);
  if (words.empty()) return std::nullopt;
  const auto rest_is = [&](size_t from, auto&& test) {
    return std::all_of(words.begin() + static_cast<std::ptrdiff_t>(from), words.end(), test);
  };
  // A balance whatever follows its label ("Saldo Akhir Bulan Ini", "SALDO").
  if (words[0] == "saldo" || words[0] == "balance") return balance_named(words, 1);
  if (begins_with(words, {"b", "f"}) || begins_with(words, {"brought", "forward"})) return kOpeningBalance;
  if (begins_with(words, {"c", "f"}) || begins_with(words, {"carried", "forward"})) return kClosingBalance;
  // "Opening Balance", "Previous Balance", "Ending Balance".
  if (words.size() > 1 && words[1] == "balance" && (is_one_of(words[0], kOpening) || is_one_of(words[0], kClosing))) {
    return balance_named(words, 0);
  }
  // A total is one only in so many words, since a movement may begin with
  // "Total" ("TOTAL BELANJA ...").
  constexpr std::array<std::string_view, 4> kDirections{"debet", "debit", "kredit", "credit"};
  constexpr std::array<std::string_view, 6> kTotalOf{"debet", "debit", "kredit", "credit", "mutasi", "transaksi"};
  const bool total = words[0] == "total" && rest_is(1, [&](auto w) { return is_one_of(w, kTotalOf); });
  const bool summed = (words[0] == "jumlah" || words[0] == "mutasi") && words.size() > 1 &&
                      rest_is(1, [&](auto w) { return is_one_of(w, kDirections); });
  if (total || summed) return "jumlah total, bukan mutasi";
  return std::nullopt;
}

}  // namespace bukira::bank_statement
