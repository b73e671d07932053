#pragma once
// The balance rule shared by entries written from the user's lines (manual
// entries and adjustments): lines present, debits equal to credits within the
// poster's tolerance, and some value.

#include <vector>

#include "core/money.h"

namespace bukira::ledger {

enum class LineCheck { kOk, kNoLines, kUnbalanced, kNoValue };

// The balance test comes before the value test: debits 0 against credits 50
// are unbalanced, not valueless.
template <class Line>
LineCheck check_lines(const std::vector<Line>& lines, double tolerance) {
  if (lines.empty()) return LineCheck::kNoLines;
  double debit = 0;
  double credit = 0;
  for (const auto& line : lines) {
    debit += line.debit_amount;
    credit += line.credit_amount;
  }
  if (!amounts_agree(debit, credit, tolerance)) return LineCheck::kUnbalanced;
  if (debit == 0) return LineCheck::kNoValue;
  return LineCheck::kOk;
}

}  // namespace bukira::ledger
