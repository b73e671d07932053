#pragma once
// One statement line read by a reading: what it moved, or why it gave no
// row. Not for use outside the reader's parts.

#include <optional>
#include <string>

#include "commands/bank/statement_readings.h"

namespace bukira::bank_statement {

size_t date_index(const Reading& reading);
size_t description_index(const Reading& reading);

// A movement read from one line, and whether its direction was written.
struct LineRead {
  StatementRow row;
  bool directed = false;
};

// The line read by the reading, or the reason it gives no row: its date,
// its description (its type where the description is empty), its currency,
// its amount.
Result<LineRead> read_line(const Fields& fields, const Reading& reading);

// Why a line in another currency than the rupiah moved no rupiah: "mata
// uang USD, bukan rupiah"; nothing for a line in rupiah.
std::optional<std::string> foreign_line(const Fields& fields, const Reading& reading);

// Why the line's amount could be read only as another amount than the one
// written (another currency, the other notation, a fraction of a sen, a
// sign against its mark): a file holding one is refused at that line, not
// stored without it. Nothing for any other line.
std::optional<std::string> doubtful_amount(const Fields& fields, const Reading& reading);

// The line gave no row but reads as a movement the user must hear of: its
// date reads, or a field where the reading keeps amounts holds a figure.
bool looks_like_movement(const Fields& fields, const Reading& reading);

// A figure the line writes where the reading keeps movements, other than 0.
bool moves_a_figure(const Fields& fields, const Reading& reading);

}  // namespace bukira::bank_statement
