#pragma once
// The balance rule shared by entries written from the user's lines (manual
// entries and adjustments): lines present, debits equal to credits to the
// sen, and some value.

#include <vector>

#include "core/money.h"
#include "core/result.h"
#include "core/values.h"

namespace bukira::ledger {

// A payment must carry some value, as an entry must: one of 0 or less is
// refused, typed or pulled.
inline constexpr const char* kPaymentNoValue = "Jumlah pembayaran harus lebih dari 0";

// So must a document or an expense: a total worth less than a sen would post
// an entry of zeros, and an invoice or a bill of nothing would stay open for
// ever. Refused typed or pulled (check_has_value).
inline constexpr const char* kInvoiceNoValue = "Faktur harus memiliki nilai";
inline constexpr const char* kBillNoValue = "Tagihan harus memiliki nilai";
inline constexpr const char* kExpenseNoValue = "Biaya harus memiliki nilai";

// Every side is read through check_sen_amount first: a line is posted as
// typed, so it is whole sen. Then no lines, or no value, fail with
// `no_value`; totals a sen or more apart (differ_to_the_sen) with
// `unbalanced`. The balance test comes before the value test: debits 0
// against credits 50 are unbalanced, not valueless.
template <class Line>
Result<void> check_lines(std::vector<Line>& lines, const char* no_value, const char* unbalanced) {
  for (auto& line : lines) {
    BUKIRA_TRY_ASSIGN(line.debit_amount, check_sen_amount(line.debit_amount));
    BUKIRA_TRY_ASSIGN(line.credit_amount, check_sen_amount(line.credit_amount));
  }
  if (lines.empty()) return Error{no_value};
  double debit = 0;
  double credit = 0;
  for (const auto& line : lines) {
    debit += line.debit_amount;
    credit += line.credit_amount;
  }
  if (differ_to_the_sen(debit, credit)) return Error{unbalanced};
  if (debit == 0) return Error{no_value};
  return {};
}

}  // namespace bukira::ledger
