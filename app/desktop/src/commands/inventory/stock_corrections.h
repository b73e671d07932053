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
// A movement's corrections form a chain: the k-th has an id derived from the
// movement and k alone, so every installation names each step alike. The
// cloud's order settles each step as it settles numbers: the first record of
// a step the cloud carries is the one every installation keeps, with its
// amount and date (commands/sync/apply_corrections.cpp), and an installation
// whose replay still differs from the chain's sum posts the next step. So
// every installation ends with the same chain, whichever of them posted
// what. Corrections stored under the ids of earlier versions still count.
// Every correction posted here is recorded for the page to queue (a run
// entry of kind "correction"): the chain travels like any entry.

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
// the sen, unless that is 0, as the next step of its chain.
Result<void> post_correction(db::Db& db, const Correction& correction);

// The kind of claim (number_claims) the first record of a correction the
// cloud carries makes for its id: a claimed step is never posted anew here.
inline constexpr const char* kCorrectionClaim = "stock_correction";

}  // namespace bukira::inventory
