// The labels of a statement's lines that are no movement: balances and
// totals, each known by a label made of nothing but a balance's or a total's
// words. A label that goes on with other words describes a movement.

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

template <size_t N>
bool all_from(const Words& words, size_t from, const std::array<std::string_view, N>& list) {
  return std::all_of(words.begin() + static_cast<std::ptrdiff_t>(from), words.end(),
                     [&](auto w) { return is_one_of(w, list); });
}

template <size_t N>
bool any_from(const Words& words, size_t from, const std::array<std::string_view, N>& list) {
  return std::any_of(words.begin() + static_cast<std::ptrdiff_t>(from), words.end(),
                     [&](auto w) { return is_one_of(w, list); });
}

constexpr std::array<std::string_view, 8> kOpening{"awal",    "sebelumnya", "pembukaan", "permulaan",
                                                   "opening", "previous",   "beginning", "starting"};
constexpr std::array<std::string_view, 5> kClosing{"akhir", "penutupan", "closing", "ending", "final"};
// What else a balance's label may say of it: "Saldo per 31 Januari 2024",
// "Saldo Akhir Bulan Ini", "Saldo Rata-rata", "Balance B/F".
constexpr std::array<std::string_view, 42> kBalanceWords{
    "saldo",     "balance",  "awal",    "sebelumnya", "pembukaan", "permulaan", "opening",   "previous",
    "beginning", "starting", "akhir",   "penutupan",  "closing",   "ending",    "final",     "b",
    "f",         "c",        "brought", "carried",    "forward",   "per",       "bulan",     "ini",
    "lalu",      "hari",     "periode", "rata",       "average",   "available", "tersedia",  "efektif",
    "ledger",    "current",  "saat",    "tabungan",   "giro",      "rekening",  "account",   "kas",
    "bank",      "statement"};

// The words of a total: what it adds, of which direction, over what.
constexpr std::array<std::string_view, 4> kTotalWords{"total", "subtotal", "grand", "sub"};
constexpr std::array<std::string_view, 15> kOutWords{"debet",  "debit",      "db",          "penarikan",
                                                     "keluar", "withdrawal", "withdrawals", "pengeluaran",
                                                     "out",    "pembayaran", "payments",    "payment",
                                                     "dr",     "outflow",    "expenses"};
constexpr std::array<std::string_view, 14> kInWords{"kredit",   "credit",   "cr",      "setoran", "masuk",
                                                    "deposit",  "deposits", "in",      "pemasukan", "penerimaan",
                                                    "income",   "inflow",   "receipts", "kr"};
constexpr std::array<std::string_view, 7> kCountWords{"transaksi", "transactions", "transaction", "trx",
                                                      "count",     "banyak",       "mutasi"};
constexpr std::array<std::string_view, 59> kTotalVocabulary{
    "total",     "subtotal",    "grand",        "sub",         "jumlah",      "mutasi",     "transaksi",
    "transactions", "transaction", "trx",       "count",       "banyak",      "nilai",      "amount",
    "nominal",   "per",         "halaman",      "page",        "harian",      "bulanan",    "keseluruhan",
    "seluruh",   "semua",       "all",          "of",          "uang",        "dana",       "money",
    "debet",     "debit",       "db",           "penarikan",   "keluar",      "withdrawal", "withdrawals",
    "pengeluaran", "out",       "pembayaran",   "payments",    "payment",     "dr",         "outflow",
    "expenses",  "kredit",      "credit",       "cr",          "setoran",     "masuk",      "deposit",
    "deposits",  "in",          "pemasukan",    "penerimaan",  "income",      "inflow",     "receipts",
    "kr",        "periode",     "bulan"};

