#pragma once
// What kind of write a stock movement is, with every rule that follows from
// its kind: a new kind is added here, in one row. The stored and synchronised
// text of each kind ("sale", ...) is read and written only here.

#include <iterator>
#include <optional>
#include <string_view>

#include "db/account_codes.h"

namespace bukira::inventory {

enum class StockKind { opening, import, purchase, sale, count, reversal };

// What a void of a movement takes back when its reversal does not follow it
// directly in the log (a reversal stored by an earlier version, stamped when
// it was made): the goods at the movement's own cost, at the average cost
// they left at, or the quantity alone at whatever average stands.
enum class TakenBack { at_its_cost, at_the_cost_they_left_at, quantity_alone };

struct StockKindRules {
  StockKind kind;
  std::string_view text;
  // Whether it enters the moving average at its unit cost; the others move
  // the quantity alone at the average that stands. A reversal's follows the
  // movement it takes back (reversal_enters_average).
  bool enters_average;
  TakenBack taken_back;
  // The account its entry books against inventory, and so its corrections.
  const char* booked_against;
  // Whether it is something a person did with a listed product (sold,
  // bought, counted it): one arriving after the product's removal here is
  // told to the owner who removed it. A reversal takes back an earlier use.
  bool a_use;
};

inline constexpr StockKindRules kStockKinds[] = {
    {StockKind::opening, "opening", true, TakenBack::at_its_cost, chart::kCostOfGoodsSold, false},
    {StockKind::import, "import", true, TakenBack::at_its_cost, chart::kCostOfGoodsSold, false},
    {StockKind::purchase, "purchase", true, TakenBack::at_its_cost, chart::kCostOfGoodsSold, true},
    {StockKind::sale, "sale", false, TakenBack::at_the_cost_they_left_at, chart::kCostOfGoodsSold, true},
    {StockKind::count, "count", false, TakenBack::quantity_alone, chart::kInventoryDifferences, true},
    {StockKind::reversal, "reversal", false, TakenBack::quantity_alone, chart::kCostOfGoodsSold, false},
};

constexpr const StockKindRules& rules_of(StockKind kind) {
  return kStockKinds[static_cast<int>(kind)];
}

constexpr bool rows_follow_the_kinds() {
  for (int i = 0; i < static_cast<int>(std::size(kStockKinds)); ++i) {
    if (static_cast<int>(kStockKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(rows_follow_the_kinds(), "one row per kind, in the order of StockKind");

constexpr std::string_view kind_text(StockKind kind) {
  return rules_of(kind).text;
}

// The kind a stored or pulled text names; none for a text no kind has.
constexpr std::optional<StockKind> read_stock_kind(std::string_view text) {
  for (const auto& rules : kStockKinds) {
    if (rules.text == text) return rules.kind;
  }
  return std::nullopt;
}

// Whether the reversal of a movement of `reversed` kind enters the average.
constexpr bool reversal_enters_average(StockKind reversed) {
  return rules_of(reversed).taken_back != TakenBack::quantity_alone;
}

}  // namespace bukira::inventory
