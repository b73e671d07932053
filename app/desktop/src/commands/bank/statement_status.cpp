// The status an e-wallet or a payment gateway writes beside each line: only
// a transaction that went through moved money.

#include <array>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_text.h"

namespace bukira::bank_statement {

namespace {

// Failed, cancelled, refunded to its source, or still pending.
constexpr std::array<std::string_view, 35> kNotDone{
    "gagal",      "failed",    "fail",      "failure",     "ditolak",    "rejected",   "declined",
    "error",      "expired",   "kedaluwarsa", "kadaluarsa", "kadaluwarsa", "dibatalkan", "batal",
    "cancelled",  "canceled",  "cancel",    "void",        "voided",     "refund",     "refunded",
    "dikembalikan", "pengembalian", "reversed", "pending", "menunggu",   "tertunda",   "diproses",
    "proses",     "processing", "waiting",  "ditahan",     "hold",       "progress",   "unpaid"};
constexpr std::array<std::string_view, 16> kDone{"berhasil", "sukses",    "success", "successful", "succeeded", "selesai",
                                                 "completed", "complete", "settled", "done",       "ok",        "posted",
                                                 "paid",      "dibayar",  "lunas",   "approved"};

}  // namespace

LineStatus line_status(std::string_view text) {
  const auto decoded = field_text(text);
  if (!decoded || decoded->empty()) return decoded ? LineStatus::done : LineStatus::unknown;
  const std::string letters = letters_only(*decoded);
  const auto words = words_of(letters);
  bool done = false;
  for (const auto word : words) {
    if (is_one_of(word, kNotDone)) return LineStatus::not_done;
    done = done || is_one_of(word, kDone);
  }
  return done ? LineStatus::done : LineStatus::unknown;
}

}  // namespace bukira::bank_statement
