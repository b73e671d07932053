// The labels of a statement's lines that are no movement: balances and
// totals, each known by a label made of nothing but a balance's or a total's
// words (a label that goes on with other words describes a movement); and
// the status of a line that moved nothing yet.

#include "commands/bank/statement_labels.h"

#include <algorithm>
#include <array>
#include <vector>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_directions.h"
#include "core/utf8.h"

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

constexpr std::array<std::string_view, 9> kOpening{"awal",    "sebelumnya", "pembukaan", "permulaan", "pembuka",
                                                   "opening", "previous",   "beginning", "starting"};
constexpr std::array<std::string_view, 6> kClosing{"akhir", "penutupan", "penutup", "closing", "ending", "final"};
// What else a balance's label may say of it: "Saldo per 31 Januari 2024",
// "Saldo Akhir Bulan Ini", "Saldo Rata-rata", "Balance B/F".
constexpr std::array<std::string_view, 44> kBalanceWords{
    "saldo",     "balance",  "awal",    "sebelumnya", "pembukaan", "permulaan", "opening",   "previous",
    "pembuka",   "penutup",
    "beginning", "starting", "akhir",   "penutupan",  "closing",   "ending",    "final",     "b",
    "f",         "c",        "brought", "carried",    "forward",   "per",       "bulan",     "ini",
    "lalu",      "hari",     "periode", "rata",       "average",   "available", "tersedia",  "efektif",
    "ledger",    "current",  "saat",    "tabungan",   "giro",      "rekening",  "account",   "kas",
    "bank",      "statement"};

// The words of a total besides its direction's (named_direction): what it
// adds, over what.
constexpr std::array<std::string_view, 4> kTotalWords{"total", "subtotal", "grand", "sub"};
constexpr std::array<std::string_view, 7> kCountWords{"transaksi", "transactions", "transaction", "trx",
                                                      "count",     "banyak",       "mutasi"};
constexpr std::array<std::string_view, 33> kTotalVocabulary{
    "total",    "subtotal",     "grand",       "sub",      "jumlah",  "mutasi",   "transaksi", "transactions",
    "transaction", "trx",       "count",       "banyak",   "nilai",   "amount",   "nominal",   "per",
    "halaman",  "page",         "harian",      "bulanan",  "keseluruhan", "seluruh", "semua",   "all",
    "of",       "uang",         "dana",        "money",    "periode", "bulan",    "pembayaran", "payments",
    "payment"};

// The first words of a label worded as a summary's.
constexpr std::array<std::string_view, 13> kSummaryStarts{"total",   "subtotal", "grand",   "jumlah", "saldo",
                                                          "balance", "sum",      "opening", "closing", "ending",
                                                          "beginning", "ringkasan", "rekap"};

bool total_word(std::string_view word) {
  return is_one_of(word, kTotalVocabulary) || named_direction(word) != Column::amount;
}

// The length of a label's words: up to the first character that is neither
// a letter, a space, an underscore, a hyphen nor a slash, or a minus before
// a figure: "Saldo Awal : 5.000.000", "SALDO AKHIR (31/01/2024)", "Balance
// B/F", "Saldo per 31 Januari 2024", "Saldo Rata-rata".
size_t head_length(std::string_view text) {
  size_t end = 0;
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c == '-' && end + 1 < text.size() && is_digit(text[end + 1])) break;
    if (!is_ascii_letter(c) && c != ' ' && c != '_' && c != '/' && c != '-') break;
  }
  return end;
}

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
  if (!totals && words[0] != "jumlah" && words[0] != "mutasi") return std::nullopt;
  // "Jumlah Mutasi Debet", "Mutasi Kredit", "Jumlah Transaksi": a total in so
  // many words, since "Jumlah" alone heads a column and "Mutasi" a movement.
  const auto directed = [&](Column direction) {
    return std::any_of(words.begin(), words.end(), [&](auto w) { return named_direction(w) == direction; });
  };
  const bool out = directed(Column::money_out), in = directed(Column::money_in);
  const bool summed = (words[0] == "jumlah" || words[0] == "mutasi") && words.size() > 1 &&
                      (out || in || any_from(words, 1, kCountWords));
  if (!(totals || summed) || !std::all_of(words.begin() + 1, words.end(), total_word)) return std::nullopt;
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

// Whether a label may begin with `word`, lower-cased: a balance's or a total's first word.
bool begins_label(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kFirstWords{"saldo",   "balance", "b",        "c",
                                                                "brought", "carried", "total",    "subtotal",
                                                                "grand",   "sub",     "jumlah",   "mutasi"};
  return is_one_of(word, kFirstWords) || is_one_of(word, kOpening) || is_one_of(word, kClosing);
}

}  // namespace

