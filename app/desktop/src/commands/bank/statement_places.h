#pragma once
// The readings of a statement without a header, decided here alone: by
// its fields' places as statements always were read (the date, a time
// beside it, the description of words, a reference of codes; after them
// three fields hold a signed amount, more a pair of money out and in), by a field of direction
// marks its lines show, and by every amount and balance its fields allow
// that only the balances can confirm. Not for use outside the reader's parts.

#include <cstddef>
#include <vector>

#include "commands/bank/statement_readings.h"

namespace bukira::bank_statement {

// The readings of `base`'s rows, none of them a header, whose table begins
// at index `first_data`, field `date` dating its lines (date_field): its
// places first, then the others.
std::vector<Reading> placed_readings(const Reading& base, size_t first_data, size_t date);

}  // namespace bukira::bank_statement
