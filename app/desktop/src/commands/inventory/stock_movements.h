#pragma once
// The log of stock movements, the truth of every product's stock: what each
// write moved (an opening, a purchase, a sale, a count, a reversal), never
// changed once stored. A product's quantity on hand and average cost are what
// replaying its movements in one fixed order, (created_at, id), gives.
// Installations that hold the same movements hold the same figures, in
// whatever order they learned of them.
//
// Each movement keeps the figures the replay left after it (its running
// quantity and average cost), so that a write replays only from its first
// new movement onward: a movement stored without them is not replayed yet,
// and the next settle_product replays the product from the earliest such
// one. The product's row keeps the last movement's figures for every reader;
// settle_product is their only writer.

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/db_state.h"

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
  // A count's quantity found: the replay sets the stock to it, whatever it
  // was just before (`quantity` says what the count saw missing or over).
  // None for a count recorded before counts kept it, which moves by its
  // difference.
  std::optional<double> counted;
  // A reversal's movement taken back: the replay takes back what that one
  // moved at its place in the log (a count's difference as replayed, a
  // sale's goods at the cost they left at), when it comes before; what
  // `quantity` says otherwise.
  std::optional<std::string> reverses;
};

// A product's stock as the movements up to some point leave it.
struct StockFigures {
  double quantity = 0;
  double average_cost = 0;
};

// `count` new movement ids that sort in the order given: the movements one
// write makes at one time stamp replay in the order it made them.
std::vector<std::string> new_movement_ids(size_t count);

// Stores the movement, not replayed yet, unless one with its id is stored
// (false: nothing changes; movements never change). Its product's figures
// follow at the next settle_product: a write stores all its movements, then
// settles each product it moved once.
Result<bool> store_movement(db::Connection& conn, const StockMovement& movement);

// Replays the product's movements from the earliest one not replayed yet to
// the last, from the figures the movement before it left, and gives the
// product's row the last one's figures. A product not stored (yet) keeps its
// movements for when it comes.
Result<void> settle_product(db::Db& db, const std::string& product_id);

// store_movement, then settle_product: whether it was stored.
Result<bool> append_movement(db::Db& db, const StockMovement& movement);

// The product's movements replayed from the first: what settle_product gives
// after every movement was stored anew.
Result<void> replay_product(db::Db& db, const std::string& product_id);

// Makes the product's movements from (created_at, id) onward count as not
// replayed: the next settle_product replays them. For the writers that take
// a movement out of the log, or change what one says.
Result<void> replay_from(db::Connection& conn, const std::string& product_id, const std::string& created_at,
                         const std::string& id);

// Where a movement this book makes now goes in the product's log, and the
// product's figures there: after every movement the book already holds for
// it. A book that learned of a movement stamped later than its own clock (a
// device whose clock runs ahead) stamps its own just after that one, so that
// what it writes never sorts before what it knew when writing (a count comes
// after the sales it counted over).
struct Placement {
  std::string created_at;
  StockFigures before;
};
Result<Placement> place_movement(db::Db& db, const std::string& product_id, const std::string& now);

// Records the opening of a product just inserted: `quantity` at `unit_cost`
// under the product's opening id (db::opening_movement_id), and settles it.
Result<void> record_opening(db::Db& db, const std::string& organization_id, const std::string& product_id,
                            double quantity, double unit_cost, const std::string& kind, const std::string& created_at);

// Takes back, inside the caller's transaction, what the entry's movements
// moved: each gets its reversal, booked by `reversal_entry_id` at
// `created_at`, under an id derived from the original's, so that two
// installations voiding the same entry make the same reversal. A sale's
// reversal returns its goods at the cost they left at and enters the
// average, as a purchase's reversal does; a count's takes back the
// difference it made, moving the quantity alone.
Result<void> reverse_entry_movements(db::Db& db, const std::string& journal_entry_id,
                                     const std::string& reversal_entry_id, const std::string& created_at);

// The ledger's inventory follows the stock's value: when a replay gives a
// movement another value than its entry booked (a purchase learned late, a
// movement that arrived out of order), the difference is posted as a
// correction, an "adjustment" entry naming the movement as its source,
// between inventory and the account the entry booked against, as the next
// step of the movement's chain of corrections (stock_corrections.h).

// Brings the corrections of a stored movement to what its last replay says
// it moved in value, after corrections of it arrived from another
// installation.
Result<void> recheck_correction(db::Db& db, const std::string& movement_id);

// Whether an entry of this source is a stock correction: it follows the
// stock's value and is never voided by hand.
Result<bool> corrects_stock(db::Connection& conn, const std::optional<std::string>& source_type,
                            const std::optional<std::string>& source_id);

// Takes the entry's movements out of the log (a deletion of the entry pulled
// from an older installation) with what their corrections posted, and marks
// what follows them for replay: the products to settle.
Result<std::vector<std::string>> remove_entry_movements(db::Db& db, const std::string& entry_id);

}  // namespace bukira::inventory
