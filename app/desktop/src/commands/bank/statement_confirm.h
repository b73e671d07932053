#pragma once
// The file's own figures against each reading of it: the running balances,
// the opening and closing balances, the totals and counts it states, a net
// that must be its gross less its fees. A reading they contradict is
// dropped; the one they confirm is kept; readings that give other rows and
// that nothing tells apart refuse the file, saying what the owner can add.
// Not for use outside the reader's parts.

#include <cstddef>
#include <vector>

#include "commands/bank/statement_readings.h"

namespace bukira::bank_statement {

// A reading held against the file's figures.
struct Verdict {
  Result<StatementReading> reading = Error{""};  // what it stores, or why the file contradicts it
  size_t confirmed = 0;                          // the movements the balances confirm, and the totals the rows make
  size_t unread = 0;                             // lines that look like movements and were not read
};

// The reading's lines up to the `limit`th under its header, against the
// figures they state: the balance check (check_balances), the totals a
// complete file states (check_totals), lines whose figures sum the
// movements above them taken as totals (totals_by_figure). "Tidak ada mutasi
// yang dapat diimpor dari file ini" when no line gives a row, followed by the
// first lines that look like a movement (or else the first lines) and why:
// ": Baris 2: tanggal tidak terbaca: 15/13/2024; Baris 3: … (dan 4 baris lain)".
Verdict confirm(const Reading& reading, size_t limit = SIZE_MAX);

// The reading to store of those propose_readings gave, the file's own
// first: the one whose figures confirm it, else the file's own where nothing
// contradicts it, else one every unrefuted reading agrees with. Refused
// with the file's own reading's refusal where the figures contradict every
// reading, or with "Cara membaca file ini tidak dapat dipastikan: …" where
// two readings give other rows and nothing tells which is meant.
Result<StatementReading> choose_reading(const std::vector<Reading>& readings);

}  // namespace bukira::bank_statement
