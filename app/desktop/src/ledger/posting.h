#pragma once
// The one posting routine of the ledger. Every poster (manual entries,
// reversals, adjustments, the annual closing, recurring transactions,
// invoices, bills, expenses, payments, depreciation, stock counts, the demo
// business, the sample-scenario import) writes its journal entry through
// post_entry, inside its own transaction and while holding the database lock,
// so numbering and writing cannot interleave.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"

namespace bukira::ledger {

struct PostingLine {
  std::string account_id;
  double debit_amount = 0;
  double credit_amount = 0;
  std::optional<std::string> description;
  std::optional<std::string> id;  // a fresh id when none
};

// What post_entry holds an entry's amounts to. Every poster computes its
// lines in whole sen; a reversal restates a stored entry, which one kept
// from before amounts were whole sen may hold in fractions of a sen, and it
// must take back exactly what that entry booked.
enum class LineAmounts { whole_sen, as_stored };

struct NewEntry {
  std::string organization_id;
  std::string date;
  std::string description;
  std::optional<std::string> source_type;
  std::optional<std::string> source_id;
  std::vector<PostingLine> lines;
  // The demo business writes fixed ids (its removal deletes by them) and a
  // void its reversal's, which follows from the voided entry's; every other
  // poster leaves them to post_entry.
  std::optional<std::string> id;
  // A run that writes many rows stamps them all with its one time; the
  // clock's time when none.
  std::optional<std::string> created_at;
  LineAmounts amounts = LineAmounts::whole_sen;
};

struct PostedEntry {
  std::string id;
  int64_t entry_number = 0;
  std::string created_at;  // also its updated_at
  std::vector<std::string> line_ids;  // in the order of the lines given
};

// The organisation's largest entry number plus one; 1 when it has none.
Result<int64_t> next_entry_number(db::Connection& conn, const std::string& organization_id);

// The organisation's entries, whatever their date or state, and how many of
// them carry a number that is not a whole number; from the kept counts
// (entry_day_counts) where the file has them.
struct EntryCount {
  int64_t entries = 0;
  int64_t other_numbers = 0;
};
Result<EntryCount> count_entries(db::Connection& conn, const std::string& organization_id);

inline constexpr const char* kAccountNotFound = "Akun tidak ditemukan";
inline constexpr const char* kEntryUnbalanced = "Debit dan kredit tidak seimbang";
// An entry whose lines carry no amount: none at all, or only zeros.
inline constexpr const char* kEntryNoValue = "Jurnal harus memiliki nilai";

// The balance every entry keeps, whoever computed its lines: debit and credit
// totals equal to the sen (differ_to_the_sen), else kEntryUnbalanced; a sen
// apart is money, not rounding. post_entry refuses by it, and so does every
// door that takes an entry from elsewhere (a pulled record, a sample file),
// before anything is written.
Result<void> refuse_unbalanced(double debit_total, double credit_total);

// Numbers the entry, then inserts it (posted) and its lines in order, each
// side of whole sen written as that sen (round_to_sen), so that what the
// books hold and send reads as whole sen however the poster computed it. A
// line finer than a sen (check_whole_sen; unless the entry restates stored
// amounts) and an entry that refuse_unbalanced refuses (a reversal too: one
// of an entry an earlier version stored a sen out is refused) are refused
// before anything is written: every poster computes its amounts to the sen,
// and those that read the user's lines check them first, with their own
// text. A line on another organisation's account is refused with
// kAccountNotFound. A line with both sides above zero or a negative side is
// refused by the table's own CHECK, an unknown account or organisation by
// its foreign key: the engine's message is returned. After any refusal the
// caller's transaction must be rolled back.
Result<PostedEntry> post_entry(db::Db& db, const NewEntry& entry);

}  // namespace bukira::ledger
