#include "commands/bank/bank_statement_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bukira::bank_statement {
namespace {

// The check as "closing | imported | line: file vs imported" (or "none").
std::string outcome(const std::optional<StatementBalance>& balance) {
  if (!balance) return "none";
  const auto number = [](double value) { return std::to_string(value).substr(0, std::to_string(value).find('.') + 3); };
  std::string text = number(balance->closing_balance) + " | " + number(balance->imported_balance);
  if (const auto& m = balance->first_mismatch) {
    text += " | " + std::to_string(m->line) + ": " + number(m->file_balance) + " vs " + number(m->imported_balance);
  }
  return text;
}

TEST(CheckBalances, EveryRowMustMakeTheBalanceTheFileStates) {
  struct Case {
    const char* name;
    std::vector<BalanceStep> steps;
    std::optional<StatedBalance> opening, closing;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"oldest first, every balance made", {{2, -15000, 985000}, {3, 500000, 1485000}, {4, -0.1, 1484999.9}}, {}, {},
       "1484999.90 | 1484999.90"},
      {"newest first, every balance made", {{2, -0.1, 1484999.9}, {3, 500000, 1485000}, {4, -15000, 985000}}, {}, {},
       "1484999.90 | 1484999.90"},
      {"a movement not read stops the balance at its line",
       {{14, 250000, 73235000.4}, {15, 250000, 73485000.4}, {16, 0, 72485000.4}, {17, 100000, 72585000.4}}, {}, {},
       "72585000.40 | 73585000.40 | 16: 72485000.40 vs 73485000.40"},
      {"a line without a balance still moves it", {{2, -15000, 985000}, {3, 500000, {}}, {4, 1000, 1486000}}, {}, {},
       "1486000.00 | 1486000.00"},
      {"an amount the balance does not follow", {{2, -15000, 985000}, {3, 500000, 1485000}, {4, 1000, 1485000}}, {}, {},
       "1485000.00 | 1486000.00 | 4: 1485000.00 vs 1486000.00"},
      {"a sen apart is apart", {{2, 100, 100}, {3, 0.01, 100.02}}, {}, {}, "100.02 | 100.01 | 3: 100.02 vs 100.01"},
      {"the opening line's balance is checked against the first movement",
       {{2, -15000, 975000}, {3, 500000, 1475000}}, StatedBalance{1, 1000000}, {},
       "1475000.00 | 1485000.00 | 2: 975000.00 vs 985000.00"},
      {"opening and closing lines alone", {{2, -15000, {}}, {3, 500000, {}}}, StatedBalance{1, 1000000},
       StatedBalance{4, 1485000}, "1485000.00 | 1485000.00"},
      {"a closing line that disagrees", {{2, -15000, {}}, {3, 500000, {}}}, StatedBalance{1, 1000000},
       StatedBalance{4, 1500000}, "1500000.00 | 1485000.00 | 4: 1500000.00 vs 1485000.00"},
      {"no balance after the opening one", {{2, -15000, {}}}, StatedBalance{1, 1000000}, {}, "none"},
      {"a closing line without an opening one", {{2, -15000, {}}}, {}, StatedBalance{3, 985000}, "none"},
      {"no balance at all", {{2, -15000, {}}, {3, 500000, {}}}, {}, {}, "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(check_balances(c.steps, c.opening, c.closing)), c.outcome) << c.name;
  }
}

}  // namespace
}  // namespace bukira::bank_statement
