// A statement's rows against the balances it states: the previous balance
// and a line's movement must make the balance the line states.

#include <cmath>
#include <vector>

#include "commands/bank/bank_statement_reader.h"

namespace bukira::bank_statement {

namespace {

// Apart by half a sen or more: sums of amounts in cents carry a double's
// rounding, far below that.
bool differs(double a, double b) {
  return std::fabs(a - b) >= 0.005;
}

double in_sen(double value) {
  return std::round(value * 100) / 100 + 0.0;
}

using Steps = std::vector<const BalanceStep*>;

// How many stated balances the steps, taken in this order, do not make from
// the balance stated before them.
size_t disagreements(const Steps& steps) {
  size_t count = 0;
  std::optional<double> balance;
  for (const auto* step : steps) {
    if (balance) *balance += step->amount;
    if (!step->stated) continue;
    if (balance && differs(*balance, *step->stated)) ++count;
    balance = step->stated;
  }
  return count;
}

}  // namespace

std::optional<StatementBalance> check_balances(const std::vector<BalanceStep>& steps,
                                               std::optional<StatedBalance> opening,
                                               std::optional<StatedBalance> closing) {
  Steps order;
  for (const auto& step : steps) order.push_back(&step);
  const Steps reversed(order.rbegin(), order.rend());
  if (disagreements(reversed) < disagreements(order)) order = reversed;

  double balance = 0;
  if (opening) {
    balance = opening->balance;
  } else {
    // The balance before the first one stated: that one less the rows up to it.
    double before = 0;
    bool found = false;
    for (const auto* step : order) {
      before += step->amount;
      if (step->stated) {
        balance = *step->stated - before;
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }

  std::optional<StatementBalance> result;
  std::optional<BalanceMismatch> mismatch;
  const auto stated_at = [&](uint64_t line, double stated) {
    if (!mismatch && differs(balance, stated)) mismatch = BalanceMismatch{line, stated, in_sen(balance)};
    result = StatementBalance{stated, in_sen(balance), std::nullopt};
  };
  for (const auto* step : order) {
    balance += step->amount;
    if (step->stated) stated_at(step->line, *step->stated);
  }
  if (closing) stated_at(closing->line, closing->balance);
  if (result) result->first_mismatch = mismatch;
  return result;
}

}  // namespace bukira::bank_statement
