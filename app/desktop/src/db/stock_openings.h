#pragma once
// The opening of a product's stock in the log of stock movements
// (commands/inventory/stock_movements.h): its id, the same on every
// installation, and the openings the schema step gives products stored
// before the log existed.

#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

// The id of the product's opening movement, derived from the organisation and
// the product the way account_id_for derives an account's: two installations
// that each record the opening of one product (each upgrading the same
// books) make one movement.
std::string opening_movement_id(std::string_view organization_id, std::string_view product_id);

// Gives every product without a movement an opening of its stored quantity at
// its stored average cost, dated its creation: replayed alone, it gives the
// product's figures back unchanged. A row that cannot be read is left as it is.
Result<void> record_missing_openings(Connection& conn);

}  // namespace bukira::db