std::optional<LineLabel> line_label(std::string_view field) {
  // Most fields are movements' descriptions: their first word tells at once.
  std::string_view start = trim_white_space(field);
  if (start.starts_with('\'')) start.remove_prefix(1);
  if (!start.empty() && static_cast<unsigned char>(start.front()) < 0x80) {
    char word[12];
    size_t end = 0;
    for (; end < start.size() && is_ascii_letter(start[end]); ++end) {
      if (end == sizeof word) return std::nullopt;
      word[end] = static_cast<char>(start[end] | 0x20);
    }
    if (!begins_label(std::string_view(word, end))) return std::nullopt;
  }
  const auto decoded = field_text(field);
  if (!decoded) return std::nullopt;
  const std::string letters = letters_only(std::string_view(*decoded).substr(0, head_length(*decoded)));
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

bool worded_as_summary(std::string_view field) {
  const std::string_view start = trim_white_space(field);
  char word[12];
  size_t end = 0;
  for (; end < start.size() && is_ascii_letter(start[end]); ++end) {
    if (end == sizeof word) return false;
    word[end] = static_cast<char>(start[end] | 0x20);
  }
  if (!is_one_of(std::string_view(word, end), kSummaryStarts)) return false;
  return !line_label(field);
}

std::optional<std::string_view> summary_label(std::string_view field) {
  const auto label = line_label(field);
  if (!label) return std::nullopt;
  return label->reason;
}

std::optional<double> figure_after_label(std::string_view field, NumberNotation notation) {
  const auto decoded = field_text(field);
  if (!decoded) return std::nullopt;
  std::string_view rest = std::string_view(*decoded).substr(head_length(*decoded));
  while (!rest.empty() && (rest.front() == ':' || rest.front() == '=' || rest.front() == ' ')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  return figure_in(rest, notation);
}

namespace {

// Failed, cancelled or refunded to its source.
constexpr std::array<std::string_view, 29> kNotDone{
    "gagal",      "failed",    "fail",      "failure",     "ditolak",    "rejected",   "declined",
    "error",      "expired",   "kedaluwarsa", "kadaluarsa", "kadaluwarsa", "dibatalkan", "batal",
    "cancelled",  "canceled",  "cancel",    "void",        "voided",     "refund",     "refunded",
    "dikembalikan", "pengembalian", "reversed", "unpaid",  "expire",     "deny",       "denied",
    "kedaluarsa"};
// Not booked yet: the balance beside it tells whether it moved.
constexpr std::array<std::string_view, 11> kPendingWords{"pending", "pend",       "menunggu", "tertunda",
                                                         "diproses", "proses",    "processing", "waiting",
                                                         "ditahan",  "hold",      "progress"};
constexpr std::array<std::string_view, 19> kDone{"berhasil", "sukses",    "success", "successful", "succeeded", "selesai",
                                                 "completed", "complete", "settled", "done",       "ok",        "posted",
                                                 "paid",      "dibayar",  "lunas",   "approved",   "settlement",
                                                 "capture",   "captured"};

}  // namespace

LineStatus line_status(std::string_view text) {
  const auto decoded = field_text(text);
  if (!decoded || decoded->empty()) return decoded ? LineStatus::done : LineStatus::unknown;
  const std::string letters = letters_only(*decoded);
  const auto words = words_of(letters);
  bool done = false, pending = false;
  for (const auto word : words) {
    if (is_one_of(word, kNotDone)) return LineStatus::not_done;
    pending = pending || is_one_of(word, kPendingWords);
    done = done || is_one_of(word, kDone);
  }
  if (pending) return LineStatus::pending;
  return done ? LineStatus::done : LineStatus::unknown;
}

bool marked_pending(std::string_view description) {
  // The first and the last word, lower-cased, read in place.
  const auto pending_word = [](std::string_view text, bool last) {
    char word[12];
    size_t length = 0;
    for (size_t k = 0; k < text.size(); ++k) {
      const char c = text[last ? text.size() - 1 - k : k];
      if (!is_ascii_letter(c)) {
        if (length > 0) break;
        continue;
      }
      if (length == sizeof word) return false;
      word[length++] = static_cast<char>(c | 0x20);
    }
    if (last) std::reverse(word, word + length);
    return length > 0 && is_one_of(std::string_view(word, length), kPendingWords);
  };
  return pending_word(description, false) || pending_word(description, true);
}

bool pending_date(std::string_view field) {
  const auto decoded = field_text(field);
  if (!decoded || decoded->empty() || holds_digit(*decoded)) return false;
  const std::string letters = letters_only(*decoded);
  const auto words = words_of(letters);
  return !words.empty() && std::all_of(words.begin(), words.end(), [](auto w) { return is_one_of(w, kPendingWords); });
}

}  // namespace bukira::bank_statement
