#pragma once
// Inside commands/inventory: what keeps the ledger's inventory equal to the stock's value: an entry
// books a movement's value as its writer saw the stock (a sale at the
// average cost that stood then, a count's difference from the quantity it
// then held), and the replay may later give that movement another value (a
// purchase learned late, a movement that arrived out of order). The
// difference is posted as a correction between inventory and the account the
// movement's entry booked against, dated as that entry (the first open day
// when its period is closed), source "adjustment" naming the movement.
//
// A correction's id follows from the movement, the corrections it already
// has and the value the replay gives it: every installation that holds the
// same movements and corrections posts the same correction under the same
// id, once, and one pulled from another installation is the same entry.
// Corrections two installations posted from different states both count
// once each, and the next replay posts what still differs.

#include <optional>
#include <string>

#include "commands/inventory/stock_kind.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/db_state.h"

namespace bukira::inventory {

struct Correction {
  std::string movement_id;
  std::string organization_id;
  std::string product_id;
  // The entry that booked the movement; none once it was removed.
  std::optional<std::string> journal_entry_id;
  // What the replay says the movement changed the stock's value by, less
  // what its entry booked for it: what its corrections must add up to.
  double need = 0;
  // The account code the entry booked the other side against.
  const char* against = nullptr;
};

// The account a movement's entry booked against inventory, by its kind's
// rule (a reversal's by the movement it takes back's).
Result<const char*> booked_against(db::Connection& conn, StockKind kind, const std::optional<std::string>& reverses);

// Posts what the movement's stored corrections lack of its need, rounded to
// the sen, unless that is 0.
Result<void> post_correction(db::Db& db, const Correction& correction);


}  // namespace bukira::inventory
