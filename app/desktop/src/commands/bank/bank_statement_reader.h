#pragma once
// Reading bank statements exported as delimited text by Indonesian banks,
// digital banks, e-wallets and payment gateways, without any configuration.
// The reader never guesses: it reads what the file's own figures confirm, or
// refuses the whole file with the reason, since a statement line once stored
// can be neither edited nor removed.
//
// The order of its work, each stage in its file (and header):
// - bank_statement_reader.cpp: the file's text (UTF-8, or UTF-16 by its
//   byte-order mark) and lines, then the stages below, then the rows of the
//   reading chosen, which the import stores;
// - statement_readings.cpp: the readings proposed, as hypotheses: the
//   delimiter (statement_delimiters.cpp), the header's rows, each column by
//   its name, and the alternatives only figures can settle; for a file
//   without a header, statement_places.cpp, deciding its places alone;
//   what the texts prove before any figure (the order of day and month,
//   the period, the language, the notation, the currency), in
//   statement_evidence.cpp;
// - statement_confirm.cpp: each reading held against the file's own figures,
//   the one they confirm chosen, a file they leave undecided refused;
// - statement_pass.cpp: every line read by one reading, in file order;
// - statement_balances.cpp: the balances, decided there alone: which lines
//   and columns state one, and the check that every movement makes them;
// - statement_totals.cpp: the totals, decided there alone: which lines state
//   one, by label or by figure, and their check;
// - statement_lines.cpp: one line's date, description, identity and amount,
//   with statement_columns (each column by its name's words or what it
//   holds), statement_dates, statement_amounts, statement_directions (the
//   one list of direction words), statement_labels (balance, total, failed
//   and pending lines by their words), statement_text (helpers).
//
// A line gives a row only with values the commands would store: a business
// date (check_date), amounts in whole sen below the money ceiling
// (check_sen_amount), a description within the limit of its key. No database
// here: the import command stores what this reader returns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "reply/record.h"

namespace bukira::bank_statement {

// A statement line that gave a row: money in is positive, money out negative.
struct StatementRow {
  uint64_t line = 0;        // the file's line, counted as SkippedLine counts
  std::string date;         // "YYYY-MM-DD", a real calendar date
  std::string description;  // UTF-8, no longer than its key allows
  double amount = 0;        // not 0, whole sen, and below kMaxAmount either way
  // What tells this movement from another alike, where the file has it: the
  // time of day ("14:32" or "14:32:10") and the bank's reference.
  std::string time;
  std::string reference;
};

// What a line that was not stored is, as the bank screen sets it apart.
inline constexpr const char* kNoMovement = "no_movement";  // account information, a balance, a total, a failed transaction
inline constexpr const char* kMovement = "movement";  // a movement that could not be read: the user must know
inline constexpr const char* kAlreadyImported = "already_imported";  // the account holds it already

inline constexpr const char* kAlreadyImportedReason = "sudah diimpor";

// A line that gave no row, as the import's reply names it.
struct SkippedLine {
  uint64_t line = 0;   // counted from 1 over the file's lines, blank ones included
  std::string reason;  // "saldo awal, bukan mutasi", "tanggal tidak terbaca: 15/13/2024"
  std::string kind;    // kNoMovement, kMovement or kAlreadyImported

  static constexpr auto fields() {
    using command::field;
    return std::tuple{field("line", &SkippedLine::line), field("reason", &SkippedLine::reason),
                      field("kind", &SkippedLine::kind)};
  }
};

// So many skipped lines are named at most: enough for any statement, while a
// large file that is none (every line skipped) keeps a reply of bounded size.
inline constexpr size_t kSkippedLinesNamed = 1000;

// The balances a file states, which its movements made: the balance before
// its first movement and the last one it states.
struct StatementBalance {
  double opening_balance = 0;
  double closing_balance = 0;

  static constexpr auto fields() {
    using command::field;
    return std::tuple{field("opening_balance", &StatementBalance::opening_balance),
                      field("closing_balance", &StatementBalance::closing_balance)};
  }
};

struct StatementReading {
  std::vector<StatementRow> rows;          // one at least
  size_t skipped = 0;                      // non-blank lines, other than the header, that gave no row
  size_t unread_movements = 0;             // of those, the lines of kind kMovement
  std::vector<SkippedLine> skipped_lines;  // the first kSkippedLinesNamed of them, in file order
  std::optional<StatementBalance> balance;  // nothing: the file states no balance its rows reach
};

// Reads a whole statement file. A byte-order mark before it is no part of
// its text; one of UTF-16 makes it UTF-16. Lines end at a line feed (a
// carriage return before it dropped), or in a file without one at a
// carriage return. Fields are read as read_csv_rows reads them (quoted
// fields keep their delimiters, doubled quotes are one), each line trimmed first, so
// that a tab-separated line's outer tabs make no fields; a delimiter at a
// line's end opens an empty last field, which a file without a header reads
// by its place and a header leaves unread. Text that is not UTF-8 is read as
// Windows-1252, the code page Windows programs export in; a line with such a
// byte in a field it reads that the code page leaves undefined gives no row.
//
// Refused whole, nothing read, with: "File kosong" (no line holds anything);
// "File CSV tidak valid: isinya bukan teks" (a zero byte: a picture or a
// document renamed); read_csv_rows' refusal of a quote that never closes;
// choose_delimiter's refusal; refuse_header's refusals; refuse_directions'
// refusal; the refusals of dates (day first and month first in one file,
// against the order the header states, read both ways in a file not in
// Indonesian, outside the stated period, without a year in a file that
// states no period) and of an account in another currency (dates_of); the
// refusals of check_balances and check_totals (pending lines counted as the
// balances show); "Jumlah di Baris 4 tidak dapat diimpor sebagai rupiah:
// angka -150,000 tidak sesuai format angka file ini (1.500.000,00). …" for
// a figure that could be stored only as another amount (another currency,
// the other notation, a fraction of a sen, a sign against its mark, a net
// that is not its gross less its fees); "Arah mutasi di Baris 3 tidak dapat
// dipastikan: …" for an unsigned amount whose direction neither its line
// nor a balance gives; choose_reading's refusal of a file two readings of
// which nothing tells apart; "Tidak ada mutasi yang
// dapat diimpor dari file ini" when no line gives a row, followed by the
// first lines that look like a movement (or else the first lines) and why:
// ": Baris 2: tanggal tidak terbaca: 15/13/2024; Baris 3: … (dan 4 baris
// lain)". A line is named by the file's line it begins on.
Result<StatementReading> read_statement(std::string_view bytes);

}  // namespace bukira::bank_statement
