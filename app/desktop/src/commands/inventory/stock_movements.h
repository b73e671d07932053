#pragma once
// The log of stock movements, the truth of every product's stock: what each
// write moved (an opening, a purchase, a sale, a count, a reversal), never
// changed once stored. A product's quantity on hand and average cost are what
// replaying its movements in one fixed order, (created_at, id), gives; the
// product's row keeps the result for every reader, and append_movement and
// replay_product are the only writers of those two columns. Installations
// that hold the same movements hold the same figures, in whatever order they
// learned of them.

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::inventory {

// The cost of one unit after receiving `received_quantity` units at
// `unit_cost` each on a stock of `quantity_on_hand` units at `average_cost`,
// the one rule of every movement that enters the average:
// - a stock of 0 or less before it carries no cost of its own (a shortfall
//   was sold at whatever cost stood then), so the new average is the
//   movement's unit cost;
// - otherwise the weighted average (average_cost × quantity_on_hand +
//   received_quantity × unit_cost) / (quantity_on_hand + received_quantity),
//   and the average stays as it was when that stock would end at 0 or below.
double moving_average(double quantity_on_hand, double average_cost, double received_quantity, double unit_cost);

struct StockMovement {
  std::string id;
  std::string organization_id;
  std::string product_id;
  double quantity = 0;  // signed: a sale or a shortfall counted takes stock off
  double unit_cost = 0;
  // Whether the movement enters the moving average (purchases, openings,
  // reversals of purchases and of sales at their cost); the others move the
  // quantity alone.
  bool enters_average = false;
  std::string kind;  // "opening", "import", "purchase", "sale", "count", "reversal"
  // The entry that booked it; none for an opening or an import, and for the
  // stock commands that post nothing.
  std::optional<std::string> journal_entry_id;
  std::string created_at;
};

// `count` new movement ids that sort in the order given: the movements one
// write makes at one time stamp replay in the order it made them.
std::vector<std::string> new_movement_ids(size_t count);

// Stores the movement unless one with its id is stored (false: nothing
// changes; movements never change), and brings its product's figures to what
// its movements give: from the stored figures when it sorts after every other
// movement of the product, else by replaying them all. A product not stored
// (yet) keeps the movement for when it comes.
Result<bool> append_movement(db::Connection& conn, const StockMovement& movement);

// Stores the movement unless one with its id is stored, leaving its product's
// figures to a replay_product the caller runs (a bulk load replays each
// product once, after all its movements are in). Whether it was stored.
Result<bool> store_movement(db::Connection& conn, const StockMovement& movement);

// Sets the product's quantity on hand and average cost to what replaying all
// its movements gives.
Result<void> replay_product(db::Connection& conn, const std::string& product_id);

// Records the opening of a product just inserted: `quantity` at `unit_cost`
// under the product's opening id (db::opening_movement_id), and replays it.
Result<void> record_opening(db::Connection& conn, const std::string& organization_id, const std::string& product_id,
                            double quantity, double unit_cost, const std::string& kind, const std::string& created_at);

// Takes back, inside the caller's transaction, what the entry's movements
// moved: each gets its reversal, booked by `reversal_entry_id` at
// `created_at`, under an id derived from the original's, so that two
// installations voiding the same entry make the same reversal. A sale's
// reversal returns its goods at the cost it booked them at and enters the
// average, as a purchase's reversal does; a count's moves the quantity alone.
Result<void> reverse_entry_movements(db::Connection& conn, const std::string& journal_entry_id,
                                     const std::string& reversal_entry_id, const std::string& created_at);

}  // namespace bukira::inventory
