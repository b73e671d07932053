#pragma once
// The log of stock movements, the truth of every product's stock: what each
// write moved (an opening, a purchase, a sale, a count, a reversal), never
// changed once stored. A product's quantity on hand, average cost and stock
// value are what replaying its movements in one fixed order gives: by
// (created_at, place), where a movement's place is its id, and a reversal's
// the id of the movement it takes back followed by "~", so that a reversal
// stamped as that movement (every void made by this version) replays directly
// after it. Installations that hold the same movements hold the same figures,
// in whatever order they learned of them.
//
// Each movement keeps the figures the replay left after it (its running
// quantity, average cost and stock value), so that a write replays only from
// its first new movement onward: a movement stored without them is not
// replayed yet, and the next settle_product replays the product from the
// earliest such one. The product's row keeps the last movement's figures for
// every reader; settle_product is their only writer.

#include <optional>
#include <string>
#include <vector>

#include "commands/inventory/stock_kind.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/db_state.h"

namespace bukira::inventory {

struct StockMovement {
  std::string id;
  std::string organization_id;
  std::string product_id;
  double quantity = 0;  // signed: a sale or a shortfall counted takes stock off
  double unit_cost = 0;
  // Whether the movement enters the moving average (its kind's rule, for a
  // reversal that of the movement it takes back); the others move the
  // quantity alone. What its entry booked for it is quantity × unit_cost
  // rounded to the sen: writers choose the unit cost so (stock_replay.cpp).
  bool enters_average = false;
  StockKind kind = StockKind::sale;
  // The entry that booked it; none for an opening or an import, and for the
  // stock commands that post nothing.
  std::optional<std::string> journal_entry_id;
  std::string created_at;
  // A count's quantity found: the replay sets the stock to it, whatever it
  // was just before (`quantity` says what the count saw missing or over).
  // None for a count recorded before counts kept it, which moves by its
  // difference.
  std::optional<double> counted;
  // A reversal's movement taken back. Directly after it in the log, the
  // replay gives back the figures that movement found, so that what follows
  // replays as if it had never been made; a reversal stored by an earlier
  // version, later in the log, takes back what that one moved at its place
  // (TakenBack); one whose movement is not stored moves what `quantity` says.
  std::optional<std::string> reverses;
};

// A product's stock as the movements up to some point leave it. The value
// is whole sen; where the quantity is positive the average cost is what the
// value gives per unit, never below 0. At 0 the value is 0; below 0 it is
// the shortfall at the average cost that stood, and the average is kept for
// what follows.
struct StockFigures {
  double quantity = 0;
  double average_cost = 0;
  double value = 0;
};

// What one movement does at its place in the log: moves the quantity by
// `moved`, entering the average at the unit cost `enters_at` where given.
struct StockStep {
  double moved = 0;
  std::optional<double> enters_at;
};

// Moves the figures by the step, the one rule every writer and the replay
// share, and answers by how much it moved the stock's value, whole sen.
// - Moving the quantity alone, the value moves by moved × average cost,
//   rounded to the sen: what the movement's entry books for it (a sale of
//   all that is left takes all the value left).
// - Entering the average on a stock above 0 that stays above 0, the value
//   moves by moved × unit cost, rounded to the sen.
// - Entering it on a stock of 0 or below, all the stock ends at the unit
//   cost (a shortfall was sold at whatever cost stood then, and is costed
//   anew); leaving a stock above 0 at 0 or below, at the average that stood.
double take_step(StockFigures& figures, const StockStep& step);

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

// Makes the product's movements from (created_at, place) onward count as
// not replayed: the next settle_product replays them. For the writers that
// take a movement out of the log, or change what one says.
Result<void> replay_from(db::Connection& conn, const std::string& product_id, const std::string& created_at,
                         const std::string& place);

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
// `kind` is StockKind::opening or StockKind::import.
Result<void> record_opening(db::Db& db, const std::string& organization_id, const std::string& product_id,
                            double quantity, double unit_cost, StockKind kind, const std::string& created_at);

// Takes back, inside the caller's transaction, what the entry's movements
// moved: each gets its reversal, booked by `reversal_entry_id`. Where a void's
// reversal goes is decided here, from the movement alone: its id derived from
// the movement's, its time stamp the movement's own, so that two
// installations voiding the same entry store the same movement, and the
// replay puts it directly after the movement and gives back the figures that
// movement found.
Result<void> reverse_entry_movements(db::Db& db, const std::string& journal_entry_id,
                                     const std::string& reversal_entry_id);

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