// The balance a balance label names, the words after "Saldo" or "Balance"
// telling which: "Saldo Awal", "Saldo sebelumnya", "Balance B/F".
LineLabel balance_named(const Words& words, size_t from) {
  if (any_from(words, from, kOpening) || holds_run(words, from, {"b", "f"}) ||
      holds_run(words, from, {"brought", "forward"})) {
    return {LabelKind::opening, TotalOf::unknown, kOpeningBalance};
  }
  if (any_from(words, from, kClosing) || holds_run(words, from, {"c", "f"}) ||
      holds_run(words, from, {"carried", "forward"})) {
    return {LabelKind::closing, TotalOf::unknown, kClosingBalance};
  }
  return {LabelKind::balance, TotalOf::unknown, "saldo, bukan mutasi"};
}

std::optional<LineLabel> total_named(const Words& words) {
  const bool totals = is_one_of(words[0], kTotalWords);
  // "Jumlah Mutasi Debet", "Mutasi Kredit", "Jumlah Transaksi": a total in so
  // many words, since "Jumlah" alone heads a column and "Mutasi" a movement.
  const bool summed = (words[0] == "jumlah" || words[0] == "mutasi") && words.size() > 1 &&
                      (any_from(words, 1, kOutWords) || any_from(words, 1, kInWords) ||
                       any_from(words, 1, kCountWords));
  if (!(totals || summed) || !all_from(words, 1, kTotalVocabulary)) return std::nullopt;
  const bool out = any_from(words, 0, kOutWords), in = any_from(words, 0, kInWords);
  TotalOf of = TotalOf::unknown;
  if (std::find(words.begin(), words.end(), "subtotal") != words.end() || holds_run(words, 0, {"sub", "total"}) ||
      any_from(words, 0, std::array<std::string_view, 3>{"halaman", "page", "harian"})) {
    of = TotalOf::page;
  } else if (out != in) {
    of = out ? TotalOf::money_out : TotalOf::money_in;
  } else if (!out && any_from(words, 0, std::array<std::string_view, 5>{"transaksi", "transactions", "transaction",
                                                                        "trx", "count"})) {
    of = TotalOf::count;
  }
  return LineLabel{LabelKind::total, of, "jumlah total, bukan mutasi"};
}

}  // namespace

std::optional<LineLabel> line_label(std::string_view field) {
  const auto decoded = field_text(field);
  if (!decoded) return std::nullopt;
  // The label's words, up to the first character that is neither a letter,
  // a space, a hyphen nor a slash: "Saldo Awal : 5.000.000", "SALDO AKHIR
  // (31/01/2024)", "Balance B/F", "Saldo per 31 Januari 2024".
  std::string head;
  for (const char c : *decoded) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != ' ' && c != '_' && c != '/' && c != '-') break;
    head.push_back(c);
  }
  const std::string letters = letters_only(head);
  const auto words = words_of(letters);
  if (words.empty()) return std::nullopt;
  if ((words[0] == "saldo" || words[0] == "balance") && all_from(words, 1, kBalanceWords)) {
    return balance_named(words, 1);
  }
  if (begins_with(words, {"b", "f"}) || begins_with(words, {"brought", "forward"})) {
    if (all_from(words, 0, kBalanceWords)) return LineLabel{LabelKind::opening, TotalOf::unknown, kOpeningBalance};
  }
  if (begins_with(words, {"c", "f"}) || begins_with(words, {"carried", "forward"})) {
    if (all_from(words, 0, kBalanceWords)) return LineLabel{LabelKind::closing, TotalOf::unknown, kClosingBalance};
  }
  // "Opening Balance", "Previous Balance", "Ending Balance".
  if (words.size() > 1 && words[1] == "balance" && (is_one_of(words[0], kOpening) || is_one_of(words[0], kClosing)) &&
      all_from(words, 0, kBalanceWords)) {
    return balance_named(words, 0);
  }
  return total_named(words);
}

std::optional<std::string_view> summary_label(std::string_view field) {
  const auto label = line_label(field);
  if (!label) return std::nullopt;
  return label->reason;
}

}  // namespace bukira::bank_statement
